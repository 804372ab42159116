/*
 * Tests the update check. update_info is fed version records directly and its JSON answer
 * compared, while check_for_update runs against a fake server that answers /meta/version.
 * CheckForUpdateTest registers that route before starting the server, points the app's services at
 * it and sets the running version to 1.0.3. answer() swaps the reply under a mutex, because the
 * route handler may run on a server thread while the test changes it.
 */
#include "commands/updates.hpp"

#include <gtest/gtest.h>

#include "support/account_server.hpp"
#include "support/test_app.hpp"

namespace tessavol::commands {
namespace {

using services::VersionMeta;
using testing::Json;

// An update is offered only when latest is newer than running: surrounding spaces are ignored, but
// a leading v makes the version unreadable. A pre-release of a newer patch counts as newer, one of
// the running patch does not, and higher build metadata counts as newer. mandatory comes from the
// flag or from running below min_supported, and an unreadable minimum is ignored. Whenever no
// update is offered, mandatory, url and notes are cleared, and an unreadable running version
// offers nothing.
TEST(UpdateInfoTest, ComparesTheLatestVersionWithTheRunningOne) {
  struct Case {
    std::string name;
    std::string running;
    // Fields in order: latest version, minimum supported version, mandatory flag, url and notes.
    VersionMeta meta;
    std::string info;
  };
  const std::vector<Case> cases = {
      {"newer patch",
       "1.0.3",
       {"1.0.4", "", false, "https://u", "n"},
       R"({"updateAvailable":true,"mandatory":false,"currentVersion":"1.0.3","latestVersion":"1.0.4","url":"https://u","notes":"n"})"},
      {"below the minimum",
       "1.0.3",
       {"1.0.4", "1.0.4", false, "u", "n"},
       R"({"updateAvailable":true,"mandatory":true,"currentVersion":"1.0.3","latestVersion":"1.0.4","url":"u","notes":"n"})"},
      {"at least the minimum",
       "1.0.3",
       {"1.0.4", "1.0.0", false, "u", "n"},
       R"({"updateAvailable":true,"mandatory":false,"currentVersion":"1.0.3","latestVersion":"1.0.4","url":"u","notes":"n"})"},
      {"mandatory flag",
       "1.0.3",
       {"1.0.4", "", true, "u", ""},
       R"({"updateAvailable":true,"mandatory":true,"currentVersion":"1.0.3","latestVersion":"1.0.4","url":"u","notes":""})"},
      {"unreadable minimum ignored",
       "1.0.3",
       {"1.0.4", "one", false, "u", ""},
       R"({"updateAvailable":true,"mandatory":false,"currentVersion":"1.0.3","latestVersion":"1.0.4","url":"u","notes":""})"},
      {"same version, mandatory ignored",
       "1.0.3",
       {"1.0.3", "2.0.0", true, "u", "n"},
       R"({"updateAvailable":false,"mandatory":false,"currentVersion":"1.0.3","latestVersion":"1.0.3","url":"","notes":""})"},
      {"older version",
       "1.0.3",
       {"1.0.2", "", true, "u", "n"},
       R"({"updateAvailable":false,"mandatory":false,"currentVersion":"1.0.3","latestVersion":"1.0.2","url":"","notes":""})"},
      {"leading v",
       "1.0.3",
       {"v1.0.4", "", false, "u", "n"},
       R"({"updateAvailable":false,"mandatory":false,"currentVersion":"1.0.3","latestVersion":"v1.0.4","url":"","notes":""})"},
      {"spaces around",
       "1.0.3",
       {" 1.0.4 ", "", false, "u", "n"},
       R"({"updateAvailable":true,"mandatory":false,"currentVersion":"1.0.3","latestVersion":" 1.0.4 ","url":"u","notes":"n"})"},
      {"pre-release of a newer patch",
       "1.0.3",
       {"1.0.4-beta.1", "", false, "u", ""},
       R"({"updateAvailable":true,"mandatory":false,"currentVersion":"1.0.3","latestVersion":"1.0.4-beta.1","url":"u","notes":""})"},
      {"pre-release of the running patch",
       "1.0.4",
       {"1.0.4-beta.1", "", false, "u", ""},
       R"({"updateAvailable":false,"mandatory":false,"currentVersion":"1.0.4","latestVersion":"1.0.4-beta.1","url":"","notes":""})"},
      {"higher build metadata",
       "1.0.4+1",
       {"1.0.4+2", "", false, "u", ""},
       R"({"updateAvailable":true,"mandatory":false,"currentVersion":"1.0.4+1","latestVersion":"1.0.4+2","url":"u","notes":""})"},
      {"empty record",
       "1.0.3",
       {},
       R"({"updateAvailable":false,"mandatory":false,"currentVersion":"1.0.3","latestVersion":"","url":"","notes":""})"},
      {"unreadable running version",
       " 1.0.3",
       {"9.0.0", "", true, "u", "n"},
       R"({"updateAvailable":false,"mandatory":false,"currentVersion":" 1.0.3","latestVersion":"9.0.0","url":"","notes":""})"},
  };
  for (const auto& c : cases) EXPECT_EQ(update_info(c.running, c.meta).dump(), c.info) << c.name;
}

class CheckForUpdateTest : public ::testing::Test {
 protected:
  // The route must be registered before start(), and the services redirected before any call; the
  // handler copies the current reply under the lock.
  void SetUp() override {
    server.routes().Get("/meta/version", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(mutex);
      testing::reply_json(res, reply.first, reply.second);
    });
    server.start();
    testing::use_fake_services(app.state(), server.base_url());
    app.state().app_version = "1.0.3";
  }
  // Sets what the next /meta/version request answers.
  void answer(int status, std::string body) {
    std::lock_guard lock(mutex);
    reply = {status, std::move(body)};
  }

  std::mutex mutex;
  std::pair<int, std::string> reply{200, "{}"};
  fakes::FakeServer server;
  // Declared after server, so the app is destroyed first while the server is still running.
  testing::TestApp app;
};

// A stored auth token is still not sent with the version request. min_supported equal to the
// latest version makes the update mandatory for 1.0.3.
TEST_F(CheckForUpdateTest, AsksTheServerWithoutAToken) {
  app.exec("INSERT INTO settings (key, value, updated_at) VALUES ('auth_token', 'tok', 1)");
  answer(
      200,
      R"({"version":"1.0.4","min_supported":"1.0.4","mandatory":false,"url":"https://dl","notes":"fixes"})");
  const auto reply = app.call("check_for_update");
  ASSERT_TRUE(reply.ok()) << reply;
  EXPECT_EQ(
      reply.value.dump(),
      R"({"updateAvailable":true,"mandatory":true,"currentVersion":"1.0.3","latestVersion":"1.0.4","url":"https://dl","notes":"fixes"})");
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/meta/version");
  EXPECT_FALSE(requests[0].has_header("Authorization"));
}

// A 500 maps to PROVIDER_UNAVAILABLE and a 404 to NO_RESULT, while a 200 whose body is not JSON or
// has a null url gives BAD_RESPONSE.
TEST_F(CheckForUpdateTest, FailuresAreErrors) {
  const std::vector<std::tuple<int, std::string, std::string>> cases = {
      {500, "{}", "PROVIDER_UNAVAILABLE"},
      {404, "{}", "NO_RESULT"},
      {200, R"({"url":null})", "BAD_RESPONSE"},
      {200, "not json", "BAD_RESPONSE"},
  };
  for (const auto& [status, body, code] : cases) {
    answer(status, body);
    EXPECT_EQ(app.call("check_for_update").code(), code) << status << " " << body;
  }
}

}  // namespace
}  // namespace tessavol::commands
