/*
 * Tests the account-server client calls against a fake HTTP server, and tests the reply parsers on
 * their own. all_requests names each call with the method and path it should use. The fixture
 * serves every such route with the status held in an atomic, so a test sets that status and
 * resends a call to see how it is mapped. outcome_of folds each call's result into Success,
 * SessionRefused or AppError, so every call is compared the same way.
 */
#include "services/account_server.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <variant>

#include "support/account_server.hpp"
#include "support/log_capture.hpp"
#include "support/test_app.hpp"

namespace tessavol {

// gtest finds PrintTo overloads by argument-dependent lookup, so each sits in its type's
// namespace; failures then print the error code and text.
static void PrintTo(const AppError& error, std::ostream* out) {
  *out << app_error_code(error.kind) << " \"" << error.text << "\"";
}

namespace services {
static void PrintTo(const SessionRefused&, std::ostream* out) {
  *out << "refused";
}
}  // namespace services

namespace {

using services::SessionRefused;
using testing::reply_json;

// The defaulted == lets a whole Outcome variant be compared with EXPECT_EQ.
struct Success {
  bool operator==(const Success&) const = default;
};
void PrintTo(const Success&, std::ostream* out) {
  *out << "success";
}

using Outcome = std::variant<Success, SessionRefused, AppError>;

template <class T>
Outcome outcome_of(const Result<T>& result) {
  if (!result) return result.error();
  return Success{};
}
// More specialized than the overload above, so partial ordering picks it for OrRefused results,
// where a refused session is a value and not an error.
template <class T>
Outcome outcome_of(const Result<services::OrRefused<T>>& result) {
  if (!result) return result.error();
  if (std::holds_alternative<SessionRefused>(*result)) return SessionRefused{};
  return Success{};
}

// The second sense has an empty part of speech, which is still sent as an empty string.
const std::vector<services::ContributedSense> kSenses = {{"run", "yugurmoq", "verb"},
                                                         {"cat", "mushuk", ""}};

// Each request of the account server, as its callers make it.
struct Request {
  std::string name;
  std::string method;
  std::string path;
  // Makes the call against the given state and folds its result into an Outcome.
  std::function<Outcome(AppState&)> send;
};

// The sign-in password of three spaces is sent as is, as the expected body below shows.
std::vector<Request> all_requests() {
  return {
      {"sign up", "POST", "/auth/register",
       [](AppState& s) {
         return outcome_of(
             services::request_sign_up(s, {"ann@example.com", "secret pass", "Ann"}, 5000));
       }},
      {"sign in", "POST", "/auth/login",
       [](AppState& s) {
         return outcome_of(services::request_sign_in(s, "ann@example.com", "   ", 5000));
       }},
      {"profile", "GET", "/auth/me",
       [](AppState& s) { return outcome_of(services::request_profile(s, "tok-1", 5000)); }},
      {"google", "POST", "/auth/google",
       [](AppState& s) {
         return outcome_of(services::request_google_session(s, "google-id", 5000));
       }},
      {"enrich", "POST", "/vocab/enrich",
       [](AppState& s) { return outcome_of(services::request_enrich(s, "tok-1", "run", 5000)); }},
      {"contribute", "POST", "/vocab/contribute",
       [](AppState& s) {
         return outcome_of(services::request_contribute(s, "tok-1", kSenses, 5000));
       }},
      {"partner", "POST", "/partner/ticket",
       [](AppState& s) { return outcome_of(services::request_partner_ticket(s, "tok-1", 5000)); }},
      {"version", "GET", "/meta/version",
       [](AppState& s) { return outcome_of(services::request_version(s, 5000)); }},
  };
}

// A fake account server whose every route answers `status` with a body its request accepts.
class AccountServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Builds one handler per route that reads status when the request arrives. A 2xx status gets
    // the route's body and any other gets a detail body, so status 409 returns {"detail":"no"}
    // with 409.
    const auto answer = [this](const std::string& body) {
      return [this, body](const httplib::Request&, httplib::Response& res) {
        reply_json(res, status.load(), status.load() / 100 == 2 ? body : R"({"detail":"no"})");
      };
    };
    auto& routes = server.routes();
    routes.Post("/auth/register", answer(R"({"access_token":"t"})"));
    routes.Post("/auth/login", answer(R"({"access_token":"t"})"));
    routes.Get("/auth/me", answer(testing::profile_body("u1")));
    routes.Post("/auth/google", answer(R"({"access_token":"t"})"));
    routes.Post("/vocab/enrich", answer(R"({"entries":{}})"));
    routes.Post("/vocab/contribute", answer(R"({"accepted":1,"duplicates":1})"));
    routes.Post("/partner/ticket", answer(R"({"ticket":"x"})"));
    routes.Get("/meta/version", answer(R"({})"));
    server.start();
    // Runs after start() and points the app's services at the fake server's base URL.
    testing::use_fake_services(app.state(), server.base_url());
  }

  // Atomic so the handlers can read it while the test changes it between requests.
  std::atomic<int> status{200};
  fakes::FakeServer server;  // outlives the app, whose client closes its connections first
  testing::TestApp app;
};

TEST_F(AccountServerTest, EachRequestSendsItsMethodPathHeadersAndBody) {
  struct Expected {
    std::string authorization;
    std::string content_type;
    std::string body;
  };
  const std::string json_type = "application/json; charset=utf-8";
  // Bodies are JSON with two-space indents and keys in alphabetical order. An empty string is what
  // the test expects for a header or body the call does not send.
  const std::map<std::string, Expected> expected = {
      {"sign up",
       {"", json_type,
        "{\n  \"display_name\": \"Ann\",\n  \"email\": \"ann@example.com\",\n  \"password\": "
        "\"secret pass\"\n}"}},
      {"sign in",
       {"", json_type, "{\n  \"email\": \"ann@example.com\",\n  \"password\": \"   \"\n}"}},
      {"profile", {"Bearer tok-1", "", ""}},
      {"google", {"", json_type, "{\n  \"id_token\": \"google-id\"\n}"}},
      {"enrich", {"Bearer tok-1", json_type, "{\n  \"words\": [\n    \"run\"\n  ]\n}"}},
      {"contribute",
       {"Bearer tok-1", json_type,
        "{\n  \"senses\": [\n    {\n      \"part_of_speech\": \"verb\",\n      \"uzbek\": "
        "\"yugurmoq\",\n      "
        "\"word\": \"run\"\n    },\n    {\n      \"part_of_speech\": \"\",\n      \"uzbek\": "
        "\"mushuk\",\n      "
        "\"word\": \"cat\"\n    }\n  ]\n}"}},
      {"partner", {"Bearer tok-1", json_type, "{}"}},
      {"version", {"", "", ""}},
  };
  const auto requests = all_requests();
  // With status at 200, every call must succeed.
  for (const auto& request : requests)
    EXPECT_EQ(request.send(app.state()), Outcome(Success{})) << request.name;
  // Calls are made one after another, so the i-th recorded request matches the i-th entry of
  // all_requests.
  const auto seen = server.requests();
  ASSERT_EQ(seen.size(), requests.size());
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const auto& want = expected.at(requests[i].name);
    EXPECT_EQ(seen[i].method, requests[i].method) << requests[i].name;
    EXPECT_EQ(seen[i].target, requests[i].path) << requests[i].name;
    EXPECT_EQ(seen[i].header("Authorization"), want.authorization) << requests[i].name;
    EXPECT_EQ(seen[i].header("Content-Type"), want.content_type) << requests[i].name;
    EXPECT_EQ(seen[i].body, want.body) << requests[i].name;
  }
}

TEST_F(AccountServerTest, EveryStatusRowMapsToItsError) {
  const AppError check_sign_up{ErrorKind::Validation,
                               "Check your email and password, then try again."};
  const AppError incorrect{ErrorKind::Validation, "Email or password is incorrect."};
  const AppError google_failed{ErrorKind::Validation,
                               "Google sign-in could not be completed. Please try again."};
  const AppError google_down{ErrorKind::ProviderUnavailable,
                             "Google sign-in isn't available right now. Please try again."};
  const AppError server_error{ErrorKind::ProviderUnavailable,
                              "the service returned an error (500)"};
  const auto unexpected = [](int status) {
    return AppError{ErrorKind::BadResponse, "unexpected response (" + std::to_string(status) + ")"};
  };
  struct Row {
    std::string request;
    int status;
    Outcome outcome;
  };
  // The same status maps differently per call. 401 means a wrong password for sign in, a refused
  // session for profile, contribute and partner, and an unexpected response for sign up, enrich
  // and version. Every 500 row becomes server_error.
  const std::vector<Row> rows = {
      {"sign up", 400, check_sign_up},
      {"sign up", 422, check_sign_up},
      {"sign up", 409, AppError{ErrorKind::Duplicate, "That email"}},
      {"sign up", 401, unexpected(401)},
      {"sign up", 404, AppError{ErrorKind::NoResult, ""}},
      {"sign up", 500, server_error},
      {"sign in", 400, incorrect},
      {"sign in", 401, incorrect},
      {"sign in", 422, incorrect},
      {"sign in", 403, unexpected(403)},
      {"sign in", 409, unexpected(409)},
      {"sign in", 429,
       AppError{ErrorKind::Quota,
                "the free translation service is busy right now. Please try again in a minute"}},
      {"profile", 401, SessionRefused{}},
      {"profile", 403, SessionRefused{}},
      {"profile", 400, unexpected(400)},
      {"profile", 500, server_error},
      {"google", 400, google_failed},
      {"google", 401, google_failed},
      {"google", 403, google_failed},
      {"google", 503, google_down},
      {"google", 500, server_error},
      {"google", 409, unexpected(409)},
      {"enrich", 401, unexpected(401)},
      {"enrich", 403, unexpected(403)},
      {"enrich", 500, server_error},
      {"contribute", 401, SessionRefused{}},
      {"contribute", 403, SessionRefused{}},
      {"contribute", 409, unexpected(409)},
      {"partner", 401, SessionRefused{}},
      {"partner", 403, SessionRefused{}},
      {"partner", 410, AppError{ErrorKind::NoResult, ""}},
      {"version", 401, unexpected(401)},
      {"version", 500, server_error},
  };
  const auto requests = all_requests();
  for (const auto& row : rows) {
    // Set before sending, since the handlers read status per request.
    status = row.status;
    // Finds the call by name through a projection on Request::name; a name missing from
    // all_requests stops the test.
    const auto request = std::ranges::find(requests, row.request, &Request::name);
    ASSERT_NE(request, requests.end());
    EXPECT_EQ(request->send(app.state()), row.outcome) << row.request << " " << row.status;
  }
}

TEST_F(AccountServerTest, AnUnreachableServerIsOffline) {
  // Replacing env sends every call to a port nothing listens on. Each call must then report
  // Offline with the same text, so the base URL is read from env when a call is made.
  app.state().env = fakes::env_of(
      {{"VARNU_API_URL", "http://127.0.0.1:" + std::to_string(fakes::closed_port())}});
  for (const auto& request : all_requests())
    EXPECT_EQ(request.send(app.state()),
              Outcome(AppError{ErrorKind::Offline, "could not reach the network"}))
        << request.name;
}

// A token is trimmed. A missing, blank, non-string or null token, a repeated key or a non-object
// body all give the same error. Text that is not JSON gives a BadResponse with other wording.
TEST(AccessTokenReplyTest, NeedsANonBlankStringToken) {
  const AppError none{ErrorKind::BadResponse, "the sign-in response carried no token"};
  EXPECT_EQ(services::parse_access_token(R"({"access_token":"  abc  ","x":1})"), "abc");
  for (const char* body :
       {R"({})", R"({"access_token":"   "})", R"({"access_token":5})", R"({"access_token":null})",
        R"({"access_token":"a","access_token":"b"})", R"(["abc"])"})
    EXPECT_EQ(services::parse_access_token(body), std::unexpected(none)) << body;
  const auto broken = services::parse_access_token("not json");
  ASSERT_FALSE(broken.has_value());
  EXPECT_EQ(broken.error().kind, ErrorKind::BadResponse);
  EXPECT_NE(broken.error().text, none.text);
}

// Neither body is valid JSON: one has a raw newline inside the string and the other is cut off.
// Neither the error text nor the two log lines, one per failure, may hold any part of the token.
TEST(AccessTokenReplyTest, AnUnreadableReplyQuotesNothingOfTheToken) {
  testing::LogCapture log;
  for (const char* body :
       {"{\"access_token\":\"secret-tok\n\"}", "{\"access_token\":\"secret-tok"}) {
    const auto token = services::parse_access_token(body);
    ASSERT_FALSE(token.has_value());
    EXPECT_EQ(token.error().kind, ErrorKind::BadResponse);
    EXPECT_EQ(token.error().text.find("secret"), std::string::npos) << token.error().text;
  }
  const auto lines = log.lines();
  EXPECT_EQ(lines.size(), 2u);
  for (const auto& line : lines) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

// id and display name are trimmed. The display name falls back to empty when profile is missing or
// not an object, or its name is not a string. A non-string id, or a missing or blank email, makes
// the reply incomplete.
TEST(AccountProfileReplyTest, ReadsIdEmailAndDisplayName) {
  using services::AuthUser;
  const AppError incomplete{ErrorKind::BadResponse, "the account response was incomplete"};
  struct Case {
    std::string body;
    Result<AuthUser> user;
  };
  const std::vector<Case> cases = {
      {R"({"id":" u1 ","email":"a@b.co","profile":{"display_name":" Ann "}})",
       AuthUser{"u1", "a@b.co", "Ann"}},
      {R"({"id":"u1","email":"a@b.co"})", AuthUser{"u1", "a@b.co", ""}},
      {R"({"id":"u1","email":"a@b.co","profile":{"display_name":7}})",
       AuthUser{"u1", "a@b.co", ""}},
      {R"({"id":"u1","email":"a@b.co","profile":"Ann"})", AuthUser{"u1", "a@b.co", ""}},
      {R"({"id":"u1"})", std::unexpected(incomplete)},
      {R"({"id":42,"email":"a@b.co"})", std::unexpected(incomplete)},
      {R"({"id":"u1","email":"  "})", std::unexpected(incomplete)},
  };
  for (const auto& c : cases) EXPECT_EQ(services::parse_account_profile(c.body), c.user) << c.body;
  // The serialized form uses displayName and keeps the keys in the order id, email, displayName.
  EXPECT_EQ(services::serialize_auth_user({"u1", "a@b.co", ""}).dump(),
            R"({"id":"u1","email":"a@b.co","displayName":""})");
}

TEST(ContributeCountsReplyTest, NeedsTwoSigned64BitIntegers) {
  const AppError missing{ErrorKind::BadResponse, "the contribute response was missing its counts"};
  struct Case {
    std::string body;
    Result<services::ContributeCounts> counts;
  };
  // Counts must be JSON integers that fit a signed 64-bit value: 3.0 and 1e2 are refused although
  // whole, and 2^63 is one past the limit. Negative values are kept, a repeated key is refused and
  // extra keys are ignored.
  const std::vector<Case> cases = {
      {R"({"accepted":3,"duplicates":0,"extra":"x"})", services::ContributeCounts{3, 0}},
      {R"({"accepted":-2,"duplicates":9223372036854775807})",
       services::ContributeCounts{-2, 9223372036854775807}},
      {R"({"accepted":3.0,"duplicates":0})", std::unexpected(missing)},
      {R"({"accepted":"3","duplicates":0})", std::unexpected(missing)},
      {R"({"accepted":3})", std::unexpected(missing)},
      {R"({"accepted":1e2,"duplicates":0})", std::unexpected(missing)},
      {R"({"accepted":9223372036854775808,"duplicates":0})", std::unexpected(missing)},
      {R"({"accepted":1,"accepted":2,"duplicates":0})", std::unexpected(missing)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(services::parse_contribute_counts(c.body), c.counts) << c.body;
}

TEST(PartnerTicketReplyTest, TrimsTheTicketAndRefusesABlankOne) {
  const AppError none{ErrorKind::BadResponse, "the partner ticket response carried no ticket"};
  // Only surrounding whitespace is trimmed, so & and = inside the ticket survive. A blank or
  // non-string ticket gives the same error.
  EXPECT_EQ(services::parse_partner_ticket(R"({"ticket":"  a&b=c  "})"), "a&b=c");
  EXPECT_EQ(services::parse_partner_ticket(R"({"ticket":"   "})"), std::unexpected(none));
  EXPECT_EQ(services::parse_partner_ticket(R"({"ticket":1})"), std::unexpected(none));
}

TEST(VersionMetaReplyTest, ReadsOptionalKeysStrictly) {
  using services::VersionMeta;
  // Every key is optional, so {} gives a default VersionMeta.
  EXPECT_EQ(services::read_version_meta("{}"), VersionMeta{});
  EXPECT_EQ(
      services::read_version_meta(
          R"({"version":"1.0.4","min_supported":"1.0.0","mandatory":true,"url":"u","notes":"n","x":null})"),
      (VersionMeta{"1.0.4", "1.0.0", true, "u", "n"}));
  // Each fails with BadResponse: a known key holding null or the wrong type, a repeated key, text
  // after the object, an array, or non-JSON. An unknown key may hold null.
  for (const char* body : {R"({"url":null})", R"({"mandatory":"yes"})", R"({"version":1})",
                           R"({"version":"1","version":"2"})", R"({} x)", R"([])", "nope"}) {
    const auto meta = services::read_version_meta(body);
    ASSERT_FALSE(meta.has_value()) << body;
    EXPECT_EQ(meta.error().kind, ErrorKind::BadResponse) << body;
  }
}

TEST(EnrichReplyTest, TakesTheWordsSensesOrTheOnlyMember) {
  // Run is the only key, so it is taken either by matching or as the only member. Senses with
  // blank or missing uzbek are dropped and the other fields are trimmed. A fractional contributors
  // count stays at its default, and every kept sense is marked community.
  const auto senses = services::parse_enrich_reply(
      R"({"entries":{"Run":[{"uzbek":" yugurmoq ","part_of_speech":" verb ","contributors":7,"example":" I run. "},
                            {"uzbek":"  "},{"part_of_speech":"noun"},{"uzbek":"chopmoq","contributors":2.5}]}})",
      "run");
  ASSERT_TRUE(senses.has_value()) << senses.error().text;
  ASSERT_EQ(senses->size(), 2u);
  EXPECT_EQ((*senses)[0], (records::UzbekSense{.part_of_speech = "verb",
                                               .translation = "yugurmoq",
                                               .examples = {"I run."},
                                               .community = true,
                                               .contributors = 7}));
  EXPECT_EQ((*senses)[1], (records::UzbekSense{.translation = "chopmoq", .community = true}));

  // With several keys, the word is matched after trimming and ignoring case, so RUN finds run.
  const auto by_word = services::parse_enrich_reply(
      R"({"entries":{"a":[{"uzbek":"x"}],"run":[{"uzbek":"y"}]}})", " RUN ");
  ASSERT_TRUE(by_word.has_value());
  ASSERT_EQ(by_word->size(), 1u);
  EXPECT_EQ((*by_word)[0].translation, "y");
  // When no key of several matches, or the entry is not an array, the result is an empty list and
  // not an error.
  EXPECT_EQ(
      services::parse_enrich_reply(R"({"entries":{"a":[{"uzbek":"x"}],"b":[]}})", "run")->size(),
      0u);
  EXPECT_EQ(services::parse_enrich_reply(R"({"entries":{"run":"x"}})", "run")->size(), 0u);

  // Only an entries member that is missing or not an object is an error.
  const AppError no_map{ErrorKind::BadResponse, "the enrich response carried no entries map"};
  EXPECT_EQ(services::parse_enrich_reply(R"({"entries":[]})", "run"), std::unexpected(no_map));
  EXPECT_EQ(services::parse_enrich_reply(R"({})", "run"), std::unexpected(no_map));
}

}  // namespace
}  // namespace tessavol
