#include "db/stats.hpp"

#include "text.hpp"

namespace tessavol::db {

bool is_valid_day_key(std::string_view day) {
  if (day.size() != 10) return false;
  for (std::size_t i = 0; i < day.size(); ++i) {
    const bool ok = (i == 4 || i == 7) ? day[i] == '-' : (day[i] >= '0' && day[i] <= '9');
    if (!ok) return false;
  }
  return true;
}

}  // namespace tessavol::db
