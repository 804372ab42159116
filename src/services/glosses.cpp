/*
 * Finds Uzbek glosses for a looked-up word and stores them as learned senses. It first asks the
 * Google translate endpoint for its dictionary section (dt=bd). When that gives nothing, it
 * translates the word and up to three synonyms one at a time, trying Google and then MyMemory for
 * each. Every network or parse failure only turns into an empty result, and the database write
 * ignores its result, so a look-up never fails here.
 */
#include "services/glosses.hpp"

#include <optional>
#include <set>

#include "db/local_dictionary.hpp"
#include "services/dictionary_providers.hpp"
#include "services/translation_providers.hpp"
#include "text.hpp"

namespace tessavol::services {
namespace {

using json::Json;

NameValues gloss_query(std::string_view text, bool with_dictionary) {
  // Fixed English-to-Uzbek parameters; dt=t asks for the plain translation. "q" goes last and
  // holds the text as it is given.
  NameValues query = {{"client", "gtx"}, {"sl", "en"}, {"tl", "uz"}, {"dt", "t"}};
  if (with_dictionary) query.emplace_back("dt", "bd");
  query.emplace_back("q", std::string(text));
  return query;
}

std::optional<std::string> ask_google(AppState& state, std::string_view text,
                                      std::int64_t timeout_ms) {
  auto reply = google_translate_request(state.services.google_translate, gloss_query(text, false),
                                        google_translate_headers(), timeout_ms, state.http());
  // A transport error and a non-2xx status are treated the same way: nothing is returned and the
  // caller moves on to MyMemory.
  if (!reply || !is_success_status(reply->status)) return std::nullopt;
  auto translated = parse_google_translation(reply->body);
  if (!translated) return std::nullopt;
  return std::move(*translated);
}

// Google first, MyMemory (without a contact address) when Google gives nothing.
std::optional<std::string> translate_one(AppState& state, std::string_view text,
                                         std::int64_t timeout_ms) {
  if (auto google = ask_google(state, text, timeout_ms)) return google;
  const TranslationRequest request{
      .text = std::string(text), .source_lang = "en", .target_lang = "uz"};
  auto mymemory = translate_mymemory(state.services.my_memory, request, timeout_ms, state.http());
  if (!mymemory) return std::nullopt;
  return std::move(mymemory->text);
}

std::vector<db::Gloss> translate_queries(AppState& state, const std::vector<db::Gloss>& queries,
                                         std::int64_t timeout_ms) {
  std::vector<db::Gloss> glosses;
  std::set<std::string> given;
  // Each query is sent on its own, one after another, so four queries can take up to four timeouts
  // for each provider.
  for (const auto& query : queries) {
    auto translated = translate_one(state, query.translation, timeout_ms);
    if (!translated) continue;
    std::string text = trim_white_space(*translated);
    // Results are de-duplicated by their lower-cased form, so two synonyms that translate alike
    // give a single gloss. The first one keeps its part of speech.
    if (text.empty() || !given.insert(lowercase(text)).second) continue;
    glosses.push_back({query.part_of_speech, std::move(text)});
  }
  return glosses;
}

std::vector<db::Gloss> dictionary_glosses(AppState& state, std::string_view word,
                                          std::int64_t timeout_ms) {
  auto reply = google_translate_request(state.services.google_translate, gloss_query(word, true),
                                        google_translate_headers(), timeout_ms, state.http());
  if (!reply || !is_success_status(reply->status)) return {};
  return parse_dictionary_section(reply->body);
}

}  // namespace

std::vector<db::Gloss> parse_dictionary_section(std::string_view body) {
  auto answer = json::parse_strict(body);
  // The expected shape is [translation, [[part of speech, [term, ...]], ...], ...]. Any other
  // shape at the top level yields no glosses.
  if (!answer || !answer->is_array() || answer->size() < 2 || !(*answer)[1].is_array()) return {};
  std::vector<db::Gloss> glosses;
  for (const Json& group : (*answer)[1]) {
    // A malformed group is skipped, not fatal. A group whose first element is not a string still
    // gives glosses, with an empty part of speech.
    if (!group.is_array() || group.size() < 2 || !group[1].is_array()) continue;
    const std::string part_of_speech =
        group[0].is_string() ? db::normalize_part_of_speech(group[0].get<std::string>()) : "";
    auto at = group[1].begin();
    // Example: ["noun", ["kitob", 5, " ", "asar"]] gives two noun glosses, "kitob" and "asar". The
    // number and the blank are passed over by next_non_empty_text.
    while (auto term = next_non_empty_text(at, group[1].end()))
      glosses.push_back({part_of_speech, std::move(*term)});
  }
  return glosses;
}

std::vector<db::Gloss> word_by_word_queries(std::string_view word,
                                            const records::DictionaryEntry& entry) {
  std::vector<db::Gloss> queries;
  std::set<std::string> seen;
  const std::string trimmed = trim_white_space(word);
  if (!trimmed.empty()) {
    // The word itself is the first query, tagged with the first meaning's part of speech, or an
    // empty one when the entry has no meanings.
    queries.push_back({entry.meanings.empty()
                           ? std::string()
                           : db::normalize_part_of_speech(entry.meanings.front().part_of_speech),
                       trimmed});
    seen.insert(lowercase(trimmed));
  }
  const std::string folded_word = ascii_lowercase(trimmed);
  const auto offer = [&](const std::string& part_of_speech, std::string_view candidate) {
    if (queries.size() >= kMaxGlossQueries) return;
    std::string text = trim_white_space(candidate);
    // A synonym equal to the word in ASCII case is dropped even if lowercase() would fold it
    // differently.
    if (text.empty() || ascii_lowercase(text) == folded_word) return;
    if (!seen.insert(lowercase(text)).second) return;
    queries.push_back({part_of_speech, std::move(text)});
  };
  // Example: "big" with the adjective synonyms "large", "Big", "huge", "great" and "vast" gives
  // big, large, huge and great. "Big" is skipped and "vast" comes after the cap of four.
  for (const auto& meaning : entry.meanings) {
    const std::string part_of_speech = db::normalize_part_of_speech(meaning.part_of_speech);
    for (const auto& synonym : meaning.synonyms) offer(part_of_speech, synonym);
    for (const auto& definition : meaning.definitions)
      for (const auto& synonym : definition.synonyms) offer(part_of_speech, synonym);
  }
  return queries;
}

void store_machine_glosses(AppState& state, std::string_view word,
                           const records::DictionaryEntry& entry, std::int64_t timeout_ms) {
  // An entry that already has three or more Uzbek senses makes no network calls at all.
  if (entry.uzbek_senses.size() > kMaxSensesForGlosses) return;
  std::vector<db::Gloss> glosses = dictionary_glosses(state, word, timeout_ms);
  if (glosses.empty())
    glosses = translate_queries(state, word_by_word_queries(word, entry), timeout_ms);
  if (glosses.empty()) return;
  // A gloss that cannot be stored is only a missed hint: the database error was logged when it
  // was converted, and the look-up goes on.
  if (auto db = state.db.lock()) (void)db::store_glosses(**db, word, glosses, now_ms());
}

}  // namespace tessavol::services
