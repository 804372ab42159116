#pragma once
// How a typed search query is compared with stored text: LIKE with the query's pattern, so ASCII
// letters match in either case and "%", "_" and "\" match literally, and every apostrophe mark
// matches every other (fold_apostrophes, a function of every application connection).

#include <string>
#include <string_view>

namespace tessavol::db {

struct TypedQuery {
  std::string pattern;  // like_pattern of the query with its apostrophe marks folded
  // Whether the stored text is folded too. A query without a mark finds the same rows either
  // way, so only one with a mark pays for reading every stored text through the function.
  bool folds = false;
};

// query is the trimmed text the learner typed.
TypedQuery typed_query(std::string_view query);

// The SQL test of column against the pattern bound at placeholder ("?" or "?1").
std::string typed_match(std::string_view column, const TypedQuery& query,
                        std::string_view placeholder = "?");

}  // namespace tessavol::db
