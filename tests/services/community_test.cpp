/*
 * Tests the community vocabulary service through a lookup app fixture that holds a test database
 * and a fake online server. One path adds senses from the server to a dictionary entry; the other
 * uploads locally learned senses in batches and then marks them contributed. The fixture helpers
 * seed pending learned_senses rows, count rows not yet contributed and script the contribute
 * endpoint's reply. Tests sign in or change settings first, because both paths send nothing while
 * signed out or with sharing off. The last tests check that marking needs the database generation
 * read before the upload.
 */
#include "services/community.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log.hpp"
#include "services/dictionary.hpp"
#include "support/log_capture.hpp"
#include "support/lookup_app.hpp"

namespace tessavol::services {
namespace {

using records::DictionaryEntry;
using testing::FakeReply;
using testing::free_dictionary_body;
using testing::kContributePath;
using testing::kEnrichPath;
using testing::kFreeDictionaryPath;
using testing::LogCapture;

// Logger name of the community service, whose debug and warning lines some tests capture.
constexpr const char* kCommunityLog = "tessavol_lib::services::community";

// Reduces an entry to its sense translations in order, so one comparison checks both order and
// de-duplication.
std::vector<std::string> translations(const DictionaryEntry& entry) {
  std::vector<std::string> out;
  for (const auto& sense : entry.uzbek_senses) out.push_back(sense.translation);
  return out;
}

struct Community : ::testing::Test, testing::LookupApp {
  // Takes the entry by value and returns the changed copy, so a test can reuse its input; word is
  // what the server is asked about.
  DictionaryEntry enrich(DictionaryEntry entry, const std::string& word = "run") {
    add_community_senses(t.state(), word, entry, 5000);
    return entry;
  }
  // Inserts count rows named w1..wN with translations t1..tN and created_at equal to i, so row i
  // is the i-th oldest. Even rows get part of speech "noun" and odd rows an empty one; with count
  // 3 that is (w1, "", t1, 1), (w2, noun, t2, 2), (w3, "", t3, 3).
  void pending(int count) {
    t.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
           std::to_string(count) +
           ") INSERT INTO learned_senses (word, part_of_speech, translation, created_at) "
           "SELECT 'w' || i, CASE WHEN i % 2 = 0 THEN 'noun' ELSE '' END, 't' || i, i FROM n");
  }
  Result<ContributionResult> contribute() { return contribute_senses(t.state()); }
  std::int64_t pending_rows() {
    // A row is pending while contributed_at is still NULL.
    return t.scalar("SELECT COUNT(*) FROM learned_senses WHERE contributed_at IS NULL");
  }
  void counts_reply(const std::string& body) {
    online.reply(std::string(kContributePath), 200, body);
  }
};

// ---- community senses of a look-up --------------------------------------------------------------

TEST_F(Community, AppendsTheServersSensesWithoutRepeatsAndSendsTheWord) {
  // Rows show that translations are trimmed and compared without regard to case against existing
  // senses, so CHOPMOQ is dropped as a repeat of chopmoq. Entries with a blank or missing uzbek
  // are skipped, and a non-integer contributor count (2.5) becomes none. Added senses are marked
  // community and keep the server's part of speech and trimmed example.
  sign_in("tok");
  online.reply(std::string(kEnrichPath), 200, R"({"entries":{"run":[
      {"uzbek":" yugurmoq ","part_of_speech":"verb","contributors":7,"example":" U yuguradi. "},
      {"uzbek":"CHOPMOQ"}, {"uzbek":"  "}, {"part_of_speech":"noun"},
      {"uzbek":"qochmoq","contributors":2.5,"example":" "}]}})");
  DictionaryEntry entry{.word = "run"};
  entry.uzbek_senses.push_back({.translation = "chopmoq"});
  const auto enriched = enrich(entry);
  EXPECT_EQ(translations(enriched), (std::vector<std::string>{"chopmoq", "yugurmoq", "qochmoq"}));
  EXPECT_EQ(enriched.uzbek_senses[1], (records::UzbekSense{.part_of_speech = "verb",
                                                           .translation = "yugurmoq",
                                                           .examples = {"U yuguradi."},
                                                           .community = true,
                                                           .contributors = 7}));
  EXPECT_EQ(enriched.uzbek_senses[2].contributors, std::nullopt);
  // One request, with the word list as the JSON body and the signed-in token as a bearer header.
  const auto requests = online.requests(kEnrichPath);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(requests[0].body), nlohmann::json::parse(R"({"words":["run"]})"));
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer tok");
}

// Ten existing senses plus four from the server stop at twelve; an entry already holding twelve is
// not asked about at all, which is why only one enrich request is recorded.
TEST_F(Community, StopsAtTwelveSensesAndSkipsFullEntries) {
  sign_in();
  online.reply(std::string(kEnrichPath), 200,
               R"({"entries":{"run":[{"uzbek":"a"},{"uzbek":"b"},{"uzbek":"c"},{"uzbek":"d"}]}})");
  DictionaryEntry ten{.word = "run"};
  for (int i = 0; i < 10; ++i) ten.uzbek_senses.push_back({.translation = std::to_string(i)});
  EXPECT_EQ(enrich(ten).uzbek_senses.size(), 12u);
  DictionaryEntry twelve = ten;
  twelve.uzbek_senses.resize(12);
  EXPECT_EQ(enrich(twelve).uzbek_senses.size(), 12u);
  EXPECT_EQ(online.requests(kEnrichPath).size(), 1u);
}

// With no member under the exact word, a lone member under any key is used ("Run " here); with two
// members, neither is taken.
TEST_F(Community, ReadsTheOnlyMemberUnderAnotherKeyButNotOneOfTwo) {
  sign_in();
  online.reply(std::string(kEnrichPath), 200, R"({"entries":{"Run ":[{"uzbek":"a"}]}})");
  EXPECT_EQ(translations(enrich({.word = "run"})), std::vector<std::string>{"a"});
  online.reply(std::string(kEnrichPath), 200,
               R"({"entries":{"ran":[{"uzbek":"a"}],"runs":[{"uzbek":"b"}]}})");
  EXPECT_TRUE(enrich({.word = "run"}).uzbek_senses.empty());
}

TEST_F(Community, AsksNothingWhenSharingIsOffOrNobodyIsSignedIn) {
  // The first enrich runs signed out and the second signed in with contribute_vocabulary set to
  // false; neither may send a request.
  online.reply(std::string(kEnrichPath), 200, R"({"entries":{"run":[{"uzbek":"a"}]}})");
  EXPECT_TRUE(enrich({.word = "run"}).uzbek_senses.empty());
  sign_in();
  set("contribute_vocabulary", "false");
  EXPECT_TRUE(enrich({.word = "run"}).uzbek_senses.empty());
  EXPECT_TRUE(online.requests(kEnrichPath).empty());
}

// A 401 from enrich is logged only at debug level on the community channel, while the HTTP layer
// warns about the status. The look-up still succeeds from the dictionary source, and the stored
// auth token is kept.
TEST_F(Community, ARefusedTokenIsLoggedKeptAndTheLookupSucceeds) {
  sign_in("tok");
  online.reply(std::string(kEnrichPath), 401, "{}");
  online.reply(std::string(kFreeDictionaryPath), 200, free_dictionary_body("run", "verb", "d"));
  // Debug is switched on only around this call and set back to info afterwards, so the
  // skipped-enrich line is captured.
  log_for(kCommunityLog).set_level(spdlog::level::debug);
  LogCapture log;
  auto result = dictionary_lookup_job(t.state(), "run", true, History::Record);
  log_for(kCommunityLog).set_level(spdlog::level::info);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(log.of(kCommunityLog),
            (std::vector<std::string>{"DEBUG|community enrich skipped for run: Unexpected "
                                      "response from provider: unexpected response (401)"}));
  EXPECT_THAT(log.of("tessavol_lib::http"),
              ::testing::Contains("WARN|Varnu community answered HTTP 401"));
  EXPECT_EQ(t.text("SELECT value FROM settings WHERE key = 'auth_token'"), "tok");
}

// ---- contribution -----------------------------------------------------------------------------

TEST_F(Community, UploadsPendingRowsInBatchesOfTwoHundredOldestFirst) {
  // 450 pending rows in batches of 200 give uploads of 200, 200, 50, then 0 with no request, so
  // three requests in all. The fixed counts reply is accepted each time, every row ends up marked,
  // and the batches start at w1, the oldest, and at w401.
  sign_in("tok");
  pending(450);
  counts_reply(R"({"accepted":150,"duplicates":50})");
  std::vector<std::int64_t> uploaded;
  for (int call = 0; call < 4; ++call) {
    auto result = contribute();
    ASSERT_TRUE(result.has_value());
    uploaded.push_back(result->uploaded);
  }
  EXPECT_EQ(uploaded, (std::vector<std::int64_t>{200, 200, 50, 0}));
  EXPECT_EQ(pending_rows(), 0);
  const auto requests = online.requests(kContributePath);
  ASSERT_EQ(requests.size(), 3u);
  const auto first = nlohmann::json::parse(requests[0].body);
  EXPECT_EQ(first["senses"].size(), 200u);
  EXPECT_EQ(first["senses"][0],
            nlohmann::json::parse(R"({"word":"w1","uzbek":"t1","part_of_speech":""})"));
  EXPECT_EQ(first["senses"][1],
            nlohmann::json::parse(R"({"word":"w2","uzbek":"t2","part_of_speech":"noun"})"));
  EXPECT_EQ(nlohmann::json::parse(requests[2].body)["senses"][0]["word"], "w401");
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer tok");
}

// Counts are returned as the server sent them, even a negative one, extra members are ignored, and
// uploaded is the number of rows sent.
TEST_F(Community, AnswersTheServersCountsAsGiven) {
  sign_in();
  pending(3);
  counts_reply(R"({"accepted":-1,"duplicates":4,"other":"x"})");
  EXPECT_EQ(contribute(), (ContributionResult{3, -1, 4}));
  EXPECT_EQ(to_json(ContributionResult{3, -1, 4}).dump(),
            R"({"uploaded":3,"accepted":-1,"duplicates":4})");
}

TEST_F(Community, UnreadableCountsMarkNothing) {
  sign_in();
  pending(3);
  // Both counts must be present as JSON integers: 3.0, a string, a missing duplicates, 1e2 and a
  // non-JSON body each fail with BadResponse and leave all three rows pending.
  for (const std::string body :
       {R"({"accepted":3.0,"duplicates":0})", R"({"accepted":"3","duplicates":0})",
        R"({"accepted":3})", R"({"accepted":1e2,"duplicates":0})", "nonsense"}) {
    counts_reply(body);
    auto result = contribute();
    ASSERT_FALSE(result.has_value()) << body;
    EXPECT_EQ(result.error().kind, ErrorKind::BadResponse) << body;
    EXPECT_EQ(pending_rows(), 3) << body;
  }
  counts_reply(R"({"accepted":3.0,"duplicates":0})");
  // For a float count the error says the counts were missing.
  EXPECT_EQ(contribute(),
            std::unexpected(AppError{ErrorKind::BadResponse,
                                     "the contribute response was missing its counts"}));
}

// Each early return gives zero counts without a request or marking, and the command-level call
// serialises that zero result with all three members.
TEST_F(Community, SendsNothingWhenSharingIsOffSignedOutOrNothingIsPending) {
  counts_reply(R"({"accepted":0,"duplicates":0})");
  EXPECT_EQ(contribute(), ContributionResult{});  // signed out, nothing pending
  sign_in();
  EXPECT_EQ(contribute(), ContributionResult{});  // nothing pending
  pending(2);
  set("contribute_vocabulary", "false");
  EXPECT_EQ(contribute(), ContributionResult{});
  EXPECT_TRUE(online.requests(kContributePath).empty());
  EXPECT_EQ(pending_rows(), 2);
  EXPECT_EQ(t.call("community_contribute").value.dump(),
            R"({"uploaded":0,"accepted":0,"duplicates":0})");
}

// A 503 maps to ProviderUnavailable. A 403 reaches the command as VALIDATION asking the learner to
// sign in again and deletes the stored auth token; in both cases the rows stay pending.
TEST_F(Community, ARefusedSessionIsForgottenAndOtherStatusesAreMapped) {
  sign_in();
  pending(2);
  online.reply(std::string(kContributePath), 503, "{}");
  EXPECT_EQ(contribute().error().kind, ErrorKind::ProviderUnavailable);
  online.reply(std::string(kContributePath), 403, "{}");
  auto refused = t.call("community_contribute");
  EXPECT_EQ(refused.code(), "VALIDATION") << refused;
  EXPECT_EQ(refused.message(), "Your session has expired. Please sign in again.");
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM settings WHERE key = 'auth_token'"), 0);
  EXPECT_EQ(pending_rows(), 2);
}

TEST_F(Community, RowsStayPendingWhenAnotherDatabaseWasOpenedDuringTheUpload) {
  sign_in();
  pending(2);
  // The learner switches accounts while the server is answering: the open database is no longer
  // the one the batch was read from, so its ids must not be marked there.
  online.handle(std::string(kContributePath), [this](const httplib::Request&) {
    // The handler runs while contribute waits for the reply, so this bump lands between reading
    // the batch and marking it.
    ++t.state().db_generation;
    return FakeReply{200, R"({"accepted":2,"duplicates":0})"};
  });
  // The server's counts are still returned even though nothing was marked.
  EXPECT_EQ(contribute(), (ContributionResult{2, 2, 0}));
  EXPECT_EQ(pending_rows(), 2);
}

// Marking works only with the current generation. An empty id list or another generation marks
// nothing, and a repeated id counts once, so {1, 2, 2} returns 2 and leaves row 3 pending.
TEST_F(Community, MarkingNeedsTheSameDatabaseAndCountsOnlyPendingRows) {
  pending(3);
  const auto generation = t.state().db_generation.load();
  EXPECT_EQ(mark_senses_contributed(t.state(), generation, {}), 0);
  EXPECT_EQ(mark_senses_contributed(t.state(), generation + 1, {1, 2}), 0);
  EXPECT_EQ(pending_rows(), 3);
  EXPECT_EQ(mark_senses_contributed(t.state(), generation, {1, 2, 2}), 2);
  EXPECT_EQ(pending_rows(), 1);
}

}  // namespace
}  // namespace tessavol::services
