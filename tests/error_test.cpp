/*
 * Checks how each AppError kind renders. serialize_app_error gives a JSON object with code,
 * message and transient, and app_error_message gives the same message alone. Comparing the dump
 * with one from an ordered_json fixes the key order as well as the values.
 */
#include "error.hpp"

#include <gtest/gtest.h>

namespace tessavol {
namespace {

// Among these cases, transient is expected true only for Offline, ProviderUnavailable and Quota.
struct ErrorCase {
  AppError error;
  std::string code;
  std::string message;
  bool transient;
};

TEST(AppErrorTest, RendersCodeMessageAndTransientFlagInThatOrder) {
  // Most kinds prefix a fixed phrase to the detail. NotFound and Duplicate append a phrase
  // instead, Validation passes the detail unchanged, and NoResult quotes it, even when it is
  // empty.
  const std::vector<ErrorCase> cases = {
      {{ErrorKind::Database, "disk I/O error"}, "DATABASE", "Could not read or write local data: disk I/O error", false},
      {{ErrorKind::NotFound, "That word"}, "NOT_FOUND", "That word could not be found", false},
      {{ErrorKind::Validation, "Select a word to save first."}, "VALIDATION", "Select a word to save first.", false},
      {{ErrorKind::Duplicate, "That tag name"}, "DUPLICATE", "That tag name is already in use", false},
      {{ErrorKind::Offline, "the connection failed"}, "OFFLINE", "No internet connection: the connection failed", true},
      {{ErrorKind::ProviderUnavailable, "status 503"}, "PROVIDER_UNAVAILABLE", "Service is temporarily unavailable: status 503", true},
      {{ErrorKind::NoResult, ""}, "NO_RESULT", "No result for \"\"", false},
      {{ErrorKind::NoResult, "cat"}, "NO_RESULT", "No result for \"cat\"", false},
      {{ErrorKind::BadResponse, "x"}, "BAD_RESPONSE", "Unexpected response from provider: x", false},
      {{ErrorKind::Quota, "try tomorrow"}, "QUOTA", "Daily free-translation limit reached: try tomorrow", true},
      {{ErrorKind::Io, "that file no longer exists"}, "IO", "File operation failed: that file no longer exists", false},
      {{ErrorKind::InvalidBackup, "bad format."}, "INVALID_BACKUP", "Backup file is not valid: bad format.", false},
      {{ErrorKind::Internal, "oops"}, "INTERNAL", "Something went wrong: oops", false},
  };
  for (const auto& c : cases) {
    const auto object = serialize_app_error(c.error);
    EXPECT_EQ(object.dump(), nlohmann::ordered_json({{"code", c.code}, {"message", c.message}, {"transient", c.transient}}).dump())
        << c.code;
    EXPECT_EQ(app_error_message(c.error), c.message);
  }
}

// A SQLite no-rows result maps to NOT_FOUND with a fixed subject, not the SQLite message.
TEST(AppErrorTest, NoRowsBecomesTheRecordNotFound) {
  const auto error = from_sqlite_error({.no_rows = true, .message = "Query returned no rows"});
  EXPECT_EQ(serialize_app_error(error).dump(),
            R"({"code":"NOT_FOUND","message":"The record could not be found","transient":false})");
}

// lock_poisoned_error is an Internal error with its own fixed detail.
TEST(AppErrorTest, LockPoisoningIsInternal) {
  EXPECT_EQ(app_error_message(lock_poisoned_error()),
            "Something went wrong: internal lock was poisoned by an earlier failure");
}

}  // namespace
}  // namespace tessavol
