#pragma once
// The one error type of every fallible operation, and its JSON form for the page.

#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <system_error>

namespace tessavol {

enum class ErrorKind {
  Database,
  NotFound,
  Validation,
  Duplicate,
  Offline,
  ProviderUnavailable,
  NoResult,
  BadResponse,
  Quota,
  Io,
  InvalidBackup,
  Internal,
};

struct AppError {
  ErrorKind kind;
  std::string text;

  bool operator==(const AppError&) const = default;
};

template <class T>
using Result = std::expected<T, AppError>;

// The learner-facing display text ("Could not read or write local data: ...").
std::string app_error_message(const AppError& error);
std::string_view app_error_code(ErrorKind kind);
bool is_transient(ErrorKind kind);

// {"code", "message", "transient"} in that order.
nlohmann::ordered_json serialize_app_error(const AppError& error);

AppError validation_error(std::string_view sentence);
AppError not_found_error(std::string_view subject);
AppError duplicate_error(std::string_view subject);
AppError internal_error(std::string_view detail);
AppError lock_poisoned_error();

// The conversions log their record ("sqlite: {}", "io: {}", "json: {}") when they run.
struct SqliteFailure {
  bool no_rows = false;  // a single-row query found nothing
  std::string message;   // the engine's display text
};
AppError from_sqlite_error(const SqliteFailure& failure);
AppError from_io_error(const std::error_code& error);
AppError from_io_error(std::string_view display_text);
AppError from_json_error(std::string_view display_text);

}  // namespace tessavol
