/*
 * Checks answer normalising, answer matching and review input validation, each as a table of cases
 * whose failures print the input that broke. The match cases show the rule a learner's answer must
 * meet: either the whole answer normalises to one saved alternative, or it splits on commas,
 * semicolons, slashes and bars into pieces that each normalise to some alternative. The validation
 * cases show the checks run in a fixed order (attempt id, word id, answer) and that lengths are
 * measured before any trimming.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/review.hpp"

namespace tessavol::services {
namespace {

struct NormalizeCase {
  std::string text;
  std::string normalized;
};

// Worked examples: punctuation such as "," and "!" disappears, a slash becomes a space ("and/or"
// to "and or"), the "№" sign is dropped while its digit stays, non-ASCII capitals are lowercased,
// and a tab or a run of spaces becomes one space.
TEST(NormalizeAnswerTest, KeepsLettersNumbersHyphensAndApostrophesSingleSpaced) {
  const std::vector<NormalizeCase> cases = {
      {"  Well-Known, ITEM! ", "well-known item"},
      {"don't", "don't"},
      {"e-mail", "e-mail"},
      {"?!...", ""},
      {"and/or", "and or"},
      {"Straße\tÉCOLE", "straße école"},
      {"Kitob  №3", "kitob 3"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_answer(c.text), c.normalized) << c.text;
}

struct MatchCase {
  std::string answer;
  std::string expected;
  bool matches;
};

// A space is not a separator, so "book volume" stays one piece that matches no alternative. The
// apostrophe is kept by normalising, so "dont" and "don't" differ.
TEST(AnswerMatchesTest, TheAnswerMustNameOnlyNormalisedAlternatives) {
  const std::vector<MatchCase> cases = {
      {"Book", "book; volume / tome", true},
      {"VOLUME.", "book; volume / tome", true},
      {"tome!", "book; volume / tome", true},
      {"book volume", "book; volume / tome", false},
      {"Don't", "don't", true},
      {"dont", "don't", false},
      {"and", "and/or", true},
      {"or", "and/or", true},
      // The saved text typed as it is saved, its alternatives in another order, or some of them.
      {"and/or", "and/or", true},
      {"yara, jarohat", "yara, jarohat", true},
      {"eng baxtli, eng xursand", "eng baxtli, eng xursand", true},
      {"Jarohat; YARA", "yara, jarohat", true},
      {"tome / book", "book; volume / tome", true},
      {"book | volume; tome", "book; volume / tome", true},
      {"book,, tome,", "book; volume / tome", true},
      {"eng baxtli", "eng baxtli, eng xursand", true},
      // One piece that is no alternative makes the whole answer wrong.
      {"yara, kasal", "yara, jarohat", false},
      {"yara jarohat", "yara, jarohat", false},
      {"eng baxtli, xursand", "eng baxtli, eng xursand", false},
      {"book, volume tome", "book; volume / tome", false},
      {", ;", "yara, jarohat", false},
      // A whole answer that normalises to an alternative stays right, whatever its pieces are.
      {"and/or", "and.or", true},
      {"x", "a|x", true},
      {"a", "a,,b", true},
      {"!!!", "a,,b", false},
      {"", ";", false},
      {"  kitob ", "kitob", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(answer_matches(c.answer, c.expected), c.matches) << c.answer << " / " << c.expected;
}

// Keyboards give learners different apostrophe marks; the dictionary writes Uzbek oʻ and gʻ
// with U+02BB. Every mark matches every other, both ways; a mark left out stays a wrong answer.
TEST(AnswerMatchesTest, EveryApostropheMarkMatchesEveryOther) {
  // Each mark is tried as both the typed and the saved form, so all 49 pairs are checked.
  const std::vector<std::string> marks = {"'", "\u02bb", "\u02bc", "\u2018", "\u2019", "`", "\u00b4"};
  for (const auto& typed : marks) {
    for (const auto& saved : marks) {
      EXPECT_TRUE(answer_matches("qo" + typed + "shmoq", "qo" + saved + "shmoq; bog" + saved + "lamoq"))
          << typed << " / " << saved;
      EXPECT_TRUE(answer_matches("G" + typed + "alaba", "g" + saved + "alaba")) << typed << " / " << saved;
      EXPECT_TRUE(answer_matches("don" + typed + "t", "don" + saved + "t")) << typed << " / " << saved;
    }
    // Dropping the mark changes the word, so it must fail in both directions.
    EXPECT_FALSE(answer_matches("qoshmoq", "qo" + typed + "shmoq")) << typed;
    EXPECT_FALSE(answer_matches("qo" + typed + "shmoq", "qoshmoq")) << typed;
    // Every mark normalises to the ASCII apostrophe, and capitals are lowered around it.
    EXPECT_EQ(normalize_answer("O" + typed + "QIMOQ"), "o'qimoq") << typed;
  }
  // Other quotation marks are still punctuation.
  EXPECT_EQ(normalize_answer("\u201cbog\u02bb\u201d"), "bog'");
}

struct ValidateCase {
  std::string name;
  records::ReviewSubmitInput input;
  std::optional<std::string> refusal;
};

// The baseline passes every check, and each case changes only the fields it tests.
records::ReviewSubmitInput valid_input() {
  return {.attempt_id = "attempt-1", .word_id = "w-1", .answer = "kitob"};
}

// It takes a plain function pointer, which the captureless lambdas below convert to.
records::ReviewSubmitInput with(void (*change)(records::ReviewSubmitInput&)) {
  auto input = valid_input();
  change(input);
  return input;
}

// The 100 and 2000 character cases are the largest accepted lengths. The cases with blanks show
// that surrounding white space counts toward the limit even though a blank-only value is refused.
TEST(ValidateReviewInputTest, ChecksRunInOrderAndStopAtTheFirstFailure) {
  const std::vector<ValidateCase> cases = {
      {"valid", valid_input(), std::nullopt},
      {"attempt id of 100 characters", with([](auto& i) { i.attempt_id = std::string(100, 'a'); }),
       std::nullopt},
      {"attempt id of 101 characters", with([](auto& i) { i.attempt_id = std::string(101, 'a'); }),
       "That review attempt id is not valid."},
      {"attempt id of 99 characters and 2 blanks",
       with([](auto& i) { i.attempt_id = " " + std::string(99, 'a') + " "; }),
       "That review attempt id is not valid."},
      {"attempt id of spaces", with([](auto& i) { i.attempt_id = "   "; }),
       "That review attempt id is not valid."},
      {"blank attempt id wins over a blank word id", with([](auto& i) {
         // Both ids are blank, but only the attempt id error comes back, which shows validation
         // stops at the first failure.
         i.attempt_id = "";
         i.word_id = "";
       }),
       "That review attempt id is not valid."},
      {"blank word id", with([](auto& i) { i.word_id = " \t"; }), "Choose a review word first."},
      {"answer of spaces", with([](auto& i) { i.answer = "  \n"; }),
       "Type an answer before checking it."},
      {"answer of 2000 characters", with([](auto& i) { i.answer = std::string(2000, 'x'); }),
       std::nullopt},
      {"answer of 2001 characters", with([](auto& i) { i.answer = std::string(2001, 'x'); }),
       "That review answer is too long."},
      {"answer of 1999 characters and 2 blanks",
       with([](auto& i) { i.answer = " " + std::string(1999, 'x') + " "; }),
       "That review answer is too long."},
  };
  for (const auto& c : cases) {
    const auto checked = validate_review_input(c.input);
    // A refusal must be a Validation error carrying exactly the expected text.
    if (c.refusal) {
      ASSERT_FALSE(checked.has_value()) << c.name;
      EXPECT_EQ(checked.error(), (AppError{ErrorKind::Validation, *c.refusal})) << c.name;
    } else {
      EXPECT_TRUE(checked.has_value()) << c.name;
    }
  }
}

}  // namespace
}  // namespace tessavol::services
