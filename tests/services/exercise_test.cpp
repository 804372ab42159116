/*
 * Checks the review exercise builder. build_exercise picks one exercise type for a vocabulary word
 * from its recognition, recall and production evidence, the learner level read from text, a guided
 * flag and whether AI answer review is available. It then fills the prompt, placeholder, hint and
 * recognition choices, and the first matching rule of a numbered ladder decides the type. The
 * helpers that feed those rules (meaning, context, blanking, choices and level parsing) are
 * checked directly. build_review_cards is checked to give one unguided card per word, in input
 * order.
 */
#include "services/exercise.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessavol::services {
namespace {

using records::ExerciseType;
using ET = ExerciseType;
using Words = std::vector<VocabularyItem>;

// Grouped so a case can write its three evidence scores as one brace list, in the order
// recognition, recall, production.
struct Evidence {
  std::int64_t recognition = 0;
  std::int64_t recall = 0;
  std::int64_t production = 0;
};

// Fields left out stay at their defaults, so without a translation the word has no meaning and
// without an example it has no context or blank.
VocabularyItem make_word(std::string id, std::string word, Evidence e = {},
                         std::optional<std::string> translation = std::nullopt,
                         std::optional<std::string> example = std::nullopt) {
  VocabularyItem item;
  item.id = std::move(id);
  item.word = std::move(word);
  item.translation = std::move(translation);
  item.example = std::move(example);
  item.recognition_evidence = e.recognition;
  item.recall_evidence = e.recall;
  item.production_evidence = e.production;
  return item;
}

// Two other words with distinct meanings: enough for recognition choices.
std::vector<VocabularyItem> with_distractors(const VocabularyItem& word) {
  // With the word's own meaning these make three distinct meanings, the fewest
  // build_recognition_choices accepts, provided the word itself has a meaning.
  return {word, make_word("b", "walk", {}, "yurmoq"), make_word("c", "swim", {}, "suzmoq")};
}

// One table row gives the level, the evidence, and whether the word has a meaning, an example
// holding the word (a blank) and enough distractors for choices, plus the type expected.
struct TypeCase {
  std::string name;
  std::string level;
  Evidence evidence;
  bool meaning;
  bool example_has_word;
  bool distractors;
  ET expected;
};

// Rule 1 decides on its own whenever recognition is below 30. Choices give Recognition, and a
// meaning without enough distractors gives ActiveRecall. A word with no meaning gets
// SentenceProduction, even though its example holds a blank that rule 3 would use.
TEST(ReviewExerciseBuilderTest, TheFirstMatchingRuleChoosesTheExercise) {
  // These are the rules as the cases pin them, with A1 read as level 1 up to C2 as 6. Rule 2 is
  // recall below 45 with a meaning, giving ActiveRecall. Rule 3 is recall below 60 with a blank,
  // giving FillBlank. Rule 4 is level 3 or above, recall below 75 and a meaning, giving
  // Translation. Rule 5 is level 5 or above with production at least 70, giving ConversationUsage.
  // Rule 6 is level 4 or above, production at least 55 and a context, giving ContextualUsage. Rule
  // 7 is level 3 or above, giving SentenceProduction. Rules 8 to 10 are then a blank, a meaning,
  // and otherwise a sentence.
  const std::vector<TypeCase> cases = {
      // rule 1: recognition below 30
      {"1 recognition 29 with choices", "B1", {29, 0, 0}, true, false, true, ET::Recognition},
      {"1 recognition 29, one distractor short",
       "B1",
       {29, 0, 0},
       true,
       false,
       false,
       ET::ActiveRecall},
      {"1 recognition 29 without a meaning",
       "B1",
       {29, 0, 0},
       false,
       true,
       true,
       ET::SentenceProduction},
      // rule 2: recall below 45 with a meaning
      {"2 recognition 30 recall 44", "A1", {30, 44, 0}, true, true, true, ET::ActiveRecall},
      {"2 skipped without a meaning", "A1", {30, 44, 0}, false, true, true, ET::FillBlank},
      // rule 3: recall below 60 with a blank
      {"3 recall 45 with a blank", "A1", {30, 45, 0}, true, true, true, ET::FillBlank},
      {"3 recall 59 with a blank", "C2", {30, 59, 100}, true, true, true, ET::FillBlank},
      {"3 skipped without a blank", "A2", {30, 59, 0}, true, false, true, ET::ActiveRecall},
      // rule 4: level 3 and recall below 75 with a meaning
      {"4 B1 recall 60", "B1", {60, 60, 0}, true, true, true, ET::Translation},
      {"4 B1 recall 74", "B1", {60, 74, 100}, true, false, true, ET::Translation},
      {"4 A2 falls through to rule 8", "A2", {40, 70, 80}, true, true, true, ET::FillBlank},
      {"4 A2 falls through to rule 9", "A2", {40, 70, 80}, true, false, true, ET::ActiveRecall},
      {"4 unknown level reads as A2", "b1", {40, 70, 80}, true, false, true, ET::ActiveRecall},
      // rule 5: level 5 and production 70
      {"5 C1 production 70", "C1", {60, 80, 70}, true, true, true, ET::ConversationUsage},
      {"5 C1 production 75", "C1", {60, 80, 75}, true, false, true, ET::ConversationUsage},
      {"5 B2 production 70 with context",
       "B2",
       {60, 80, 70},
       true,
       true,
       true,
       ET::ContextualUsage},
      // rule 6: level 4, production 55 and a context
      {"6 B2 production 55 with context",
       "B2",
       {60, 80, 55},
       true,
       true,
       true,
       ET::ContextualUsage},
      {"6 B2 without context", "B2", {60, 80, 60}, true, false, true, ET::SentenceProduction},
      {"6 C1 production 69 with context",
       "C1",
       {60, 80, 69},
       true,
       true,
       true,
       ET::ContextualUsage},
      // rule 7: level 3, whatever the production
      {"7 B1 production 35", "B1", {60, 80, 35}, true, false, true, ET::SentenceProduction},
      {"7 B1 production 0", "B1", {60, 80, 0}, true, false, true, ET::SentenceProduction},
      {"7 B2 production 54 with context",
       "B2",
       {60, 80, 54},
       true,
       true,
       true,
       ET::SentenceProduction},
      // rules 8 to 10
      {"8 blank after every other rule", "A1", {100, 100, 100}, true, true, true, ET::FillBlank},
      {"9 meaning", "A1", {100, 100, 100}, true, false, true, ET::ActiveRecall},
      {"10 nothing at all", "C2", {100, 100, 0}, false, false, true, ET::SentenceProduction},
      {"10 everything at 100, no meaning",
       "A1",
       {100, 100, 100},
       false,
       false,
       true,
       ET::SentenceProduction},
  };
  for (const auto& c : cases) {
    // A meaning is the translation "yugurmoq"; a blank needs an example that contains "run".
    const auto word = make_word(
        "a", "run", c.evidence, c.meaning ? std::optional<std::string>("yugurmoq") : std::nullopt,
        c.example_has_word ? "She runs. They run home." : "She walks home.");
    // Without distractors the session holds only one other meaning, so choices fall short of three
    // and rule 1 cannot give Recognition.
    const auto session = c.distractors ? with_distractors(word)
                                       : std::vector{word, make_word("b", "walk", {}, "yurmoq")};
    // The guided flag is off and AI review is available, so only the table's fields vary.
    const auto card = build_exercise(word, session, c.level, false, true);
    EXPECT_EQ(card.exercise_type, c.expected)
        << c.name << ": " << records::exercise_type_text(card.exercise_type);
    EXPECT_FALSE(card.guided) << c.name;
    // Choices are present only on recognition cards. Every other type carries none, including a
    // fallback from rule 1.
    EXPECT_EQ(card.choices.empty(), c.expected != ET::Recognition) << c.name;
  }
}

// Each row gives the type expected with AI review and the type expected without it.
struct ReviewCase {
  std::string name;
  std::string level;
  Evidence evidence;
  bool meaning;
  bool example_has_word;
  ET with_ai_review;
  ET without_ai_review;
};

// Without the answer-review endpoint rules 4 to 7 are passed over: a word with a meaning or a
// blank gets a card the fixed rules grade. Only a word with neither still gets a sentence card.
TEST(ReviewExerciseBuilderTest, WithoutAiReviewTheRulesOfItsKindsArePassedOver) {
  const std::vector<ReviewCase> cases = {
      {"1 recognition", "B1", {29, 0, 0}, true, false, ET::Recognition, ET::Recognition},
      {"1 without a meaning",
       "B1",
       {29, 0, 0},
       false,
       true,
       ET::SentenceProduction,
       ET::SentenceProduction},
      {"2 activeRecall", "C2", {30, 44, 100}, true, true, ET::ActiveRecall, ET::ActiveRecall},
      {"3 fillBlank", "C2", {30, 59, 100}, true, true, ET::FillBlank, ET::FillBlank},
      {"4 translation, then a blank",
       "B1",
       {60, 60, 0},
       true,
       true,
       ET::Translation,
       ET::FillBlank},
      {"4 translation, then the meaning",
       "B1",
       {60, 74, 100},
       true,
       false,
       ET::Translation,
       ET::ActiveRecall},
      {"5 conversation, then a blank",
       "C1",
       {60, 80, 70},
       true,
       true,
       ET::ConversationUsage,
       ET::FillBlank},
      {"5 conversation, then the meaning",
       "C2",
       {60, 80, 100},
       true,
       false,
       ET::ConversationUsage,
       ET::ActiveRecall},
      {"5 conversation of a word with only a blank",
       "C1",
       {60, 80, 70},
       false,
       true,
       ET::ConversationUsage,
       ET::FillBlank},
      {"6 context, then its blank",
       "B2",
       {60, 80, 55},
       true,
       true,
       ET::ContextualUsage,
       ET::FillBlank},
      {"7 sentence, then the meaning",
       "B1",
       {60, 80, 35},
       true,
       false,
       ET::SentenceProduction,
       ET::ActiveRecall},
      {"7 sentence of a word with only a blank",
       "B2",
       {60, 80, 40},
       false,
       true,
       ET::SentenceProduction,
       ET::FillBlank},
      {"7 sentence of a word with neither",
       "B1",
       {60, 80, 35},
       false,
       false,
       ET::SentenceProduction,
       ET::SentenceProduction},
      {"10 a word with neither at A2",
       "A2",
       {60, 80, 0},
       false,
       false,
       ET::SentenceProduction,
       ET::SentenceProduction},
      {"A2 below every level rule",
       "A2",
       {40, 70, 80},
       true,
       false,
       ET::ActiveRecall,
       ET::ActiveRecall},
  };
  for (const auto& c : cases) {
    const auto word = make_word("a", "run", c.evidence,
                                c.meaning ? std::optional<std::string>("yugurmoq") : std::nullopt,
                                c.example_has_word ? "They run home." : "She walks home.");
    const auto session = with_distractors(word);
    EXPECT_EQ(build_exercise(word, session, c.level, false, true).exercise_type, c.with_ai_review)
        << c.name << " with AI review";
    const auto local = build_exercise(word, session, c.level, false, false);
    EXPECT_EQ(local.exercise_type, c.without_ai_review)
        << c.name << " without AI review: " << records::exercise_type_text(local.exercise_type);
    EXPECT_FALSE(local.guided) << c.name;
  }
  // "run" falls under rule 4 at C2 and has a blank, and "walk" falls under rule 4 with recall 70
  // and only a meaning. Built without review, they get FillBlank and ActiveRecall.
  const Words words = {make_word("a", "run", {60, 60, 0}, "yugurmoq", "They run home."),
                       make_word("b", "walk", {60, 70, 100}, "yurmoq")};
  const auto cards = build_review_cards(words, "C2", false);
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(cards[0].exercise.exercise_type, ET::FillBlank);
  EXPECT_EQ(cards[1].exercise.exercise_type, ET::ActiveRecall);
  // With review passed as true, the second word keeps its Translation card, so the last argument
  // of build_review_cards switches review.
  EXPECT_EQ(build_review_cards(words, "C2", true)[1].exercise.exercise_type, ET::Translation);
}

TEST(ReviewExerciseBuilderTest, PromptsPlaceholdersAndHintsFollowTheType) {
  // The translation is padded and the example capitalises "Run". The prompts below show that
  // meanings are trimmed and that blank matching ignores case, while the contextual prompt quotes
  // the example unchanged.
  const auto word = make_word("a", "run", {60, 60, 0}, " yugurmoq ", "They Run home.");
  const auto session = with_distractors(word);
  struct Case {
    std::string level;
    Evidence evidence;
    ET type;
    std::string prompt;
    std::optional<std::string> placeholder;
  };
  // Each evidence triple lands on one type at its level. Recognition 0 gives Recognition, recall 0
  // gives ActiveRecall, recall 50 gives FillBlank and recall 60 gives Translation at B1.
  // Production 40, 60 and 90 give sentence, contextual and conversation cards at B1, B2 and C2.
  const std::vector<Case> cases = {
      {"B1", {0, 0, 0}, ET::Recognition, "Choose the meaning of \u201crun\u201d.", std::nullopt},
      {"B1", {30, 0, 0}, ET::ActiveRecall, "What does \u201crun\u201d mean?", "Type the meaning"},
      {"B1",
       {30, 50, 0},
       ET::FillBlank,
       "Complete the sentence: They _____ home.",
       "Type the missing word"},
      {"B1",
       {30, 60, 0},
       ET::Translation,
       "Express this meaning in English using \u201crun\u201d: yugurmoq",
       "Write an English answer"},
      {"B1",
       {30, 80, 40},
       ET::SentenceProduction,
       "Write a natural sentence using \u201crun\u201d.",
       "Write your sentence"},
      {"B2",
       {30, 80, 60},
       ET::ContextualUsage,
       "Use \u201crun\u201d in a new sentence related to this context: They Run home.",
       "Write a new contextual sentence"},
      {"C2",
       {30, 80, 90},
       ET::ConversationUsage,
       "Reply naturally in 1\u20132 sentences and use \u201crun\u201d: What is your opinion about "
       "this topic?",
       "Write your reply"},
  };
  for (const auto& c : cases) {
    auto w = word;
    w.recognition_evidence = c.evidence.recognition;
    w.recall_evidence = c.evidence.recall;
    w.production_evidence = c.evidence.production;
    const auto card = build_exercise(w, session, c.level, false, true);
    EXPECT_EQ(card.exercise_type, c.type) << c.prompt;
    EXPECT_EQ(card.prompt, c.prompt);
    EXPECT_EQ(card.answer_placeholder, c.placeholder) << c.prompt;
    // The hint depends only on the word, so every type carries the same one.
    EXPECT_EQ(card.hint, "It starts with \u201cr\u201d and has 3 letters.") << c.prompt;
    EXPECT_EQ(card.word_id, "a");
  }
}

TEST(ReviewExerciseBuilderTest, HintsCountLettersAndDigitsOfTheTrimmedWord) {
  // Letters and digits are counted after trimming. The hyphen, apostrophe and space are not
  // counted, while "É" counts once and is quoted whole and the two digits count, so "École 42" has
  // 7. An all-space word gets no hint.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"  go  ", "It starts with \u201cg\u201d and has 2 letters."},
      {"ice-cream", "It starts with \u201ci\u201d and has 8 letters."},
      {"don't stop", "It starts with \u201cd\u201d and has 8 letters."},
      {"\u00c9cole 42", "It starts with \u201c\u00c9\u201d and has 7 letters."},
      {"   ", std::nullopt},
  };
  for (const auto& [text, hint] : cases)
    EXPECT_EQ(build_exercise(make_word("a", text), {}, "A2", false, true).hint, hint) << text;
}

TEST(ReviewExerciseBuilderTest, RecognitionChoicesHoldTheAnswerAndDistinctMeaningsSortedById) {
  const auto word = make_word("m", "run", {}, "yugurmoq");
  // In session order, "z" is the first distractor and "m" is the answer. "d" repeats the answer's
  // meaning up to ASCII case, "e" has none, and "a" repeats "z" after trimming and case. "k" and
  // "c" then fill the four choices, so "b" is never reached, and the four are sorted by id into c,
  // k, m, z.
  const std::vector<VocabularyItem> session = {
      make_word("z", "walk", {}, "yurmoq"),     word,
      make_word("d", "jog", {}, "YUGURMOQ"),    // the answer's meaning in other ASCII case
      make_word("e", "blank", {}, "   "),       // no meaning
      make_word("a", "sprint", {}, "Yurmoq "),  // a meaning already taken
      make_word("k", "swim", {}, "suzmoq"),     make_word("c", "fly", {}, "uchmoq"),
      make_word("b", "crawl", {}, "emaklamoq"),  // after four choices: not considered
  };
  const auto choices = build_recognition_choices(word, session);
  const std::vector<ReviewChoice> expected = {
      {"c", "uchmoq"}, {"k", "suzmoq"}, {"m", "yugurmoq"}, {"z", "yurmoq"}};
  EXPECT_EQ(choices, expected);

  const auto card = build_exercise(word, session, "B1", false, true);
  EXPECT_EQ(card.exercise_type, ET::Recognition);
  EXPECT_EQ(card.choices, expected);
  EXPECT_EQ(card.answer_placeholder, std::nullopt);
}

TEST(ReviewExerciseBuilderTest, ChoicesNeedThreeMeaningsAndCompareOnlyAsciiCaseLoosely) {
  const auto word = make_word("a", "book", {}, "Kitob");
  // "kitob" matches the answer up to ASCII case, leaving only two distinct meanings, which are too
  // few.
  EXPECT_TRUE(build_recognition_choices(word, Words{word, make_word("b", "x", {}, "kitob"),
                                                    make_word("c", "y", {}, "daftar")})
                  .empty());
  // "Ö" is outside ASCII, so "Ört" and "ört" count as different meanings and three choices result.
  // The answer word need not be in the session.
  const auto non_ascii = build_recognition_choices(
      make_word("a", "hat", {}, "Ört"),
      Words{make_word("b", "x", {}, "ört"), make_word("c", "y", {}, "qalpoq")});
  EXPECT_EQ(non_ascii.size(), 3u);
  // A word with no meaning gets no choices even when the distractors are there.
  EXPECT_TRUE(build_recognition_choices(make_word("a", "run"), with_distractors(word)).empty());
  const auto three = build_recognition_choices(word, with_distractors(word));
  EXPECT_EQ(three.size(), 3u);
  // Three choices are accepted as well as four, and the answer with id "a" sorts first.
  EXPECT_EQ(three.front(), (ReviewChoice{"a", "Kitob"}));
}

TEST(ReviewExerciseBuilderTest, MeaningIsTheTrimmedTranslationElseTheDefinition) {
  auto word = make_word("a", "run");
  // Neither translation nor definition is set, so there is no meaning.
  EXPECT_EQ(meaning_text(word), std::nullopt);
  word.definition = " move fast ";
  EXPECT_EQ(meaning_text(word), "move fast");
  word.translation = "\tyugurmoq ";
  EXPECT_EQ(meaning_text(word), "yugurmoq");
  // A translation that is present but blank hides the definition, so the result is nullopt rather
  // than "move fast".
  word.translation = "  ";
  EXPECT_EQ(meaning_text(word), std::nullopt);
  EXPECT_FALSE(has_meaning(word));
}

TEST(ReviewExerciseBuilderTest, ContextIsTheExampleElseTheContextSentenceWhenItHoldsTheWord) {
  auto word = make_word("a", "ran", {}, std::nullopt, "She Ran home.");
  // The example holds "Ran" in a different case from the word, yet it serves both as context and
  // for the blank, and the surrounding text keeps its case.
  EXPECT_EQ(exercise_context(word), "She Ran home.");
  EXPECT_EQ(blank_out_word(word), "She _____ home.");

  word.example = "She walked home.";
  word.context_sentence = "They ran away.";
  EXPECT_EQ(exercise_context(word), std::nullopt);  // the example is not replaced
  EXPECT_EQ(blank_out_word(word), std::nullopt);

  word.example.reset();
  // Only when no example is set does the context sentence supply the blank.
  EXPECT_EQ(blank_out_word(word), "They _____ away.");
}

// The blank is found in the lower-cased copy and mapped back through the case mapping, so
// characters whose lower case is longer or shorter never shift it onto the wrong letters.
TEST(ReviewExerciseBuilderTest, BlanksLandOnTheWordWhereLowerCasingChangesLengths) {
  struct Case {
    std::string word;
    std::string example;
    std::optional<std::string> blanked;
  };
  // In UTF-8, "İ" lowercases to "i" plus a combining dot, one byte longer, so lower-copy offsets
  // after it run ahead of the original. The Kelvin sign lowercases to a one-byte "k", and "ẞ"
  // lowercases to "ß", not to "ss". Each row checks that the blank still covers exactly the
  // matched word in the original text.
  const std::vector<Case> cases = {
      {"city", "\u0130stanbul is a big city.", "\u0130stanbul is a big _____."},
      {"is", "\u0130stanbul IS big.", "\u0130stanbul _____ big."},
      {"kelvin", "The \u212a sign is not a Kelvin.", "The \u212a sign is not a _____."},
      {"\u212aelvin", "Measured in kelvin.", "Measured in _____."},
      {"strasse", "\u1e9e then STRASSE.", "\u1e9e then _____."},
      {"stra\u00dfe", "Die STRA\u1e9eE ist lang.", "Die _____ ist lang."},
      {"\u0130stanbul", "I love \u0130STANBUL.", "I love _____."},
      {"istanbul", "I love \u0130stanbul.", std::nullopt},  // no occurrence: "i\u0307stanbul"
      {"run", "Nothing here.", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto word = make_word("a", c.word, {}, std::nullopt, c.example);
    EXPECT_EQ(blank_out_word(word), c.blanked) << c.word << " in " << c.example;
  }
}

// A guided card ignores evidence and level. It is Recognition when choices can be built, otherwise
// ActiveRecall with a meaning, and otherwise SentenceProduction. This holds with or without
// review, and the card keeps its hint.
TEST(ReviewExerciseBuilderTest, GuidedCardsFollowTheShortPath) {
  for (const bool ai_review : {true, false}) {
    auto word = make_word("a", "run", {100, 100, 100}, "yugurmoq", "They run.");
    const auto alone = build_exercise(word, Words{word}, "C2", true, ai_review);
    EXPECT_EQ(alone.exercise_type, ET::ActiveRecall) << ai_review;
    EXPECT_TRUE(alone.guided);
    EXPECT_TRUE(alone.choices.empty());
    EXPECT_TRUE(alone.hint.has_value());
    EXPECT_EQ(build_exercise(word, with_distractors(word), "C2", true, ai_review).exercise_type,
              ET::Recognition);
    word.translation.reset();
    EXPECT_EQ(build_exercise(word, Words{word}, "C2", true, ai_review).exercise_type,
              ET::SentenceProduction);
  }
}

TEST(ReviewExerciseBuilderTest, EveryWordGetsAnUnguidedCardInOrder) {
  // Word "c" has an empty spelling and neither a meaning nor a blank, yet it still gets a
  // non-empty prompt.
  std::vector<VocabularyItem> words = {
      make_word("a", "run", {}, "yugurmoq"), make_word("b", "walk", {50, 50, 50}),
      make_word("c", "", {100, 100, 100}), make_word("d", "swim", {}, "suzmoq", "I swim."),
      make_word("e", "fly", {}, "uchmoq")};
  // The unknown level reads as A2, and the session is the whole list. "a" finds three distinct
  // meanings among "a", "d" and "e" and becomes Recognition.
  const auto cards = build_review_cards(words, "nonsense", true);
  ASSERT_EQ(cards.size(), words.size());
  for (std::size_t i = 0; i < cards.size(); ++i) {
    EXPECT_EQ(cards[i].item.id, words[i].id);
    EXPECT_EQ(cards[i].exercise.word_id, words[i].id);
    EXPECT_FALSE(cards[i].exercise.guided);
    EXPECT_FALSE(cards[i].exercise.prompt.empty());
  }
  EXPECT_EQ(cards[0].exercise.exercise_type, ET::Recognition);
  EXPECT_EQ(cards[2].exercise.exercise_type, ET::SentenceProduction);
  EXPECT_EQ(cards[2].exercise.hint, std::nullopt);
}

TEST(ReviewExerciseBuilderTest, LearnerLevelsReadAsNumbers) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"A1", 1}, {"A2", 2}, {"B1", 3}, {"B2", 4}, {"C1", 5}, {"C2", 6}, {"c1", 2}, {"", 2}};
  for (const auto& [text, level] : cases) EXPECT_EQ(learner_level(text), level) << text;
}

}  // namespace
}  // namespace tessavol::services
