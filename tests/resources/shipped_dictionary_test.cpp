// The offline dictionary file the build produces from resources/dictionary.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/local_dictionary.hpp"
#include "services/dictionary.hpp"
#include "support/test_app.hpp"

namespace tessavol::db {
namespace {

// The folder the program would take as its resource folder: the one holding resources/.
std::filesystem::path shipped_resource_dir() {
  return std::filesystem::path(TESSAVOL_DICTIONARY_DB).parent_path().parent_path();
}

class ShippedDictionaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = open_offline_dictionary(shipped_resource_dir());
    ASSERT_TRUE(opened.has_value()) << TESSAVOL_DICTIONARY_DB;
    dictionary_.emplace(std::move(opened->conn), std::move(opened->path));
  }

  OfflineDictionary& dictionary() { return *dictionary_; }

  bool has_rows(std::string_view word) {
    auto rows = query_offline_dictionary(dictionary(), word);
    return rows && !rows->empty();
  }

  std::vector<std::string> all_uzbek_texts() {
    auto conn = dictionary().conn.lock();
    if (!conn) return {};
    auto texts = (*conn)->query("SELECT uzbek FROM dictionary ORDER BY id",
                                [](const sqlite::Row& row) { return row.get<std::string>(0); });
    EXPECT_TRUE(texts.has_value());
    return texts.value_or(std::vector<std::string>{});
  }

 private:
  std::optional<OfflineDictionary> dictionary_;
};

TEST_F(ShippedDictionaryTest, HasARowForEveryGradedWordAndEveryIrregularBase) {
  std::vector<std::string> missing;
  for (const auto list : kCefrWordLists) {
    std::string_view rest = list;
    while (!rest.empty()) {
      const auto end = std::min(rest.find('\n'), rest.size());
      if (!has_rows(rest.substr(0, end))) missing.emplace_back(rest.substr(0, end));
      rest.remove_prefix(std::min(end + 1, rest.size()));
    }
  }
  for (const auto& verb : irregular_verbs())
    if (!has_rows(verb.base)) missing.emplace_back(verb.base);
  EXPECT_TRUE(missing.empty()) << missing.size()
                               << " words without a row, first: " << missing.front();
}

TEST_F(ShippedDictionaryTest, GivesEverydayWordsUzbekSensesAndAnswersWentThroughGo) {
  for (const char* word : {"water", "book", "house", "go", "happy"}) {
    records::DictionaryEntry entry{.word = word};
    fill_uzbek_senses(entry, &dictionary());
    EXPECT_FALSE(entry.uzbek_senses.empty()) << word;
  }
  testing::TestApp app;
  const auto went = services::lookup_offline(app.state(), "went", &dictionary(),
                                             services::History::Skip);
  const auto go =
      services::lookup_offline(app.state(), "go", &dictionary(), services::History::Skip);
  ASSERT_TRUE(went.has_value());
  ASSERT_TRUE(go.has_value());
  EXPECT_EQ(went->entry.base_form, "go");
  EXPECT_EQ(went->entry.uzbek_senses, go->entry.uzbek_senses);
}

// Uzbek Latin writes o‘ and g‘ with U+02BB; look-alike apostrophes and Cyrillic letters would
// make the same word compare unequal to what the learner types and reads elsewhere.
TEST_F(ShippedDictionaryTest, WritesUzbekInLatinWithTheTurnedCommaInOAndG) {
  const std::vector<std::string> wrong_marks = {"'", "`", "\u2018", "\u2019", "\u00b4", "\u02b9"};
  std::vector<std::string> faults;
  for (const auto& text : all_uzbek_texts()) {
    for (const auto& mark : wrong_marks)
      if (text.find(mark) != std::string::npos) faults.push_back(text);
    for (const char* letter : {"o", "g", "O", "G"})
      if (text.find(std::string(letter) + "\u02bc") != std::string::npos) faults.push_back(text);
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
      const auto lead = static_cast<unsigned char>(text[i]);
      if (lead == 0xD0 || lead == 0xD1 || lead == 0xD2 || lead == 0xD3) {  // U+0400..U+04FF
        faults.push_back(text);
        break;
      }
    }
  }
  EXPECT_TRUE(faults.empty()) << faults.size() << " texts, first: " << faults.front();
  EXPECT_FALSE(all_uzbek_texts().empty());
}

}  // namespace
}  // namespace tessavol::db
