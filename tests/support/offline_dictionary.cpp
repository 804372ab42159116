/*
 * Builds a dictionary database under resources in the fixture's folder, fills it inside one
 * transaction, and opens it through db::open_offline_dictionary. open_in gives an app state its
 * own fresh connection to the same file. Every failure throws, which stops the fixture from being
 * built.
 */
#include "support/offline_dictionary.hpp"

#include <stdexcept>

#include "db/local_dictionary.hpp"

namespace tessavol::testing {

FixtureDictionary::FixtureDictionary(const std::vector<FixtureRow>& rows) {
  std::filesystem::create_directories(dir_ / "resources");
  {
    auto conn = sqlite::Connection::open(dir_ / "resources" / "dictionary_uz.db");
    if (!conn) throw std::runtime_error("fixture dictionary: " + conn.error().text);
    auto created = conn->execute_batch(
        "CREATE TABLE dictionary (id INTEGER PRIMARY KEY, english TEXT, type TEXT, "
        "transcript TEXT, uzbek TEXT, countable TEXT)");
    if (!created) throw std::runtime_error("fixture dictionary: " + created.error().text);
    // An empty field is stored as NULL, not as empty text.
    const auto text_or_null = [](const std::string& text) {
      return text.empty() ? std::nullopt : std::optional<std::string>(text);
    };
    // All rows go in one transaction. If an insert throws, the transaction is dropped without
    // commit.
    auto tx = conn->transaction();
    if (!tx) throw std::runtime_error("fixture dictionary: " + tx.error().text);
    for (const auto& row : rows) {
      auto inserted = conn->execute(
          "INSERT INTO dictionary (english, type, transcript, uzbek, countable) "
          "VALUES (?1, ?2, ?3, ?4, ?5)",
          text_or_null(row.english), text_or_null(row.type), text_or_null(row.transcript),
          text_or_null(row.uzbek), text_or_null(row.countable));
      if (!inserted) throw std::runtime_error("fixture dictionary: " + inserted.error().text);
    }
    if (auto committed = tx->commit(); !committed)
      throw std::runtime_error("fixture dictionary: " + committed.error().text);
  }
  // Reopening goes through the same loader an app state uses, so a file that loader refuses fails
  // here.
  auto opened = db::open_offline_dictionary(dir_.path());
  if (!opened) throw std::runtime_error("fixture dictionary could not be opened");
  dictionary_.emplace(std::move(opened->conn), std::move(opened->path));
}

void FixtureDictionary::open_in(AppState& state) const {
  // Each call opens a separate connection, so several states can each hold the dictionary.
  auto opened = db::open_offline_dictionary(dir_.path());
  if (!opened) throw std::runtime_error("fixture dictionary could not be opened");
  state.dictionary.emplace(std::move(opened->conn), std::move(opened->path));
}

}  // namespace tessavol::testing
