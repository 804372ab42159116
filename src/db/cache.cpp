#include "db/cache.hpp"

#include <algorithm>

namespace tessavol::db {

Result<std::vector<std::string>> recent_lookups(sqlite::Connection& db, std::int64_t limit) {
  return db.query(
      "SELECT word FROM lookup_history GROUP BY word COLLATE NOCASE "
      "ORDER BY MAX(looked_up_at) DESC, MAX(id) DESC LIMIT ?1",
      [](const sqlite::Row& row) { return row.get<std::string>(0); },
      std::clamp<std::int64_t>(limit, 1, 100));
}

}  // namespace tessavol::db
