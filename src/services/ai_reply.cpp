/*
 * Reads a model's JSON reply into RawReply and RawError values and cleans each reported mistake.
 * read_raw_reply parses the whole text strictly, then reads members through find_member.
 * find_member accepts a snake_case name or its alias and fails when both are present.
 * read_raw_error reads each "errors" element the same way. sanitize_speaking_error then turns one
 * RawError into a db::CleanedError or drops it.
 */
#include "services/ai_reply.hpp"

#include "text.hpp"

namespace tessavol::services {
namespace {

constexpr std::size_t kErrorTextMaxChars = 300;
constexpr std::size_t kExplanationMaxChars = 800;

json::Read<RawError> read_raw_error(const json::Json& value) {
  auto fields = json::Fields::of(value);
  if (!fields) return std::unexpected(std::move(fields.error()));
  auto error_text = text_member(*fields, "error_text", "errorText");
  if (!error_text) return std::unexpected(std::move(error_text.error()));
  auto correction = text_member(*fields, "correction");
  if (!correction) return std::unexpected(std::move(correction.error()));
  auto explanation = opt_text_member(*fields, "explanation_uz", "explanationUz");
  if (!explanation) return std::unexpected(std::move(explanation.error()));
  auto error_type = text_member(*fields, "error_type", "errorType");
  if (!error_type) return std::unexpected(std::move(error_type.error()));
  return RawError{std::move(*error_text), std::move(*correction), std::move(*explanation),
                  std::move(*error_type)};
}

}  // namespace

json::Read<const json::Json*> find_member(const json::Fields& fields, std::string_view key,
                                          std::string_view alias) {
  // Each lookup can fail on its own, and that error is passed on. With both spellings present, as
  // in {"error_text":"a","errorText":"b"}, the reply is refused as a duplicate of key.
  auto found = fields.find(key);
  if (!found) return found;
  if (alias.empty()) return found;
  auto aliased = fields.find(alias);
  if (!aliased) return aliased;
  if (*found != nullptr && *aliased != nullptr) return std::unexpected(json::duplicate_field(key));
  return *found != nullptr ? *found : *aliased;
}

json::Read<std::string> text_member(const json::Fields& fields, std::string_view key,
                                    std::string_view alias) {
  auto found = find_member(fields, key, alias);
  if (!found) return std::unexpected(std::move(found.error()));
  // Only absence reads as empty text here. A present value, null included, goes to read_text as it
  // is.
  if (*found == nullptr) return std::string();
  return json::read_text(**found);
}

json::Read<std::optional<std::string>> opt_text_member(const json::Fields& fields,
                                                       std::string_view key,
                                                       std::string_view alias) {
  auto found = find_member(fields, key, alias);
  if (!found) return std::unexpected(std::move(found.error()));
  // Unlike text_member, this catches null before read_text and treats it like absence.
  if (*found == nullptr || (*found)->is_null()) return std::optional<std::string>();
  auto text = json::read_text(**found);
  if (!text) return std::unexpected(std::move(text.error()));
  return std::optional<std::string>(std::move(*text));
}

std::string clean_text(std::string_view text, std::size_t limit) {
  // Trimming comes first, so leading blanks do not use up the limit: "  hello " with limit 3 gives
  // "hel".
  return std::string(first_chars(trim_view(text), limit));
}

std::optional<std::string> clean_optional_text(const std::optional<std::string>& text,
                                               std::size_t limit) {
  if (!text) return std::nullopt;
  std::string cleaned = clean_text(*text, limit);
  // Text of only white space becomes none rather than an empty string.
  if (cleaned.empty()) return std::nullopt;
  return cleaned;
}

json::Read<RawReply> read_raw_reply(std::string_view text) {
  auto value = json::parse_strict(text);
  if (!value) return std::unexpected(std::move(value.error()));
  auto fields = json::Fields::of(*value);
  if (!fields) return std::unexpected(std::move(fields.error()));
  auto response = text_member(*fields, "response");
  if (!response) return std::unexpected(std::move(response.error()));
  // The errors list has no alias, so only "errors" is read.
  auto errors = list_member<RawError>(*fields, "errors", {}, read_raw_error);
  if (!errors) return std::unexpected(std::move(errors.error()));
  return RawReply{std::move(*response), std::move(*errors)};
}

std::optional<db::CleanedError> sanitize_speaking_error(const RawError& raw) {
  std::string error_text = clean_text(raw.error_text, kErrorTextMaxChars);
  std::string correction = clean_text(raw.correction, kErrorTextMaxChars);
  // Both texts are judged after trimming, so a text of only blanks in either one drops the
  // mistake.
  if (error_text.empty() || correction.empty()) return std::nullopt;
  std::string type = lowercase(trim_view(raw.error_type));
  // The type is trimmed and lowercased first. " Vocabulary " becomes "vocabulary", while
  // "spelling" or an empty type becomes "grammar".
  if (type != "pronunciation" && type != "vocabulary") type = "grammar";
  return db::CleanedError{std::move(error_text), std::move(correction),
                          clean_optional_text(raw.explanation_uz, kExplanationMaxChars),
                          std::move(type)};
}

}  // namespace tessavol::services
