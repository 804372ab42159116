#pragma once
// Global search over notes, vocabulary entries and tags, with marked snippets.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/typed_query.hpp"
#include "error.hpp"
#include "records/vocabulary.hpp"
#include "sqlite.hpp"

namespace tessavol::db {

// Which text of a hit matched. Note hits use Title and Content, vocabulary hits the next five.
enum class MatchField { Title, Content, Word, Translation, Definition, Example, PersonalNote, Tag };

// "title", "content", "word", "translation", "definition", "example", "personalNote", "tag".
std::string_view match_field_text(MatchField field);

struct NoteSearchHit {
  std::string id;
  std::string title;
  std::string snippet;
  MatchField match_field = MatchField::Content;
  bool is_listening = false;
  std::int64_t updated_at = 0;
};

struct VocabularySearchHit {
  std::string id;
  std::string word;
  std::optional<std::string> translation;
  std::string snippet;
  MatchField match_field = MatchField::Word;
};

struct SearchResults {
  std::string query;  // the search text after trimming
  std::vector<NoteSearchHit> notes;
  std::vector<VocabularySearchHit> vocabulary;
  std::vector<records::Tag> tags;  // with their usage counts, at most 12
  bool truncated = false;          // more notes or entries matched than the limit
};

// The three statements of search_global for a query: ?1 is the query's pattern, ?2 the row
// bound (the limit plus one, so an extra row shows that more hits exist). Tags stop at 12.
struct SearchStatements {
  std::string notes;
  std::string vocabulary;
  std::string tags;
};
SearchStatements search_statements(const TypedQuery& query);

// Notes by title or plain text (title hits first), entries by word, translation, definition,
// example or personal note (in that rank), and tags by name. The limit (30 when absent or not
// positive, at most 200) bounds the note and entry lists.
Result<SearchResults> search_global(sqlite::Connection& db, std::string_view query,
                                    std::optional<std::int64_t> limit);

// A short piece of text around the first case-insensitive occurrence of query (trimmed,
// non-empty), the match marked with "‹‹" and "››"; without a match, the text's start.
std::string make_snippet(std::string_view text, std::string_view query);

}  // namespace tessavol::db
