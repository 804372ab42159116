#pragma once
// The fixed texts the speaking practice sends to the AI model: the teacher's system prompt
// template and its level scaffolds, the transcript-review prompt and the examiner template.

#include <string_view>

namespace tessavol::services {

// Holds the placeholders {mode}, {scenario}, {level}, {scaffold} and {memory}, once each.
extern const std::string_view kTeacherTemplate;
// The scaffold paragraph of a CEFR level ("A1" .. "C2"); A2's for any other text.
std::string_view level_scaffold(std::string_view level);

extern const std::string_view kTranscriptReviewPrompt;
// Holds the placeholders {mode}, {level} and {metrics}, once each.
extern const std::string_view kExaminerTemplate;

}  // namespace tessavol::services
