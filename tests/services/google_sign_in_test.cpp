/*
 * Checks Google sign-in. Helpers build the PKCE challenge, percent-decode query values, read code,
 * state and error from the loopback redirect request, render the loopback reply pages and read the
 * OAuth client from the environment. The full flow runs against a fake account server. It opens an
 * authorization URL whose redirect_uri is a loopback port, waits for a redirect carrying its own
 * state and a code, exchanges the code and verifier at /token, then posts the id token to
 * /auth/google. FakeBrowser answers on its own thread, which is joined before its pages are read.
 */
#include "services/google_sign_in.hpp"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <thread>

#include "db/accounts.hpp"
#include "db/settings.hpp"
#include "support/account_server.hpp"
#include "support/http_client.hpp"
#include "support/test_app.hpp"

namespace tessavol::services {
namespace {

using testing::Json;
using testing::reply_json;

// Splits the text after the first '?' on '&' and keys each piece by the text before its '='.
// Values are percent-decoded, and a repeated key keeps its last value.
std::map<std::string, std::string> query_of(std::string_view url) {
  std::map<std::string, std::string> pairs;
  std::string_view query = url.substr(url.find('?') + 1);
  while (!query.empty()) {
    const std::string_view piece = query.substr(0, query.find('&'));
    // The min covers the last piece, which has no '&' after it to skip.
    query.remove_prefix(std::min(query.size(), piece.size() + 1));
    const auto equals = piece.find('=');
    pairs[std::string(piece.substr(0, equals))] = percent_decode_query(piece.substr(equals + 1));
  }
  return pairs;
}

TEST(PkceChallengeTest, MatchesTheExampleOfRfc7636) {
  // Pins the S256 transform against a fixed verifier and challenge pair.
  EXPECT_EQ(pkce_challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(PercentDecodeQueryTest, DecodesPlusAndHexPairsOnly) {
  // Only '+' and a '%' followed by two hex digits are decoded, and a '%' without them stays as
  // written. So "%%41" keeps the first '%' and decodes the rest, and bytes that are not valid
  // UTF-8 become U+FFFD.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"4%2F0Ab", "4/0Ab"}, {"a+b", "a b"},    {"abc%", "abc%"}, {"a%4", "a%4"}, {"%zz1", "%zz1"},
      {"%e2%82%AC", "€"},   {"%ff", "\uFFFD"}, {"%%41", "%A"},   {"", ""},       {"%2", "%2"},
  };
  for (const auto& [given, decoded] : cases)
    EXPECT_EQ(percent_decode_query(given), decoded) << given;
}

TEST(ParseRedirectRequestTest, ReadsCodeStateAndErrorOfTheTargetsQuery) {
  struct Case {
    std::string request;
    RedirectParams params;
  };
  // Only the request line's target is read, and the code is decoded. A repeated code keeps the
  // last, a bare "state" gives an empty value, and names match case-sensitively. Extra spaces
  // after the method are allowed, a query in a header line is ignored, and a target without a
  // query gives empty params.
  const std::vector<Case> cases = {
      {"GET /?code=4%2F0A&state=s1&scope=email HTTP/1.1\r\nHost: x\r\n\r\n",
       {"4/0A", "s1", std::nullopt}},
      {"GET /?error=access_denied&state=s HTTP/1.1\r\n", {std::nullopt, "s", "access_denied"}},
      {"GET /?code=1&code=2&state HTTP/1.1\n", {"2", "", std::nullopt}},
      {"GET /favicon.ico HTTP/1.1\r\n", {}},
      {"GET\r\n", {}},
      {"", {}},
      {"GET /?Code=x&STATE=y HTTP/1.1\r\n", {}},
      {"POST   /cb?code=c&state=s", {"c", "s", std::nullopt}},
      {"GET /?a=b\r\nX: /?code=c&state=s\r\n", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_redirect_request(c.request), c.params) << c.request;
}

TEST(LoopbackResponseTest, IsOneSmallPageWithItsLength) {
  const std::string success_page =
      "<!doctype html><meta charset=\"utf-8\"><title>Varnu</title><body "
      "style=\"font-family:system-ui;text-align:center;padding-top:3rem\"><h2>You're signed "
      "in</h2><p>You're signed in "
      "to Varnu. You can close this tab and return to the app.</p>";
  // The reply declares a Content-Length equal to the page's size and closes the connection.
  EXPECT_EQ(loopback_response(LoopbackPage::Success),
            "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                std::to_string(success_page.size()) + "\r\nConnection: close\r\n\r\n" +
                success_page);
  EXPECT_NE(loopback_response(LoopbackPage::Neutral)
                .find("<h2>Sign-in</h2><p>You can close this tab and return to Varnu.</p>"),
            std::string::npos);
  EXPECT_NE(loopback_response(LoopbackPage::Failed).find("<h2>Sign-in failed</h2>"),
            std::string::npos);
}

TEST(GoogleClientTest, ComesFromTheEnvironmentWhenNoClientIsBuiltIn) {
  // A client needs both an id and a secret. A blank id, or one holding a byte that is not valid
  // UTF-8, is rejected.
  EXPECT_EQ(google_client(fakes::env_of({})), std::nullopt);
  EXPECT_EQ(google_client(fakes::env_of({{"GOOGLE_OAUTH_CLIENT_SECRET", "s"}})), std::nullopt);
  EXPECT_EQ(google_client(fakes::env_of(
                {{"GOOGLE_OAUTH_CLIENT_ID", "   "}, {"GOOGLE_OAUTH_CLIENT_SECRET", "s"}})),
            std::nullopt);
  EXPECT_EQ(google_client(fakes::env_of(
                {{"GOOGLE_OAUTH_CLIENT_ID", "id\xff"}, {"GOOGLE_OAUTH_CLIENT_SECRET", "s"}})),
            std::nullopt);
  // Both values are trimmed before use.
  const auto client = google_client(fakes::env_of(
      {{"GOOGLE_OAUTH_CLIENT_ID", " id-1 "}, {"GOOGLE_OAUTH_CLIENT_SECRET", "\tsecret "}}));
  ASSERT_TRUE(client.has_value());
  EXPECT_EQ(client->id, "id-1");
  EXPECT_EQ(client->secret, "secret");
}

// A browser that, once the consent page is opened, sends the loopback requests its script
// builds from the authorization URL, one after the other, and keeps the pages it was given.
class FakeBrowser {
 public:
  using Script =
      std::function<std::vector<std::string>(const std::map<std::string, std::string>& query)>;
  explicit FakeBrowser(Script script) : script_(std::move(script)) {}
  ~FakeBrowser() { finish(); }

  UrlOpener opener() {
    // Records the URL, then starts a thread that sends the scripted requests in order to the
    // redirect port. Returning true reports that the browser opened.
    return [this](std::string_view url) {
      opened_url = std::string(url);
      const auto query = query_of(url);
      const auto port = static_cast<std::uint16_t>(std::stoi(query.at("redirect_uri").substr(17)));
      // The script runs on the caller's thread, and its targets are moved into the new thread,
      // which sends them while the sign-in call waits.
      thread_ = std::thread([this, port, targets = script_(query)] {
        for (const auto& target : targets) {
          auto page = testing::http_request(port, "GET", target).body;
          // pages_ is appended on the browser thread; titles() joins that thread before reading
          // it.
          std::lock_guard lock(mutex_);
          pages_.push_back(std::move(page));
        }
      });
      return true;
    };
  }
  void finish() {
    if (thread_.joinable()) thread_.join();
  }
  std::vector<std::string> titles() {
    finish();
    std::vector<std::string> out;
    for (const auto& page : pages_) {
      // Each loopback page carries one h2 heading, whose text is taken as its title.
      const auto begin = page.find("<h2>") + 4;
      out.push_back(page.substr(begin, page.find("</h2>") - begin));
    }
    return out;
  }

  std::string opened_url;

 private:
  Script script_;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> pages_;
};

class GoogleSignInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // token_reply is locked because the server thread reads it while a test may change it between
    // cases.
    server.routes().Post("/token", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(token_mutex);
      reply_json(res, token_reply.first, token_reply.second);
    });
    server.routes().Post("/auth/google", [](const httplib::Request&, httplib::Response& res) {
      reply_json(res, 200, Json{{"access_token", testing::session_token("gwen")}}.dump());
    });
    server.routes().Get("/auth/me", [](const httplib::Request&, httplib::Response& res) {
      reply_json(res, 200, testing::profile_body("gwen", "Gwen"));
    });
    server.start();
    testing::use_fake_services(app.state(), server.base_url());
    // The client secret holds a space, which must reach the token form encoded as '+'.
    app.state().env = fakes::env_of({{"VARNU_API_URL", server.base_url()},
                                     {"GOOGLE_OAUTH_CLIENT_ID", "client-1.apps"},
                                     {"GOOGLE_OAUTH_CLIENT_SECRET", "secret 1"}});
  }

  testing::Reply sign_in_with(FakeBrowser& browser) {
    // The app's URL opener is replaced so the consent page goes to the fake browser, and the join
    // after the call makes its pages readable.
    app.app().open_url = browser.opener();
    auto reply = app.call("auth_google");
    browser.finish();
    return reply;
  }
  std::vector<fakes::RecordedRequest> requests_to(const std::string& path) {
    std::vector<fakes::RecordedRequest> out;
    for (auto& request : server.requests())
      if (request.target == path) out.push_back(request);
    return out;
  }

  std::mutex token_mutex;
  // The padded id_token checks that it is trimmed before it is sent on to /auth/google.
  std::pair<int, std::string> token_reply{200, R"({"id_token":" gid-1 ","access_token":"g"})"};
  fakes::FakeServer server;
  testing::TestApp app;
};

TEST_F(GoogleSignInTest, SignsInThroughTheBrowserWithPkceAndState) {
  FakeBrowser browser([](const auto& query) {
    const std::string state = query.at("state");
    // Each request before the last lacks a usable code: a favicon fetch, a state with no code and
    // an empty code. Each gets the neutral page while the listener keeps waiting. The last request
    // carries a code with an encoded slash and a '+'.
    return std::vector<std::string>{"/favicon.ico", "/?state=" + state, "/?code=&state=" + state,
                                    "/?code=4%2F0Ab+c&state=" + state + "&scope=email"};
  });
  const auto reply = sign_in_with(browser);
  ASSERT_TRUE(reply.ok()) << reply;
  EXPECT_EQ(reply.value.dump(), R"({"id":"gwen","email":"gwen@example.com","displayName":"Gwen"})");
  EXPECT_EQ(browser.titles(),
            (std::vector<std::string>{"Sign-in", "Sign-in", "Sign-in", "You're signed in"}));

  const auto query = query_of(browser.opened_url);
  const std::string redirect = query.at("redirect_uri");
  EXPECT_TRUE(redirect.starts_with("http://127.0.0.1:")) << redirect;
  // The state is 32 characters and the verifier below is 64. The challenge in the URL must be the
  // transform of that verifier.
  EXPECT_EQ(query.at("state").size(), 32u);
  EXPECT_EQ(browser.opened_url,
            server.base_url() +
                "/o/oauth2/v2/auth?client_id=client-1.apps&redirect_uri=http%3A%2F%2F127.0.0.1%3A" +
                redirect.substr(17) +
                "&response_type=code&scope=openid%20email%20profile&code_challenge=" +
                query.at("code_challenge") + "&code_challenge_method=S256&state=" +
                query.at("state") + "&prompt=select_account");

  const auto exchanges = requests_to("/token");
  ASSERT_EQ(exchanges.size(), 1u);
  EXPECT_EQ(exchanges[0].header("Content-Type"), "application/x-www-form-urlencoded");
  const auto form = query_of("?" + exchanges[0].body);
  const std::string verifier = form.at("code_verifier");
  EXPECT_EQ(verifier.size(), 64u);
  EXPECT_EQ(pkce_challenge(verifier), query.at("code_challenge"));
  // The code is decoded from the redirect and encoded again for the form, so "4%2F0Ab+c" arrives
  // unchanged. The client secret comes after the other fields.
  EXPECT_EQ(exchanges[0].body,
            "client_id=client-1.apps&code=4%2F0Ab+c&code_verifier=" + verifier +
                "&grant_type=authorization_code&redirect_uri=http%3A%2F%2F127.0.0.1%3A" +
                redirect.substr(17) + "&client_secret=secret+1");
  const auto sessions = requests_to("/auth/google");
  ASSERT_EQ(sessions.size(), 1u);
  // The session request carries only the trimmed id token.
  EXPECT_EQ(sessions[0].body, "{\n  \"id_token\": \"gid-1\"\n}");

  // After sign-in the state points at the signed-in account's own database, which holds the
  // session token.
  EXPECT_EQ(**app.state().db_path.lock(), db::account_database_path(app.data_dir(), "gwen"));
  EXPECT_EQ(app.text("SELECT value FROM settings WHERE key = 'auth_token'"),
            testing::session_token("gwen"));
}

TEST_F(GoogleSignInTest, AForeignStateIsToldItFailedAndNothingIsExchanged) {
  FakeBrowser browser(
      [](const auto&) { return std::vector<std::string>{"/?code=c&state=0123456789abcdef"}; });
  const auto reply = sign_in_with(browser);
  EXPECT_EQ(reply.code(), "VALIDATION");
  EXPECT_EQ(reply.message(), "Google sign-in could not be verified. Please try again.");
  EXPECT_EQ(browser.titles(), std::vector<std::string>{"Sign-in failed"});
  EXPECT_TRUE(requests_to("/token").empty());
}

TEST_F(GoogleSignInTest, AnErrorRedirectEndsTheAttempt) {
  FakeBrowser browser([](const auto& query) {
    // An error parameter ends the attempt even with a code and the right state. The browser sees
    // the neutral page, and the message names the error.
    return std::vector<std::string>{"/?error=access_denied&code=c&state=" + query.at("state")};
  });
  const auto reply = sign_in_with(browser);
  EXPECT_EQ(reply.message(), "Google sign-in didn't complete (access_denied). Please try again.");
  EXPECT_EQ(browser.titles(), std::vector<std::string>{"Sign-in"});
  EXPECT_TRUE(requests_to("/token").empty());
}

TEST_F(GoogleSignInTest, TokenEndpointRefusalsAreMapped) {
  struct Case {
    int status;
    std::string body;
    std::string message;
  };
  // 400 and 401 read as a failed sign-in, and 503 as an unavailable service with a sign-in
  // message. 502 reads as a generic service error quoting the status, and a 200 whose id token is
  // blank as an unexpected reply.
  const std::vector<Case> cases = {
      {400, "{}", "Google sign-in could not be completed. Please try again."},
      {401, "{}", "Google sign-in could not be completed. Please try again."},
      {503, "{}",
       "Service is temporarily unavailable: Google sign-in isn't available right now. Please try "
       "again."},
      {502, "{}", "Service is temporarily unavailable: the service returned an error (502)"},
      {200, R"({"id_token":"  "})",
       "Unexpected response from provider: Google's sign-in response carried no id token"},
  };
  for (const auto& [status, body, message] : cases) {
    {
      std::lock_guard lock(token_mutex);
      token_reply = {status, body};
    }
    // Each case gets a new browser, since one holds a single thread for a single attempt.
    FakeBrowser browser([](const auto& query) {
      return std::vector<std::string>{"/?code=c&state=" + query.at("state")};
    });
    EXPECT_EQ(sign_in_with(browser).message(), message) << status;
  }
}

TEST_F(GoogleSignInTest, WithoutAClientNoBrowserOpens) {
  // Only the API URL is left in the environment, so no client is found and the flow stops before
  // opening anything.
  app.state().env = fakes::env_of({{"VARNU_API_URL", server.base_url()}});
  bool opened = false;
  app.app().open_url = [&opened](std::string_view) { return opened = true; };
  const auto reply = app.call("auth_google");
  EXPECT_EQ(reply.message(), "Google sign-in isn't set up on this computer yet.");
  EXPECT_FALSE(opened);
}

TEST_F(GoogleSignInTest, ABrowserThatCannotOpenEndsTheAttempt) {
  // An opener that reports failure ends the attempt as an internal error.
  app.app().open_url = [](std::string_view) { return false; };
  const auto reply = app.call("auth_google");
  EXPECT_EQ(reply.code(), "INTERNAL");
  EXPECT_EQ(reply.message(),
            "Something went wrong: could not open the browser for Google sign-in: no application "
            "opened the link");
}

TEST_F(GoogleSignInTest, NoRedirectTimesOutAndReleasesThePort) {
  std::uint16_t port = 0;
  // The opener only records the port and never redirects, so the 300 ms wait, polled every 10 ms,
  // runs out.
  const GoogleSignInOptions options{
      .open_url =
          [&port](std::string_view url) {
            port =
                static_cast<std::uint16_t>(std::stoi(query_of(url).at("redirect_uri").substr(17)));
            return true;
          },
      .wait = std::chrono::milliseconds(300),
      .poll = std::chrono::milliseconds(10)};
  const auto result = google_sign_in(app.state(), options);
  EXPECT_EQ(result,
            std::unexpected(validation_error("Google sign-in timed out. Please try again.")));
  ASSERT_NE(port, 0);
  // Connecting to the port now throws, showing the listener was closed when the wait ended.
  EXPECT_THROW(testing::Connection connection(port), std::runtime_error);
}

}  // namespace
}  // namespace tessavol::services
