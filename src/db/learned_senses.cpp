/*
 * Keeps the Uzbek glosses learned during look-ups in the learned_senses table and serves them back
 * in two ways. merge_learned_senses folds them into later dictionary entries of the same word.
 * pending_senses and mark_contributed treat rows with a null contributed_at as an outbox: rows are
 * read oldest first by id, then stamped. Each function runs its statements one at a time on the
 * caller's connection, so statements that ran before a failure in a batch stay applied.
 */
#include "db/learned_senses.hpp"

#include <set>

#include "text.hpp"

namespace tessavol::db {

Result<void> store_glosses(sqlite::Connection& db, std::string_view word,
                           const std::vector<Gloss>& glosses, std::int64_t now) {
  const std::string key = trim_white_space(word);
  // A blank word answers success without touching the table, so callers need no check of their
  // own.
  if (key.empty()) return {};
  for (const auto& gloss : glosses) {
    const std::string translation = trim_white_space(gloss.translation);
    // Blank translations are skipped instead of failing the batch; the part of speech is trimmed
    // but may stay empty.
    if (translation.empty()) continue;
    auto stored = db.execute(
        "INSERT OR IGNORE INTO learned_senses (word, part_of_speech, translation, created_at)\n"
        "          VALUES (?1, ?2, ?3, ?4)",
        key, trim_white_space(gloss.part_of_speech), translation, now);
    if (!stored) return std::unexpected(std::move(stored.error()));
  }
  return {};
}

Result<void> merge_learned_senses(sqlite::Connection& db, records::DictionaryEntry& entry) {
  const std::string word = trim_white_space(entry.word);
  // Nothing is read when the entry already holds kMaxUzbekSenses senses.
  if (word.empty() || entry.uzbek_senses.size() >= kMaxUzbekSenses) return {};
  // Learned senses copy the CEFR level and estimate flag of the entry's first sense; an entry
  // without senses leaves UzbekSense's defaults.
  records::UzbekSense model;
  if (!entry.uzbek_senses.empty()) {
    model.cefr = entry.uzbek_senses.front().cefr;
    model.cefr_estimated = entry.uzbek_senses.front().cefr_estimated;
  }
  std::set<std::string> known;
  // The lower-cased translations already present; a failed insert below marks a duplicate, which
  // also drops repeats among the learned rows themselves.
  for (const auto& sense : entry.uzbek_senses) known.insert(lowercase(sense.translation));
  return db.for_each(
      "SELECT part_of_speech, translation FROM learned_senses\n"
      "       WHERE word = ?1 COLLATE NOCASE\n"
      "       ORDER BY id",
      [&](const sqlite::Row& row) {
        // The cap is checked again for each row because every appended sense raises the count.
        if (entry.uzbek_senses.size() >= kMaxUzbekSenses) return;
        std::string translation = row.get<std::string>(1);
        if (!known.insert(lowercase(translation)).second) return;
        records::UzbekSense sense = model;
        sense.part_of_speech = row.get<std::string>(0);
        sense.translation = std::move(translation);
        entry.uzbek_senses.push_back(std::move(sense));
      },
      word);
}

Result<std::vector<PendingSense>> pending_senses(sqlite::Connection& db, std::int64_t limit) {
  return db.query(
      "SELECT id, word, part_of_speech, translation FROM learned_senses "
      "WHERE contributed_at IS NULL ORDER BY id LIMIT ?1",
      [](const sqlite::Row& row) {
        return PendingSense{row.get<std::int64_t>(0), row.get<std::string>(1),
                            row.get<std::string>(2), row.get<std::string>(3)};
      },
      limit);
}

Result<std::int64_t> mark_contributed(sqlite::Connection& db, const std::vector<std::int64_t>& ids,
                                      std::int64_t now) {
  std::int64_t changed = 0;
  for (const std::int64_t id : ids) {
    auto marked = db.execute(
        "UPDATE learned_senses SET contributed_at = ?1 WHERE id = ?2 AND contributed_at IS NULL",
        now, id);
    if (!marked) return std::unexpected(std::move(marked.error()));
    // An id that is already contributed or missing matches nothing and adds 0, so a repeated id is
    // counted once.
    changed += *marked;
  }
  return changed;
}

}  // namespace tessavol::db
