#pragma once
// The two online dictionaries: the Free Dictionary API and Wiktionary's REST service. Each
// fetcher turns the service's JSON into a dictionary entry or an error; neither retries or
// touches the database. Base addresses come from the caller (AppState::services).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "error.hpp"
#include "http.hpp"
#include "json_read.hpp"
#include "records/dictionary.hpp"

namespace tessavol::services {

inline constexpr std::string_view free_dictionary_label = "Free Dictionary API";
inline constexpr std::string_view wiktionary_label = "Wiktionary";

inline constexpr std::size_t kMaxProviderMeanings = 6;
inline constexpr std::size_t kMaxProviderDefinitions = 8;
inline constexpr std::size_t kMaxStringList = 12;

// GET <base>/api/v2/entries/en/<word>.
Result<records::DictionaryEntry> fetch_free_dictionary(std::string_view base, std::string_view word,
                                                       std::int64_t timeout_ms,
                                                       HttpClient& client = process_http());
// GET <base>/api/rest_v1/page/definition/<word>.
Result<records::DictionaryEntry> fetch_wiktionary(std::string_view base, std::string_view word,
                                                  std::int64_t timeout_ms,
                                                  HttpClient& client = process_http());

// Every byte outside the ASCII letters and digits and "-._~" as "%XX" (upper-case hex).
std::string percent_encode_path_segment(std::string_view text);

// The entry when some meaning has a definition or it has an Uzbek sense; else NoResult.
Result<records::DictionaryEntry> require_usable_entry(records::DictionaryEntry entry,
                                                      std::string_view word);

// A string member trimmed; none when absent (nullptr), not a string or blank.
std::optional<std::string> trimmed_non_empty_text(const json::Json* member);
// The trimmed non-blank strings of an array, each ASCII-case-insensitively new, at most 12;
// empty for anything but an array.
std::vector<std::string> json_string_list(const json::Json* member);
// The plain text of an HTML fragment with white space collapsed; none when that is empty.
std::optional<std::string> markup_free_text(const std::optional<std::string>& text);
// Moves past members that are not strings or trim to nothing, then answers the next trimmed
// string (and steps past it); none at the end.
std::optional<std::string> next_non_empty_text(json::Json::const_iterator& at,
                                               json::Json::const_iterator end);

std::optional<records::Definition> parse_free_dictionary_definition(const json::Json& object);
std::optional<records::Definition> parse_wiktionary_definition(const json::Json& object);

}  // namespace tessavol::services
