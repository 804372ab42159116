#include "commands/dictionary.hpp"

#include <algorithm>

#include "commands/record_bodies.hpp"
#include "db/cache.hpp"
#include "db/local_dictionary.hpp"
#include "state.hpp"

namespace tessavol::commands {
namespace {

constexpr std::int64_t kDefaultListLimit = 10;
constexpr std::int64_t kMaxListLimit = 50;
constexpr std::int64_t kDefaultSuggestions = 8;
constexpr std::int64_t kMaxSuggestions = 30;

Answer dictionary_suggest(App& app, const Args& args) {
  auto prefix = args.text("prefix");
  if (!prefix) return prefix.error();
  auto pos = args.opt_text("pos");
  if (!pos) return pos.error();
  auto limit = args.opt_integer("limit");
  if (!limit) return limit.error();
  const std::int64_t count =
      limit->value_or(0) > 0 ? std::min(**limit, kMaxSuggestions) : kDefaultSuggestions;
  auto& dictionary = app.state->dictionary;
  if (!dictionary) return Json::array();
  Json out = Json::array();
  for (const auto& suggestion :
       db::suggest_words(*dictionary, *prefix, *pos, static_cast<std::size_t>(count)))
    out.push_back(db::to_json(suggestion));
  return out;
}

Answer dictionary_recent(App& app, const Args& args) {
  auto limit = args.opt_integer("limit");
  if (!limit) return limit.error();
  const std::int64_t count =
      limit->value_or(0) > 0 ? std::min(**limit, kMaxListLimit) : kDefaultListLimit;
  auto db = app.state->db.lock();
  if (!db) return db.error();
  auto words = db::recent_lookups(**db, count);
  if (!words) return words.error();
  return Json(*words);
}

Answer dictionary_top_searched(App& app, const Args& args) {
  auto limit = args.opt_integer("limit");
  if (!limit) return limit.error();
  const std::int64_t count =
      *limit ? std::clamp<std::int64_t>(**limit, 1, kMaxListLimit) : kDefaultListLimit;
  auto db = app.state->db.lock();
  if (!db) return db.error();
  return json_answer(db::top_searched(**db, count));
}

Answer dictionary_clear_history(App& app, const Args&) {
  auto db = app.state->db.lock();
  if (!db) return db.error();
  return Answer(db::clear_lookup_history(**db));
}

Answer dictionary_remove_history_word(App& app, const Args& args) {
  auto word = args.text("word");
  if (!word) return word.error();
  auto db = app.state->db.lock();
  if (!db) return db.error();
  return Answer(db::remove_history_word(**db, *word));
}

const CommandEntry kDictionaryCommands[] = {
    {"dictionary_suggest", sync_command<dictionary_suggest>},
    {"dictionary_recent", sync_command<dictionary_recent>},
    {"dictionary_top_searched", sync_command<dictionary_top_searched>},
    {"dictionary_clear_history", sync_command<dictionary_clear_history>},
    {"dictionary_remove_history_word", sync_command<dictionary_remove_history_word>},
};

}  // namespace

std::span<const CommandEntry> dictionary_commands() {
  return kDictionaryCommands;
}

}  // namespace tessavol::commands
