#pragma once
// Readers of keys that may be missing: a missing key gives a default, while a null or a value
// of the wrong type is still refused.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json_read.hpp"

namespace tessavol::records {

template <class T, class Reader>
json::Read<T> read_or(const json::Fields& fields, std::string_view key, Reader&& reader,
                      T fallback) {
  auto found = fields.find(key);
  if (!found) return std::unexpected(std::move(found.error()));
  if (*found == nullptr) return fallback;
  return reader(**found);
}

template <class T, class Reader>
json::Read<std::vector<T>> list_or_empty(const json::Fields& fields, std::string_view key,
                                         Reader&& reader) {
  return read_or(
      fields, key, [&reader](const json::Json& v) { return json::read_list<T>(v, reader); },
      std::vector<T>{});
}

inline json::Read<bool> bool_or_false(const json::Fields& fields, std::string_view key) {
  return read_or(fields, key, json::read_bool, false);
}

}  // namespace tessavol::records
