/*
 * Translates an English selection into a supported target language, with a database cache in front
 * of two web translation providers. translate_text checks the text and target, then returns a
 * fresh cached row for the configured provider if there is one. Otherwise it asks that provider
 * and then the other, and stores the first answer under the provider that gave it. If both fail,
 * it falls back to a cached row from either provider marked stale, and only then returns the first
 * provider error. to_json turns a result into camelCase JSON.
 */
#include "services/translation.hpp"

#include <cmath>

#include "db/cache_age.hpp"
#include "db/settings.hpp"
#include "db/translation_cache.hpp"
#include "log.hpp"
#include "services/translation_providers.hpp"
#include "text.hpp"

namespace tessavol::services {
namespace {

using json::Json;

// Every request is from English; only the target varies.
constexpr std::string_view kSourceLang = "en";

spdlog::logger& translation_log() {
  return log_for("tessavol_lib::services::translation");
}

// With two providers, each maps to the other, so the loop in translate_text tries each one once.
TranslationProvider other_provider(TranslationProvider provider) {
  return provider == TranslationProvider::GoogleWeb ? TranslationProvider::MyMemory
                                                    : TranslationProvider::GoogleWeb;
}

std::string_view provider_label(TranslationProvider provider) {
  return provider == TranslationProvider::GoogleWeb ? google_translate_label : mymemory_label;
}

Result<ProviderTranslation> ask_provider(AppState& state, TranslationProvider provider,
                                         const TranslationRequest& request,
                                         std::int64_t timeout_ms) {
  if (provider == TranslationProvider::GoogleWeb)
    return translate_google(state.services.google_translate, request, timeout_ms, state.http());
  return translate_mymemory(state.services.my_memory, request, timeout_ms, state.http());
}

// Cache rows are keyed by text, both languages and the provider's setting text, so each provider
// keeps its own entry for the same selection.
Result<std::optional<db::CachedTranslation>> read_cached(AppState& state,
                                                         const TranslationRequest& request,
                                                         TranslationProvider provider) {
  auto db = state.db.lock();
  if (!db) return std::unexpected(std::move(db.error()));
  return db::get_cached_translation(**db, request.text, request.source_lang, request.target_lang,
                                    translation_provider_text(provider));
}

// Text and languages come from the request. Only the translation, quality and fetch time come from
// the row.
TranslationResult result_from_cache(const TranslationRequest& request,
                                    const db::CachedTranslation& row, TranslationProvider provider,
                                    bool stale) {
  return {.source_text = request.text,
          .translated_text = row.translated_text,
          .source_lang = request.source_lang,
          .target_lang = request.target_lang,
          .provider = provider,
          .from_cache = true,
          .stale = stale,
          .match_quality = row.match_quality,
          .fetched_at = row.fetched_at};
}

Result<std::string> accepted_target(const std::optional<std::string>& given,
                                    const db::Settings& settings) {
  // An explicit target overrides the setting. Either way it is trimmed and lower-cased before the
  // support check, so " DE " is checked as "de".
  std::string code = lowercase(trim_white_space(given.value_or(settings.translation_target_lang)));
  if (!db::is_supported_target_lang(code))
    return std::unexpected(validation_error("That translation language is not supported."));
  return code;
}

}  // namespace

std::string_view translation_provider_text(TranslationProvider provider) {
  return provider == TranslationProvider::GoogleWeb ? "googleWeb" : "myMemory";
}

TranslationProvider parse_translation_provider(std::string_view setting) {
  // Anything other than exactly "googleWeb", including an empty setting, selects MyMemory.
  return setting == "googleWeb" ? TranslationProvider::GoogleWeb : TranslationProvider::MyMemory;
}

Json to_json(const TranslationResult& result) {
  // A NaN or infinite quality becomes null, because JSON numbers cannot hold those values.
  const bool has_quality = result.match_quality && std::isfinite(*result.match_quality);
  return Json{{"sourceText", result.source_text},
              {"translatedText", result.translated_text},
              {"sourceLang", result.source_lang},
              {"targetLang", result.target_lang},
              {"provider", translation_provider_text(result.provider)},
              {"fromCache", result.from_cache},
              {"stale", result.stale},
              {"matchQuality", has_quality ? Json(*result.match_quality) : Json(nullptr)},
              {"fetchedAt", result.fetched_at}};
}

Json translation_languages_json() {
  Json out = Json::array();
  for (const auto& language : db::target_languages())
    out.push_back(Json{{"code", language.code}, {"label", language.name}});
  return out;
}

Result<TranslationResult> translate_text(AppState& state, std::string_view text,
                                         const std::optional<std::string>& target_lang,
                                         bool force_refresh) {
  const db::Settings settings = db::state_settings(state);
  std::string selection = trim_white_space(text);
  if (selection.empty()) return std::unexpected(validation_error("Select some text to translate."));
  // Length is measured with char_count on the trimmed selection.
  if (char_count(selection) > kMaxTranslationChars)
    return std::unexpected(validation_error(
        fmt::format("That selection is too long to translate. Choose up to {} characters.",
                    kMaxTranslationChars)));
  auto target = accepted_target(target_lang, settings);
  if (!target) return std::unexpected(std::move(target.error()));

  const TranslationProvider chosen = parse_translation_provider(settings.translation_provider);
  const TranslationRequest request{
      .text = std::move(selection),
      .source_lang = std::string(kSourceLang),
      .target_lang = std::move(*target),
      .contact_email = trim_white_space(settings.translation_contact_email)};

  auto cached = read_cached(state, request, chosen);
  if (!cached) return std::unexpected(std::move(cached.error()));
  // A fresh row is returned with no network call. With force_refresh, or once the row is older
  // than cache_ttl_days, the providers are asked, but the row is kept for the fallback after the
  // loop.
  if (*cached && !force_refresh &&
      !db::is_stale(now_ms(), (*cached)->fetched_at, settings.cache_ttl_days))
    return result_from_cache(request, **cached, chosen, false);

  std::optional<AppError> first_failure;
  for (const TranslationProvider provider : {chosen, other_provider(chosen)}) {
    auto answer = ask_provider(state, provider, request, settings.request_timeout_ms);
    if (!answer) {
      translation_log().warn("{} failed: {}", provider_label(provider),
                             app_error_message(answer.error()));
      // This is read before the error is moved into first_failure. An offline error stops the loop
      // instead of trying the second provider.
      const bool offline = answer.error().kind == ErrorKind::Offline;
      // Only the first error is kept, so the chosen provider's error is the one reported when both
      // fail.
      if (!first_failure) first_failure = std::move(answer.error());
      if (offline) break;
      continue;
    }
    // The row is stored under the provider that actually answered, so a fallback answer never
    // fills the chosen provider's cache entry.
    const db::CachedTranslation row{answer->text, answer->quality, now_ms()};
    auto db = state.db.lock();
    if (!db) return std::unexpected(std::move(db.error()));
    auto stored =
        db::store_translation(**db, request.text, request.source_lang, request.target_lang,
                              translation_provider_text(provider), row);
    if (!stored) return std::unexpected(std::move(stored.error()));
    return TranslationResult{.source_text = request.text,
                             .translated_text = std::move(answer->text),
                             .source_lang = request.source_lang,
                             .target_lang = request.target_lang,
                             .provider = provider,
                             .match_quality = answer->quality,
                             .fetched_at = row.fetched_at};
  }

  // Both failed: an older answer beats no answer.
  if (*cached) return result_from_cache(request, **cached, chosen, true);
  // The other provider's row is used whatever its age, and it is always marked stale.
  const TranslationProvider other = other_provider(chosen);
  if (auto other_row = read_cached(state, request, other); other_row && *other_row)
    return result_from_cache(request, **other_row, other, true);
  // first_failure is always set here, because reaching this line means the first pass of the loop
  // failed.
  return std::unexpected(std::move(*first_failure));
}

}  // namespace tessavol::services
