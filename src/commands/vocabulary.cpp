/*
 * Answers the vocabulary commands: save, get, find by word, list, page, update, favourite, delete
 * one, and delete many. Each handler reads its arguments, takes the shared database lock and calls
 * the db layer, answering JSON or the first error. Listing and paging share listing_filter. Paging
 * runs a count with the same WHERE clause as the page, so the total describes the whole filtered
 * set rather than the page. Multi-delete dedupes the ids and runs the deletes in one transaction.
 */
#include "commands/vocabulary.hpp"

#include <fmt/format.h>

#include <unordered_set>

#include "commands/record_bodies.hpp"
#include "db/groups.hpp"
#include "db/vocabulary.hpp"
#include "services/review.hpp"
#include "text.hpp"

namespace tessavol::commands {
namespace {

using records::VocabularyFilter;

// Upper bound on a page. Larger asked limits are cut to this value.
constexpr std::int64_t kListPageLimit = 2000;

// The filter a listing works with: absent means every condition off, the page size is the
// asked limit up to 2000, or 500, and the study-ready condition counts the evidences the
// learner can practise.
VocabularyFilter listing_filter(std::optional<VocabularyFilter> given, AppState& state) {
  // An empty limit, zero or a negative limit falls back to db::kDefaultVocabularyLimit. For
  // example, a limit of 5000 becomes 2000, and 0 becomes the default.
  VocabularyFilter filter = given.value_or(VocabularyFilter{});
  if (filter.study_ready) filter.counted_evidence = services::counted_evidence(state);
  filter.limit = filter.limit && *filter.limit > 0 ? std::min(*filter.limit, kListPageLimit)
                                                   : db::kDefaultVocabularyLimit;
  return filter;
}

Answer vocabulary_save(App& app, const Args& args) {
  auto input = args.required<records::VocabularyInput>("input", records::read_vocabulary_input);
  if (!input) return input.error();
  auto db = app.state->db.lock();
  if (!db) return db.error();
  return json_answer(db::create_vocabulary(**db, *input));
}

Answer vocabulary_get(App& app, const Args& args) {
  auto id = args.text("id");
  if (!id) return id.error();
  auto db = app.state->db.lock();
  if (!db) return db.error();
  return json_answer(db::get_vocabulary(**db, *id));
}

Answer vocabulary_find_by_word(App& app, const Args& args) {
  auto word = args.text("word");
  if (!word) return word.error();
  auto db = app.state->db.lock();
  if (!db) return db.error();
  // The word is looked up by its normalized key. A word that normalizes to nothing answers null
  // without a query.
  const std::string key = normalize_word(*word);
  if (key.empty()) return Json(nullptr);
  auto id = db::find_vocabulary_id(**db, key);
  if (!id) return id.error();
  // No entry with that key answers null rather than a not-found error.
  if (!*id) return Json(nullptr);
  return json_answer(db::get_vocabulary(**db, **id));
}

Answer vocabulary_list(App& app, const Args& args) {
  auto given = args.optional<VocabularyFilter>("filter", records::read_vocabulary_filter);
  if (!given) return given.error();
  const VocabularyFilter filter = listing_filter(std::move(*given), *app.state);
  auto db = app.state->db.lock();
  if (!db) return db.error();
  return json_answer(db::query_vocabulary(**db, filter));
}

Answer vocabulary_page(App& app, const Args& args) {
  auto given = args.optional<VocabularyFilter>("filter", records::read_vocabulary_filter);
  if (!given) return given.error();
  const VocabularyFilter filter = listing_filter(std::move(*given), *app.state);
  auto db = app.state->db.lock();
  if (!db) return db.error();
  // Built once and reused: its text feeds the COUNT query and the whole clause feeds
  // db::list_vocabulary. The total and the items therefore see the same conditions.
  auto where = db::build_vocabulary_where(**db, filter);
  if (!where) return where.error();
  auto total = (*db)->query_value<std::int64_t>(
      fmt::format("SELECT COUNT(*) FROM vocabulary v{}", where->text), where->params);
  if (!total) return total.error();
  auto items = db::list_vocabulary(**db, filter, *where);
  if (!items) return items.error();
  // Returns the clamped limit and the offset as db::vocabulary_offset normalises it, so the
  // interface learns the paging actually applied.
  return records::to_json(records::VocabularyPage{std::move(*items), *total, *filter.limit,
                                                  db::vocabulary_offset(filter.offset)});
}

Answer vocabulary_update(App& app, const Args& args) {
  auto id = args.text("id");
  if (!id) return id.error();
  auto patch = args.required<records::VocabularyPatch>("patch", records::read_vocabulary_patch);
  if (!patch) return patch.error();
  auto db = app.state->db.lock();
  if (!db) return db.error();
  return json_answer(db::update_vocabulary(**db, *id, *patch));
}

Answer vocabulary_set_favorite(App& app, const Args& args) {
  auto id = args.text("id");
  if (!id) return id.error();
  auto value = args.boolean("value");
  if (!value) return value.error();
  auto db = app.state->db.lock();
  if (!db) return db.error();
  // Also stamps updated_at with the current time. Zero changed rows means no entry has that id.
  auto changed =
      (*db)->execute("UPDATE vocabulary SET is_favorite = ?2, updated_at = ?3 WHERE id = ?1", *id,
                     *value, now_ms());
  if (!changed) return changed.error();
  if (*changed == 0) return not_found_error("That word");
  // The entry is re-read so the answer carries its stored state after the change.
  return json_answer(db::get_vocabulary(**db, *id));
}

Answer vocabulary_delete(App& app, const Args& args) {
  auto id = args.text("id");
  if (!id) return id.error();
  auto db = app.state->db.lock();
  if (!db) return db.error();
  // Zero deleted rows is reported as not found. A successful delete answers null.
  auto deleted = (*db)->execute("DELETE FROM vocabulary WHERE id = ?1", *id);
  if (!deleted) return deleted.error();
  if (*deleted == 0) return not_found_error("That word");
  return Json(nullptr);
}

// Trimmed, blanks and repeats dropped, first occurrences in order.
std::vector<std::string> distinct_ids(const std::vector<std::string>& ids) {
  std::vector<std::string> out;
  std::unordered_set<std::string> seen;
  for (const auto& id : ids) {
    std::string trimmed = trim_white_space(id);
    if (!trimmed.empty() && seen.insert(trimmed).second) out.push_back(std::move(trimmed));
  }
  return out;
}

Answer vocabulary_delete_many(App& app, const Args& args) {
  auto given = args.text_list("ids");
  if (!given) return given.error();
  auto db = app.state->db.lock();
  if (!db) return db.error();
  // The size cap is checked after dedup, so repeated or blank ids do not count against
  // db::kMaxIdList.
  const auto ids = distinct_ids(*given);
  if (ids.size() > db::kMaxIdList) return validation_error("Too many words were selected at once.");
  // An empty selection answers 0 without opening a transaction.
  if (ids.empty()) return Json(0);
  // Every delete runs inside this transaction. An early error return leaves it uncommitted.
  auto tx = (*db)->transaction();
  if (!tx) return tx.error();
  std::int64_t deleted = 0;
  for (const auto& id : ids) {
    auto removed = (*db)->execute("DELETE FROM vocabulary WHERE id = ?1", id);
    if (!removed) return removed.error();
    // Sums the rows each statement removed. An id that matches nothing adds 0, so the answer can
    // be smaller than the number of ids.
    deleted += *removed;
  }
  if (auto committed = tx->commit(); !committed) return committed.error();
  return Json(deleted);
}

const CommandEntry kVocabularyCommands[] = {
    {"vocabulary_save", sync_command<vocabulary_save>},
    {"vocabulary_get", sync_command<vocabulary_get>},
    {"vocabulary_find_by_word", sync_command<vocabulary_find_by_word>},
    {"vocabulary_list", sync_command<vocabulary_list>},
    {"vocabulary_page", sync_command<vocabulary_page>},
    {"vocabulary_update", sync_command<vocabulary_update>},
    {"vocabulary_set_favorite", sync_command<vocabulary_set_favorite>},
    {"vocabulary_delete", sync_command<vocabulary_delete>},
    {"vocabulary_delete_many", sync_command<vocabulary_delete_many>},
};

}  // namespace

std::span<const CommandEntry> vocabulary_commands() {
  return kVocabularyCommands;
}

}  // namespace tessavol::commands
