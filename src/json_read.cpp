/*
 * Parses JSON text strictly and reads typed values from it, with messages that name the kind found
 * and the kind expected. parse_strict drives nlohmann's SAX parser into StrictBuilder, which
 * builds the value itself. That lets it cap nesting and keep a repeated key under a marker instead
 * of overwriting it. Fields wraps a parsed object: find turns the marker into a duplicate-field
 * error, and the typed accessors hand found values to the read_* functions. Errors are plain
 * strings such as "invalid type: null, expected a string".
 */
#include "json_read.hpp"

#include <fmt/format.h>

#include <limits>
#include <unordered_set>

namespace tessavol::json {
namespace {

// A repeated key is stored under this prefix so that the first value stays readable while
// a reader of the key can tell that it was given twice.
std::string duplicate_marker(std::string_view key) {
  // The explicit length matters: built from the literal alone, the string would end at the leading
  // NUL and be empty.
  std::string marker("\0dup:", 5);
  marker.append(key);
  return marker;
}

// Copying, comparing and dumping a value recurse once per level, so a deeper text would
// overflow the stack of whoever handles the value.
constexpr std::size_t kMaxNesting = 128;

// A SAX handler. nlohmann calls these members in document order and stops as soon as one returns
// false. Open containers sit on stack_, and a finished one goes to its parent, or to root_ when
// the stack is empty.
class StrictBuilder {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  bool null() { return put(Json(nullptr)); }
  bool boolean(bool v) { return put(Json(v)); }
  bool number_integer(number_integer_t v) { return put(Json(v)); }
  bool number_unsigned(number_unsigned_t v) { return put(Json(v)); }
  bool number_float(number_float_t v, const string_t&) { return put(Json(v)); }
  bool string(string_t& v) { return put(Json(std::move(v))); }
  bool binary(binary_t& v) { return put(Json::binary(std::move(v))); }
  bool start_object(std::size_t) { return open(Json::object()); }
  // For {"a":1,"a":2,"a":3} the first "a" is stored as is and the second under the marker for "a".
  // The third is skipped, so the object ends with "a":1 and the marker holding 2.
  bool key(string_t& k) {
    auto& frame = stack_.back();
    const bool first = frame.keys.insert(k).second;
    frame.key = first ? std::move(k) : duplicate_marker(k);
    // A key given a third time adds nothing new: its marker is already there.
    frame.skip = !first && !frame.keys.insert(frame.key).second;
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
    std::string_view what = ex.what();
    if (auto bracket = what.find("] "); what.starts_with("[json.exception") && bracket != what.npos)
      what.remove_prefix(bracket + 2);
    error_ = std::string(what);
    return false;
  }

  Json result() { return std::move(root_); }
  const std::string& error() const { return error_; }

 private:
  struct Frame {
    Json value;
    std::string key;
    // The keys seen so far, so that a large object is read in linear time: the object
    // itself only finds a key by walking its members.
    std::unordered_set<std::string> keys;
    bool skip = false;
  };

  // Array members are always appended, while in an object a skipped repetition is dropped here.
  // The object type takes emplace_back, so members are appended in text order without a lookup,
  // and uniqueness comes from frame.keys.
  bool put(Json v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return true;
    }
    auto& frame = stack_.back();
    if (frame.value.is_array()) {
      frame.value.push_back(std::move(v));
    } else if (!frame.skip) {
      frame.value.get_ref<Json::object_t&>().emplace_back(std::move(frame.key), std::move(v));
    }
    return true;
  }
  bool open(Json container) {
    // stack_ holds the containers currently open, so 128 nested arrays or objects are allowed and
    // the 129th fails. sax_parse then returns false, and parse_strict reports this text.
    if (stack_.size() == kMaxNesting) {
      error_ = "recursion limit exceeded";
      return false;
    }
    stack_.push_back({std::move(container), {}, {}, false});
    return true;
  }
  // The finished container is moved out and popped before put, so put adds it to the parent frame
  // or makes it the root, never to itself.
  bool close() {
    Json done = std::move(stack_.back().value);
    stack_.pop_back();
    return put(std::move(done));
  }

  std::vector<Frame> stack_;
  Json root_;
  std::string error_;
};

// Names the found value for error text. Strings go through dump, so they appear quoted and
// escaped, as in string "hi".
std::string describe(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return fmt::format("boolean `{}`", v.get<bool>());
    case Json::value_t::number_integer: return fmt::format("integer `{}`", v.get<std::int64_t>());
    case Json::value_t::number_unsigned:
      return fmt::format("integer `{}`", v.get<std::uint64_t>());
    case Json::value_t::number_float: return fmt::format("floating point `{}`", v.get<double>());
    case Json::value_t::string: return fmt::format("string {}", dump(v));
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    case Json::value_t::binary: return "byte array";
    case Json::value_t::discarded: return "discarded value";
  }
  return "value";
}

}  // namespace

Read<Json> parse_strict(std::string_view text) {
  StrictBuilder builder;
  const bool ok = Json::sax_parse(text.begin(), text.end(), &builder);
  // When the parser fails without a message from the handler, the error falls back to "invalid
  // JSON".
  if (!ok) return std::unexpected(builder.error().empty() ? "invalid JSON" : builder.error());
  return builder.result();
}

std::string dump(const Json& value) {
  // Compact output; invalid UTF-8 is replaced instead of making dump throw.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string missing_field(std::string_view key) { return fmt::format("missing field `{}`", key); }
std::string duplicate_field(std::string_view key) {
  return fmt::format("duplicate field `{}`", key);
}
std::string invalid_type(const Json& found, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", describe(found), expected);
}
std::string invalid_value(const Json& found, std::string_view expected) {
  return fmt::format("invalid value: {}, expected {}", describe(found), expected);
}

Read<std::string> read_text(const Json& value) {
  if (!value.is_string()) return std::unexpected(invalid_type(value, "a string"));
  return value.get<std::string>();
}

// The parser stores non-negative integers as unsigned, so 5 takes the second branch: it is
// converted up to the i64 maximum and is an invalid value above it. -3 takes the first branch, and
// 1.5 or "5" is an invalid type.
Read<std::int64_t> read_i64(const Json& value) {
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return static_cast<std::int64_t>(u);
    return std::unexpected(invalid_value(value, "i64"));
  }
  return std::unexpected(invalid_type(value, "i64"));
}

// -1 is an invalid value for u64, and a float or text is an invalid type. An unsigned value above
// the i64 maximum passes these checks and is refused by read_i64 with its i64 wording.
Read<std::int64_t> read_non_negative(const Json& value) {
  if (!value.is_number_integer()) return std::unexpected(invalid_type(value, "u64"));
  if (!value.is_number_unsigned() && value.get<std::int64_t>() < 0)
    return std::unexpected(invalid_value(value, "u64"));
  return read_i64(value);
}

Read<bool> read_bool(const Json& value) {
  if (!value.is_boolean()) return std::unexpected(invalid_type(value, "a boolean"));
  return value.get<bool>();
}

Read<std::vector<std::string>> read_text_list(const Json& value) {
  return read_list<std::string>(value, read_text);
}

// A value that is not an object is refused with the caller's own description of what was expected.
Read<Fields> Fields::of(const Json& value, std::string_view expected) {
  if (!value.is_object()) return std::unexpected(invalid_type(value, expected));
  return Fields(value);
}

// The marker is checked first, so a key given twice is an error even though its first value is
// stored. An absent key is not an error here: it yields nullptr, and the caller decides between
// missing and absent.
Read<const Json*> Fields::find(std::string_view key) const {
  if (object_->contains(duplicate_marker(key))) return std::unexpected(duplicate_field(key));
  const auto it = object_->find(key);
  return it == object_->end() ? nullptr : &*it;
}

// Looks only for the plain key, so it reports presence without the duplicate check that find
// makes.
bool Fields::has(std::string_view key) const { return object_->contains(key); }

Read<std::string> Fields::text(std::string_view key) const {
  return required<std::string>(key, read_text);
}
Read<std::optional<std::string>> Fields::opt_text(std::string_view key) const {
  return optional<std::string>(key, read_text);
}
Read<std::int64_t> Fields::i64(std::string_view key) const {
  return required<std::int64_t>(key, read_i64);
}
Read<std::optional<std::int64_t>> Fields::opt_i64(std::string_view key) const {
  return optional<std::int64_t>(key, read_i64);
}
Read<bool> Fields::boolean(std::string_view key) const { return required<bool>(key, read_bool); }
Read<std::optional<bool>> Fields::opt_bool(std::string_view key) const {
  return optional<bool>(key, read_bool);
}
Read<std::vector<std::string>> Fields::text_list(std::string_view key) const {
  return required<std::vector<std::string>>(key, read_text_list);
}
Read<std::optional<std::vector<std::string>>> Fields::opt_text_list(std::string_view key) const {
  return optional<std::vector<std::string>>(key, read_text_list);
}

}  // namespace tessavol::json
