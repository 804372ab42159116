/*
 * Drives the auth commands of a test app against an in-process fake account server. Each test
 * checks where a session ends up: which database file is open, what the active_user file names,
 * and which token each database holds. Tokens that name an account move the app into that
 * account's own database; other tokens stay in whichever database is open. Gates in the fake pause
 * a profile request mid-flight, so a second sign-in can land before the old request's refusal.
 */
#include <gtest/gtest.h>

#include <future>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "db/accounts.hpp"
#include "db/settings.hpp"
#include "support/account_server.hpp"
#include "support/file_contents.hpp"
#include "support/log_capture.hpp"
#include "support/test_app.hpp"

namespace tessavol {
namespace {

using testing::Json;
using testing::reply_json;
using testing::session_token;

// A fake account server: every e-mail signs in (the password "wrong" does not), the token is
// the one set for the e-mail or a session token naming its local part, and /auth/me answers the
// account of a token it issued. A gate can hold the profile reply of one token.
class FakeAccounts {
 public:
  FakeAccounts() {
    // Serves both register and login. The account is the e-mail's local part, or the whole text
    // when there is no '@'. The issued token is remembered so /auth/me can answer for it.
    const auto issue = [this](const httplib::Request& req, httplib::Response& res) {
      const auto body = Json::parse(req.body);
      if (body.value("password", "") == "wrong") return reply_json(res, 401, R"({"detail":"bad"})");
      const std::string email = body.at("email");
      const std::string account = email.substr(0, email.find('@'));
      std::lock_guard lock(mutex_);
      const auto preset = tokens_.find(email);
      const std::string token = preset != tokens_.end() ? preset->second : session_token(account);
      accounts_[token] = account;
      reply_json(res, 200, Json{{"access_token", token}}.dump());
    };
    server.routes().Post("/auth/register", issue);
    server.routes().Post("/auth/login", issue);
    server.routes().Get("/auth/me", [this](const httplib::Request& req, httplib::Response& res) {
      // Takes the token as everything after the header's first seven characters.
      const std::string token = req.get_header_value("Authorization").substr(7);
      std::shared_future<void> gate;
      {
        std::lock_guard lock(mutex_);
        if (auto held = gates_.find(token); held != gates_.end()) {
          gate = held->second.release;
          held->second.arrived.set_value();
          gates_.erase(held);
        }
      }
      // Waits outside the lock so the fake keeps answering other requests, such as the sign-in a
      // test runs while this one is held.
      if (gate.valid()) gate.wait();
      std::lock_guard lock(mutex_);
      // A forced status wins over the token's account, so a test can make the server refuse or
      // fail for a token it did issue.
      const auto status = statuses_.find(token);
      if (status != statuses_.end()) return reply_json(res, status->second, R"({"detail":"no"})");
      const auto account = accounts_.find(token);
      if (account == accounts_.end()) return reply_json(res, 401, R"({"detail":"unknown"})");
      reply_json(res, 200, testing::profile_body(account->second, "Name " + account->second));
    });
    server.start();
  }

  void set_token(const std::string& email, const std::string& token) {
    std::lock_guard lock(mutex_);
    tokens_[email] = token;
  }
  void set_profile_status(const std::string& token, int status) {
    std::lock_guard lock(mutex_);
    statuses_[token] = status;
  }
  struct Hold {
    std::future<void> arrived;
    std::promise<void> release;
  };
  // The next profile request carrying token waits until the hold is released.
  Hold hold_profile(const std::string& token) {
    // The gate keeps the arrived promise and hands its future to the test. The test's release
    // promise feeds the shared future the handler waits on.
    std::lock_guard lock(mutex_);
    Gate& gate = gates_[token];
    Hold hold;
    hold.arrived = gate.arrived.get_future();
    gate.release = hold.release.get_future().share();
    return hold;
  }

  fakes::FakeServer server;

 private:
  struct Gate {
    std::promise<void> arrived;
    std::shared_future<void> release;
  };
  // Guards all four maps, which the server's handler threads and the test thread both touch.
  std::mutex mutex_;
  // E-mail to preset token, used instead of the session token derived from the local part.
  std::map<std::string, std::string> tokens_;
  // Every token the fake issued, mapped to its account.
  std::map<std::string, std::string> accounts_;
  std::map<std::string, int> statuses_;
  // At most one pending gate per token; the handler erases it as soon as a request arrives.
  std::map<std::string, Gate> gates_;
};

class AuthCommandsTest : public ::testing::Test {
 protected:
  // Points the app's outgoing service calls at this fake server before each test.
  void SetUp() override { testing::use_fake_services(app.state(), accounts.server.base_url()); }

  testing::Reply sign_in(const std::string& email, const std::string& password = "password1") {
    return app.call("auth_login", {{"email", email}, {"password", password}});
  }
  // The path of the database the app currently has open, read under its lock.
  std::filesystem::path open_path() { return **app.state().db_path.lock(); }
  std::filesystem::path account_db(const std::string& id) {
    return db::account_database_path(app.data_dir(), id);
  }
  std::optional<std::string> stored_token() {
    // Reads through the app's own connection, so it sees whichever database is open at that
    // moment.
    return app.with_db([](sqlite::Connection& conn) { return db::get_auth_token(conn).value(); });
  }
  // The token stored in another database file, read through a connection of its own.
  static std::optional<std::string> token_in(const std::filesystem::path& file) {
    auto conn = sqlite::Connection::open(file);
    return db::get_auth_token(conn.value()).value();
  }
  std::string active_user() { return testing::read_file(app.data_dir() / "active_user"); }

  // Declared before app, so it is built first and destroyed last: the fake server outlives the
  // app.
  FakeAccounts accounts;
  testing::TestApp app;
};

// The e-mail is trimmed and lower-cased before it is sent, and registration sends an empty display
// name when none is given. The token lands only in ann's own database.
TEST_F(AuthCommandsTest, SignUpSwitchesToTheAccountsOwnDatabase) {
  const auto reply =
      app.call("auth_register", {{"email", " Ann@Example.com "}, {"password", "password1"}});
  ASSERT_TRUE(reply.ok()) << reply;
  EXPECT_EQ(reply.value.dump(),
            R"({"id":"ann","email":"ann@example.com","displayName":"Name ann"})");
  EXPECT_EQ(open_path(), account_db("ann"));
  EXPECT_EQ(active_user(), "ann");
  EXPECT_EQ(stored_token(), session_token("ann"));
  EXPECT_EQ(token_in(app.db_path()), std::nullopt);  // the shared database keeps no token
  const auto sent = Json::parse(accounts.server.requests().front().body);
  EXPECT_EQ(sent.dump(), R"({"display_name":"","email":"ann@example.com","password":"password1"})");
}

// A setting written while ann is signed in must not appear in bob's database. Each account's token
// stays in its own file after switching away.
TEST_F(AuthCommandsTest, EachAccountKeepsItsDataAcrossSignIns) {
  ASSERT_TRUE(sign_in("ann@example.com").ok());
  app.exec("INSERT INTO settings (key, value, updated_at) VALUES ('theme', 'dark', 1)");
  const auto bob = sign_in("bob@example.com");
  ASSERT_TRUE(bob.ok()) << bob;
  EXPECT_EQ(bob.value["id"], "bob");
  EXPECT_EQ(open_path(), account_db("bob"));
  EXPECT_EQ(active_user(), "bob");
  EXPECT_EQ(app.scalar("SELECT COUNT(*) FROM settings WHERE key = 'theme'"), 0);
  EXPECT_EQ(token_in(account_db("ann")), session_token("ann"));

  ASSERT_TRUE(sign_in("ann@example.com").ok());
  EXPECT_EQ(open_path(), account_db("ann"));
  EXPECT_EQ(app.text("SELECT value FROM settings WHERE key = 'theme'"), "dark");
  EXPECT_EQ(token_in(account_db("bob")), session_token("bob"));
}

// Sign-out deletes the token from ann's file, reopens the shared database and removes active_user.
// A second sign-out, with no file left, must still succeed.
TEST_F(AuthCommandsTest, SignOutReturnsToTheSharedDatabase) {
  ASSERT_TRUE(sign_in("ann@example.com").ok());
  const auto reply = app.call("auth_logout");
  ASSERT_TRUE(reply.ok()) << reply;
  EXPECT_EQ(reply.value, Json(nullptr));
  EXPECT_EQ(open_path(), app.db_path());
  EXPECT_FALSE(std::filesystem::exists(app.data_dir() / "active_user"));
  EXPECT_EQ(token_in(account_db("ann")), std::nullopt);
  const auto status = app.call("auth_status");
  ASSERT_TRUE(status.ok()) << status;
  EXPECT_EQ(status.value.dump(), R"({"authenticated":false,"user":null})");
  EXPECT_TRUE(app.call("auth_logout").ok());  // no active_user file: still fine
}

// An opaque token names no account, so the app stays on the shared database, stores the token
// there and logs exactly one warning.
TEST_F(AuthCommandsTest, ATokenWithoutAccountIdIsStoredInTheOpenDatabase) {
  testing::LogCapture log;
  accounts.set_token("ann@example.com", "opaque-token");
  const auto reply = sign_in("ann@example.com");
  ASSERT_TRUE(reply.ok()) << reply;
  EXPECT_EQ(open_path(), app.db_path());
  EXPECT_EQ(stored_token(), "opaque-token");
  EXPECT_FALSE(std::filesystem::exists(app.data_dir() / "active_user"));
  EXPECT_EQ(log.of("tessavol_lib::services::auth"),
            std::vector<std::string>{
                "WARN|sign-in token carried no account id; leaving the database as-is"});
}

// Each case must fail with its message before any request reaches the server. The first row shows
// the e-mail is checked before the password. A missing or wrongly typed argument is a refusal, not
// a validation error.
TEST_F(AuthCommandsTest, ChecksComeBeforeTheServer) {
  struct Case {
    std::string command;
    Json args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"auth_login", {{"email", "a b@c.de"}, {"password", ""}}, "Enter a valid email address."},
      {"auth_login", {{"email", "a@c.de"}, {"password", ""}}, "Enter your password."},
      {"auth_register", {{"email", "nope"}, {"password", "x"}}, "Enter a valid email address."},
      {"auth_register",
       {{"email", "a@c.de"}, {"password", "1234567"}},
       "Your password must be at least 8 characters."},
      {"auth_register",
       {{"email", "a@c.de"}, {"password", std::string(129, 'p')}},
       "That password is too long."},
  };
  for (const auto& c : cases) {
    const auto reply = app.call(c.command, c.args);
    EXPECT_EQ(reply.code(), "VALIDATION") << c.command << " " << c.args.dump();
    EXPECT_EQ(reply.message(), c.message) << c.command << " " << c.args.dump();
  }
  EXPECT_TRUE(accounts.server.requests().empty());
  EXPECT_TRUE(app.call("auth_login", {{"email", "a@c.de"}}).is_refusal());
  EXPECT_TRUE(app.call("auth_register",
                       {{"email", "a@c.de"}, {"password", "password1"}, {"displayName", 3}})
                  .is_refusal());
}

// The server's 401 becomes a user-facing message and changes neither the open database nor the
// stored token.
TEST_F(AuthCommandsTest, AWrongPasswordLeavesEverythingAsItWas) {
  const auto reply = sign_in("ann@example.com", "wrong");
  EXPECT_EQ(reply.message(), "Email or password is incorrect.");
  EXPECT_EQ(open_path(), app.db_path());
  EXPECT_EQ(stored_token(), std::nullopt);
}

// Sign-in has already moved to ann's database when the profile check fails. That database stays
// open, but the token just stored in it is removed.
TEST_F(AuthCommandsTest, AProfileRefusedRightAfterSignInDeletesTheNewToken) {
  accounts.set_profile_status(session_token("ann"), 401);
  const auto reply = sign_in("ann@example.com");
  EXPECT_EQ(reply.code(), "BAD_RESPONSE");
  EXPECT_EQ(
      reply.message(),
      "Unexpected response from provider: the server rejected the session it had just issued");
  EXPECT_EQ(open_path(), account_db("ann"));
  EXPECT_EQ(stored_token(), std::nullopt);
}

// A 500 counts as the server being unavailable: status stays signed in with no user, the token is
// kept, and auth_me reports the failure. A 403 counts as a refusal: the token is deleted, but the
// database stays open.
TEST_F(AuthCommandsTest, StatusAndMeFollowTheServersAnswer) {
  ASSERT_TRUE(sign_in("ann@example.com").ok());
  auto status = app.call("auth_status");
  EXPECT_EQ(
      status.value.dump(),
      R"({"authenticated":true,"user":{"id":"ann","email":"ann@example.com","displayName":"Name ann"}})");
  EXPECT_EQ(app.call("auth_me").value["id"], "ann");

  accounts.set_profile_status(session_token("ann"), 500);
  {
    testing::LogCapture log;
    status = app.call("auth_status");
    EXPECT_EQ(status.value.dump(), R"({"authenticated":true,"user":null})");
    EXPECT_EQ(log.of("tessavol_lib::services::auth"),
              std::vector<std::string>{
                  "WARN|could not confirm the session, staying signed in: Service is temporarily "
                  "unavailable: the service returned an error (500)"});
  }
  EXPECT_EQ(app.call("auth_me").code(), "PROVIDER_UNAVAILABLE");
  EXPECT_EQ(stored_token(), session_token("ann"));

  accounts.set_profile_status(session_token("ann"), 403);
  status = app.call("auth_status");
  EXPECT_EQ(status.value.dump(), R"({"authenticated":false,"user":null})");
  EXPECT_EQ(stored_token(), std::nullopt);
  EXPECT_EQ(open_path(), account_db("ann"));  // the account's database stays open
  EXPECT_EQ(app.call("auth_me").message(), "You are not signed in.");
}

// A refused profile deletes the token but leaves active_user, so the account's database is still
// the one chosen.
TEST_F(AuthCommandsTest, MeRefusedExpiresTheSession) {
  ASSERT_TRUE(sign_in("ann@example.com").ok());
  accounts.set_profile_status(session_token("ann"), 401);
  const auto reply = app.call("auth_me");
  EXPECT_EQ(reply.code(), "VALIDATION");
  EXPECT_EQ(reply.message(), "Your session has expired. Please sign in again.");
  EXPECT_EQ(stored_token(), std::nullopt);
  EXPECT_EQ(active_user(), "ann");
}

// Both tokens are opaque, so both sessions use the shared database. The old auth_me is held at the
// server until bob's sign-in has stored opaque-new. Its refusal must then report expiry without
// deleting the newer token.
TEST_F(AuthCommandsTest, AnOldRequestRefusedAfterANewSignInKeepsTheNewToken) {
  accounts.set_token("ann@example.com", "opaque-old");
  accounts.set_token("bob@example.com", "opaque-new");
  ASSERT_TRUE(sign_in("ann@example.com").ok());
  accounts.set_profile_status("opaque-old", 401);
  auto hold = accounts.hold_profile("opaque-old");
  // Runs on its own thread because the call blocks at the gate until release.
  auto old_request = std::async(std::launch::async, [this] { return app.call("auth_me"); });
  // Waits until the request is at the server, so the sign-in below certainly happens in between.
  hold.arrived.wait();
  ASSERT_TRUE(sign_in("bob@example.com").ok());  // same database: neither token names an account
  hold.release.set_value();
  EXPECT_EQ(old_request.get().message(), "Your session has expired. Please sign in again.");
  EXPECT_EQ(stored_token(), "opaque-new");
}

// Here the tokens name accounts, so bob's sign-in switches databases while ann's status request is
// held. Its late refusal must leave bob's token and database alone.
TEST_F(AuthCommandsTest, AnOldRequestRefusedAfterAnAccountSwitchDeletesNothing) {
  ASSERT_TRUE(sign_in("ann@example.com").ok());
  accounts.set_profile_status(session_token("ann"), 401);
  auto hold = accounts.hold_profile(session_token("ann"));
  auto old_request = std::async(std::launch::async, [this] { return app.call("auth_status"); });
  hold.arrived.wait();
  ASSERT_TRUE(sign_in("bob@example.com").ok());
  hold.release.set_value();
  EXPECT_EQ(old_request.get().value.dump(), R"({"authenticated":false,"user":null})");
  EXPECT_EQ(stored_token(), session_token("bob"));
  EXPECT_EQ(open_path(), account_db("bob"));
}

// Four sign-ins and a sign-out race in each round. Whatever order they land in, each account's
// file holds its own token or none, since the sign-out may have removed it, and the shared
// database never holds one. active_user exists exactly when an account's database is open, and it
// names that database.
TEST_F(AuthCommandsTest, SignInsAtOnceStoreEachTokenInItsOwnDatabase) {
  const std::vector<std::string> names = {"ann", "bob", "cem", "dil"};
  for (int round = 0; round < 5; ++round) {
    std::vector<std::future<testing::Reply>> replies;
    for (const auto& name : names)
      replies.push_back(
          std::async(std::launch::async, [this, name] { return sign_in(name + "@example.com"); }));
    replies.push_back(std::async(std::launch::async, [this] { return app.call("auth_logout"); }));
    for (auto& reply : replies) {
      const auto answered = reply.get();
      EXPECT_TRUE(answered.ok()) << answered;
    }
    for (const auto& name : names) {
      const auto token = token_in(account_db(name));
      EXPECT_TRUE(token == session_token(name) || token == std::nullopt)
          << name << " round " << round;
    }
    EXPECT_EQ(token_in(app.db_path()), std::nullopt) << "round " << round;
    const auto open = open_path();
    const bool signed_out = open == app.db_path();
    EXPECT_EQ(std::filesystem::exists(app.data_dir() / "active_user"), !signed_out)
        << "round " << round;
    if (!signed_out) {
      EXPECT_EQ(account_db(active_user()), open) << "round " << round;
    }
  }
}

// Walks the paths that log or return text: a warning after a 500, a wrong password, and an
// unreachable server reached through an API URL aimed at a closed port. No log line may contain
// the token or password, and no failed reply may echo the password.
TEST_F(AuthCommandsTest, NeitherTokenNorPasswordIsEverLoggedOrShown) {
  testing::LogCapture log;
  const std::string password = "hunter2-secret";
  ASSERT_TRUE(sign_in("ann@example.com", password).ok());
  accounts.set_profile_status(session_token("ann"), 500);
  app.call("auth_status");
  app.call("auth_me");
  const auto refused = sign_in("ann@example.com", "wrong");
  app.state().env = fakes::env_of(
      {{"VARNU_API_URL", "http://127.0.0.1:" + std::to_string(fakes::closed_port())}});
  const auto offline = sign_in("ann@example.com", password);
  EXPECT_EQ(offline.code(), "OFFLINE");
  for (const auto& line : log.lines()) {
    EXPECT_EQ(line.find(session_token("ann")), std::string::npos) << line;
    EXPECT_EQ(line.find(password), std::string::npos) << line;
  }
  for (const auto& reply : {refused, offline})
    EXPECT_EQ(reply.value.dump().find(password), std::string::npos);
}

}  // namespace
}  // namespace tessavol
