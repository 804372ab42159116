/*
 * Fetches an English entry from the Free Dictionary API or Wiktionary's REST definition endpoint
 * and turns the JSON into a DictionaryEntry. Both fetchers build a URL with the percent-encoded
 * word and pass the reply through service_json for status and parse checks. They then walk the
 * JSON with member, which yields null for anything missing, so malformed parts are skipped rather
 * than failing. Meanings are capped at kMaxProviderMeanings and definitions per meaning at
 * kMaxProviderDefinitions. require_usable_entry turns an entry with no definition or sense into
 * NoResult.
 */
#include "services/dictionary_providers.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "log.hpp"
#include "text.hpp"

namespace tessavol::services {
namespace {

using json::Json;
using records::Definition;
using records::DictionaryEntry;
using records::Meaning;

constexpr std::string_view kUnreadable = "the dictionary sent a response we could not read";
// Part of speech given to a meaning whose usage names none.
constexpr std::string_view kNoPartOfSpeech = "\u2014";
constexpr std::string_view kWiktionaryLicense = "CC BY-SA 4.0";
constexpr std::string_view kWiktionaryAttribution = "Wiktionary \u00b7 CC BY-SA 4.0";

spdlog::logger& dictionary_log() {
  return log_for("tessavol_lib::services::dictionary");
}

// Null when object is not a JSON object or lacks key, so lookups chain without type checks; member
// on an array returns null.
const Json* member(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

// markup_free_text of a string member; none for anything else.
std::optional<std::string> markup_free_member(const Json* value) {
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return markup_free_text(value->get<std::string>());
}

AppError no_result(std::string_view word) {
  return {ErrorKind::NoResult, std::string(word)};
}

// The host of a base address, for log lines.
std::string host_of(std::string_view url) {
  if (const auto scheme = url.find("://"); scheme != std::string_view::npos)
    url.remove_prefix(scheme + 3);
  url = url.substr(0, url.find_first_of("/?#"));
  if (const auto at = url.rfind('@'); at != std::string_view::npos) url.remove_prefix(at + 1);
  if (url.starts_with('[')) return std::string(url.substr(0, url.find(']') + 1));
  return std::string(url.substr(0, url.find(':')));
}

// The reply's body as JSON, after the status checks both services share.
Result<Json> service_json(const Result<HttpReply>& reply, std::string_view word,
                          std::string_view label, std::string_view unparseable_prefix) {
  if (!reply) return std::unexpected(reply.error());
  // A 404 means the dictionary lacks the word (NoResult); any other non-2xx status goes to
  // map_http_status with the service label. A 2xx body that is not strict JSON is logged with
  // unparseable_prefix and answered as BadResponse.
  if (reply->status < 200 || reply->status > 299) {
    if (reply->status == 404) return std::unexpected(no_result(word));
    return std::unexpected(map_http_status(reply->status, label));
  }
  auto body = json::parse_strict(reply->body);
  if (!body) {
    dictionary_log().warn("{} sent unparseable JSON: {}", unparseable_prefix, body.error());
    return std::unexpected(AppError{ErrorKind::BadResponse, std::string(kUnreadable)});
  }
  return std::move(*body);
}

// The meaning of a usage: its first valid definitions, or none when it has no valid one.
template <class Parse>
std::optional<Meaning> meaning_of(const Json& usage, std::optional<std::string> part_of_speech,
                                  Parse&& parse) {
  // Definitions are parsed in order until kMaxProviderDefinitions are kept. Invalid items don't
  // count toward the cap, so later valid ones fill in.
  Meaning meaning;
  if (const Json* definitions = member(usage, "definitions");
      definitions && definitions->is_array())
    for (const auto& item : *definitions) {
      if (meaning.definitions.size() == kMaxProviderDefinitions) break;
      if (auto definition = parse(item)) meaning.definitions.push_back(std::move(*definition));
    }
  if (meaning.definitions.empty()) return std::nullopt;
  meaning.part_of_speech =
      part_of_speech ? lowercase(*part_of_speech) : std::string(kNoPartOfSpeech);
  return meaning;
}

// One element of the Free Dictionary API's answer, merged into the entry.
void merge_free_dictionary_element(DictionaryEntry& entry, const Json& element,
                                   std::string_view word) {
  if (!element.is_object()) return;
  // The headword changes only while it still equals the asked word. If the first element gives
  // "Run" for "run", later elements leave "Run"; an element repeating "run" leaves the next one
  // free to set it.
  if (entry.word.empty() || entry.word == word)
    if (auto headword = trimmed_non_empty_text(member(element, "word")))
      entry.word = std::move(*headword);
  if (!entry.phonetic) entry.phonetic = trimmed_non_empty_text(member(element, "phonetic"));
  if (const Json* phonetics = member(element, "phonetics"); phonetics && phonetics->is_array())
    for (const auto& item : *phonetics) {
      auto text = trimmed_non_empty_text(member(item, "text"));
      auto audio = trimmed_non_empty_text(member(item, "audio"));
      if (audio && !audio->starts_with("https://")) audio.reset();
      if (text || audio) entry.phonetics.push_back({std::move(text), std::move(audio)});
    }
  if (const Json* meanings = member(element, "meanings"); meanings && meanings->is_array()) {
    // Each element examines at most kMaxProviderMeanings meanings; the total over all elements is
    // cut again after the merge.
    const auto examined = std::min(meanings->size(), kMaxProviderMeanings);
    for (std::size_t i = 0; i < examined; ++i) {
      const Json& usage = (*meanings)[i];
      auto meaning = meaning_of(usage, trimmed_non_empty_text(member(usage, "partOfSpeech")),
                                parse_free_dictionary_definition);
      if (!meaning) continue;
      // Usage-level synonyms and antonyms are added here because meaning_of reads only
      // definitions.
      meaning->synonyms = json_string_list(member(usage, "synonyms"));
      meaning->antonyms = json_string_list(member(usage, "antonyms"));
      entry.meanings.push_back(std::move(*meaning));
    }
  }
  // The first element with a license name sets the license; later ones cannot replace it.
  if (!entry.license)
    if (const Json* license = member(element, "license"))
      entry.license = trimmed_non_empty_text(member(*license, "name"));
  // Source URLs keep their first-seen order, and exact duplicates are dropped.
  for (auto& url : json_string_list(member(element, "sourceUrls")))
    if (std::ranges::find(entry.source_urls, url) == entry.source_urls.end())
      entry.source_urls.push_back(std::move(url));
}

}  // namespace

std::string percent_encode_path_segment(std::string_view text) {
  return percent_encode(text, "-._~");
}

Result<DictionaryEntry> require_usable_entry(DictionaryEntry entry, std::string_view word) {
  if (records::has_definition_or_sense(entry)) return entry;
  dictionary_log().info("provider returned no usable definitions for {}", word);
  return std::unexpected(no_result(word));
}

std::optional<std::string> trimmed_non_empty_text(const Json* member) {
  if (member == nullptr || !member->is_string()) return std::nullopt;
  std::string text = trim_white_space(member->get_ref<const std::string&>());
  if (text.empty()) return std::nullopt;
  return text;
}

// Keeps the first kMaxStringList distinct strings, trimmed, comparing them ASCII-lower-cased:
// ["Big", " big ", "", "Large"] gives ["Big", "Large"]. Skipped items don't count toward the cap.
std::vector<std::string> json_string_list(const Json* member) {
  std::vector<std::string> out;
  if (member == nullptr || !member->is_array()) return out;
  std::vector<std::string> folded;
  for (const auto& item : *member) {
    if (out.size() == kMaxStringList) break;
    auto text = trimmed_non_empty_text(&item);
    if (!text) continue;
    std::string key = ascii_lowercase(*text);
    if (std::ranges::find(folded, key) != folded.end()) continue;
    folded.push_back(std::move(key));
    out.push_back(std::move(*text));
  }
  return out;
}

std::optional<std::string> markup_free_text(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  // HTML is stripped before whitespace is collapsed, so text that was only tags becomes none.
  std::string plain = collapse_whitespace(html_to_text(*text));
  if (plain.empty()) return std::nullopt;
  return plain;
}

// at moves past every item examined, the returned one included, so repeated calls walk the array;
// when nothing is left, at equals end.
std::optional<std::string> next_non_empty_text(Json::const_iterator& at, Json::const_iterator end) {
  while (at != end) {
    auto text = trimmed_non_empty_text(&*at);
    ++at;
    if (text) return text;
  }
  return std::nullopt;
}

std::optional<Definition> parse_free_dictionary_definition(const Json& object) {
  auto text = trimmed_non_empty_text(member(object, "definition"));
  if (!text) return std::nullopt;
  return Definition{std::move(*text), trimmed_non_empty_text(member(object, "example")),
                    json_string_list(member(object, "synonyms")),
                    json_string_list(member(object, "antonyms"))};
}

std::optional<Definition> parse_wiktionary_definition(const Json& object) {
  auto text = markup_free_member(member(object, "definition"));
  if (!text) return std::nullopt;
  Definition definition{.definition = std::move(*text)};
  // The example comes from the first parsedExamples item with text; the plain examples strings are
  // searched only when none has one.
  if (const Json* parsed = member(object, "parsedExamples"); parsed && parsed->is_array())
    for (const auto& item : *parsed)
      if ((definition.example = markup_free_member(member(item, "example")))) break;
  if (const Json* examples = member(object, "examples");
      !definition.example && examples && examples->is_array())
    for (const auto& item : *examples)
      if ((definition.example = markup_free_member(&item))) break;
  return definition;
}

Result<DictionaryEntry> fetch_free_dictionary(std::string_view base, std::string_view word,
                                              std::int64_t timeout_ms, HttpClient& client) {
  const std::string url =
      fmt::format("{}/api/v2/entries/en/{}", base, percent_encode_path_segment(word));
  const std::string host = host_of(base);
  auto body =
      service_json(get_json(url, {}, timeout_ms, client), word, free_dictionary_label, host);
  if (!body) return std::unexpected(std::move(body.error()));
  // A 2xx reply that is not an array is taken as no entry, not as a bad response.
  if (!body->is_array()) {
    dictionary_log().info("{} had no entry for {}", host, word);
    return std::unexpected(no_result(word));
  }
  DictionaryEntry entry{.word = std::string(word)};
  // Every element merges into one entry, which starts as the asked word so the headword rule has
  // something to compare against.
  for (const auto& element : *body) merge_free_dictionary_element(entry, element, word);
  if (entry.meanings.size() > kMaxProviderMeanings) entry.meanings.resize(kMaxProviderMeanings);
  // With a license the attribution is "label · license name"; without one it is the label alone.
  entry.attribution = entry.license
                          ? fmt::format("{} \u00b7 {}", free_dictionary_label, *entry.license)
                          : std::string(free_dictionary_label);
  return require_usable_entry(std::move(entry), word);
}

Result<DictionaryEntry> fetch_wiktionary(std::string_view base, std::string_view word,
                                         std::int64_t timeout_ms, HttpClient& client) {
  const std::string encoded = percent_encode_path_segment(word);
  const std::string url = fmt::format("{}/api/rest_v1/page/definition/{}", base, encoded);
  auto body =
      service_json(get_json(url, {}, timeout_ms, client), word, wiktionary_label, "wiktionary");
  if (!body) return std::unexpected(std::move(body.error()));
  // Only the "en" usages are read; other language sections are ignored.
  const Json* usages = member(*body, "en");
  if (usages == nullptr || !usages->is_array()) {
    dictionary_log().info("wiktionary has no English section for {}", word);
    return std::unexpected(no_result(word));
  }
  DictionaryEntry entry{.word = std::string(word)};
  const auto examined = std::min(usages->size(), kMaxProviderMeanings);
  for (std::size_t i = 0; i < examined; ++i) {
    const Json& usage = (*usages)[i];
    auto meaning = meaning_of(usage, markup_free_member(member(usage, "partOfSpeech")),
                              parse_wiktionary_definition);
    if (meaning) entry.meanings.push_back(std::move(*meaning));
  }
  entry.license = std::string(kWiktionaryLicense);
  entry.attribution = std::string(kWiktionaryAttribution);
  // The source link reuses the encoded word under the base's /wiki/ path.
  entry.source_urls = {fmt::format("{}/wiki/{}", base, encoded)};
  return require_usable_entry(std::move(entry), word);
}

}  // namespace tessavol::services
