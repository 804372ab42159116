/*
 * Sends calls through the app's dispatcher or straight to its database. A failure becomes a test
 * failure whose message names the call or SQL and the error text. Each helper then returns a
 * fallback value so the test can go on.
 */
#include "support/notebook.hpp"

namespace tessavol::testing {

Json NotebookTest::call_ok(const std::string& name, Json args) {
  const Reply reply = call(name, args);
  EXPECT_TRUE(reply.ok()) << name << " " << args.dump() << ": " << reply;
  // After a failed call the answer is null Json.
  return reply.ok() ? reply.value : Json();
}

Json NotebookTest::save(const std::string& word, Json extra) {
  // The word argument overrides any "word" field already in extra.
  extra["word"] = word;
  return call_ok("vocabulary_save", {{"input", extra}});
}

void NotebookTest::exec(const std::string& sql) {
  auto done = app_.with_db([&](sqlite::Connection& conn) { return conn.execute_batch(sql); });
  ASSERT_TRUE(done.has_value()) << sql << ": " << done.error().text;
}

std::int64_t NotebookTest::scalar(const std::string& sql) {
  auto value =
      app_.with_db([&](sqlite::Connection& conn) { return conn.query_value<std::int64_t>(sql); });
  EXPECT_TRUE(value.has_value()) << sql << ": " << value.error().text;
  // A failed read returns -1; text below returns "" in the same case.
  return value.value_or(-1);
}

std::string NotebookTest::text(const std::string& sql) {
  auto value =
      app_.with_db([&](sqlite::Connection& conn) { return conn.query_value<std::string>(sql); });
  EXPECT_TRUE(value.has_value()) << sql << ": " << value.error().text;
  return value.value_or("");
}

}  // namespace tessavol::testing
