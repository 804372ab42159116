/*
 * Builds the App under test and sends commands through the real dispatcher. The constructor opens
 * the database file in the temporary folder, hands the connection to a new AppState, and makes
 * emitted events do nothing. call_within makes each command's answer callback fill a shared
 * promise and waits on its future. The SQL helpers use with_db, so they take the same database
 * lock that commands take.
 */
#include "support/test_app.hpp"

#include <gtest/gtest.h>

#include <future>
#include <map>
#include <stdexcept>

#include "db/database.hpp"
#include "fakes/fake_server.hpp"

namespace tessavol::testing {

std::ostream& operator<<(std::ostream& out, const Reply& reply) {
  switch (reply.kind) {
    case Reply::Kind::Value: return out << "value " << reply.value.dump();
    case Reply::Kind::Error: return out << "error " << reply.value.dump();
    case Reply::Kind::Refusal: return out << "refusal \"" << reply.refusal << "\"";
  }
  return out;
}

TestApp::TestApp() {
  auto conn = db::open_database(db_path());
  if (!conn) throw std::runtime_error("test database: " + conn.error().text);
  app_.state = std::make_shared<AppState>(std::move(*conn), db_path(), dir_.path(), TESSAVOL_VERSION);
  app_.emit = [](std::string_view, const Json&) {};
}

Reply TestApp::call(const std::string& name, Json args) {
  // The one-year limit makes the wait practically unbounded, and the dereference relies on an
  // answer arriving within it.
  return *call_within(name, std::move(args), std::chrono::hours(24 * 365));
}

std::optional<Reply> TestApp::call_within(const std::string& name, Json args,
                                          std::chrono::seconds limit) {
  // Shared with the resolver, which may still run after a call that gave up.
  auto promise = std::make_shared<std::promise<Reply>>();
  auto answered = promise->get_future();
  commands::IpcMessage message{
      name, commands::Payload(std::move(args)), [promise](commands::Answer answer) {
        // An Answer holds a value, an error or a refusal, and each becomes the matching Reply
        // kind; an error is serialized into its IPC object first.
        if (const auto* value = answer.value())
          promise->set_value({Reply::Kind::Value, *value, {}});
        else if (const auto* error = answer.error())
          promise->set_value({Reply::Kind::Error, serialize_app_error(*error), {}});
        else
          promise->set_value({Reply::Kind::Refusal, nullptr, answer.refusal()->text});
      }};
  // False means no command has that name, so the refusal is built here and nothing is waited for.
  if (!commands::dispatch_command(app_, message))
    return Reply{Reply::Kind::Refusal, nullptr, "Command " + name + " not found"};
  // After a timeout the resolver still holds its own reference to the promise, so an answer that
  // comes later still has somewhere to go.
  if (answered.wait_for(limit) != std::future_status::ready) return std::nullopt;
  return answered.get();
}

void TestApp::set_ai_review(bool configured) {
  app_.state->env = fakes::env_of(
      configured ? std::map<std::string, std::string>{{"TESSAVOL_REVIEW_AI_ENDPOINT",
                                                       "https://review.invalid/v1"},
                                                      {"TESSAVOL_REVIEW_AI_MODEL", "review-model"},
                                                      {"TESSAVOL_REVIEW_AI_TOKEN", "token"}}
                 : std::map<std::string, std::string>{});
}

void TestApp::exec(const std::string& sql) {
  auto done = with_db([&](sqlite::Connection& conn) { return conn.execute_batch(sql); });
  // ASSERT_TRUE in a void helper returns only from exec, so the calling test keeps running after
  // the failure is recorded.
  ASSERT_TRUE(done.has_value()) << sql << ": " << done.error().text;
}

std::int64_t TestApp::scalar(const std::string& sql) {
  auto value = with_db([&](sqlite::Connection& conn) { return conn.query_value<std::int64_t>(sql); });
  EXPECT_TRUE(value.has_value()) << sql << ": " << value.error().text;
  // -1 and "" are fallbacks after the failure is reported, and a query that succeeds can also
  // return them.
  return value.value_or(-1);
}

std::string TestApp::text(const std::string& sql) {
  auto value = with_db([&](sqlite::Connection& conn) { return conn.query_value<std::string>(sql); });
  EXPECT_TRUE(value.has_value()) << sql << ": " << value.error().text;
  return value.value_or("");
}

}  // namespace tessavol::testing
