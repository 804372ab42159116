#pragma once
// The strict JSON reading layer shared by every reader: command arguments, stored JSON
// documents and service answers. A known key given twice, a missing required key, a value of
// the wrong JSON type and an integer that is not a JSON integer within signed 64 bits are
// refused; unknown keys are skipped; null stands for "absent" in optional fields.
// Refusal texts have one shape, pinned here: "missing field `x`", "duplicate field `x`",
// "invalid type: <what was found>, expected <what was wanted>".

#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessavol::json {

using Json = nlohmann::ordered_json;

template <class T>
using Read = std::expected<T, std::string>;

// Parses a whole JSON text. A key repeated inside one object is remembered so that a reader
// of that key refuses it (only readers that know the key care, as unknown keys are skipped).
// Arrays and objects nested more than 128 deep are refused: "recursion limit exceeded".
Read<Json> parse_strict(std::string_view text);

// Compact JSON text; invalid UTF-8 in strings is written as U+FFFD.
std::string dump(const Json& value);

std::string missing_field(std::string_view key);
std::string duplicate_field(std::string_view key);
std::string invalid_type(const Json& found, std::string_view expected);
std::string invalid_value(const Json& found, std::string_view expected);

Read<std::string> read_text(const Json& value);
Read<std::int64_t> read_i64(const Json& value);
// A JSON integer from 0 to the signed 64-bit maximum; a negative one is an invalid value.
Read<std::int64_t> read_non_negative(const Json& value);
Read<bool> read_bool(const Json& value);
Read<std::vector<std::string>> read_text_list(const Json& value);

// The fields of one JSON object, read by key.
class Fields {
 public:
  // Refuses anything but an object: "invalid type: ..., expected <expected>".
  static Read<Fields> of(const Json& value, std::string_view expected = "a map");

  // The value under key, or nullptr when absent; refused when the key was given twice.
  Read<const Json*> find(std::string_view key) const;
  bool has(std::string_view key) const;  // present, null included

  template <class T, class Reader>
  Read<T> required(std::string_view key, Reader&& reader) const {
    auto found = find(key);
    if (!found) return std::unexpected(std::move(found.error()));
    if (*found == nullptr) return std::unexpected(missing_field(key));
    return reader(**found);
  }

  template <class T, class Reader>
  Read<std::optional<T>> optional(std::string_view key, Reader&& reader) const {
    auto found = find(key);
    if (!found) return std::unexpected(std::move(found.error()));
    if (*found == nullptr || (*found)->is_null()) return std::optional<T>{};
    auto value = reader(**found);
    if (!value) return std::unexpected(std::move(value.error()));
    return std::optional<T>(std::move(*value));
  }

  Read<std::string> text(std::string_view key) const;
  Read<std::optional<std::string>> opt_text(std::string_view key) const;
  Read<std::int64_t> i64(std::string_view key) const;
  Read<std::optional<std::int64_t>> opt_i64(std::string_view key) const;
  Read<bool> boolean(std::string_view key) const;
  Read<std::optional<bool>> opt_bool(std::string_view key) const;
  Read<std::vector<std::string>> text_list(std::string_view key) const;
  Read<std::optional<std::vector<std::string>>> opt_text_list(std::string_view key) const;

  const Json& value() const { return *object_; }

 private:
  explicit Fields(const Json& object) : object_(&object) {}
  const Json* object_;
};

// The value as JSON, or null when there is none.
template <class T>
Json or_null(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

// Reads every element of an array with reader; the first refusal wins.
template <class T, class Reader>
Read<std::vector<T>> read_list(const Json& value, Reader&& reader) {
  if (!value.is_array()) return std::unexpected(invalid_type(value, "a sequence"));
  std::vector<T> out;
  out.reserve(value.size());
  for (const auto& element : value) {
    auto item = reader(element);
    if (!item) return std::unexpected(std::move(item.error()));
    out.push_back(std::move(*item));
  }
  return out;
}

}  // namespace tessavol::json
