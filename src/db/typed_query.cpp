/*
 * Turns a typed query into a LIKE pattern and builds the SQL comparison for it, passing the column
 * through fold_apostrophes only when the folded query contains an apostrophe.
 */
#include "db/typed_query.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "text.hpp"

namespace tessavol::db {

TypedQuery typed_query(std::string_view query) {
  const std::string folded = fold_apostrophes(query);
  // The check runs on the folded text, so a query holding any apostrophe mark sets folds.
  const bool folds = std::ranges::find(folded, '\'') != folded.end();
  return {.pattern = like_pattern(folded), .folds = folds};
}

std::string typed_match(std::string_view column, const TypedQuery& query,
                        std::string_view placeholder) {
  if (query.folds)
    return fmt::format("fold_apostrophes({}) LIKE {} ESCAPE '\\'", column, placeholder);
  return fmt::format("{} LIKE {} ESCAPE '\\'", column, placeholder);
}

}  // namespace tessavol::db
