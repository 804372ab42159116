// Every command of the dispatcher's table against malformed arguments: each call answers a
// refusal, a clear error or a value, never hangs or escapes with an exception, and a call that is
// refused or fails leaves every row of the database as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "commands/mod.hpp"
#include "fakes/fake_server.hpp"
#include "json_read.hpp"
#include "support/db_dump.hpp"
#include "support/log_capture.hpp"
#include "support/test_app.hpp"

namespace tessavol::testing {
namespace {

namespace fs = std::filesystem;

// The JSON shape an argument takes. Text and Path are both strings, but Path is set apart because
// the NUL tests treat file names differently.
enum class Kind { Text, Path, Int, Bool, TextList, Record };

// A record argument cannot be replaced wholesale by a text probe, so probe_field names the text
// field inside it that receives the probe instead.
struct ArgSpec {
  std::string key;
  Kind kind;
  bool required;
  Json sample;  // a well-formed value; "$note", "$word", ... name seeded rows, "$dir/" the data
                // folder
  std::string probe_field = "";  // for a record: a text field that the text probes go into
};

using Specs = std::map<std::string, std::vector<ArgSpec>>;

// Only required arguments are probed with a missing key and with null.
ArgSpec req(std::string key, Kind kind, Json sample, std::string probe_field = "") {
  return {std::move(key), kind, true, std::move(sample), std::move(probe_field)};
}
ArgSpec opt(std::string key, Kind kind, Json sample, std::string probe_field = "") {
  return {std::move(key), kind, false, std::move(sample), std::move(probe_field)};
}

const ArgSpec kId = req("id", Kind::Text, "$note");
// "$word" sits inside a record, which resolve reaches by recursion. "probe-attempt" names no
// seeded row.
const Json kSubmitInput = {{"attemptId", "probe-attempt"},
                           {"wordId", "$word"},
                           {"mode", "practice"},
                           {"exerciseType", "recognition"},
                           {"answer", "probe"}};

// The argument keys of every command of the application, in the order each body reads them.
const Specs& command_specs() {
  // Built once on first use and shared by every test. A table command without an entry here fails
  // for_each_command. An entry whose command is not registered is only reported, by the first
  // test.
  static const Specs specs = {
      {"notes_create", {req("input", Kind::Record, {{"title", "Probe"}}, "title")}},
      {"notes_get", {kId}},
      {"notes_list", {opt("query", Kind::Record, Json::object())}},
      {"notes_update", {kId, req("patch", Kind::Record, {{"title", "Probe"}}, "title")}},
      {"notes_save",
       {kId, req("patch", Kind::Record, {{"contentHtml", "<p>x</p>"}}, "contentHtml"),
        opt("day", Kind::Text, "2026-01-01")}},
      {"notes_delete", {kId}},
      {"notes_duplicate", {kId}},
      // Kept as given; the file is opened only when media_register is called with it.
      {"notes_set_audio_path", {kId, opt("path", Kind::Text, "$dir/audio.mp3")}},
      {"notes_export_file", {kId, req("path", Kind::Path, "$dir/out/note.md")}},
      {"notes_import_file", {req("path", Kind::Path, "$dir/in/note.md")}},
      {"reading_open_text", {req("path", Kind::Path, "$dir/in/text.txt")}},
      {"content_to_cache", {req("uri", Kind::Text, "$dir/in/text.txt")}},
      {"media_register", {req("path", Kind::Path, "$dir/in/clip.mp4")}},
      {"vocabulary_save", {req("input", Kind::Record, {{"word", "probe"}}, "word")}},
      {"vocabulary_get", {req("id", Kind::Text, "$word")}},
      {"vocabulary_find_by_word", {req("word", Kind::Text, "seeded")}},
      {"vocabulary_list", {opt("filter", Kind::Record, Json::object())}},
      {"vocabulary_page", {opt("filter", Kind::Record, Json::object())}},
      {"vocabulary_update",
       {req("id", Kind::Text, "$word"),
        req("patch", Kind::Record, {{"translation", "x"}}, "translation")}},
      {"vocabulary_set_favorite", {req("id", Kind::Text, "$word"), req("value", Kind::Bool, true)}},
      {"vocabulary_delete", {req("id", Kind::Text, "$word")}},
      {"vocabulary_delete_many", {req("ids", Kind::TextList, {"$word"})}},
      {"folders_list", {}},
      {"folders_create", {req("name", Kind::Text, "Probe folder")}},
      {"folders_update", {req("id", Kind::Text, "$folder"), req("name", Kind::Text, "Renamed")}},
      {"folders_delete", {req("id", Kind::Text, "$folder")}},
      {"groups_list", {}},
      {"groups_create", {req("name", Kind::Text, "Probe group")}},
      {"groups_update", {req("id", Kind::Text, "$group"), req("name", Kind::Text, "Renamed")}},
      {"groups_delete", {req("id", Kind::Text, "$group")}},
      {"groups_add_words",
       {req("groupId", Kind::Text, "$group"), req("wordIds", Kind::TextList, {"$word"})}},
      {"groups_remove_words",
       {req("groupId", Kind::Text, "$group"), req("wordIds", Kind::TextList, {"$word"})}},
      {"groups_move_words",
       {req("fromGroupId", Kind::Text, "$group"), req("toGroupId", Kind::Text, "$group"),
        req("wordIds", Kind::TextList, {"$word"})}},
      {"groups_set_folder",
       {req("id", Kind::Text, "$group"), opt("folderId", Kind::Text, "$folder")}},
      {"tags_list", {}},
      {"tags_create", {req("name", Kind::Text, "probe-tag"), opt("color", Kind::Text, "#aabbcc")}},
      {"tags_update",
       {req("id", Kind::Text, "$tag"), opt("name", Kind::Text, "renamed"),
        opt("color", Kind::Text, "#aabbcc")}},
      {"tags_delete", {req("id", Kind::Text, "$tag")}},
      {"dictionary_lookup",
       {req("word", Kind::Text, "probe"), opt("forceRefresh", Kind::Bool, false),
        opt("recordHistory", Kind::Bool, true)}},
      {"dictionary_suggest",
       {req("prefix", Kind::Text, "pro"), opt("pos", Kind::Text, "noun"),
        opt("limit", Kind::Int, 5)}},
      {"dictionary_recent", {opt("limit", Kind::Int, 5)}},
      {"dictionary_top_searched", {opt("limit", Kind::Int, 5)}},
      {"dictionary_clear_history", {}},
      {"dictionary_remove_history_word", {req("word", Kind::Text, "probe")}},
      {"dictionary_context_sentence",
       {req("textBody", Kind::Text, "A probe here."), req("word", Kind::Text, "probe")}},
      {"translation_translate",
       {req("text", Kind::Text, "probe"), opt("targetLang", Kind::Text, "uz"),
        opt("forceRefresh", Kind::Bool, false)}},
      {"translation_languages", {}},
      {"review_session",
       {opt("options", Kind::Record, Json::object()), opt("limit", Kind::Int, 5),
        opt("dayStart", Kind::Int, 0)}},
      {"review_due_count", {}},
      {"review_submit", {req("input", Kind::Record, kSubmitInput, "answer")}},
      {"review_grade", {req("id", Kind::Text, "$word"), req("outcome", Kind::Text, "learned")}},
      {"review_reset", {req("id", Kind::Text, "$word")}},
      {"speaking_start_session",
       {req("mode", Kind::Text, "part1"), opt("scenarioId", Kind::Text, "probe")}},
      {"speaking_send_message",
       {req("sessionId", Kind::Text, "probe-session"), req("userText", Kind::Text, "Hello"),
        opt("audioBase64", Kind::Text, "AAAA"), opt("mimeType", Kind::Text, "audio/webm")}},
      {"speaking_end_session", {req("sessionId", Kind::Text, "probe-session")}},
      {"speaking_transcribe_audio",
       {req("audioBase64", Kind::Text, "AAAA"), req("mimeType", Kind::Text, "audio/webm")}},
      {"speaking_log_turn",
       {req("sessionId", Kind::Text, "probe-session"), req("role", Kind::Text, "user"),
        req("content", Kind::Text, "Hello"), opt("audioBase64", Kind::Text, "AAAA"),
        opt("mimeType", Kind::Text, "audio/webm")}},
      {"speaking_list_sessions", {opt("limit", Kind::Int, 5)}},
      {"speaking_get_session", {req("sessionId", Kind::Text, "probe-session")}},
      {"speaking_delete_session", {req("sessionId", Kind::Text, "probe-session")}},
      {"speaking_rename_session",
       {req("sessionId", Kind::Text, "probe-session"), req("title", Kind::Text, "T")}},
      {"speaking_mark_suggestion_added", {req("suggestionId", Kind::Int, 1)}},
      {"speaking_memory_context", {}},
      {"search_global", {req("query", Kind::Text, "seeded"), opt("limit", Kind::Int, 5)}},
      {"stats_dashboard", {req("days", Kind::TextList, {"2026-01-01"})}},
      {"stats_daily", {req("days", Kind::TextList, {"2026-01-01"})}},
      {"stats_record_words", {req("day", Kind::Text, "2026-01-01"), req("delta", Kind::Int, 1)}},
      {"settings_get", {}},
      {"settings_update", {req("patch", Kind::Record, {{"learnerName", "Probe"}}, "learnerName")}},
      {"settings_reset", {}},
      {"settings_storage_info", {}},
      {"settings_clear_cache", {}},
      {"backup_export", {req("path", Kind::Path, "$dir/out/backup.json")}},
      {"backup_inspect", {req("path", Kind::Path, "$dir/in/backup.json")}},
      {"backup_import",
       {req("path", Kind::Path, "$dir/in/backup.json"), req("mode", Kind::Text, "merge")}},
      {"backup_database_copy", {req("path", Kind::Path, "$dir/out/copy.db")}},
      {"auth_register",
       {req("email", Kind::Text, "probe@example.com"),
        req("password", Kind::Text, "probe-password"), opt("displayName", Kind::Text, "Probe")}},
      {"auth_login",
       {req("email", Kind::Text, "probe@example.com"),
        req("password", Kind::Text, "probe-password")}},
      {"auth_google", {}},
      {"auth_me", {}},
      {"auth_status", {}},
      {"auth_logout", {}},
      {"partner_ws_ticket", {}},
      {"community_contribute", {}},
      {"check_for_update", {}},
  };
  return specs;
}

// Equals the number of entries in command_specs. The first test compares it with the registered
// commands plus the entries still missing from the table.
constexpr std::size_t kCommandCount = 85;
// A call that gives no answer within this time counts as hanging, and check_call fails it.
constexpr auto kAnswerLimit = std::chrono::seconds(60);
// The only error codes a reply may carry. Any other code fails expect_clear.
const std::set<std::string> kKnownCodes = {"DATABASE",  "NOT_FOUND",      "VALIDATION",
                                           "DUPLICATE", "OFFLINE",        "PROVIDER_UNAVAILABLE",
                                           "NO_RESULT", "BAD_RESPONSE",   "QUOTA",
                                           "IO",        "INVALID_BACKUP", "INTERNAL"};

// Kept in table order without removing repeats, so the first test can detect a command registered
// twice.
std::vector<std::string> table_names() {
  std::vector<std::string> names;
  for (const auto& entry : commands::command_table()) names.emplace_back(entry.name);
  return names;
}

// A fresh database with one row of each kind that commands name by id, every online service at
// a port where nothing listens, and no browser.
class Probe {
 public:
  // Every service, the API URL and the review endpoint point at a closed local port, and the HTTP
  // client is built from an empty environment, so no call reaches a real host. open_url answers
  // false, so no browser opens. The "in" folder exists so "$dir/in/..." paths have a parent. The
  // seeded rows are created through the commands themselves, after the services are redirected.
  Probe() {
    const std::string closed = "http://127.0.0.1:" + std::to_string(fakes::closed_port());
    auto& state = app_.state();
    state.services = {closed, closed, closed, closed, closed, closed + "/auth", closed + "/token"};
    state.env = fakes::env_of(
        {{"VARNU_API_URL", closed}, {"TESSAVOL_REVIEW_AI_ENDPOINT", closed + "/review"}});
    state.http_override = std::make_shared<HttpClient>(HttpClientOptions{.env = fakes::env_of({})});
    app_.app().open_url = [](std::string_view) { return false; };
    fs::create_directories(app_.data_dir() / "in");
    // Each seeded id is stored under its placeholder key. A seed that fails records a test failure
    // and maps to an empty id.
    ids_["$note"] = seed("notes_create", {{"input", {{"title", "Seeded note"}}}});
    ids_["$word"] = seed("vocabulary_save", {{"input", {{"word", "seeded"}}}});
    ids_["$tag"] = seed("tags_create", {{"name", "seeded-tag"}});
    ids_["$group"] = seed("groups_create", {{"name", "Seeded group"}});
    ids_["$folder"] = seed("folders_create", {{"name", "Seeded folder"}});
  }

  // The sample with its placeholders filled in.
  Json resolve(const Json& sample) const {
    // Recursing into arrays and objects lets placeholders nested inside records be filled, for
    // example kSubmitInput's wordId.
    if (sample.is_array()) {
      Json out = Json::array();
      for (const auto& item : sample) out.push_back(resolve(item));
      return out;
    }
    if (sample.is_object()) {
      Json out = Json::object();
      for (const auto& [key, value] : sample.items()) out[key] = resolve(value);
      return out;
    }
    if (!sample.is_string()) return sample;
    const auto text = sample.get<std::string>();
    // substr(5) drops the "$dir/" prefix, so "$dir/out/note.md" becomes the data folder joined
    // with "out/note.md".
    if (text.starts_with("$dir/")) return (app_.data_dir() / text.substr(5)).string();
    const auto id = ids_.find(text);
    // Strings that are not seeded placeholders, such as "probe" or "2026-01-01", are sent as
    // written.
    return id == ids_.end() ? sample : Json(id->second);
  }

  // Every argument at its sample value.
  Json well_formed(const std::vector<ArgSpec>& specs) const {
    Json args = Json::object();
    // Optional arguments are included too, so a probe on one key leaves every other key
    // well-formed.
    for (const auto& spec : specs) args[spec.key] = resolve(spec.sample);
    return args;
  }

  // A textual snapshot of every table, taken before and after a call to detect any change.
  std::string dump() {
    return app_.with_db([](sqlite::Connection& conn) { return dump_tables(conn); });
  }

  // Runs one call and checks what every call must do; answers the reply, if one came.
  std::optional<Reply> check_call(const std::string& name, Json args, const std::string& what) {
    // SCOPED_TRACE tags every failure inside with the command and the probe that caused it.
    SCOPED_TRACE(name + " with " + what);
    const std::string before = dump();
    // The capture is created before the call, so it holds exactly the lines logged while the call
    // runs.
    LogCapture log;
    auto reply = app_.call_within(name, std::move(args), kAnswerLimit);
    if (!reply) {
      ADD_FAILURE() << "no answer within the limit";
      return std::nullopt;
    }
    expect_clear(*reply);
    // An error line for a command, or a task failure, means a failure escaped as a log entry
    // instead of a clear reply.
    for (const auto& line : log.lines()) {
      EXPECT_EQ(line.find("|ERROR|command "), std::string::npos) << line;
      EXPECT_EQ(line.find("task failed"), std::string::npos) << line;
    }
    // Only refusals and errors must leave the rows untouched, because a successful probe may
    // legitimately write.
    if (!reply->ok()) {
      EXPECT_EQ(dump(), before) << "a call that answered " << *reply << " changed rows";
    }
    return reply;
  }

  TestApp& test_app() { return app_; }
  const fs::path& dir() const { return app_.data_dir(); }

 private:
  std::string seed(const std::string& name, Json args) {
    auto reply = app_.call(name, std::move(args));
    EXPECT_TRUE(reply.ok()) << name << ": " << reply;
    // value("id", "") yields an empty id when the reply has no id field.
    return reply.value.value("id", "");
  }

  // A refusal needs non-empty text. An error needs a known code and a non-empty message.
  // Successful replies pass unchecked.
  static void expect_clear(const Reply& reply) {
    if (reply.is_refusal()) {
      EXPECT_FALSE(reply.refusal.empty());
    }
    if (reply.is_error()) {
      EXPECT_TRUE(kKnownCodes.contains(reply.code())) << reply;
      EXPECT_FALSE(reply.message().empty()) << reply;
    }
  }

  TestApp app_;
  std::map<std::string, std::string> ids_;
};

// The prefix of every argument refusal. For example, a missing id for notes_get must read "invalid
// args `id` for command `notes_get`: command notes_get missing required key id".
std::string invalid_args(const std::string& key, const std::string& command) {
  return "invalid args `" + key + "` for command `" + command + "`: ";
}

// JSON values of every type but the argument's own.
std::vector<Json> wrong_types(Kind kind) {
  // 1.5 is always added, since no Kind accepts a fraction. For Kind::Int the result is "text",
  // 1.5, true, ["a"] and {"a":1}. A text list instead gets [1], a list holding a non-text item.
  std::vector<Json> out;
  if (kind != Kind::Text && kind != Kind::Path) out.push_back("text");
  if (kind != Kind::Int) out.push_back(7);
  out.push_back(1.5);
  if (kind != Kind::Bool) out.push_back(true);
  if (kind != Kind::TextList) out.push_back(Json::array({"a"}));
  if (kind == Kind::TextList) out.push_back(Json::array({1}));
  if (kind != Kind::Record) out.push_back(Json::object({{"a", 1}}));
  return out;
}

// Calls body(command, specs) for every command of the table that has specs.
template <class Body>
void for_each_command(Body&& body) {
  // Walks the dispatcher's registered names rather than the specs, so only registered commands are
  // probed.
  for (const auto& name : table_names()) {
    const auto spec = command_specs().find(name);
    if (spec == command_specs().end()) {
      ADD_FAILURE() << name << " has no argument list here";
      continue;
    }
    body(name, spec->second);
  }
}

// Entries here that the table lacks are printed as a note, not a failure. Every table command
// lacking an entry fails.
TEST(MalformedInput, EveryCommandOfTheTableIsKnownHere) {
  std::vector<std::string> missing;
  const auto names = table_names();
  for (const auto& [name, specs] : command_specs())
    if (std::ranges::find(names, name) == names.end()) missing.push_back(name);
  for (const auto& name : names) EXPECT_TRUE(command_specs().contains(name)) << name;
  const std::set<std::string> unique(names.begin(), names.end());
  EXPECT_EQ(unique.size(), names.size()) << "a command is registered twice";
  if (!missing.empty()) {
    std::string list;
    for (const auto& name : missing) list += " " + name;
    std::cout << "[ NOTE     ] not yet in the table (" << missing.size() << "):" << list << "\n";
  }
  EXPECT_EQ(names.size() + missing.size(), kCommandCount);
}

TEST(MalformedInput, EveryMissingRequiredKeyIsRefusedByName) {
  // Each required key is removed alone, with all other keys well-formed, so the refusal must name
  // exactly that key. A new Probe per command gives each command a fresh database.
  for_each_command([](const std::string& name, const std::vector<ArgSpec>& specs) {
    Probe probe;
    for (const auto& spec : specs) {
      if (!spec.required) continue;
      Json args = probe.well_formed(specs);
      args.erase(spec.key);
      const auto reply = probe.check_call(name, std::move(args), "no " + spec.key);
      ASSERT_TRUE(reply);
      EXPECT_EQ(reply->refusal, invalid_args(spec.key, name) + "command " + name +
                                    " missing required key " + spec.key);
    }
  });
}

TEST(MalformedInput, EveryArgumentOfAnotherJsonTypeIsRefusedByName) {
  for_each_command([](const std::string& name, const std::vector<ArgSpec>& specs) {
    Probe probe;
    for (const auto& spec : specs) {
      auto wrong = wrong_types(spec.kind);
      // Null is tried only for required keys. An optional key may accept null as absent, as
      // groups_set_folder does for folderId.
      if (spec.required) wrong.push_back(nullptr);
      for (const auto& value : wrong) {
        Json args = probe.well_formed(specs);
        args[spec.key] = value;
        const auto reply = probe.check_call(name, std::move(args), spec.key + " = " + value.dump());
        ASSERT_TRUE(reply);
        EXPECT_TRUE(reply->is_refusal() && reply->refusal.starts_with(invalid_args(spec.key, name)))
            << *reply;
      }
    }
  });
}

// Where a text probe goes: each text argument, and the text field of each record argument.
template <class Each>
void for_each_text_slot(const Probe& probe, const std::vector<ArgSpec>& specs, Each&& each) {
  // Int and Bool arguments are skipped, as are records with no probe_field, such as notes_list's
  // query. A text list receives the probe as its only element.
  for (const auto& spec : specs) {
    const bool text = spec.kind == Kind::Text || spec.kind == Kind::Path;
    if (!text && spec.probe_field.empty() && spec.kind != Kind::TextList) continue;
    // Each call of the builder starts from fresh well-formed arguments, so probes never stack up.
    each(spec, [&probe, &specs, &spec](const Json& value) {
      Json args = probe.well_formed(specs);
      if (spec.kind == Kind::Record)
        args[spec.key][spec.probe_field] = value;
      else if (spec.kind == Kind::TextList)
        args[spec.key] = Json::array({value});
      else
        args[spec.key] = value;
      return args;
    });
  }
}

TEST(MalformedInput, TenMegabyteTextsAnswerClearly) {
  // Ten mebibytes of 'a' go into each text slot in turn. Any clear answer passes, whether a
  // refusal, an error or a value.
  const std::string huge(10 * 1024 * 1024, 'a');
  for_each_command([&huge](const std::string& name, const std::vector<ArgSpec>& specs) {
    Probe probe;
    for_each_text_slot(probe, specs, [&](const ArgSpec& spec, auto with) {
      probe.check_call(name, with(huge), "a 10 MB " + spec.key);
    });
  });
}

TEST(MalformedInput, NulInsideTextsAnswersClearly) {
  for_each_command([](const std::string& name, const std::vector<ArgSpec>& specs) {
    Probe probe;
    for_each_text_slot(probe, specs, [&](const ArgSpec& spec, auto with) {
      // Paths are skipped here because the path NUL test requires an error and checks the file.
      if (spec.kind == Kind::Path) return;
      // The length argument keeps the bytes after the NUL, since building from the literal alone
      // would stop at it.
      probe.check_call(name, with(std::string("pro\0be", 6)), "a NUL inside " + spec.key);
    });
  });
}

// A title with an embedded NUL must come back from notes_get with all six bytes intact.
TEST(MalformedInput, NulInsideStoredTextsIsKeptByteForByte) {
  Probe probe;
  const std::string title("pro\0be", 6);
  const auto created =
      probe.check_call("notes_create", {{"input", {{"title", title}}}}, "a NUL title");
  ASSERT_TRUE(created && created->ok()) << *created;
  const auto read = probe.check_call("notes_get", {{"id", created->value["id"]}}, "the id");
  ASSERT_TRUE(read && read->ok());
  EXPECT_EQ(read->value["title"], title);
}

// A path cut short at the NUL would name another file: the call fails and leaves it alone.
TEST(MalformedInput, PathWithNulFailsAndTouchesNoFile) {
  // cut.txt is what the path would name if it were cut at the NUL. The call must answer an error
  // and leave the marker text in that file.
  for_each_command([](const std::string& name, const std::vector<ArgSpec>& specs) {
    Probe probe;
    for (const auto& spec : specs) {
      if (spec.kind != Kind::Path) continue;
      const fs::path cut = probe.dir() / "in" / "cut.txt";
      const std::string marker = "learner's own file";
      { std::ofstream(cut) << marker; }
      Json args = probe.well_formed(specs);
      args[spec.key] = cut.string() + std::string("\0.json", 6);
      const auto reply = probe.check_call(name, std::move(args), "a NUL inside " + spec.key);
      ASSERT_TRUE(reply);
      EXPECT_TRUE(reply->is_error()) << name << ": " << *reply;
      std::ifstream in(cut);
      const std::string kept((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
      EXPECT_EQ(kept, marker) << name;
    }
  });
}

TEST(MalformedInput, NegativeAndOutOfRangeIntegersAnswerClearly) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"-1", "minus one"},
      {"-9223372036854775808", "the least 64-bit integer"},
      {"9223372036854775808", "2^63"},
      {"18446744073709551616", "2^64"},
      {"-9223372036854775809", "below the least 64-bit integer"},
  };
  for_each_command([&cases](const std::string& name, const std::vector<ArgSpec>& specs) {
    Probe probe;
    for (const auto& spec : specs) {
      if (spec.kind != Kind::Int) continue;
      for (const auto& [number, label] : cases) {
        Json args = probe.well_formed(specs);
        // The number texts go through the same strict parser as page arguments. A text it cannot
        // parse leaves null in the argument.
        args[spec.key] = json::parse_strict(number).value_or(Json());
        const auto reply = probe.check_call(name, std::move(args), spec.key + " = " + label);
        ASSERT_TRUE(reply);
        // -1 and the least 64-bit integer only need a clear answer. 2^63, 2^64 and anything below
        // the least 64-bit integer must be refused, naming the argument.
        if (label != "minus one" && label != "the least 64-bit integer") {
          EXPECT_TRUE(reply->is_refusal() &&
                      reply->refusal.starts_with(invalid_args(spec.key, name)))
              << *reply;
        }
      }
    }
  });
}

// The page's arguments arrive as JSON text and are read by the same strict parser as here; a
// text it refuses never reaches a command, one it accepts goes to the dispatcher.
std::optional<Reply> call_with_text(Probe& probe, const std::string& name, const std::string& text,
                                    const std::string& what) {
  // A parser failure becomes a refusal carrying the parser's message without running any command,
  // so callers can check both kinds of refusal the same way.
  auto parsed = json::parse_strict(text);
  if (!parsed) return Reply{Reply::Kind::Refusal, nullptr, parsed.error()};
  return probe.check_call(name, std::move(*parsed), what);
}

// The well-formed arguments as text, with the value of key replaced by raw JSON text.
std::string text_with(const Json& args, const std::string& key, const std::string& raw) {
  Json marked = args;
  // A placeholder string is serialized, then swapped for the raw text. 9 is the length of the
  // quoted marker, so for example {"id":"@@RAW@@"} becomes {"id":[[]]} for raw "[[]]".
  marked[key] = "@@RAW@@";
  std::string text = json::dump(marked);
  const auto at = text.find("\"@@RAW@@\"");
  return text.replace(at, 9, raw);
}

// Each raw value put in place of each argument in turn: the parser refuses the text with a
// message holding needle, and no command runs.
void expect_parser_refuses(const std::vector<std::string>& raws, const std::string& needle) {
  // Every argument of every command receives every raw value, optional arguments included. The
  // well-formed arguments are resolved once per command.
  for_each_command([&](const std::string& name, const std::vector<ArgSpec>& specs) {
    Probe probe;
    const Json args = probe.well_formed(specs);
    for (const auto& spec : specs) {
      for (const auto& raw : raws) {
        const auto reply = call_with_text(probe, name, text_with(args, spec.key, raw), spec.key);
        ASSERT_TRUE(reply);
        EXPECT_TRUE(reply->is_refusal() && reply->refusal.find(needle) != std::string::npos)
            << name << " " << spec.key << ": " << *reply;
      }
    }
  });
}

// The object text is 200 openings of {"a": followed by 1 and 200 closing braces. Together with the
// next test, this places the parser's depth limit above 100 and no higher than 200.
TEST(MalformedInput, NestingTwoHundredDeepIsRefusedBeforeAnyCommand) {
  std::string deep_object;
  for (int i = 0; i < 200; ++i) deep_object += "{\"a\":";
  deep_object += "1" + std::string(200, '}');
  expect_parser_refuses({std::string(200, '[') + std::string(200, ']'), deep_object},
                        "recursion limit exceeded");
}

// Text, list, number and flag arguments must refuse a 100-deep nested array by name, which shows
// that the parser let it through to the argument reader. Record arguments are left out of this
// check.
TEST(MalformedInput, NestingAHundredDeepReachesTheArgumentReader) {
  const std::string hundred = std::string(100, '[') + std::string(100, ']');
  for_each_command([&](const std::string& name, const std::vector<ArgSpec>& specs) {
    Probe probe;
    const Json args = probe.well_formed(specs);
    for (const auto& spec : specs) {
      if (spec.kind == Kind::Record) continue;
      const auto reply =
          call_with_text(probe, name, text_with(args, spec.key, hundred), "100 deep " + spec.key);
      ASSERT_TRUE(reply);
      EXPECT_TRUE(reply->is_refusal() && reply->refusal.starts_with(invalid_args(spec.key, name)))
          << *reply;
    }
  });
}

// Each raw value is a quoted JSON string whose bytes are not valid UTF-8. The refusal must mention
// UTF-8.
TEST(MalformedInput, InvalidUtf8IsRefusedBeforeAnyCommand) {
  expect_parser_refuses({"\"\xff\"", "\"a\xc3\"", "\"\xed\xa0\x80\""}, "UTF-8");
}

TEST(MalformedInput, LoneSurrogatesAreRefusedBeforeAnyCommand) {
  // Each raw value holds a surrogate escape with no matching partner, including one inside an
  // array. The refusal must mention "surrogate".
  expect_parser_refuses({R"("\ud800")", R"("a\udc00b")", R"("\ud800\u0041")", R"(["\udbff"])"},
                        "surrogate");
}

}  // namespace
}  // namespace tessavol::testing
