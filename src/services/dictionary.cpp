#include "services/dictionary.hpp"

#include "db/cache.hpp"
#include "db/local_dictionary.hpp"
#include "log.hpp"
#include "text.hpp"

namespace tessavol::services {

std::optional<records::LookupResult> lookup_offline(AppState& state, std::string_view word,
                                                    OfflineDictionary* dictionary) {
  if (dictionary == nullptr) return std::nullopt;
  records::DictionaryEntry entry{.word = std::string(word)};
  db::fill_verb_forms(entry);
  db::estimate_entry_cefr(entry);
  db::fill_uzbek_senses(entry, dictionary);
  if (!records::has_definition_or_sense(entry)) return std::nullopt;
  entry.attribution = "Tessavol offline dictionary";
  log_for("tessavol_lib::services::dictionary")
      .info("answering {} from the bundled offline dictionary", word);
  // The answer stands even when the history cannot be written.
  if (auto db = state.db.lock()) (void)db::record_lookup(**db, word);
  return records::LookupResult{std::move(entry), records::DictionaryProvider::Offline, false, false,
                               now_ms()};
}

}  // namespace tessavol::services
