/*
 * Serves the dictionary commands. The word look-up runs as a blocking job and may queue a second,
 * unawaited refresh job. Suggestions, the history lists and the sentence search answer straight
 * away through sync_command. Suggestions read the offline dictionary held in app.state, each
 * history command locks app.state->db for one query, and the sentence search touches no state. The
 * constants cap how many items the page may ask for.
 */
#include "commands/dictionary.hpp"

#include <algorithm>

#include "commands/record_bodies.hpp"
#include "db/cache.hpp"
#include "db/local_dictionary.hpp"
#include "services/dictionary.hpp"
#include "state.hpp"
#include "text.hpp"

namespace tessavol::commands {
namespace {

constexpr std::int64_t kDefaultListLimit = 10;
constexpr std::int64_t kMaxListLimit = 50;
constexpr std::int64_t kDefaultSuggestions = 8;
constexpr std::int64_t kMaxSuggestions = 30;

// Nobody waits for a background refresh: its outcome reaches the page only as the event.
void start_dictionary_refresh(const App& app, std::string raw_word) {
  // If the job fails, run_blocking still logs it under the label "background refresh", but the
  // empty continuation drops its answer.
  run_blocking(
      "background refresh",
      [app, raw_word = std::move(raw_word)]() -> Answer {
        services::dictionary_enrich_job(app, raw_word);
        return Json(nullptr);
      },
      [](Answer) {});
}

// Registered as a raw handler rather than through sync_command because it answers later, from the
// blocking pool; an argument refusal is answered at once and ends the handler.
void dictionary_lookup(const Call& call) {
  const Args& args = call.args();
  auto word = args.text("word");
  if (!word) return call.answer(word.error());
  auto force_refresh = args.opt_boolean("forceRefresh");
  if (!force_refresh) return call.answer(force_refresh.error());
  // False when the page only reloads a word a background refresh renewed.
  auto record_history = args.opt_boolean("recordHistory");
  if (!record_history) return call.answer(record_history.error());
  // An absent or null recordHistory records the look-up; only an explicit false skips it.
  const auto history =
      record_history->value_or(true) ? services::History::Record : services::History::Skip;
  answer_blocking(
      call, "lookup",
      [call, word = *word, force = force_refresh->value_or(false), history]() -> Answer {
        const App& app = call.app();
        auto result = services::dictionary_lookup_job(*app.state, word, force, history);
        if (!result) return result.error();
        // The refresh is queued before this job's answer goes back and is never awaited, so the
        // look-up answer does not wait for it.
        if (services::needs_background_refresh(*result, force)) start_dictionary_refresh(app, word);
        return records::to_json(*result);
      });
}

Answer dictionary_suggest(App& app, const Args& args) {
  auto prefix = args.text("prefix");
  if (!prefix) return prefix.error();
  auto pos = args.opt_text("pos");
  if (!pos) return pos.error();
  auto limit = args.opt_integer("limit");
  if (!limit) return limit.error();
  // A missing, zero or negative limit gives 8, and larger ones are capped at 30: 5 stays 5 and 100
  // becomes 30.
  const std::int64_t count =
      limit->value_or(0) > 0 ? std::min(**limit, kMaxSuggestions) : kDefaultSuggestions;
  auto& dictionary = app.state->dictionary;
  // Without a loaded offline dictionary the answer is an empty list, not an error.
  if (!dictionary) return Json::array();
  Json out = Json::array();
  for (const auto& suggestion :
       db::suggest_words(*dictionary, *prefix, *pos, static_cast<std::size_t>(count)))
    out.push_back(db::to_json(suggestion));
  return out;
}

Answer dictionary_recent(App& app, const Args& args) {
  auto limit = args.opt_integer("limit");
  if (!limit) return limit.error();
  // The same rule with the list limits: absent, zero or negative gives 10, and 80 becomes 50.
  const std::int64_t count =
      limit->value_or(0) > 0 ? std::min(**limit, kMaxListLimit) : kDefaultListLimit;
  auto db = app.state->db.lock();
  if (!db) return db.error();
  auto words = db::recent_lookups(**db, count);
  if (!words) return words.error();
  return Json(*words);
}

Answer dictionary_top_searched(App& app, const Args& args) {
  auto limit = args.opt_integer("limit");
  if (!limit) return limit.error();
  // Unlike dictionary_recent, a given limit is clamped rather than replaced: 0 or -3 becomes 1 and
  // 80 becomes 50, and only an absent or null limit gives 10.
  const std::int64_t count =
      *limit ? std::clamp<std::int64_t>(**limit, 1, kMaxListLimit) : kDefaultListLimit;
  auto db = app.state->db.lock();
  if (!db) return db.error();
  return json_answer(db::top_searched(**db, count));
}

Answer dictionary_clear_history(App& app, const Args&) {
  auto db = app.state->db.lock();
  if (!db) return db.error();
  // A successful clear answers JSON null through the Result<void> constructor of Answer.
  return Answer(db::clear_lookup_history(**db));
}

Answer dictionary_remove_history_word(App& app, const Args& args) {
  auto word = args.text("word");
  if (!word) return word.error();
  auto db = app.state->db.lock();
  if (!db) return db.error();
  return Answer(db::remove_history_word(**db, *word));
}

Answer dictionary_context_sentence(App&, const Args& args) {
  auto text_body = args.text("textBody");
  if (!text_body) return text_body.error();
  auto word = args.text("word");
  if (!word) return word.error();
  return json::or_null(sentence_containing(*text_body, *word));
}

const CommandEntry kDictionaryCommands[] = {
    {"dictionary_lookup", dictionary_lookup},
    {"dictionary_suggest", sync_command<dictionary_suggest>},
    {"dictionary_recent", sync_command<dictionary_recent>},
    {"dictionary_top_searched", sync_command<dictionary_top_searched>},
    {"dictionary_clear_history", sync_command<dictionary_clear_history>},
    {"dictionary_remove_history_word", sync_command<dictionary_remove_history_word>},
    {"dictionary_context_sentence", sync_command<dictionary_context_sentence>},
};

}  // namespace

std::span<const CommandEntry> dictionary_commands() {
  return kDictionaryCommands;
}

}  // namespace tessavol::commands
