/*
 * Tests the partner_ws_ticket command against a fake account server started in the fixture. SetUp
 * routes POST /partner/ticket to a canned reply that answer() can swap under a mutex. It then
 * points the app's services at the server's base URL. Each test stores or omits an auth token in
 * settings and calls the command through the test app. It then checks the returned socket URL, the
 * request the server saw, the error text, and whether the stored token survived.
 */
#include "commands/partner.hpp"

#include <gtest/gtest.h>

#include "db/settings.hpp"
#include "support/account_server.hpp"
#include "support/test_app.hpp"

namespace tessavol::commands {
namespace {

TEST(WebsocketBaseTest, SwapsOnlyLowerCaseWebSchemes) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"https://api.varnu.app", "wss://api.varnu.app"},
      {"http://127.0.0.1:9", "ws://127.0.0.1:9"},
      {"HTTPS://api.varnu.app", "HTTPS://api.varnu.app"},
      {"ftp://x", "ftp://x"},
      {"", ""},
  };
  for (const auto& [base, expected] : cases) EXPECT_EQ(websocket_base(base), expected) << base;
}

class PartnerTicketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.routes().Post("/partner/ticket",
                         [this](const httplib::Request&, httplib::Response& res) {
                           // The handler runs on the server's thread while answer() writes reply
                           // from the test thread, so both take the same lock.
                           std::lock_guard lock(mutex);
                           testing::reply_json(res, reply.first, reply.second);
                         });
    server.start();
    testing::use_fake_services(app.state(), server.base_url());
  }
  void answer(int status, std::string body) {
    std::lock_guard lock(mutex);
    reply = {status, std::move(body)};
  }
  void store_token(const std::string& token) {
    app.with_db([&](sqlite::Connection& conn) {
      return db::upsert_setting(conn, db::kAuthTokenKey, token).value();
    });
  }
  std::optional<std::string> stored_token() {
    return app.with_db([](sqlite::Connection& conn) { return db::get_auth_token(conn).value(); });
  }

  std::mutex mutex;
  // The default ticket is padded with spaces and holds an ampersand: the first test expects it
  // trimmed and placed in the query without escaping.
  std::pair<int, std::string> reply{200, R"({"ticket":" t&k=1 "})"};
  fakes::FakeServer server;
  testing::TestApp app;
};

TEST_F(PartnerTicketTest, BuildsTheSocketUrlFromTheBaseAndTheTicket) {
  store_token("tok-1");
  const auto reply = app.call("partner_ws_ticket");
  ASSERT_TRUE(reply.ok()) << reply;
  EXPECT_EQ(reply.value.dump(),
            R"({"url":")" + websocket_base(server.base_url()) + R"(/ws/partner?ticket=t&k=1"})");
  EXPECT_TRUE(reply.value["url"].get<std::string>().starts_with("ws://127.0.0.1:"));
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer tok-1");
  EXPECT_EQ(requests[0].body, "{}");
}

// With no stored token the command fails before any request reaches the server.
TEST_F(PartnerTicketTest, NeedsASignedInLearner) {
  const auto reply = app.call("partner_ws_ticket");
  EXPECT_EQ(reply.message(), "You are not signed in.");
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(PartnerTicketTest, ARefusedTokenExpiresTheSession) {
  for (const int status : {401, 403}) {
    // The token is stored again on each pass because the previous status cleared it.
    store_token("tok-1");
    answer(status, "{}");
    const auto reply = app.call("partner_ws_ticket");
    EXPECT_EQ(reply.code(), "VALIDATION");
    EXPECT_EQ(reply.message(), "Your session has expired. Please sign in again.");
    EXPECT_EQ(stored_token(), std::nullopt);
  }
}

TEST_F(PartnerTicketTest, OtherFailuresKeepTheToken) {
  store_token("tok-1");
  // A 500, and a 200 whose ticket is blank or not a string, each fail, yet none of them removes
  // the stored token, unlike 401 and 403.
  const std::vector<std::tuple<int, std::string, std::string>> cases = {
      {500, "{}", "Service is temporarily unavailable: the service returned an error (500)"},
      {200, R"({"ticket":"   "})",
       "Unexpected response from provider: the partner ticket response carried no ticket"},
      {200, R"({"ticket":1})",
       "Unexpected response from provider: the partner ticket response carried no ticket"},
  };
  for (const auto& [status, body, message] : cases) {
    answer(status, body);
    EXPECT_EQ(app.call("partner_ws_ticket").message(), message) << status << " " << body;
  }
  EXPECT_EQ(stored_token(), "tok-1");
}

}  // namespace
}  // namespace tessavol::commands
