#pragma once
// Helpers shared by the record readers: fields read one after another in table order, where
// the first refusal wins; defaults for missing keys; enums read from their exact texts.

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "json_read.hpp"

namespace tessavol::records {

using json::Fields;
using json::Json;
using json::Read;

// Collects a record's fields; after the first refusal the rest are ignored and that refusal
// is the result.
class RecordReader {
 public:
  template <class T>
  void into(T& field, Read<T> value) {
    if (error_) return;
    if (value) {
      field = std::move(*value);
    } else {
      error_ = std::move(value.error());
    }
  }

  template <class T>
  Read<T> finish(T record) {
    if (error_) return std::unexpected(std::move(*error_));
    return record;
  }

 private:
  std::optional<std::string> error_;
};

// A missing key gives the fallback; a null or a value of the wrong type is refused.
template <class T, class Reader>
Read<T> read_or(const Fields& fields, std::string_view key, Reader&& reader, T fallback) {
  auto found = fields.find(key);
  if (!found) return std::unexpected(std::move(found.error()));
  if (*found == nullptr) return fallback;
  return reader(**found);
}

inline Read<std::vector<std::string>> text_list_or_empty(const Fields& fields,
                                                         std::string_view key) {
  return read_or(fields, key, json::read_text_list, std::vector<std::string>{});
}

inline Read<bool> bool_or_false(const Fields& fields, std::string_view key) {
  return read_or(fields, key, json::read_bool, false);
}

// texts[i] is the text of the enum value i; anything else is refused with the text found and
// the accepted ones in declaration order.
template <class E, std::size_t N>
Read<E> read_enum_text(const Json& value, std::string_view enum_name,
                       const std::array<std::string_view, N>& texts) {
  if (!value.is_string())
    return std::unexpected(json::invalid_type(value, fmt::format("enum {}", enum_name)));
  const auto& text = value.get_ref<const std::string&>();
  for (std::size_t i = 0; i < N; ++i)
    if (texts[i] == text) return static_cast<E>(i);
  std::array<std::string, N> quoted;
  for (std::size_t i = 0; i < N; ++i) quoted[i] = fmt::format("`{}`", texts[i]);
  return std::unexpected(
      fmt::format("unknown variant `{}`, expected one of {}", text, fmt::join(quoted, ", ")));
}

}  // namespace tessavol::records
