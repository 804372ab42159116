/*
 * Turns rows of VOCABULARY_SELECT into VocabularyItem values, assembles full entries with their
 * tags and groups, and cleans learner input before it is saved. Rows are read by column position,
 * and the two JSON columns are parsed leniently, so a bad stored value reads as absent or empty
 * instead of failing. The validators trim text, enforce character limits with char_count, and
 * either return cleaned values or fail with validation_error. validate_verb_forms and
 * senses_to_json produce the JSON that stored_verb_forms and stored_senses later parse back.
 */
#include "db/vocabulary.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "db/tags.hpp"
#include "text.hpp"

namespace tessavol::db {
namespace {

constexpr std::uint64_t kWordLimit = 80;
constexpr std::uint64_t kTextLimit = 4000;
constexpr std::uint64_t kVerbLimit = 80;
constexpr std::uint64_t kTermLimit = 80;
// Senses and terms beyond these counts are dropped without an error, unlike text that is over its
// limit, which does fail.
constexpr std::size_t kSensesKept = 12;
constexpr std::size_t kTermsKept = 12;

// The stored JSON columns never fail a read: anything unreadable is "none".
std::optional<VerbForms> stored_verb_forms(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  auto parsed = json::parse_strict(*text);
  if (!parsed) return std::nullopt;
  auto forms = records::read_verb_forms(*parsed);
  if (!forms) return std::nullopt;
  return std::move(*forms);
}

std::vector<Sense> stored_senses(const std::optional<std::string>& text) {
  if (!text) return {};
  auto parsed = json::parse_strict(*text);
  if (!parsed) return {};
  auto senses = records::read_senses(*parsed);
  if (!senses) return {};
  return std::move(*senses);
}

}  // namespace

// Every index must match the column order of VOCABULARY_SELECT; adding or moving a column there
// means renumbering here. Column 16 is the joined note title, which is NULL when the title is
// blank or the note is missing.
VocabularyItem vocabulary_from_row(const sqlite::Row& row) {
  using Text = std::optional<std::string>;
  VocabularyItem item;
  item.id = row.get<std::string>(0);
  item.word = row.get<std::string>(1);
  item.translation = row.get<Text>(2);
  item.definition = row.get<Text>(3);
  item.part_of_speech = row.get<Text>(4);
  item.example = row.get<Text>(5);
  item.pronunciation = row.get<Text>(6);
  item.audio_url = row.get<Text>(7);
  item.uk_pronunciation = row.get<Text>(8);
  item.us_pronunciation = row.get<Text>(9);
  item.uk_audio_url = row.get<Text>(10);
  item.us_audio_url = row.get<Text>(11);
  item.verb_forms = stored_verb_forms(row.get<Text>(12));
  item.context_sentence = row.get<Text>(13);
  item.personal_note = row.get<Text>(14);
  item.source_note_id = row.get<Text>(15);
  item.source_note_title = row.get<Text>(16);
  item.status = parse_vocabulary_status(row.get<std::string>(17));
  item.is_favorite = row.get<bool>(18);
  item.review_ease = row.get<double>(19);
  item.review_interval_days = row.get<std::int64_t>(20);
  item.review_repetitions = row.get<std::int64_t>(21);
  item.due_at = row.get<std::optional<std::int64_t>>(22);
  item.last_reviewed_at = row.get<std::optional<std::int64_t>>(23);
  item.recognition_evidence = row.get<std::int64_t>(24);
  item.recall_evidence = row.get<std::int64_t>(25);
  item.production_evidence = row.get<std::int64_t>(26);
  item.review_lapses = row.get<std::int64_t>(27);
  item.created_at = row.get<std::int64_t>(28);
  item.updated_at = row.get<std::int64_t>(29);
  item.senses = stored_senses(row.get<Text>(30));
  return item;
}

// The match is exact and case-sensitive, so "Learned" or an empty string reads as New.
records::VocabularyStatus parse_vocabulary_status(std::string_view text) {
  using records::VocabularyStatus;
  if (text == "learning") return VocabularyStatus::Learning;
  if (text == "difficult") return VocabularyStatus::Difficult;
  if (text == "learned") return VocabularyStatus::Learned;
  return VocabularyStatus::New;
}

// Makes three reads: the entry, its tags and its groups. A failure in any of them fails the whole
// call instead of returning a partly filled entry.
Result<VocabularyItem> get_vocabulary(sqlite::Connection& conn, std::string_view id) {
  auto item = conn.query_optional(fmt::format("{} WHERE v.id = ?1", VOCABULARY_SELECT),
                                  vocabulary_from_row, id);
  if (!item) return std::unexpected(std::move(item.error()));
  if (!*item) return std::unexpected(not_found_error("That word"));
  auto tags = load_vocabulary_tags(conn, id);
  if (!tags) return std::unexpected(std::move(tags.error()));
  (*item)->tags = std::move(*tags);
  auto groups = conn.query(
      "SELECT g.id, g.name FROM vocabulary_group_memberships m JOIN vocabulary_groups g ON g.id = "
      "m.group_id "
      "WHERE m.vocabulary_id = ?1 ORDER BY g.name COLLATE NOCASE ASC",
      [](const sqlite::Row& row) {
        return records::VocabularyGroupSummary{row.get<std::string>(0), row.get<std::string>(1)};
      },
      id);
  if (!groups) return std::unexpected(std::move(groups.error()));
  (*item)->groups = std::move(*groups);
  return std::move(**item);
}

// The match is exact, so callers must pass the normalized value from validate_word and not the raw
// word.
Result<std::optional<std::string>> find_vocabulary_id(sqlite::Connection& conn,
                                                      std::string_view normalized_word) {
  return conn.query_optional(
      "SELECT id FROM vocabulary WHERE normalized_word = ?1",
      [](const sqlite::Row& row) { return row.get<std::string>(0); }, normalized_word);
}

Result<bool> note_exists(sqlite::Connection& conn, std::string_view note_id) {
  auto found = conn.query_optional(
      "SELECT 1 FROM notes WHERE id = ?1", [](const sqlite::Row&) { return true; }, note_id);
  if (!found) return std::unexpected(std::move(found.error()));
  return found->has_value();
}

// No note id, or a note that no longer exists, gives none instead of an error; only a failed read
// is an error. A sentence over kTextLimit is also dropped silently instead of failing the save.
Result<std::optional<std::string>> context_sentence_from_note(
    sqlite::Connection& conn, std::string_view word, const std::optional<std::string>& note_id) {
  if (!note_id) return std::nullopt;
  auto text = conn.query_optional(
      "SELECT content_text FROM notes WHERE id = ?1",
      [](const sqlite::Row& row) { return row.get<std::string>(0); }, *note_id);
  if (!text) return std::unexpected(std::move(text.error()));
  if (!*text) return std::nullopt;
  auto sentence = sentence_containing(**text, word);
  if (!sentence || char_count(*sentence) > kTextLimit) return std::nullopt;
  return sentence;
}

// The length limit applies to the collapsed text, before normalize_word. A selection that
// normalize_word reduces to nothing is refused even when it is short enough.
Result<ValidWord> validate_word(std::string_view word) {
  std::string collapsed = collapse_whitespace(word);
  if (collapsed.empty()) return std::unexpected(validation_error("Select a word to save first."));
  if (char_count(collapsed) > kWordLimit)
    return std::unexpected(
        validation_error("That selection is too long to save as a vocabulary entry."));
  std::string normalized = normalize_word(collapsed);
  if (normalized.empty())
    return std::unexpected(validation_error("That selection has no letters to save."));
  return ValidWord{std::move(collapsed), std::move(normalized)};
}

// "  hi  " becomes "hi" and "   " becomes none, while 4001 characters after trimming is an error.
Result<std::optional<std::string>> optional_text(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::string trimmed = trim_white_space(*text);
  if (trimmed.empty()) return std::nullopt;
  if (char_count(trimmed) > kTextLimit)
    return std::unexpected(validation_error("That text is too long to save."));
  return trimmed;
}

Result<std::optional<std::string>> validate_verb_forms(const std::optional<VerbForms>& forms) {
  if (!forms) return std::nullopt;
  VerbForms cleaned{trim_white_space(forms->base), trim_white_space(forms->past),
                    trim_white_space(forms->past_participle)};
  // A blank base form discards the whole value, even when the past forms are filled in.
  if (cleaned.base.empty()) return std::nullopt;
  if (char_count(cleaned.base) > kVerbLimit)
    return std::unexpected(validation_error("That verb is too long to save."));
  return json::dump(records::to_json(cleaned));
}

// The cap is checked before each term, so the loop stops once 12 are kept, and skipped terms take
// no slot. ["Run", " run ", "", "walk"] gives ["Run", "walk"], keeping the first spelling of each
// repeat.
std::vector<std::string> dedupe_terms(const std::vector<std::string>& terms) {
  std::vector<std::string> kept;
  std::vector<std::string> lowered;
  for (const auto& term : terms) {
    if (kept.size() == kTermsKept) break;
    std::string trimmed = trim_white_space(term);
    if (trimmed.empty() || char_count(trimmed) > kTermLimit) continue;
    std::string lower = lowercase(trimmed);
    if (std::ranges::find(lowered, lower) != lowered.end()) continue;
    lowered.push_back(std::move(lower));
    kept.push_back(std::move(trimmed));
  }
  return kept;
}

// A blank definition drops its sense without using one of the 12 slots. An over-long definition,
// or an over-long part of speech, translation, example or cefr value, fails the whole list.
Result<std::vector<Sense>> validate_senses(const std::vector<Sense>& senses) {
  std::vector<Sense> kept;
  for (const auto& sense : senses) {
    if (kept.size() == kSensesKept) break;
    Sense cleaned;
    cleaned.definition = trim_white_space(sense.definition);
    if (cleaned.definition.empty()) continue;
    if (char_count(cleaned.definition) > kTextLimit)
      return std::unexpected(validation_error("A definition in this entry is too long to store."));
    // Each pair maps a cleaned field to its input, so the three optional texts share the same
    // trimming and limit through optional_text.
    for (auto [field, given] : {std::pair{&cleaned.part_of_speech, &sense.part_of_speech},
                                std::pair{&cleaned.translation, &sense.translation},
                                std::pair{&cleaned.example, &sense.example}}) {
      auto text = optional_text(*given);
      if (!text) return std::unexpected(std::move(text.error()));
      *field = std::move(*text);
    }
    cleaned.synonyms = dedupe_terms(sense.synonyms);
    cleaned.antonyms = dedupe_terms(sense.antonyms);
    auto cefr = optional_text(sense.cefr);
    if (!cefr) return std::unexpected(std::move(cefr.error()));
    cleaned.cefr = std::move(*cefr);
    kept.push_back(std::move(cleaned));
  }
  return kept;
}

std::optional<std::string> senses_to_json(const std::vector<Sense>& senses) {
  // No senses give none, so the column stores NULL, which stored_senses reads back as an empty
  // list.
  if (senses.empty()) return std::nullopt;
  records::Json array = records::Json::array();
  for (const auto& sense : senses) array.push_back(records::to_json(sense));
  return json::dump(array);
}

}  // namespace tessavol::db
