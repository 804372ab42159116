#pragma once
// Translation of a selection: the learner's chosen provider first, then the other, every answer
// kept in the translation cache; a fresh cached answer is served without the network, and an
// older one when both providers fail.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "error.hpp"
#include "json_read.hpp"
#include "state.hpp"

namespace tessavol::services {

inline constexpr std::uint64_t kMaxTranslationChars = 500;

enum class TranslationProvider {
  MyMemory,
  GoogleWeb,
};
// "myMemory", "googleWeb": the setting, the cache's provider column and the answer.
std::string_view translation_provider_text(TranslationProvider provider);
// Exactly "googleWeb" chooses the Google endpoint; anything else MyMemory.
TranslationProvider parse_translation_provider(std::string_view setting);

struct TranslationResult {
  std::string source_text{};  // the trimmed selection as given
  std::string translated_text{};
  std::string source_lang{};
  std::string target_lang{};
  TranslationProvider provider = TranslationProvider::MyMemory;
  bool from_cache = false;
  bool stale = false;
  std::optional<double> match_quality{};
  std::int64_t fetched_at = 0;

  bool operator==(const TranslationResult&) const = default;
};
json::Json to_json(const TranslationResult& result);

// The target languages in picker order, as [{"code", "label"}].
json::Json translation_languages_json();

// The whole routine; runs on the blocking pool and takes the db lock per step.
Result<TranslationResult> translate_text(AppState& state, std::string_view text,
                                         const std::optional<std::string>& target_lang,
                                         bool force_refresh);

}  // namespace tessavol::services
