// The learner's AI key, session token and password are used by the commands and then looked
// for everywhere the program writes or answers: the log file, backups, database copies and every
// answer the page received. Only the open database's settings rows may hold the key and token.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "fakes/fake_model.hpp"
#include "fakes/fake_server.hpp"
#include "log.hpp"
#include "support/account_server.hpp"
#include "support/file_contents.hpp"
#include "support/log_capture.hpp"
#include "support/test_app.hpp"

namespace tessavol::testing {
namespace {

namespace fs = std::filesystem;

// Distinct texts that the test later looks for, byte for byte, in files, log lines and answers.
const std::string kAiKey = "AIzaSyD-learners-own-key-7Qx9";
const std::string kPassword = "correct horse battery staple";
const std::string kReviewToken = "review-endpoint-token-5521";

// Eight bullets followed by the last four characters, so kAiKey gives the bullets and "7Qx9". The
// key must have at least four characters, or substr throws.
std::string masked(const std::string& key) {
  return "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022" + key.substr(key.size() - 4);
}

class SecretsTest : public ::testing::Test {
 protected:
  // Members are built in declaration order: folder_ before certificates_, and certificates_ before
  // review_, which uses them. token_ exists before the login route captures this. The route
  // returns token_ only for the exact kPassword and answers 401 otherwise.
  SecretsTest() : token_(session_token("ann")), review_(certificates_) {
    accounts_.routes().Post("/auth/login",
                            [this](const httplib::Request& req, httplib::Response& res) {
                              const auto body = nlohmann::json::parse(req.body);
                              if (body.value("password", "") != kPassword)
                                return reply_json(res, 401, R"({"detail":"Invalid credentials"})");
                              reply_json(res, 200, nlohmann::json{{"access_token", token_}}.dump());
                            });
    accounts_.routes().Get("/auth/me", [](const httplib::Request&, httplib::Response& res) {
      reply_json(res, 200, profile_body("ann", "Ann"));
    });
    // A careless server that echoes what it was sent in its error replies.
    const auto echo = [](const httplib::Request& req, httplib::Response& res) {
      reply_json(res, 500,
                 nlohmann::json{{"detail", req.get_header_value("Authorization") + " " + req.body}}
                     .dump());
    };
    // Each of these four paths answers 500 with the Authorization header and body copied into
    // detail. Any secret sent there would therefore come back in the error, and the test then
    // checks that it never reaches logs or answers.
    for (const char* path :
         {"/vocab/enrich", "/vocab/contribute", "/partner/ticket", "/auth/register"})
      accounts_.routes().Post(path, echo);
    accounts_.start();
    // The reply has a choices, message, content shape whose content is itself JSON text holding an
    // acceptable evaluation.
    review_.routes().Post("/review", [](const httplib::Request&, httplib::Response& res) {
      const nlohmann::json content = {
          {"evaluation", "acceptable"}, {"feedback", "Fine."}, {"correctAnswer", nullptr}};
      res.set_content(
          nlohmann::json{{"choices", {{{"message", {{"content", content.dump()}}}}}}}.dump(),
          "application/json");
    });
    review_.start();

    auto& state = app_.state();
    use_fake_services(state, accounts_.base_url());
    // The review token comes only from this environment, so review_submit is expected to send it
    // as a bearer header to review_.
    state.env = fakes::env_of({{"VARNU_API_URL", accounts_.base_url()},
                               {"TESSAVOL_REVIEW_AI_ENDPOINT", review_.base_url() + "/review"},
                               {"TESSAVOL_REVIEW_AI_MODEL", "review-model"},
                               {"TESSAVOL_REVIEW_AI_TOKEN", kReviewToken}});
    // HTTP calls go through a client that knows the test certificate authority, which is needed to
    // reach the review_ server built with certificates_.
    state.http_override = std::make_shared<HttpClient>(
        HttpClientOptions{.env = fakes::env_of({}), .ca_file = certificates_.ca_cert});
    state.services.ai_model = model_.base();
    const std::string closed = "http://127.0.0.1:" + std::to_string(fakes::closed_port());
    // Both dictionary sources point at a local port from closed_port, so lookups stay off outside
    // services.
    state.services.free_dictionary = state.services.wiktionary = closed;
    // Every model request gets this answer unless a test sets another one. speaking_send_message
    // relies on it.
    model_.set_default(
        {200, fakes::json_answer_of({{"response", "Why?"}, {"errors", nlohmann::json::array()}})});
    // The file sink writes into the data folder, so the log file becomes one of the written files
    // that get scanned.
    auto sink = start_file_log(app_.data_dir());
    EXPECT_TRUE(sink.has_value());
    if (sink) file_log_ = *sink;
  }

  // Detaches the file sink before the data folder goes away and drops the shared HTTP override.
  ~SecretsTest() override {
    if (file_log_) remove_log_sink(file_log_);
    app_.state().http_override.reset();
  }

  // Calls the command and keeps what the page would have received.
  Reply call(const std::string& name, Json args = Json::object()) {
    Reply reply = app_.call(name, std::move(args));
    // A refusal is kept as its text and anything else as dumped JSON, so error replies are scanned
    // too.
    answers_.push_back(name + ": " + (reply.is_refusal() ? reply.refusal : reply.value.dump()));
    return reply;
  }
  Json call_ok(const std::string& name, Json args = Json::object()) {
    Reply reply = call(name, std::move(args));
    EXPECT_TRUE(reply.ok()) << name << ": " << reply;
    return reply.value;
  }

  // token_ is made at run time, so it is listed here rather than as a constant.
  std::vector<std::string> secrets() const { return {kAiKey, token_, kPassword, kReviewToken}; }

  // Every file under the data folder but the open database, with its bytes.
  std::vector<std::pair<fs::path, std::string>> written_files() {
    // Double dereference: one through the lock guard and one through the stored path holder.
    const fs::path open = **app_.state().db_path.lock();
    std::vector<std::pair<fs::path, std::string>> files;
    for (const auto& entry : fs::recursive_directory_iterator(app_.data_dir())) {
      if (!entry.is_regular_file()) continue;
      const auto name = entry.path().string();
      // The match is on a prefix of the path, so any file whose path begins with the database path
      // is skipped.
      if (name.starts_with(open.string())) continue;  // the database itself, its -wal and -shm
      files.emplace_back(entry.path(), read_file(entry.path()));
    }
    return files;
  }

  TempDir folder_;
  fakes::TestCertificates certificates_ = fakes::make_test_certificates(folder_.path());
  std::string token_;
  fakes::FakeServer accounts_;
  fakes::FakeServer review_;
  fakes::FakeModel model_;
  TestApp app_;
  LogCapture log_;
  spdlog::sink_ptr file_log_;
  std::vector<std::string> answers_;
};

// Drives logins (wrong password first), status, profile, register, ticket, contribution and
// lookup, then sets the AI key and uses it for speaking. A review sends the review token, and two
// backups are written. Every secret is then searched for outside the settings rows.
TEST_F(SecretsTest, KeyTokenAndPasswordStayOutOfLogsFilesAndAnswers) {
  const auto refused =
      call("auth_login", {{"email", "ann@example.com"}, {"password", kPassword + "!"}});
  EXPECT_TRUE(refused.is_error()) << refused;
  call_ok("auth_login", {{"email", "ann@example.com"}, {"password", kPassword}});
  call_ok("auth_status");
  call_ok("auth_me");
  call("auth_register", {{"email", "ann@example.com"}, {"password", kPassword}});
  call("partner_ws_ticket");
  app_.exec(
      "INSERT INTO learned_senses (word, part_of_speech, translation, created_at) "
      "VALUES ('borrow', 'verb', 'qarz olmoq', 1)");
  call("community_contribute");
  call("dictionary_lookup", {{"word", "borrow"}});
  // The set of paths the account server received. /vocab/enrich is absent from the expected set,
  // so none of these steps asks for it.
  std::set<std::string> asked;
  for (const auto& request : accounts_.requests()) asked.insert(request.target);
  EXPECT_EQ(asked, (std::set<std::string>{"/auth/login", "/auth/me", "/auth/register",
                                          "/partner/ticket", "/vocab/contribute"}));

  EXPECT_EQ(call_ok("settings_update", {{"patch", {{"geminiApiKey", kAiKey}}}})["geminiApiKey"],
            masked(kAiKey));
  EXPECT_EQ(call_ok("settings_get")["geminiApiKey"], masked(kAiKey));
  const std::string session = call_ok("speaking_start_session", {{"mode", "part1"}})["id"];
  call_ok("speaking_send_message", {{"sessionId", session}, {"userText", "I like reading."}});
  // The key did reach the model, so its absence elsewhere is not because it was never used.
  ASSERT_FALSE(model_.requests().empty());
  EXPECT_EQ(model_.requests().front().api_key, kAiKey);

  const std::string word = call_ok(
      "vocabulary_save", {{"input", {{"word", "borrow"}, {"translation", "qarz olmoq"}}}})["id"];
  call_ok("review_submit", {{"input",
                             {{"attemptId", "attempt-1"},
                              {"wordId", word},
                              {"mode", "practice"},
                              {"exerciseType", "sentenceProduction"},
                              {"answer", "Can I borrow your pen?"}}}});
  ASSERT_EQ(review_.requests().size(), 1u);
  EXPECT_EQ(review_.requests().front().header("Authorization"), "Bearer " + kReviewToken);

  call_ok("backup_export", {{"path", (app_.data_dir() / "out" / "backup.json").string()}});
  call_ok("backup_database_copy", {{"path", (app_.data_dir() / "out" / "copy.db").string()}});
  // Flushes every logger so the log file on disk holds all lines before it is read.
  spdlog::apply_all([](const std::shared_ptr<spdlog::logger>& logger) { logger->flush(); });

  // Stored by design in the open database only.
  EXPECT_EQ(app_.text("SELECT value FROM settings WHERE key = 'gemini_api_key'"), kAiKey);
  EXPECT_EQ(app_.text("SELECT value FROM settings WHERE key = 'auth_token'"), token_);

  // The names are checked so that the scan below is known to include the log and both backups.
  const auto files = written_files();
  std::set<std::string> names;
  for (const auto& [path, bytes] : files)
    names.insert(fs::relative(path, app_.data_dir()).string());
  EXPECT_TRUE(names.contains("logs/tessavol.log")) << ::testing::PrintToString(names);
  EXPECT_TRUE(names.contains("out/backup.json"));
  EXPECT_TRUE(names.contains("out/copy.db"));
  // Each secret is checked against every file's bytes, every captured log line and every recorded
  // answer.
  for (const auto& secret : secrets()) {
    for (const auto& [path, bytes] : files)
      EXPECT_EQ(bytes.find(secret), std::string::npos) << secret << " in " << path;
    for (const auto& line : log_.lines())
      EXPECT_EQ(line.find(secret), std::string::npos) << secret << " logged: " << line;
    for (const auto& answer : answers_)
      EXPECT_EQ(answer.find(secret), std::string::npos) << secret << " answered: " << answer;
  }
}

// A masked value sent back is taken as no change and keeps the stored key, while learnerName in
// the same patch still applies. A different key replaces the stored one and is masked to its own
// last four. An empty key answers null.
TEST_F(SecretsTest, AMaskedKeySentBackLeavesTheStoredKeyAndANewKeyReplacesIt) {
  call_ok("settings_update", {{"patch", {{"geminiApiKey", kAiKey}}}});
  const Json echoed = call_ok(
      "settings_update", {{"patch", {{"geminiApiKey", masked(kAiKey)}, {"learnerName", "Ann"}}}});
  EXPECT_EQ(echoed["geminiApiKey"], masked(kAiKey));
  EXPECT_EQ(echoed["learnerName"], "Ann");
  EXPECT_EQ(app_.text("SELECT value FROM settings WHERE key = 'gemini_api_key'"), kAiKey);

  call_ok("settings_update", {{"patch", {{"geminiApiKey", "AIzaSy-another-key-0042"}}}});
  EXPECT_EQ(app_.text("SELECT value FROM settings WHERE key = 'gemini_api_key'"),
            "AIzaSy-another-key-0042");
  EXPECT_EQ(call_ok("settings_get")["geminiApiKey"],
            "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u20220042");

  EXPECT_EQ(call_ok("settings_update", {{"patch", {{"geminiApiKey", ""}}}})["geminiApiKey"],
            nullptr);
}

// "short-key" has nine characters, yet no tail is shown: only the eight bullets. settings_reset
// then answers a null key.
TEST_F(SecretsTest, AShortKeyIsMaskedWhole) {
  call_ok("settings_update", {{"patch", {{"geminiApiKey", "short-key"}}}});
  EXPECT_EQ(call_ok("settings_get")["geminiApiKey"],
            "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022");
  EXPECT_EQ(call_ok("settings_reset")["geminiApiKey"], nullptr);
}

}  // namespace
}  // namespace tessavol::testing
