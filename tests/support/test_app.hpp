#pragma once
// An App whose state holds a fresh, fully migrated database in a temporary data folder, and a
// way to call commands through the dispatcher as the page does.
//
//   TestApp t;
//   auto reply = t.call("settings_get", {});
//   ASSERT_TRUE(reply.ok()) << reply;
//   EXPECT_EQ(reply.value["theme"], "system");

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "commands/mod.hpp"
#include "lib.hpp"
#include "sqlite.hpp"
#include "state.hpp"
#include "support/temp_dir.hpp"

namespace tessavol::testing {

using Json = nlohmann::ordered_json;

// What a command answered: exactly one of a value, an IPC error object or a refusal text.
struct Reply {
  enum class Kind { Value, Error, Refusal };
  Kind kind;
  Json value;           // Value: the answer; Error: {"code", "message", "transient"}
  std::string refusal;  // Refusal: the plain text

  bool ok() const { return kind == Kind::Value; }
  bool is_error() const { return kind == Kind::Error; }
  bool is_refusal() const { return kind == Kind::Refusal; }
  std::string code() const { return is_error() ? value.value("code", "") : ""; }
  std::string message() const { return is_error() ? value.value("message", "") : ""; }
};
std::ostream& operator<<(std::ostream& out, const Reply& reply);

class TestApp {
 public:
  TestApp();

  App& app() { return app_; }
  AppState& state() { return *app_.state; }
  const std::filesystem::path& data_dir() const { return dir_.path(); }
  std::filesystem::path db_path() const { return dir_ / "tessavol.db"; }

  // Runs the named command with args (a JSON object) and waits for its answer.
  Reply call(const std::string& name, Json args = Json::object());
  // As call, but gives up after limit: none when no answer came by then.
  std::optional<Reply> call_within(const std::string& name, Json args, std::chrono::seconds limit);

  // An environment with the three answer-review variables (an address no test reaches) or with
  // none; any other variable reads as unset.
  void set_ai_review(bool configured);

  // Runs SQL statements without parameters; a failure fails the test.
  void exec(const std::string& sql);
  // Column 0 of the first row; a failure fails the test and reads as -1 or "".
  std::int64_t scalar(const std::string& sql);
  std::string text(const std::string& sql);

  // Runs body with the open connection (holding the db lock), for arranging and checking rows.
  template <class Body>
  auto with_db(Body&& body) {
    auto db = app_.state->db.lock();
    if (!db) throw std::runtime_error("db lock poisoned");
    return body(**db);
  }

 private:
  TempDir dir_;
  App app_;
};

}  // namespace tessavol::testing
