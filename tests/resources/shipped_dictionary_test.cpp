// The offline dictionary file the build produces from resources/dictionary.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ranges>
#include <string>
#include <utility>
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

// Opens the built dictionary in SetUp for each test. A failed open stops that test with the
// database path in the message, and every helper below relies on the open having succeeded.
class ShippedDictionaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = open_offline_dictionary(shipped_resource_dir());
    ASSERT_TRUE(opened.has_value()) << TESSAVOL_DICTIONARY_DB;
    // The optional lets the fixture exist before SetUp runs. emplace builds the dictionary in
    // place from the connection and path moved out of the open result.
    dictionary_.emplace(std::move(opened->conn), std::move(opened->path));
  }

  // Dereferences without a check, so it is valid only after SetUp has filled dictionary_.
  OfflineDictionary& dictionary() { return *dictionary_; }

  // False both when the query fails and when it finds no rows, so a lookup error counts as a
  // missing word.
  bool has_rows(std::string_view word) {
    auto rows = query_offline_dictionary(dictionary(), word);
    return rows && !rows->empty();
  }

  // Reads every uzbek column in id order. When the connection can no longer be locked the list is
  // empty; a failed query records a test failure and also yields an empty list.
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

// Every word of every graded list, and every irregular verb's base, needs at least one row.
// Missing words are collected so that one failure lists them all.
TEST_F(ShippedDictionaryTest, HasARowForEveryGradedWordAndEveryIrregularBase) {
  std::vector<std::string> missing;
  for (const auto list : kCefrWordLists) {
    std::string_view rest = list;
    while (!rest.empty()) {
      // npos is clamped to the size, so a last word without a newline is taken whole. For
      // go\nrun\n the words are go and run, with no empty word after them.
      const auto end = std::min(rest.find('\n'), rest.size());
      if (!has_rows(rest.substr(0, end))) missing.emplace_back(rest.substr(0, end));
      // Steps past the newline, or empties the view when the word ran to the end.
      rest.remove_prefix(std::min(end + 1, rest.size()));
    }
  }
  for (const auto& verb : irregular_verbs())
    if (!has_rows(verb.base)) missing.emplace_back(verb.base);
  // The streamed message is evaluated only when the check fails, so front() is reached only when
  // missing is non-empty.
  EXPECT_TRUE(missing.empty()) << missing.size()
                               << " words without a row, first: " << missing.front();
}

TEST_F(ShippedDictionaryTest, GivesEverydayWordsUzbekSensesAndAnswersWentWithItsOwnSenseThenGo) {
  // Each everyday word must gain at least one Uzbek sense from the dictionary.
  for (const char* word : {"water", "book", "house", "go", "happy"}) {
    records::DictionaryEntry entry{.word = word};
    fill_uzbek_senses(entry, &dictionary());
    EXPECT_FALSE(entry.uzbek_senses.empty()) << word;
  }
  testing::TestApp app;
  // went must resolve to base form go and list its own sense first, then exactly go's senses in
  // order. That means one more sense than go, and equal lists once the first is dropped.
  const auto went =
      services::lookup_offline(app.state(), "went", &dictionary(), services::History::Skip);
  const auto go =
      services::lookup_offline(app.state(), "go", &dictionary(), services::History::Skip);
  ASSERT_TRUE(went.has_value());
  ASSERT_TRUE(go.has_value());
  EXPECT_EQ(went->entry.base_form, "go");
  ASSERT_EQ(went->entry.uzbek_senses.size(), go->entry.uzbek_senses.size() + 1);
  EXPECT_EQ(went->entry.uzbek_senses.front().translation,
            "bordi, ketdi (go feʼlining oʻtgan zamon shakli)");
  EXPECT_TRUE(
      std::ranges::equal(went->entry.uzbek_senses | std::views::drop(1), go->entry.uzbek_senses));
}

// What a learner sees first for words whose own senses and sound a base form used to hide, and
// for the irregular forms the dictionary now knows by themselves.
TEST_F(ShippedDictionaryTest, AnswersAWordsOwnSenseAndSoundBeforeItsBaseForms) {
  // base_form and first_base_sense are nullopt for words answered only as their own headword, such
  // as better or people.
  struct Case {
    std::string word;
    std::string first_sense;
    std::optional<std::string> pronunciation;
    std::optional<std::string> base_form;
    std::optional<std::string> first_base_sense;  // the sense right after the word's own
  };
  const std::vector<Case> cases = {
      {"left", "chap", "/left/", "leave", "ketmoq, joʻnab ketmoq"},
      {"wound", "yara, jarohat", "/wuːnd/", "wind", "oʻramoq, burab yurgizmoq (soatni)"},
      {"saw", "arra", "/sɔː/", "see", "koʻrmoq"},
      {"found", "topdi (find feʼlining oʻtgan zamon va uchinchi shakli)", "/faʊnd/", "find",
       "topmoq"},
      {"went", "bordi, ketdi (go feʼlining oʻtgan zamon shakli)", "/went/", "go", "bormoq, ketmoq"},
      {"bought", "sotib oldi (buy feʼlining oʻtgan zamon va uchinchi shakli)", "/bɔːt/", "buy",
       "sotib olmoq, xarid qilmoq"},
      {"better", "yaxshiroq (good va well soʻzlarining qiyosiy darajasi)", "/ˈbetə/", std::nullopt,
       std::nullopt},
      {"best", "eng yaxshi (good va well soʻzlarining orttirma darajasi)", "/best/", std::nullopt,
       std::nullopt},
      {"children", "bolalar, farzandlar (child soʻzining koʻplik shakli)", "/ˈtʃɪldrən/",
       std::nullopt, std::nullopt},
      {"feet", "oyoqlar; futlar (foot soʻzining koʻplik shakli)", "/fiːt/", std::nullopt,
       std::nullopt},
      {"women", "ayollar, xotin-qizlar (woman soʻzining koʻplik shakli)", "/ˈwɪmɪn/", std::nullopt,
       std::nullopt},
      {"people", "odamlar, kishilar", "/ˈpiːpl/", std::nullopt, std::nullopt},
  };
  testing::TestApp app;
  for (const auto& c : cases) {
    const auto answer =
        services::lookup_offline(app.state(), c.word, &dictionary(), services::History::Skip);
    ASSERT_TRUE(answer.has_value()) << c.word;
    const auto& entry = answer->entry;
    ASSERT_FALSE(entry.uzbek_senses.empty()) << c.word;
    EXPECT_EQ(entry.uzbek_senses.front().translation, c.first_sense) << c.word;
    EXPECT_EQ(entry.phonetic, c.pronunciation) << c.word;
    EXPECT_EQ(entry.base_form, c.base_form) << c.word;
    // own counts the rows the word has itself, and the test takes each as one sense. So index own
    // is the first sense from the base form: for left the answer opens with chap, and index own
    // holds ketmoq, joʻnab ketmoq.
    const std::size_t own = query_offline_dictionary(dictionary(), c.word).value().size();
    if (c.first_base_sense) {
      ASSERT_GT(entry.uzbek_senses.size(), own) << c.word;
      EXPECT_EQ(entry.uzbek_senses[own].translation, c.first_base_sense) << c.word;
    } else {
      // With no base form, the answer holds the word's own senses and nothing more.
      EXPECT_EQ(entry.uzbek_senses.size(), own) << c.word;
    }
  }
}

// Each irregular form is a headword of its own, with its sound and a gloss that names the word
// it is a form of, so that a learner sees what it is.
TEST_F(ShippedDictionaryTest, KnowsTheIrregularFormsALearnerMeetsMost) {
  // Plural nouns, compared adjectives and verb forms, each paired with the word it comes from.
  // Some forms equal their base, as cost, cut and read do.
  const std::vector<std::pair<std::string, std::string>> forms = {
      {"children", "child"},
      {"men", "man"},
      {"women", "woman"},
      {"feet", "foot"},
      {"teeth", "tooth"},
      {"mice", "mouse"},
      {"geese", "goose"},
      {"oxen", "ox"},
      {"lice", "louse"},
      {"dice", "die"},
      {"knives", "knife"},
      {"wives", "wife"},
      {"lives", "life"},
      {"leaves", "leaf"},
      {"halves", "half"},
      {"wolves", "wolf"},
      {"shelves", "shelf"},
      {"loaves", "loaf"},
      {"thieves", "thief"},
      {"selves", "self"},
      {"phenomena", "phenomenon"},
      {"criteria", "criterion"},
      {"data", "datum"},
      {"analyses", "analysis"},
      {"crises", "crisis"},
      {"better", "good"},
      {"best", "good"},
      {"worse", "bad"},
      {"worst", "bad"},
      {"further", "far"},
      {"farther", "far"},
      {"furthest", "far"},
      {"farthest", "far"},
      {"less", "little"},
      {"least", "little"},
      {"more", "many"},
      {"most", "many"},
      {"elder", "old"},
      {"eldest", "old"},
      {"was", "be"},
      {"were", "be"},
      {"been", "be"},
      {"bore", "bear"},
      {"born", "bear"},
      {"became", "become"},
      {"began", "begin"},
      {"begun", "begin"},
      {"bent", "bend"},
      {"bound", "bind"},
      {"bit", "bite"},
      {"bitten", "bite"},
      {"blew", "blow"},
      {"blown", "blow"},
      {"broke", "break"},
      {"broken", "break"},
      {"brought", "bring"},
      {"built", "build"},
      {"bought", "buy"},
      {"caught", "catch"},
      {"chose", "choose"},
      {"chosen", "choose"},
      {"came", "come"},
      {"cost", "cost"},
      {"crept", "creep"},
      {"cut", "cut"},
      {"dealt", "deal"},
      {"dug", "dig"},
      {"did", "do"},
      {"done", "do"},
      {"drew", "draw"},
      {"drawn", "draw"},
      {"drank", "drink"},
      {"drunk", "drink"},
      {"drove", "drive"},
      {"driven", "drive"},
      {"ate", "eat"},
      {"eaten", "eat"},
      {"fell", "fall"},
      {"fallen", "fall"},
      {"fed", "feed"},
      {"felt", "feel"},
      {"fought", "fight"},
      {"found", "find"},
      {"fled", "flee"},
      {"flew", "fly"},
      {"flown", "fly"},
      {"forbade", "forbid"},
      {"forbidden", "forbid"},
      {"forgot", "forget"},
      {"forgotten", "forget"},
      {"forgave", "forgive"},
      {"forgiven", "forgive"},
      {"froze", "freeze"},
      {"frozen", "freeze"},
      {"got", "get"},
      {"gave", "give"},
      {"given", "give"},
      {"went", "go"},
      {"gone", "go"},
      {"ground", "grind"},
      {"grew", "grow"},
      {"grown", "grow"},
      {"hung", "hang"},
      {"had", "have"},
      {"heard", "hear"},
      {"hid", "hide"},
      {"hidden", "hide"},
      {"hit", "hit"},
      {"held", "hold"},
      {"hurt", "hurt"},
      {"kept", "keep"},
      {"knew", "know"},
      {"known", "know"},
      {"laid", "lay"},
      {"led", "lead"},
      {"left", "leave"},
      {"lent", "lend"},
      {"let", "let"},
      {"lay", "lie"},
      {"lain", "lie"},
      {"lit", "light"},
      {"lost", "lose"},
      {"made", "make"},
      {"meant", "mean"},
      {"met", "meet"},
      {"mistook", "mistake"},
      {"mistaken", "mistake"},
      {"overcame", "overcome"},
      {"paid", "pay"},
      {"put", "put"},
      {"read", "read"},
      {"rode", "ride"},
      {"ridden", "ride"},
      {"rang", "ring"},
      {"rung", "ring"},
      {"rose", "rise"},
      {"risen", "rise"},
      {"ran", "run"},
      {"said", "say"},
      {"saw", "see"},
      {"seen", "see"},
      {"sought", "seek"},
      {"sold", "sell"},
      {"sent", "send"},
      {"set", "set"},
      {"shook", "shake"},
      {"shaken", "shake"},
      {"shone", "shine"},
      {"shot", "shoot"},
      {"showed", "show"},
      {"shown", "show"},
      {"shut", "shut"},
      {"sang", "sing"},
      {"sung", "sing"},
      {"sank", "sink"},
      {"sunk", "sink"},
      {"sat", "sit"},
      {"slept", "sleep"},
      {"slid", "slide"},
      {"spoke", "speak"},
      {"spoken", "speak"},
      {"spent", "spend"},
      {"spun", "spin"},
      {"stood", "stand"},
      {"stole", "steal"},
      {"stolen", "steal"},
      {"stuck", "stick"},
      {"struck", "strike"},
      {"swore", "swear"},
      {"sworn", "swear"},
      {"swept", "sweep"},
      {"swam", "swim"},
      {"swum", "swim"},
      {"swung", "swing"},
      {"took", "take"},
      {"taken", "take"},
      {"taught", "teach"},
      {"tore", "tear"},
      {"torn", "tear"},
      {"told", "tell"},
      {"thought", "think"},
      {"threw", "throw"},
      {"thrown", "throw"},
      {"understood", "understand"},
      {"woke", "wake"},
      {"woken", "wake"},
      {"wore", "wear"},
      {"worn", "wear"},
      {"wept", "weep"},
      {"won", "win"},
      {"wound", "wind"},
      {"wrote", "write"},
      {"written", "write"},
  };
  std::vector<std::string> faults;
  for (const auto& [form, base] : forms) {
    // ASSERT ends the whole test on the first query error, since rows is dereferenced below.
    const auto rows = query_offline_dictionary(dictionary(), form);
    ASSERT_TRUE(rows.has_value()) << form;
    // sounded needs a transcript on the first row. glossed needs some row's Uzbek text to hold an
    // opening parenthesis, the base and a space, as (go does for went; the space keeps base be
    // from matching (bear.
    const bool sounded = !rows->empty() && rows->front().transcript.has_value();
    const bool glossed = std::ranges::any_of(*rows, [&base](const OfflineDictionaryRow& row) {
      return row.uzbek.find("(" + base + " ") != std::string::npos;
    });
    if (!sounded || !glossed) faults.push_back(form);
  }
  // Printing the whole list shows every faulty form in one failure.
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

// Uzbek Latin writes o‘ and g‘ with U+02BB; look-alike apostrophes and Cyrillic letters would
// make the same word compare unequal to what the learner types and reads elsewhere.
TEST_F(ShippedDictionaryTest, WritesUzbekInLatinWithTheTurnedCommaInOAndG) {
  // Look-alike marks that may not appear anywhere in an Uzbek text.
  const std::vector<std::string> wrong_marks = {"'", "`", "\u2018", "\u2019", "\u00b4", "\u02b9"};
  std::vector<std::string> faults;
  for (const auto& text : all_uzbek_texts()) {
    for (const auto& mark : wrong_marks)
      if (text.find(mark) != std::string::npos) faults.push_back(text);
    // U+02BC is refused only right after o or g in either case, so the same mark elsewhere, as in
    // feʼlining, is allowed.
    for (const char* letter : {"o", "g", "O", "G"})
      if (text.find(std::string(letter) + "\u02bc") != std::string::npos) faults.push_back(text);
    // A UTF-8 lead byte from 0xD0 to 0xD3 flags the text once and ends the scan. The last byte is
    // not checked, since a lead byte needs a continuation byte after it.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
      const auto lead = static_cast<unsigned char>(text[i]);
      if (lead == 0xD0 || lead == 0xD1 || lead == 0xD2 || lead == 0xD3) {  // U+0400..U+04FF
        faults.push_back(text);
        break;
      }
    }
  }
  // A text can be listed several times, once per wrong mark found and once more for Cyrillic.
  // front() is evaluated only on failure.
  EXPECT_TRUE(faults.empty()) << faults.size() << " texts, first: " << faults.front();
  // Stops the test from passing on an empty list, which all_uzbek_texts returns when the
  // connection is gone; the query runs a second time here.
  EXPECT_FALSE(all_uzbek_texts().empty());
}

}  // namespace
}  // namespace tessavol::db
