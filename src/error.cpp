/*
 * Turns an AppError's kind and text into the message, code and transient flag that callers display
 * or serialize, and builds AppErrors from SQLite, I/O and JSON failures. variant_info keeps each
 * kind's prefix, suffix and code in one switch that both app_error_message and app_error_code
 * read, so a kind's wording and code stay together. The from_ helpers log the raw detail under one
 * target before wrapping it.
 */
#include "error.hpp"

#include "log.hpp"

namespace tessavol {
namespace {

struct VariantInfo {
  std::string_view prefix;
  std::string_view suffix;
  std::string_view code;
};

// The message wraps the error text in the prefix and suffix; for example, NotFound with "That
// vocabulary group" reads "That vocabulary group could not be found", and NoResult with xyz reads
// `No result for "xyz"`.
constexpr VariantInfo variant_info(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::Database: return {"Could not read or write local data: ", "", "DATABASE"};
    case ErrorKind::NotFound: return {"", " could not be found", "NOT_FOUND"};
    case ErrorKind::Validation: return {"", "", "VALIDATION"};
    case ErrorKind::Duplicate: return {"", " is already in use", "DUPLICATE"};
    case ErrorKind::Offline: return {"No internet connection: ", "", "OFFLINE"};
    case ErrorKind::ProviderUnavailable:
      return {"Service is temporarily unavailable: ", "", "PROVIDER_UNAVAILABLE"};
    case ErrorKind::NoResult: return {"No result for \"", "\"", "NO_RESULT"};
    case ErrorKind::BadResponse: return {"Unexpected response from provider: ", "", "BAD_RESPONSE"};
    case ErrorKind::Quota: return {"Daily free-translation limit reached: ", "", "QUOTA"};
    case ErrorKind::Io: return {"File operation failed: ", "", "IO"};
    case ErrorKind::InvalidBackup: return {"Backup file is not valid: ", "", "INVALID_BACKUP"};
    case ErrorKind::Internal: return {"Something went wrong: ", "", "INTERNAL"};
  }
  // Reached only for a value outside the enum, which is then reported as internal.
  return {"Something went wrong: ", "", "INTERNAL"};
}

constexpr std::string_view kErrorTarget = "tessavol_lib::error";

}  // namespace

std::string app_error_message(const AppError& error) {
  const auto info = variant_info(error.kind);
  std::string out;
  out.reserve(info.prefix.size() + error.text.size() + info.suffix.size());
  out.append(info.prefix).append(error.text).append(info.suffix);
  return out;
}

std::string_view app_error_code(ErrorKind kind) { return variant_info(kind).code; }

// Only the offline, provider-unavailable and quota kinds are marked transient.
bool is_transient(ErrorKind kind) {
  return kind == ErrorKind::Offline || kind == ErrorKind::ProviderUnavailable ||
         kind == ErrorKind::Quota;
}

// ordered_json keeps the keys in insertion order: code, message, transient.
nlohmann::ordered_json serialize_app_error(const AppError& error) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["code"] = std::string(app_error_code(error.kind));
  out["message"] = app_error_message(error);
  out["transient"] = is_transient(error.kind);
  return out;
}

AppError validation_error(std::string_view sentence) {
  return {ErrorKind::Validation, std::string(sentence)};
}
AppError not_found_error(std::string_view subject) {
  return {ErrorKind::NotFound, std::string(subject)};
}
AppError duplicate_error(std::string_view subject) {
  return {ErrorKind::Duplicate, std::string(subject)};
}
AppError internal_error(std::string_view detail) {
  return {ErrorKind::Internal, std::string(detail)};
}
AppError lock_poisoned_error() {
  return internal_error("internal lock was poisoned by an earlier failure");
}

AppError from_sqlite_error(const SqliteFailure& failure) {
  // A failure that reports no rows becomes NotFound without logging, reading "The record could not
  // be found".
  if (failure.no_rows) return not_found_error("The record");
  log_for(kErrorTarget).error("sqlite: {}", failure.message);
  return {ErrorKind::Database, failure.message};
}

AppError from_io_error(std::string_view display_text) {
  log_for(kErrorTarget).error("io: {}", display_text);
  return {ErrorKind::Io, std::string(display_text)};
}

AppError from_io_error(const std::error_code& error) { return from_io_error(error.message()); }

// JSON failures are reported as bad provider responses.
AppError from_json_error(std::string_view display_text) {
  log_for(kErrorTarget).error("json: {}", display_text);
  return {ErrorKind::BadResponse, std::string(display_text)};
}

}  // namespace tessavol
