#pragma once
// A fixture for the vocabulary notebook's tests: a fresh database behind the dispatcher, and
// short ways to save words and to arrange or read rows directly.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/test_app.hpp"

namespace tessavol::testing {

class NotebookTest : public ::testing::Test {
 protected:
  Reply call(const std::string& name, Json args = Json::object()) {
    return app_.call(name, std::move(args));
  }

  // The answer of a call that must succeed (null after a failed assertion).
  Json call_ok(const std::string& name, Json args = Json::object());

  // Saves the word with the given extra input fields and answers the saved entry.
  Json save(const std::string& word, Json extra = Json::object());
  std::string save_id(const std::string& word, Json extra = Json::object()) {
    return save(word, std::move(extra)).value("id", "");
  }
  std::string create_group(const std::string& name) {
    return call_ok("groups_create", {{"name", name}}).value("id", "");
  }

  // Runs SQL statements without parameters (fails the test on error).
  void exec(const std::string& sql);
  // Column 0 of the first row as an integer.
  std::int64_t scalar(const std::string& sql);
  std::string text(const std::string& sql);

  TestApp app_;
};

}  // namespace tessavol::testing
