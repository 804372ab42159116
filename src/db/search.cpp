/*
 * Runs the global search. search_statements fills three SQL templates with the typed query's test
 * for each searched column. search_global binds the query's pattern as ?1 and the row bound as ?2,
 * turns note and vocabulary rows into hits with snippets, and cuts those two lists to the bound,
 * flagging truncation. Snippets work on code points: text and query are decoded from UTF-8 and
 * lowered character by character, then searched with Knuth-Morris-Pratt. The hit is mapped back to
 * the original text, so the window and the marks cut original characters, not lowered ones.
 */
#include "db/search.hpp"

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "db/tags.hpp"
#include "text.hpp"

namespace tessavol::db {
namespace {

constexpr std::int64_t kDefaultLimit = 30;
constexpr std::int64_t kMaxLimit = 200;
// Both count code points, not bytes: the characters kept on each side of a match, and the
// characters kept from the start when nothing matches.
constexpr std::size_t kSnippetContext = 70;
constexpr std::size_t kSnippetHead = 140;
constexpr std::string_view kEllipsis = "\u2026";

// U8_NEXT advances i past each sequence. An invalid or truncated sequence yields a negative c and
// is kept as U+FFFD, so each decoded position still holds one character.
std::vector<char32_t> decode(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  std::int32_t i = 0;
  const auto size = static_cast<std::int32_t>(text.size());
  while (i < size) {
    UChar32 c;
    U8_NEXT(text.data(), i, size, c);
    out.push_back(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
  }
  return out;
}

void append(std::string& out, const std::vector<char32_t>& chars, std::size_t begin,
            std::size_t end) {
  // The unchecked append only receives what decode produced (valid code points or U+FFFD), written
  // through a buffer of U8_MAX_LENGTH bytes.
  for (std::size_t i = begin; i < end; ++i) {
    char bytes[U8_MAX_LENGTH];
    std::int32_t length = 0;
    U8_APPEND_UNSAFE(bytes, length, static_cast<UChar32>(chars[i]));
    out.append(bytes, static_cast<std::size_t>(length));
  }
}

// Each character's own full lower-case mapping, without context: only U+0130 maps to more
// than one character (i and a combining dot above); every other full mapping is the simple one.
// Every apostrophe mark reads as "'", as the search itself reads them.
void push_lowercase(std::vector<char32_t>& out, char32_t c) {
  if (is_apostrophe_mark(c)) {
    out.push_back(U'\'');
    return;
  }
  if (c == U'\u0130') {
    out.push_back(U'i');
    out.push_back(U'\u0307');
    return;
  }
  out.push_back(static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))));
}

// The output grows by one entry per U+0130, so positions in it can drift from the source;
// source_position maps them back.
std::vector<char32_t> lowercase_chars(const std::vector<char32_t>& chars) {
  std::vector<char32_t> out;
  out.reserve(chars.size());
  for (char32_t c : chars) push_lowercase(out, c);
  return out;
}

// First position of needle in haystack (Knuth-Morris-Pratt: linear in both lengths), or npos.
std::size_t find_first(const std::vector<char32_t>& haystack, const std::vector<char32_t>& needle) {
  if (needle.empty()) return 0;
  if (needle.size() > haystack.size()) return std::string::npos;
  // border[i] is the length of the longest proper prefix of needle[0..i] that is also its suffix;
  // for "abab" it is 0, 0, 1, 2.
  std::vector<std::size_t> border(needle.size(), 0);
  for (std::size_t i = 1, k = 0; i < needle.size(); ++i) {
    while (k > 0 && needle[i] != needle[k]) k = border[k - 1];
    if (needle[i] == needle[k]) ++k;
    border[i] = k;
  }
  // On a mismatch k falls back along border instead of restarting, so haystack is read once; when
  // k reaches the needle's length the match began at i + 1 - k.
  for (std::size_t i = 0, k = 0; i < haystack.size(); ++i) {
    while (k > 0 && haystack[i] != needle[k]) k = border[k - 1];
    if (haystack[i] == needle[k]) ++k;
    if (k == needle.size()) return i + 1 - k;
  }
  return std::string::npos;
}

// The character of the original text whose lower-case form covers position lowered_pos.
std::size_t source_position(const std::vector<char32_t>& chars, std::size_t lowered_pos) {
  // covered counts lowered characters produced so far, two for U+0130 and one otherwise. For "İx",
  // lowered to i, U+0307, x, positions 0 and 1 give 0 and position 2 gives 1.
  std::size_t covered = 0;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    covered += chars[i] == U'\u0130' ? 2 : 1;
    if (covered > lowered_pos) return i;
  }
  return chars.size();
}

}  // namespace

std::string make_snippet(std::string_view text, std::string_view query) {
  const auto chars = decode(text);
  const std::size_t n = chars.size();
  // The match's start comes from the lowered texts, but the marked span's length is the query's
  // character count as typed.
  const std::size_t query_length = char_count(query);
  const auto found = find_first(lowercase_chars(chars), lowercase_chars(decode(query)));

  std::string out;
  if (found == std::string::npos) {
    append(out, chars, 0, std::min(n, kSnippetHead));
    if (n > kSnippetHead) out.append(kEllipsis);
    return trim_white_space(out);
  }

  const std::size_t p = source_position(chars, found);
  // For a 5-character query matched at p = 100 in a 300-character text: start 30, match 100 to
  // 105, window end 175, and ellipses on both sides since 100 > 70 and 175 < 300. A match at p =
  // 70 starts at 0 without a leading ellipsis.
  const std::size_t start = p < kSnippetContext ? 0 : p - kSnippetContext;
  const std::size_t match_end = std::min(p + query_length, n);
  const std::size_t window_end = std::min(p + query_length + kSnippetContext, n);
  if (p > kSnippetContext) out.append(kEllipsis);
  append(out, chars, start, p);
  // The marked characters are cut from the original text, so their case is kept.
  out.append("\u2039\u2039");
  append(out, chars, p, match_end);
  out.append("\u203A\u203A");
  append(out, chars, match_end, window_end);
  if (p + query_length + kSnippetContext < n) out.append(kEllipsis);
  return trim_white_space(out);
}

std::string_view match_field_text(MatchField field) {
  switch (field) {
    case MatchField::Title: return "title";
    case MatchField::Content: return "content";
    case MatchField::Word: return "word";
    case MatchField::Translation: return "translation";
    case MatchField::Definition: return "definition";
    case MatchField::Example: return "example";
    case MatchField::PersonalNote: return "personalNote";
    case MatchField::Tag: return "tag";
  }
  return "tag";
}

namespace {

// {title}, {content}, {word}, ... stand for the typed query's test of that column against ?1.
constexpr std::string_view kNoteSearchSql =
    "SELECT id, title, content_text, is_listening, updated_at,\n"
    "({title}) AS in_title\n"
    "FROM notes\n"
    "WHERE {title} OR {content}\n"
    "ORDER BY in_title DESC, updated_at DESC\n"
    "LIMIT ?2";

// rank is the first matching column in the order word, translation, definition, example; 4 stands
// for the personal note, and vocabulary_hit_from_row maps it back to a column.
constexpr std::string_view kVocabularySearchSql =
    "SELECT v.id, v.word, v.translation, v.definition, v.example, v.personal_note,\n"
    "CASE\n"
    "WHEN {word} THEN 0\n"
    "WHEN {translation} THEN 1\n"
    "WHEN {definition} THEN 2\n"
    "WHEN {example} THEN 3\n"
    "ELSE 4\n"
    "END AS rank\n"
    "FROM vocabulary v\n"
    "WHERE {word}\n"
    "OR {translation}\n"
    "OR {definition}\n"
    "OR {example}\n"
    "OR {personal_note}\n"
    "ORDER BY rank ASC, v.word COLLATE NOCASE ASC\n"
    "LIMIT ?2";

// The LEFT JOIN keeps unused tags, counted 0 because COUNT skips the null vocabulary_id; the limit
// is fixed here, so only ?1 is bound.
constexpr std::string_view kTagSearchSql =
    "SELECT t.id, t.name, t.color, t.is_system, t.created_at,\n"
    "COUNT(vt.vocabulary_id) AS usage_count\n"
    "FROM tags t\n"
    "LEFT JOIN vocabulary_tags vt ON vt.tag_id = t.id\n"
    "WHERE {name}\n"
    "GROUP BY t.id\n"
    "ORDER BY usage_count DESC, t.name COLLATE NOCASE ASC\n"
    "LIMIT 12";

}  // namespace

SearchStatements search_statements(const TypedQuery& query) {
  // fmt::runtime lets the template be an ordinary string; a placeholder used twice, as {word} is,
  // gets the same test in both places.
  const auto test = [&](std::string_view column) { return typed_match(column, query, "?1"); };
  return {
      .notes = fmt::format(fmt::runtime(kNoteSearchSql), fmt::arg("title", test("title")),
                           fmt::arg("content", test("content_text"))),
      .vocabulary = fmt::format(
          fmt::runtime(kVocabularySearchSql), fmt::arg("word", test("v.word")),
          fmt::arg("translation", test("v.translation")),
          fmt::arg("definition", test("v.definition")), fmt::arg("example", test("v.example")),
          fmt::arg("personal_note", test("v.personal_note"))),
      .tags = fmt::format(fmt::runtime(kTagSearchSql), fmt::arg("name", test("t.name"))),
  };
}

namespace {

NoteSearchHit note_hit_from_row(const sqlite::Row& row, std::string_view query) {
  // Column 5 is in_title; a title hit takes the snippet from the title, otherwise from
  // content_text.
  const bool in_title = row.get<std::int64_t>(5) != 0;
  return NoteSearchHit{
      .id = row.get<std::string>(0),
      .title = row.get<std::string>(1),
      .snippet = make_snippet(row.get<std::string>(in_title ? 1 : 2), query),
      .match_field = in_title ? MatchField::Title : MatchField::Content,
      .is_listening = row.get<bool>(3),
      .updated_at = row.get<std::int64_t>(4),
  };
}

VocabularySearchHit vocabulary_hit_from_row(const sqlite::Row& row, std::string_view query) {
  // Columns 1 to 5 are word, translation, definition, example and personal note.
  const std::int64_t rank = row.get<std::int64_t>(6);
  // rank 0 to 3 picks columns 1 to 4, and any other value picks the personal note in column 5;
  // rank 2, for example, gives column 3 and kFields[2], Definition.
  const int column = rank >= 0 && rank <= 3 ? static_cast<int>(rank) + 1 : 5;
  static constexpr MatchField kFields[] = {MatchField::Word, MatchField::Translation,
                                           MatchField::Definition, MatchField::Example,
                                           MatchField::PersonalNote};
  std::string word = row.get<std::string>(1);
  const auto field = row.get<std::optional<std::string>>(column);
  // A null column falls back to the word for the snippet.
  std::string snippet = make_snippet(field ? *field : word, query);
  return VocabularySearchHit{
      .id = row.get<std::string>(0),
      .word = std::move(word),
      .translation = row.get<std::optional<std::string>>(2),
      .snippet = std::move(snippet),
      .match_field = kFields[column - 1],
  };
}

// Keeps the first limit rows; answers whether there were more.
template <class T>
bool cut_to(std::vector<T>& rows, std::int64_t limit) {
  // With limit 30, 31 rows are cut to 30 and the answer is true; 30 rows or fewer are left alone.
  if (rows.size() <= static_cast<std::size_t>(limit)) return false;
  rows.resize(static_cast<std::size_t>(limit));
  return true;
}

}  // namespace

Result<SearchResults> search_global(sqlite::Connection& db, std::string_view query,
                                    std::optional<std::int64_t> limit) {
  // A limit of 500 becomes 200; no limit, 0 or -3 becomes 30.
  const std::int64_t bound = limit && *limit > 0 ? std::min(*limit, kMaxLimit) : kDefaultLimit;
  SearchResults results;
  results.query = trim_white_space(query);
  // A query that is blank after trimming returns empty lists without touching the database.
  if (results.query.empty()) return results;
  const std::string& text = results.query;
  const TypedQuery typed = typed_query(text);
  const std::string& pattern = typed.pattern;
  const SearchStatements statements = search_statements(typed);

  // One row beyond the bound is fetched so cut_to can tell whether more matched. Snippets search
  // the trimmed text, while ?1 holds the typed query's pattern.
  auto notes = db.query(
      statements.notes, [&](const sqlite::Row& row) { return note_hit_from_row(row, text); },
      pattern,
      bound + 1);
  // The first failing query ends the search with its error; the queries after it do not run.
  if (!notes) return std::unexpected(std::move(notes.error()));
  auto vocabulary = db.query(
      statements.vocabulary,
      [&](const sqlite::Row& row) { return vocabulary_hit_from_row(row, text); }, pattern,
      bound + 1);
  if (!vocabulary) return std::unexpected(std::move(vocabulary.error()));
  auto tags = db.query(
      statements.tags, [](const sqlite::Row& row) { return tag_from_row(row); }, pattern);
  if (!tags) return std::unexpected(std::move(tags.error()));

  const bool more_notes = cut_to(*notes, bound);
  const bool more_vocabulary = cut_to(*vocabulary, bound);
  // Tags play no part in truncated, since their statement's limit is a fixed 12.
  results.truncated = more_notes || more_vocabulary;
  results.notes = std::move(*notes);
  results.vocabulary = std::move(*vocabulary);
  results.tags = std::move(*tags);
  return results;
}

}  // namespace tessavol::db
