#pragma once
// Exercise cards: one word becomes one card whose kind follows the learner's level, the word's
// evidences and whether answers can go to the answer-review endpoint (or a short fixed path for
// a guided retry), with its prompt, the choices of a recognition card, the answer field's
// placeholder and a letter hint. Pure: the other words of the session are the only source of
// distractors, and nothing is read or written.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/review.hpp"
#include "records/vocabulary.hpp"

namespace tessavol::services {

using records::ReviewCard;
using records::ReviewChoice;
using records::ReviewExercise;
using records::VocabularyItem;

inline constexpr std::string_view kBlank = "_____";

// "A1" 1, "A2" 2, "B1" 3, "B2" 4, "C1" 5, "C2" 6; any other text 2.
int learner_level(std::string_view level);

// The level (B1) from which a word with a meaning is given production cards.
inline constexpr int kProductionLevel = 3;
// Whether a word with a meaning can be given production cards: only the answer-review endpoint
// grades them, and only learners from kProductionLevel on are given them.
bool serves_production(bool ai_review, int level);

// The translation, else the definition, trimmed; absent when that is empty (a blank
// translation does not fall back to the definition).
std::optional<std::string> meaning_text(const VocabularyItem& word);
bool has_meaning(const VocabularyItem& word);
// The example, else the context sentence, when it holds the word in any letter case.
std::optional<std::string> exercise_context(const VocabularyItem& word);
// The context with the word's first occurrence replaced by five underscores.
std::optional<std::string> blank_out_word(const VocabularyItem& word);
// The word's meaning and up to three other distinct meanings of the session, sorted by id;
// empty when fewer than three choices come together.
std::vector<ReviewChoice> build_recognition_choices(const VocabularyItem& word,
                                                    std::span<const VocabularyItem> session);

// ai_review: whether the answer-review endpoint is configured. Without it the level and the
// evidences never choose a kind only that endpoint grades (translation, contextual or
// conversation usage, a sentence), so a word with a meaning or a blank gets a card the fixed
// rules grade. A guided card's short path does not depend on it.
ReviewExercise build_exercise(const VocabularyItem& word, std::span<const VocabularyItem> session,
                              std::string_view level, bool guided, bool ai_review);
// One unguided card per word, in order, drawing choices from the same words.
std::vector<ReviewCard> build_review_cards(std::span<const VocabularyItem> words,
                                           std::string_view level, bool ai_review);

}  // namespace tessavol::services
