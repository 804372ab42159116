#pragma once
// Reading and cleaning the JSON objects an AI model answers with. Members may be absent and
// unknown ones are skipped; a member given twice (also under its second spelling) or holding
// another JSON type than allowed makes the whole reply unreadable. Texts are cleaned one way:
// trimmed, an empty result made absent, then cut to their first N characters.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/speaking.hpp"
#include "json_read.hpp"

namespace tessavol::services {

// The value under key or its alias, nullptr when neither is there.
json::Read<const json::Json*> find_member(const json::Fields& fields, std::string_view key,
                                          std::string_view alias = {});
// A string member; absent counts as empty.
json::Read<std::string> text_member(const json::Fields& fields, std::string_view key,
                                    std::string_view alias = {});
// A string or null member; absent and null are none.
json::Read<std::optional<std::string>> opt_text_member(const json::Fields& fields,
                                                       std::string_view key,
                                                       std::string_view alias = {});
// An array (or null) member read element by element; absent and null are empty.
template <class T, class Reader>
json::Read<std::vector<T>> list_member(const json::Fields& fields, std::string_view key,
                                       std::string_view alias, Reader&& reader) {
  auto found = find_member(fields, key, alias);
  if (!found) return std::unexpected(std::move(found.error()));
  if (*found == nullptr || (*found)->is_null()) return std::vector<T>{};
  return json::read_list<T>(**found, reader);
}

// The first limit characters of the trimmed text.
std::string clean_text(std::string_view text, std::size_t limit);
// As clean_text, none when absent or empty after trimming.
std::optional<std::string> clean_optional_text(const std::optional<std::string>& text,
                                               std::size_t limit);

// One mistake as the model reported it; absent texts are empty.
struct RawError {
  std::string error_text;
  std::string correction;
  std::optional<std::string> explanation_uz;
  std::string error_type;
};

// The teacher's answer and the mistakes it marked.
struct RawReply {
  std::string response;
  std::vector<RawError> errors;
};

// The whole text must be one JSON object, white space around it allowed.
json::Read<RawReply> read_raw_reply(std::string_view text);

// Drops a mistake without text or correction; cuts the texts to 300 and 800 characters and
// keeps "pronunciation" and "vocabulary" as types, every other type becoming "grammar".
std::optional<db::CleanedError> sanitize_speaking_error(const RawError& raw);

// The first limit elements of raw that sanitize keeps, in reply order.
template <class T, class Raw, class Sanitize>
std::vector<T> first_kept(const std::vector<Raw>& raw, std::size_t limit, Sanitize&& sanitize) {
  std::vector<T> kept;
  for (const auto& element : raw) {
    if (kept.size() == limit) break;
    if (auto cleaned = sanitize(element)) kept.push_back(std::move(*cleaned));
  }
  return kept;
}

}  // namespace tessavol::services
