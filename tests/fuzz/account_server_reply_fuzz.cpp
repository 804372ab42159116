// Any reply of the account server is either read or refused as a bad response with a text, and
// what is read keeps the readers' promises (trimmed, non-blank texts); a session token's
// account id is safe to use as a folder name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "services/account_server.hpp"
#include "services/auth.hpp"
#include "text.hpp"

namespace {

using namespace tessavol;

template <class T>
void require_read_or_bad_response(const Result<T>& read) {
  if (!read && (read.error().kind != ErrorKind::BadResponse || read.error().text.empty()))
    __builtin_trap();
}

void require_trimmed_text(const std::string& text) {
  if (text.empty() || trim_white_space(text) != text) __builtin_trap();
}

void check_account_id(std::string_view token) {
  const auto id = services::account_id_from_token(token);
  if (!id) return;
  if (id->empty()) __builtin_trap();
  for (const char c : *id)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
          c == '-'))
      __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);

  const auto token = services::parse_access_token(body);
  require_read_or_bad_response(token);
  if (token) require_trimmed_text(*token);

  const auto profile = services::parse_account_profile(body);
  require_read_or_bad_response(profile);
  if (profile) {
    require_trimmed_text(profile->id);
    require_trimmed_text(profile->email);
  }

  require_read_or_bad_response(services::parse_contribute_counts(body));
  const auto ticket = services::parse_partner_ticket(body);
  require_read_or_bad_response(ticket);
  if (ticket) require_trimmed_text(*ticket);
  require_read_or_bad_response(services::read_version_meta(body));

  const auto senses = services::parse_enrich_reply(body, "word");
  require_read_or_bad_response(senses);
  if (senses)
    for (const auto& sense : *senses) require_trimmed_text(sense.translation);

  check_account_id(body);
  return 0;
}
