// The one filtered, ordered and bounded listing of vocabulary entries.

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <unordered_map>

#include "db/groups.hpp"
#include "db/tags.hpp"
#include "db/typed_query.hpp"
#include "db/vocabulary.hpp"
#include "text.hpp"

namespace tessavol::db {
namespace {

using records::VocabularySort;

// Caps how many ids one IN list binds, so a page of any size is read in several statements rather
// than one with an unbounded number of placeholders.
constexpr std::size_t kIdRun = 400;

// Each column gets its own test and its own bound copy of the search pattern in
// build_vocabulary_where, so a text query adds six parameters.
constexpr std::string_view kSearchedColumns[] = {
    "v.word",    "v.translation",      "v.definition",
    "v.example", "v.context_sentence", "v.personal_note"};

// Maps the requested sort to ORDER BY text; no sort means newest first.
std::string_view order_by(std::optional<VocabularySort> sort) {
  switch (sort.value_or(VocabularySort::RecentlyAdded)) {
    case VocabularySort::RecentlyAdded:
      return "v.created_at DESC";
    case VocabularySort::Alphabetical:
      return "v.word COLLATE NOCASE ASC";
    case VocabularySort::RecentlyUpdated:
      return "v.updated_at DESC";
    case VocabularySort::DueSoonest:
      // Entries without a due time sort last because the largest 64-bit integer stands in for
      // them; ties, including all undated entries, fall back to newest first.
      return "COALESCE(v.due_at, 9223372036854775807) ASC, v.created_at DESC";
  }
  // Reached only for a value outside the enum, which gets the default ordering.
  return "v.created_at DESC";
}

// A filter text counts only when something besides white space remains, so "  " acts as if it were
// absent.
bool given(const std::optional<std::string>& text) {
  return text && !trim_white_space(*text).empty();
}

// Reads the rows that statement_for(placeholders) yields for the page's ids, one statement per
// run of at most 400 ids; visit(entry index, row) receives each row.
template <class Visit>
Result<void> for_each_run(sqlite::Connection& conn, const std::vector<VocabularyItem>& items,
                          std::string_view statement, Visit&& visit) {
  // Maps each id to its position on the page; the keys view the items' own strings, so items must
  // not change while the map is in use, and for a repeated id only its first position is kept.
  std::unordered_map<std::string_view, std::size_t> index;
  for (std::size_t i = 0; i < items.size(); ++i) index.emplace(items[i].id, i);
  // Splits the page into runs of at most kIdRun; for example, 950 items give runs of 400, 400 and
  // 150 ids.
  for (std::size_t start = 0; start < items.size(); start += kIdRun) {
    const std::size_t count = std::min(kIdRun, items.size() - start);
    sqlite::Params ids;
    for (std::size_t i = start; i < start + count; ++i) ids.emplace_back(items[i].id);
    // The statement's "{}" becomes exactly as many placeholders as this run binds ids.
    auto walked = conn.for_each(
        fmt::format(fmt::runtime(statement), sql_placeholders(count)),
        [&](const sqlite::Row& row) {
          // Column 0 of every row must be the vocabulary id; a row whose id is not on the page is
          // ignored.
          const auto found = index.find(row.get<std::string>(0));
          if (found != index.end()) visit(found->second, row);
        },
        ids);
    // The first failing run ends the walk, and rows visited in earlier runs stay applied.
    if (!walked) return walked;
  }
  return {};
}

}  // namespace

// The weakest skill is the lower of recognition and recall, with production included only when all
// evidence counts; for example, 5, 3 and 1 give 1 when all counts, otherwise 3.
std::int64_t weakest_evidence(std::int64_t recognition, std::int64_t recall,
                              std::int64_t production, CountedEvidence counted) {
  const std::int64_t practised = std::min(recognition, recall);
  return counted == CountedEvidence::All ? std::min(practised, production) : practised;
}

std::int64_t weakest_evidence(const VocabularyItem& word, CountedEvidence counted) {
  return weakest_evidence(word.recognition_evidence, word.recall_evidence, word.production_evidence,
                          counted);
}

// The SQL form of weakest_evidence, using SQLite's multi-argument scalar MIN, so a filter in the
// query and a value computed in memory agree.
std::string_view weakest_evidence_sql(CountedEvidence counted) {
  return counted == CountedEvidence::All
             ? "MIN(v.recognition_evidence, v.recall_evidence, v.production_evidence)"
             : "MIN(v.recognition_evidence, v.recall_evidence)";
}

// The predicate holds two placeholders, bound in order: the current time for the due check, then
// the start of the window in which an incorrect review still counts. kWeakEvidence is written into
// the text rather than bound.
std::string needs_review_predicate(CountedEvidence counted) {
  return fmt::format(
      "( v.status IN ('new', 'difficult') OR (v.due_at IS NOT NULL AND v.due_at <= ?) OR {} < {} "
      "OR EXISTS ( SELECT 1 FROM review_history h WHERE h.vocabulary_id = v.id AND "
      "h.evaluation = 'incorrect' AND h.reviewed_at >= ? ) )",
      weakest_evidence_sql(counted), kWeakEvidence);
}

// A missing, zero or negative limit gives the default, and a larger one is capped at
// kMaxVocabularyLimit; for example, 0 yields kDefaultVocabularyLimit.
std::int64_t vocabulary_limit(const std::optional<std::int64_t>& limit) {
  if (limit && *limit > 0) return std::min(*limit, kMaxVocabularyLimit);
  return kDefaultVocabularyLimit;
}

// Negative offsets become 0 and large ones stop at kMaxVocabularyOffset.
std::int64_t vocabulary_offset(const std::optional<std::int64_t>& offset) {
  return std::clamp<std::int64_t>(offset.value_or(0), 0, kMaxVocabularyOffset);
}

// Yields a comma-separated list of count placeholders, for example "?, ?, ?" for 3; it starts from
// one "?", so callers here always pass at least one.
std::string sql_placeholders(std::size_t count) {
  std::string out = "?";
  for (std::size_t i = 1; i < count; ++i) out += ", ?";
  return out;
}

// Each filter that is set adds one condition and appends its parameters in the same order as its
// placeholders, and the conditions are joined with AND. A named group that does not exist fails
// the whole query.
Result<WhereClause> build_vocabulary_where(sqlite::Connection& conn,
                                           const VocabularyFilter& filter) {
  std::vector<std::string> conditions;
  sqlite::Params params;
  if (given(filter.query)) {
    std::vector<std::string> tests;
    // The trimmed query is typed once, and each column's test is paired with one bound copy of its
    // pattern.
    const TypedQuery typed = typed_query(trim_white_space(*filter.query));
    for (const auto column : kSearchedColumns) {
      tests.push_back(typed_match(column, typed));
      params.emplace_back(typed.pattern);
    }
    // The OR of the column tests is parenthesised so it combines correctly with the other AND
    // conditions.
    conditions.push_back(fmt::format("({})", fmt::join(tests, " OR ")));
  }
  if (filter.status) {
    conditions.emplace_back("v.status = ?");
    // The status is bound in its stored text form.
    params.emplace_back(std::string(records::status_text(*filter.status)));
  }
  if (filter.favorites_only) conditions.emplace_back("v.is_favorite = 1");
  if (given(filter.source_note_id)) {
    conditions.emplace_back("v.source_note_id = ?");
    params.emplace_back(*filter.source_note_id);
  }
  if (filter.due_only) {
    conditions.emplace_back("v.due_at IS NOT NULL AND v.due_at <= ?");
    params.emplace_back(now_ms());
  }
  if (filter.study_ready) {
    // One time value serves both placeholders, so the due check and the review window measure from
    // the same instant.
    const std::int64_t now = now_ms();
    conditions.push_back(needs_review_predicate(filter.counted_evidence));
    params.emplace_back(now);
    params.emplace_back(now - kReviewWindowMs);
  }
  if (given(filter.group_id)) {
    // The trimmed id is used both for the existence check and for the binding.
    std::string group_id = trim_white_space(*filter.group_id);
    auto exists = group_exists(conn, group_id);
    if (!exists) return std::unexpected(std::move(exists.error()));
    // A named but unknown group is reported as not found rather than giving an empty list.
    if (!*exists) return std::unexpected(not_found_error("That vocabulary group"));
    conditions.emplace_back(
        "EXISTS (SELECT 1 FROM vocabulary_group_memberships gm WHERE gm.vocabulary_id = v.id AND "
        "gm.group_id = ?)");
    params.emplace_back(std::move(group_id));
  }
  if (filter.ungrouped_only)
    conditions.emplace_back(
        "NOT EXISTS (SELECT 1 FROM vocabulary_group_memberships gm WHERE gm.vocabulary_id = v.id)");
  // An entry must carry every listed tag. Placeholders follow the raw list, but the HAVING count
  // uses distinct ids; for example, ["a", "a", "b"] binds three ids and requires two distinct
  // matches, meaning both a and b.
  if (filter.tag_ids && !filter.tag_ids->empty()) {
    const auto& ids = *filter.tag_ids;
    const std::set<std::string> distinct(ids.begin(), ids.end());
    conditions.push_back(
        fmt::format("v.id IN (SELECT vocabulary_id FROM vocabulary_tags WHERE tag_id IN ({}) GROUP "
                    "BY vocabulary_id HAVING "
                    "COUNT(DISTINCT tag_id) = {})",
                    sql_placeholders(ids.size()), distinct.size()));
    for (const auto& id : ids) params.emplace_back(id);
  }
  // With no filters, no WHERE text and no parameters are produced.
  if (conditions.empty()) return WhereClause{};
  // The leading space lets the text follow the select directly.
  return WhereClause{fmt::format(" WHERE {}", fmt::join(conditions, " AND ")), std::move(params)};
}

// Fetches one page with the given clause, then fills in tags and groups with one extra query per
// id run for each.
Result<std::vector<VocabularyItem>> list_vocabulary(sqlite::Connection& conn,
                                                    const VocabularyFilter& filter,
                                                    const WhereClause& where) {
  // The clause's parameters come first, then limit and offset, matching the order of placeholders
  // in the statement.
  sqlite::Params params = where.params;
  params.emplace_back(vocabulary_limit(filter.limit));
  params.emplace_back(vocabulary_offset(filter.offset));
  auto items = conn.query(fmt::format("{}{} ORDER BY {} LIMIT ? OFFSET ?", VOCABULARY_SELECT,
                                      where.text, order_by(filter.sort)),
                          vocabulary_from_row, params);
  // A failure or an empty page is returned as it is, without the tag and group lookups.
  if (!items || items->empty()) return items;

  // Tags are appended per entry with system tags first, then by name ignoring case. tag_from_row
  // reads from column 1 because column 0 carries the entry id, and usage_count is always 0 here.
  auto tagged = for_each_run(
      conn, *items,
      "SELECT vt.vocabulary_id AS vid, t.id, t.name, t.color, t.is_system, t.created_at, 0 AS "
      "usage_count "
      "FROM vocabulary_tags vt JOIN tags t ON t.id = vt.tag_id WHERE vt.vocabulary_id IN ({}) "
      "ORDER BY t.is_system DESC, t.name COLLATE NOCASE ASC",
      [&](std::size_t entry, const sqlite::Row& row) {
        (*items)[entry].tags.push_back(tag_from_row(row, 1));
      });
  if (!tagged) return std::unexpected(std::move(tagged.error()));
  // Groups are appended per entry in case-insensitive name order, as id and name pairs.
  auto grouped = for_each_run(
      conn, *items,
      "SELECT m.vocabulary_id, g.id, g.name FROM vocabulary_group_memberships m JOIN "
      "vocabulary_groups g "
      "ON g.id = m.group_id WHERE m.vocabulary_id IN ({}) ORDER BY g.name COLLATE NOCASE ASC",
      [&](std::size_t entry, const sqlite::Row& row) {
        (*items)[entry].groups.push_back({row.get<std::string>(1), row.get<std::string>(2)});
      });
  if (!grouped) return std::unexpected(std::move(grouped.error()));
  return items;
}

// A filter error, such as an unknown group, is returned before any listing runs.
Result<std::vector<VocabularyItem>> query_vocabulary(sqlite::Connection& conn,
                                                     const VocabularyFilter& filter) {
  auto where = build_vocabulary_where(conn, filter);
  if (!where) return std::unexpected(std::move(where.error()));
  return list_vocabulary(conn, filter, *where);
}

}  // namespace tessavol::db
