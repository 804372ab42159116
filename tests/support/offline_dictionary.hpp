#pragma once
// A small offline dictionary file built in a temporary folder, opened the way start-up opens the
// shipped one (read-only, through open_offline_dictionary).
//
//   FixtureDictionary dictionary({{"go", "verb", "/gəʊ/", "bormoq", ""}});
//   db::fill_uzbek_senses(entry, &dictionary.get());
//   dictionary.open_in(app.state());

#include <optional>
#include <string>
#include <vector>

#include "state.hpp"
#include "support/temp_dir.hpp"

namespace tessavol::testing {

// One row of the table dictionary; ids follow the order given and empty texts are stored as NULL.
struct FixtureRow {
  std::string english;
  std::string type;
  std::string transcript;
  std::string uzbek;
  std::string countable;
};

class FixtureDictionary {
 public:
  explicit FixtureDictionary(const std::vector<FixtureRow>& rows);

  OfflineDictionary& get() { return *dictionary_; }
  const std::filesystem::path& resource_dir() const { return dir_.path(); }
  // Opens the file once more as the state's offline dictionary, as start-up does.
  void open_in(AppState& state) const;

 private:
  TempDir dir_;
  std::optional<OfflineDictionary> dictionary_;
};

}  // namespace tessavol::testing
