// Saving (create or merge) and updating vocabulary entries.

#include <algorithm>
#include <array>

#include "db/groups.hpp"
#include "db/settings.hpp"
#include "db/tags.hpp"
#include "db/vocabulary.hpp"
#include "text.hpp"
#include "uuid.hpp"

namespace tessavol::db {
namespace {

using records::VocabularyStatus;
using Text = std::optional<std::string>;

// The ten free texts that an input, a patch and a stored entry share, in validation order.
enum EntryText {
  // Each enumerator indexes both EntryTexts and the array entry_texts returns, so both follow this
  // order.
  kTranslation,
  kDefinition,
  kPartOfSpeech,
  kExample,
  kPronunciation,
  kAudioUrl,
  kUkPronunciation,
  kUsPronunciation,
  kUkAudioUrl,
  kUsAudioUrl,
  // Must stay last, because it counts the enumerators and sizes EntryTexts.
  kEntryTextCount
};
using EntryTexts = std::array<Text, kEntryTextCount>;

// Returns pointers to the record's ten text members in EntryText order, so an input, a patch and a
// stored entry can be walked with one loop; the pointers live only as long as the record.
template <class Record>
auto entry_texts(Record& record) {
  return std::array{&record.translation,      &record.definition,       &record.part_of_speech,
                    &record.example,          &record.pronunciation,    &record.audio_url,
                    &record.uk_pronunciation, &record.us_pronunciation, &record.uk_audio_url,
                    &record.us_audio_url};
}

// The cleaned values of the columns a save or an update writes besides word and status.
struct EntryColumns {
  EntryTexts texts;
  Text verb_forms;  // JSON
  Text context_sentence;
  Text personal_note;
  Text senses;  // JSON
};

// Cleans each text in enum order and stops at the first rejection, so the earliest invalid field
// in that order determines the error.
Result<EntryTexts> clean_texts(const records::VocabularyInput& input) {
  const auto given = entry_texts(input);
  EntryTexts out;
  for (std::size_t i = 0; i < out.size(); ++i) {
    auto text = optional_text(*given[i]);
    if (!text) return std::unexpected(std::move(text.error()));
    out[i] = std::move(*text);
  }
  return out;
}

// An update's text: cleaned when given (blank clears it), else the stored value as it is.
Result<Text> patched_text(const Text& given, const Text& stored) {
  // An absent value keeps the stored text unchanged and does not re-check it.
  if (!given) return stored;
  return optional_text(given);
}

// All memberships share one timestamp. The result sums what add_membership reports for each group,
// and the first failure stops the loop.
Result<std::int64_t> join_groups(sqlite::Connection& conn, std::string_view vocabulary_id,
                                 const std::vector<std::string>& group_ids) {
  const std::int64_t now = now_ms();
  std::int64_t joined = 0;
  for (const auto& group_id : group_ids) {
    auto added = add_membership(conn, group_id, vocabulary_id, now);
    if (!added) return std::unexpected(std::move(added.error()));
    joined += *added;
  }
  return joined;
}

// The input's groups, with the remembered active group unless the learner opted out.
Result<std::vector<std::string>> groups_to_join(sqlite::Connection& conn,
                                                const records::VocabularyInput& input) {
  // With no_group set, only the explicitly given groups are used.
  std::vector<std::string> groups = input.group_ids.value_or(std::vector<std::string>{});
  if (input.no_group) return groups;
  auto settings = load_settings(conn);
  if (!settings) return std::unexpected(std::move(settings.error()));
  const auto& active = settings->active_vocabulary_group_id;
  // The active group is added only when remembering is on, one is set and the input does not
  // already list it, so no group appears twice.
  if (settings->remember_vocabulary_group && active &&
      std::ranges::find(groups, *active) == groups.end())
    groups.push_back(*active);
  return groups;
}

// Inserts a new row under a fresh v4 id. The entry starts not favourite, with ease 2.5, zero
// interval and repetitions, due at now and never reviewed; ?15 is bound once but fills both
// created_at and updated_at.
Result<std::string> insert_entry(sqlite::Connection& conn, const ValidWord& word,
                                 const EntryColumns& c, const Text& source_note_id,
                                 VocabularyStatus status, std::int64_t now) {
  auto id = random_uuid_v4();
  if (!id) return id;
  const auto& t = c.texts;
  auto inserted = conn.execute(
      "INSERT INTO vocabulary (id, word, normalized_word, translation, definition, part_of_speech, "
      "example, "
      "pronunciation, audio_url, context_sentence, personal_note, source_note_id, status, "
      "is_favorite, "
      "review_ease, review_interval_days, review_repetitions, due_at, last_reviewed_at, "
      "created_at, updated_at, "
      "senses, uk_pronunciation, us_pronunciation, uk_audio_url, us_audio_url, verb_forms) VALUES "
      "(?1, ?2, ?3, "
      "?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, 0, 2.5, 0, 0, ?14, NULL, ?15, ?15, ?16, ?17, "
      "?18, ?19, ?20, "
      "?21)",
      *id, word.word, word.normalized, t[kTranslation], t[kDefinition], t[kPartOfSpeech],
      t[kExample], t[kPronunciation], t[kAudioUrl], c.context_sentence, c.personal_note,
      source_note_id, records::status_text(status), now, now, c.senses, t[kUkPronunciation],
      t[kUsPronunciation], t[kUkAudioUrl], t[kUsAudioUrl], c.verb_forms);
  if (!inserted) return std::unexpected(std::move(inserted.error()));
  return id;
}

// Overwrites every listed column of the stored row, identified by ?1. The word, normalized word,
// favourite flag, review scheduling and created_at stay untouched.
Result<void> merge_entry(sqlite::Connection& conn, const VocabularyItem& stored,
                         const EntryColumns& c, const Text& source_note_id, VocabularyStatus status,
                         std::int64_t now) {
  const auto& t = c.texts;
  auto updated = conn.execute(
      "UPDATE vocabulary SET translation = ?2, definition = ?3, part_of_speech = ?4, example = ?5, "
      "pronunciation = ?6, audio_url = ?7, context_sentence = ?8, personal_note = ?9, "
      "source_note_id = ?10, "
      "status = ?11, updated_at = ?12, senses = ?13, uk_pronunciation = ?14, us_pronunciation = "
      "?15, "
      "uk_audio_url = ?16, us_audio_url = ?17, verb_forms = ?18 WHERE id = ?1",
      stored.id, t[kTranslation], t[kDefinition], t[kPartOfSpeech], t[kExample], t[kPronunciation],
      t[kAudioUrl], c.context_sentence, c.personal_note, source_note_id,
      records::status_text(status), now, c.senses, t[kUkPronunciation], t[kUsPronunciation],
      t[kUkAudioUrl], t[kUsAudioUrl], c.verb_forms);
  if (!updated) return std::unexpected(std::move(updated.error()));
  return {};
}

// A merge never clears: every value the input lacks is the stored one.
Result<EntryColumns> merged_columns(const VocabularyItem& stored, EntryColumns given,
                                    const std::vector<Sense>& given_senses) {
  // Fills each value the input left empty with the stored one. Senses are replaced only when the
  // input brought at least one.
  const auto kept = entry_texts(stored);
  for (std::size_t i = 0; i < given.texts.size(); ++i)
    if (!given.texts[i]) given.texts[i] = *kept[i];
  if (!given.context_sentence) given.context_sentence = stored.context_sentence;
  if (!given.personal_note) given.personal_note = stored.personal_note;
  if (given_senses.empty()) given.senses = senses_to_json(stored.senses);
  if (!given.verb_forms) {
    // Stored verb forms go through the same validation as given ones, so both reach the column in
    // one cleaned form, and an invalid stored value fails the save.
    auto forms = validate_verb_forms(stored.verb_forms);
    if (!forms) return std::unexpected(std::move(forms.error()));
    given.verb_forms = std::move(*forms);
  }
  return given;
}

std::vector<std::string> tag_ids_of(const std::vector<records::Tag>& tags) {
  std::vector<std::string> ids;
  for (const auto& tag : tags) ids.push_back(tag.id);
  return ids;
}

}  // namespace

// Saves a word either as a new entry or by merging it into the entry that already has the same
// normalized word, then joins groups and commits. It returns the entry read back after commit. Any
// early return skips the commit.
Result<VocabularyItem> create_vocabulary(sqlite::Connection& conn,
                                         const records::VocabularyInput& input) {
  auto groups = groups_to_join(conn, input);
  if (!groups) return std::unexpected(std::move(groups.error()));
  // Groups are checked before the transaction opens, so an unknown group fails before anything is
  // written.
  if (auto checked = require_groups(conn, *groups); !checked)
    return std::unexpected(std::move(checked.error()));

  auto tx = conn.transaction();
  if (!tx) return std::unexpected(std::move(tx.error()));
  auto word = validate_word(input.word);
  if (!word) return std::unexpected(std::move(word.error()));
  // One timestamp serves the insert or merge.
  const std::int64_t now = now_ms();

  EntryColumns columns;
  auto texts = clean_texts(input);
  if (!texts) return std::unexpected(std::move(texts.error()));
  columns.texts = std::move(*texts);
  auto verb_forms = validate_verb_forms(input.verb_forms);
  if (!verb_forms) return std::unexpected(std::move(verb_forms.error()));
  columns.verb_forms = std::move(*verb_forms);
  auto personal_note = optional_text(input.personal_note);
  if (!personal_note) return std::unexpected(std::move(personal_note.error()));
  columns.personal_note = std::move(*personal_note);

  auto source_note_id = optional_text(input.source_note_id);
  if (!source_note_id) return std::unexpected(std::move(source_note_id.error()));
  // A source note that no longer exists is dropped instead of failing the save.
  if (*source_note_id) {
    auto exists = note_exists(conn, **source_note_id);
    if (!exists) return std::unexpected(std::move(exists.error()));
    if (!*exists) source_note_id->reset();
  }
  auto context = optional_text(input.context_sentence);
  if (!context) return std::unexpected(std::move(context.error()));
  // When no context is given, one is taken from the source note for this word; the note id may be
  // empty at this point.
  if (!*context) {
    context = context_sentence_from_note(conn, word->word, *source_note_id);
    if (!context) return std::unexpected(std::move(context.error()));
  }
  columns.context_sentence = std::move(*context);

  // Missing senses are treated as an empty list.
  auto senses = validate_senses(input.senses.value_or(std::vector<Sense>{}));
  if (!senses) return std::unexpected(std::move(senses.error()));
  columns.senses = senses_to_json(*senses);

  // A matching normalized word selects the merge path instead of an insert.
  auto existing_id = find_vocabulary_id(conn, word->normalized);
  if (!existing_id) return std::unexpected(std::move(existing_id.error()));
  std::string entry_id;
  if (!*existing_id) {
    // A new entry defaults to New, gets its named tags and gets the tag matching its status.
    const VocabularyStatus status = input.status.value_or(VocabularyStatus::New);
    auto id = insert_entry(conn, *word, columns, *source_note_id, status, now);
    if (!id) return std::unexpected(std::move(id.error()));
    entry_id = std::move(*id);
    auto tag_ids = resolve_tag_names(conn, input.tags.value_or(std::vector<std::string>{}));
    if (!tag_ids) return std::unexpected(std::move(tag_ids.error()));
    if (auto set = set_vocabulary_tags(conn, entry_id, *tag_ids); !set)
      return std::unexpected(std::move(set.error()));
    if (auto synced = sync_status_tag(conn, entry_id, status); !synced)
      return std::unexpected(std::move(synced.error()));
  } else {
    auto stored = get_vocabulary(conn, **existing_id);
    if (!stored) return stored;
    entry_id = stored->id;
    auto merged = merged_columns(*stored, std::move(columns), *senses);
    if (!merged) return std::unexpected(std::move(merged.error()));
    // A given note that still exists replaces the stored one; otherwise the stored note stays.
    const Text& note = *source_note_id ? *source_note_id : stored->source_note_id;
    const VocabularyStatus status = input.status.value_or(stored->status);
    if (auto written = merge_entry(conn, *stored, *merged, note, status, now); !written)
      return std::unexpected(std::move(written.error()));
    // Merging only adds tags: the input's tags come first, then each stored tag it lacks. For
    // example, stored {a, b} with input {b, c} gives {b, c, a}. Without input tags, the stored
    // tags stay as they are.
    if (input.tags) {
      auto tag_ids = resolve_tag_names(conn, *input.tags);
      if (!tag_ids) return std::unexpected(std::move(tag_ids.error()));
      for (auto& kept : tag_ids_of(stored->tags))
        if (std::ranges::find(*tag_ids, kept) == tag_ids->end())
          tag_ids->push_back(std::move(kept));
      if (auto set = set_vocabulary_tags(conn, entry_id, *tag_ids); !set)
        return std::unexpected(std::move(set.error()));
    }
    // The status tag is synced only when the status changes.
    if (status != stored->status) {
      if (auto synced = sync_status_tag(conn, entry_id, status); !synced)
        return std::unexpected(std::move(synced.error()));
    }
  }

  // The groups are checked again inside the transaction, and the list returned here is the one
  // joined. The groups are touched only when at least one join was reported.
  auto cleaned_groups = require_groups(conn, *groups);
  if (!cleaned_groups) return std::unexpected(std::move(cleaned_groups.error()));
  auto joined = join_groups(conn, entry_id, *cleaned_groups);
  if (!joined) return std::unexpected(std::move(joined.error()));
  if (*joined > 0) {
    if (auto touched = touch_groups(conn, *cleaned_groups); !touched)
      return std::unexpected(std::move(touched.error()));
  }
  if (auto committed = tx->commit(); !committed)
    return std::unexpected(std::move(committed.error()));
  // Reading back after commit returns the entry with its final tags and groups.
  return get_vocabulary(conn, entry_id);
}

// Applies a patch in which each absent field keeps its stored value, rejects a word already used
// by another entry, and replaces tags or groups only when the patch lists them.
Result<VocabularyItem> update_vocabulary(sqlite::Connection& conn, std::string_view id,
                                         const records::VocabularyPatch& patch) {
  if (patch.group_ids) {
    if (auto checked = require_groups(conn, *patch.group_ids); !checked)
      return std::unexpected(std::move(checked.error()));
  }
  auto tx = conn.transaction();
  if (!tx) return std::unexpected(std::move(tx.error()));
  auto stored = get_vocabulary(conn, id);
  if (!stored) return stored;

  // By default the stored word is kept, with its normalized form recomputed.
  ValidWord word{stored->word, normalize_word(stored->word)};
  if (patch.word) {
    auto valid = validate_word(*patch.word);
    if (!valid) return std::unexpected(std::move(valid.error()));
    word = std::move(*valid);
  }
  // The clash check runs only when the normalized form changes, so a new spelling that normalizes
  // the same way skips it.
  if (word.normalized != normalize_word(stored->word)) {
    // `id <> ?2` keeps the entry from clashing with itself.
    auto other = conn.query_optional(
        "SELECT id FROM vocabulary WHERE normalized_word = ?1 AND id <> ?2",
        [](const sqlite::Row&) { return true; }, word.normalized, id);
    if (!other) return std::unexpected(std::move(other.error()));
    if (*other)
      return std::unexpected(validation_error("You already have that word in your vocabulary."));
  }

  EntryColumns columns;
  const auto given = entry_texts(patch);
  const auto kept = entry_texts(*stored);
  for (std::size_t i = 0; i < columns.texts.size(); ++i) {
    auto text = patched_text(*given[i], *kept[i]);
    if (!text) return std::unexpected(std::move(text.error()));
    columns.texts[i] = std::move(*text);
  }
  // The patch's verb forms, or else the stored ones, are validated either way.
  auto verb_forms = validate_verb_forms(patch.verb_forms ? patch.verb_forms : stored->verb_forms);
  if (!verb_forms) return std::unexpected(std::move(verb_forms.error()));
  columns.verb_forms = std::move(*verb_forms);
  auto context = patched_text(patch.context_sentence, stored->context_sentence);
  if (!context) return std::unexpected(std::move(context.error()));
  columns.context_sentence = std::move(*context);
  auto personal_note = patched_text(patch.personal_note, stored->personal_note);
  if (!personal_note) return std::unexpected(std::move(personal_note.error()));
  columns.personal_note = std::move(*personal_note);
  const VocabularyStatus status = patch.status.value_or(stored->status);
  const bool favorite = patch.is_favorite.value_or(stored->is_favorite);
  // A patch that lists senses, even an empty list, replaces them; otherwise the stored senses are
  // written back.
  if (patch.senses) {
    auto senses = validate_senses(*patch.senses);
    if (!senses) return std::unexpected(std::move(senses.error()));
    columns.senses = senses_to_json(*senses);
  } else {
    columns.senses = senses_to_json(stored->senses);
  }

  const auto& t = columns.texts;
  // Unlike a merge, this writes the word and the favourite flag, and it takes a fresh timestamp
  // for updated_at.
  auto updated = conn.execute(
      "UPDATE vocabulary SET word = ?2, normalized_word = ?3, translation = ?4, definition = ?5, "
      "part_of_speech = ?6, example = ?7, pronunciation = ?8, audio_url = ?9, context_sentence = "
      "?10, "
      "personal_note = ?11, status = ?12, is_favorite = ?13, updated_at = ?14, senses = ?15, "
      "uk_pronunciation = ?16, us_pronunciation = ?17, uk_audio_url = ?18, us_audio_url = ?19, "
      "verb_forms = ?20 "
      "WHERE id = ?1",
      id, word.word, word.normalized, t[kTranslation], t[kDefinition], t[kPartOfSpeech],
      t[kExample], t[kPronunciation], t[kAudioUrl], columns.context_sentence, columns.personal_note,
      records::status_text(status), favorite, now_ms(), columns.senses, t[kUkPronunciation],
      t[kUsPronunciation], t[kUkAudioUrl], t[kUsAudioUrl], columns.verb_forms);
  if (!updated) return std::unexpected(std::move(updated.error()));

  // Given tags replace the whole set, unlike the union made when create_vocabulary merges.
  if (patch.tags) {
    auto tag_ids = resolve_tag_names(conn, *patch.tags);
    if (!tag_ids) return std::unexpected(std::move(tag_ids.error()));
    if (auto set = set_vocabulary_tags(conn, id, *tag_ids); !set)
      return std::unexpected(std::move(set.error()));
  }
  if (status != stored->status) {
    if (auto synced = sync_status_tag(conn, id, status); !synced)
      return std::unexpected(std::move(synced.error()));
  }

  // Group memberships are replaced: the previous groups are recorded, all memberships are deleted,
  // and the listed groups are joined.
  if (patch.group_ids) {
    // The list is checked again inside the transaction, and the returned list is the one joined.
    auto listed = require_groups(conn, *patch.group_ids);
    if (!listed) return std::unexpected(std::move(listed.error()));
    auto before = conn.query(
        "SELECT group_id FROM vocabulary_group_memberships WHERE vocabulary_id = ?1",
        [](const sqlite::Row& row) { return row.get<std::string>(0); }, id);
    if (!before) return std::unexpected(std::move(before.error()));
    auto cleared =
        conn.execute("DELETE FROM vocabulary_group_memberships WHERE vocabulary_id = ?1", id);
    if (!cleared) return std::unexpected(std::move(cleared.error()));
    if (auto joined = join_groups(conn, id, *listed); !joined)
      return std::unexpected(std::move(joined.error()));
    // Every group the entry left, stayed in or joined moves up the group list.
    std::vector<std::string> touched = *before;
    // Adds to the previous groups each listed group not already there; for example, before {a, b}
    // and listed {b, c} touch {a, b, c}.
    for (const auto& group : *listed)
      if (std::ranges::find(*before, group) == before->end()) touched.push_back(group);
    if (auto done = touch_groups(conn, touched); !done)
      return std::unexpected(std::move(done.error()));
  }
  if (auto committed = tx->commit(); !committed)
    return std::unexpected(std::move(committed.error()));
  // Reading back returns the entry with its final tags and groups.
  return get_vocabulary(conn, id);
}

}  // namespace tessavol::db
