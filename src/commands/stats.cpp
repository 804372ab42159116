#include "commands/stats.hpp"

#include "db/stats.hpp"
#include "state.hpp"

namespace tessavol::commands {
namespace {

constexpr std::size_t kMaxListedDays = 400;

std::vector<std::string> first_listed_days(std::vector<std::string> days) {
  if (days.size() > kMaxListedDays) days.resize(kMaxListedDays);
  return days;
}

Answer stats_record_words(App& app, const Args& args) {
  auto day = args.text("day");
  if (!day) return day.error();
  auto delta = args.integer("delta");
  if (!delta) return delta.error();
  auto db = app.state->db.lock();
  if (!db) return db.error();
  if (auto added = db::add_words_written(**db, *day, *delta); !added) return added.error();
  return Json(db::words_written_on(**db, *day));
}

Answer stats_daily(App& app, const Args& args) {
  auto days = args.text_list("days");
  if (!days) return days.error();
  auto db = app.state->db.lock();
  if (!db) return db.error();
  Json out = Json::array();
  for (const auto& [day, words] : db::words_written_for_days(**db, first_listed_days(*days))) {
    Json entry = Json::object();
    entry["day"] = day;
    entry["words"] = words;
    out.push_back(std::move(entry));
  }
  return out;
}

const CommandEntry kStatsCommands[] = {
    {"stats_daily", sync_command<stats_daily>},
    {"stats_record_words", sync_command<stats_record_words>},
};

}  // namespace

std::span<const CommandEntry> stats_commands() { return kStatsCommands; }

}  // namespace tessavol::commands
