/*
 * Builds one review card per word: it picks the card's kind from the word's evidences, the
 * learner's level and which hints the word supports, then fills in the prompt, any recognition
 * choices, a placeholder and a letter hint. build_exercise first works out the signals (meaning,
 * blank, context, choices) and then lets either the guided or the unguided rules pick a kind.
 * kPrompts feeds both the prompt pattern and the placeholder for the kind that is picked. Nothing
 * is read or written outside the words passed in.
 */
#include "services/exercise.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "text.hpp"

namespace tessavol::services {
namespace {

using records::ExerciseType;

// The prompt pattern for one kind, formatted by prompt_for, and the text shown in an empty answer
// field; a kind without a placeholder has no typed answer.
struct CardText {
  std::string_view prompt;
  std::optional<std::string_view> placeholder;
};

// By ExerciseType, in its order.
constexpr std::array<CardText, 7> kPrompts = {{
    {"Choose the meaning of \u201c{}\u201d.", std::nullopt},
    {"What does \u201c{}\u201d mean?", "Type the meaning"},
    {"Complete the sentence: {}", "Type the missing word"},
    {"Express this meaning in English using \u201c{}\u201d: {}", "Write an English answer"},
    {"Write a natural sentence using \u201c{}\u201d.", "Write your sentence"},
    {"Use \u201c{}\u201d in a new sentence related to this context: {}",
     "Write a new contextual sentence"},
    {"Reply naturally in 1\u20132 sentences and use \u201c{}\u201d: What is your opinion about "
     "this topic?",
     "Write your reply"},
}};

// What the word can support: a non-blank meaning, a context that holds the word (blank and context
// come from the same context text), and at least three distinct recognition choices.
struct Signals {
  bool meaning = false;
  bool blank = false;
  bool context = false;
  bool choices = false;
};

// The short guided path ignores level and evidence: choices beat a meaning, and a word with
// neither still gets a sentence to write.
ExerciseType guided_type(const Signals& s) {
  if (s.choices) return ExerciseType::Recognition;
  return s.meaning ? ExerciseType::ActiveRecall : ExerciseType::SentenceProduction;
}

// The four level rules in the middle give kinds only the answer-review endpoint can grade;
// without it they are passed over, so a word with a meaning or a blank gets a card the fixed
// rules grade. Production starts with a plain sentence, whatever the word's production so far:
// no other card raises it, so a floor there would never be reached.
ExerciseType unguided_type(const VocabularyItem& word, int level, const Signals& s,
                           bool ai_review) {
  const auto recognition = word.recognition_evidence;
  const auto recall = word.recall_evidence;
  const auto production = word.production_evidence;
  // Example: recognition 40, recall 50, a blank in the context, level 3, ai_review on: 50 is not
  // below 45, but it is below 60 with a blank, so FillBlank. With recall 65 and a meaning,
  // Translation.
  if (recognition < 30) return guided_type(s);
  if (recall < 45 && s.meaning) return ExerciseType::ActiveRecall;
  if (recall < 60 && s.blank) return ExerciseType::FillBlank;
  if (ai_review) {
    if (level >= 3 && recall < 75 && s.meaning) return ExerciseType::Translation;
    if (level >= 5 && production >= 70) return ExerciseType::ConversationUsage;
    if (level >= 4 && production >= 55 && s.context) return ExerciseType::ContextualUsage;
  }
  // Without ai_review, or below level 3, this is skipped, and a word with a blank or a meaning
  // falls through to FillBlank or ActiveRecall.
  if (serves_production(ai_review, level)) return ExerciseType::SentenceProduction;
  if (s.blank) return ExerciseType::FillBlank;
  if (s.meaning) return ExerciseType::ActiveRecall;
  return ExerciseType::SentenceProduction;
}

std::string prompt_for(ExerciseType type, const VocabularyItem& word) {
  // The ExerciseType value is used directly as the index into kPrompts, so the enum and the table
  // must stay the same length and in the same order.
  const auto pattern = fmt::runtime(kPrompts[static_cast<std::size_t>(type)].prompt);
  switch (type) {
    case ExerciseType::FillBlank:
      // If no blank can be made, the prompt shows a bare run of underscores.
      return fmt::format(pattern, blank_out_word(word).value_or(std::string(kBlank)));
    case ExerciseType::Translation:
      return fmt::format(pattern, word.word, meaning_text(word).value_or(""));
    case ExerciseType::ContextualUsage:
      return fmt::format(pattern, word.word,
                         exercise_context(word).value_or("an everyday situation"));
    default:
      return fmt::format(pattern, word.word);
  }
}

// None for a word that trims to nothing; the count comes from alphanumeric_count, so it need not
// match the byte length of the trimmed word.
std::optional<std::string> letter_hint(std::string_view word) {
  const std::string_view trimmed = trim_view(word);
  if (trimmed.empty()) return std::nullopt;
  return fmt::format("It starts with \u201c{}\u201d and has {} letters.", first_chars(trimmed, 1),
                     alphanumeric_count(trimmed));
}

}  // namespace

int learner_level(std::string_view level) {
  constexpr std::array<std::string_view, 6> kLevels = {"A1", "A2", "B1", "B2", "C1", "C2"};
  const auto found = std::ranges::find(kLevels, level);
  // The match is exact and case-sensitive: "b1" or " B1" gives 2, the same as A2.
  return found == kLevels.end() ? 2 : static_cast<int>(found - kLevels.begin()) + 1;
}

bool serves_production(bool ai_review, int level) {
  return ai_review && level >= kProductionLevel;
}

std::optional<std::string> meaning_text(const VocabularyItem& word) {
  const auto& source = word.translation ? word.translation : word.definition;
  if (!source) return std::nullopt;
  std::string meaning = trim_white_space(*source);
  if (meaning.empty()) return std::nullopt;
  return meaning;
}

bool has_meaning(const VocabularyItem& word) {
  return meaning_text(word).has_value();
}

std::optional<std::string> exercise_context(const VocabularyItem& word) {
  const auto& source = word.example ? word.example : word.context_sentence;
  // The word must appear in the chosen text. A present example that lacks the word is not replaced
  // by the context sentence.
  if (!source || !find_ignoring_case(*source, word.word)) return std::nullopt;
  return source;
}

std::optional<std::string> blank_out_word(const VocabularyItem& word) {
  auto context = exercise_context(word);
  if (!context) return std::nullopt;
  const auto span = find_ignoring_case(*context, word.word);
  if (!span) return std::nullopt;
  return fmt::format("{}{}{}", std::string_view(*context).substr(0, span->begin), kBlank,
                     std::string_view(*context).substr(span->end));
}

std::vector<ReviewChoice> build_recognition_choices(const VocabularyItem& word,
                                                    std::span<const VocabularyItem> session) {
  auto meaning = meaning_text(word);
  if (!meaning) return {};
  std::vector<ReviewChoice> choices = {{word.id, std::move(*meaning)}};
  // Meanings are compared in ASCII lower case, so "Big" and "big" count as the same choice and
  // only the first one is kept.
  std::vector<std::string> taken = {ascii_lowercase(choices.front().text)};
  for (const auto& other : session) {
    // At most four choices: the right one plus three distractors taken in session order.
    if (choices.size() == 4) break;
    // Another item with the same id would repeat the right answer under its own id.
    if (other.id == word.id) continue;
    auto other_meaning = meaning_text(other);
    if (!other_meaning) continue;
    std::string key = ascii_lowercase(*other_meaning);
    if (std::ranges::find(taken, key) != taken.end()) continue;
    taken.push_back(std::move(key));
    choices.push_back({other.id, std::move(*other_meaning)});
  }
  // Fewer than three choices means no recognition card: guided_type and unguided_type see the
  // signal as false.
  if (choices.size() < 3) return {};
  // Sorting by id puts the right answer in a place that depends on the ids, not always first.
  std::ranges::sort(choices, {}, &ReviewChoice::id);
  return choices;
}

ReviewExercise build_exercise(const VocabularyItem& word, std::span<const VocabularyItem> session,
                              std::string_view level, bool guided, bool ai_review) {
  // The choices are built even for other kinds because their being non-empty is the choices
  // signal. They are attached only to a Recognition card.
  auto choices = build_recognition_choices(word, session);
  const Signals signals{.meaning = has_meaning(word),
                        .blank = blank_out_word(word).has_value(),
                        .context = exercise_context(word).has_value(),
                        .choices = !choices.empty()};
  const ExerciseType type =
      guided ? guided_type(signals) : unguided_type(word, learner_level(level), signals, ai_review);
  ReviewExercise exercise;
  exercise.word_id = word.id;
  exercise.exercise_type = type;
  exercise.prompt = prompt_for(type, word);
  if (type == ExerciseType::Recognition) exercise.choices = std::move(choices);
  if (auto placeholder = kPrompts[static_cast<std::size_t>(type)].placeholder)
    exercise.answer_placeholder = std::string(*placeholder);
  exercise.hint = letter_hint(word.word);
  exercise.guided = guided;
  return exercise;
}

std::vector<ReviewCard> build_review_cards(std::span<const VocabularyItem> words,
                                           std::string_view level, bool ai_review) {
  std::vector<ReviewCard> cards;
  cards.reserve(words.size());
  for (const auto& word : words)
    cards.push_back({word, build_exercise(word, words, level, false, ai_review)});
  return cards;
}

}  // namespace tessavol::services
