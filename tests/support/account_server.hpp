#pragma once
// Points an app at a fake account server (and fake Google endpoints) on 127.0.0.1, and builds
// replies and session tokens the way the real server does.

#include <memory>
#include <string>
#include <string_view>

#include "fakes/fake_server.hpp"
#include "state.hpp"
#include "support/tokens.hpp"

namespace tessavol::testing {

// VARNU_API_URL and both Google endpoints at base; a client that ignores proxy variables.
inline void use_fake_services(AppState& state, const std::string& base) {
  state.env = fakes::env_of({{"VARNU_API_URL", base}});
  state.http_override = std::make_shared<HttpClient>(HttpClientOptions{.env = fakes::env_of({})});
  state.services.google_authorize = base + "/o/oauth2/v2/auth";
  state.services.google_token = base + "/token";
}

// A session token whose payload names the account.
inline std::string session_token(std::string_view account, std::string_view extra = "") {
  return token_with_payload("{\"sub\":\"" + std::string(account) + "\"" + std::string(extra) + "}");
}

inline void reply_json(httplib::Response& res, int status, const std::string& body) {
  res.status = status;
  res.set_content(body, "application/json");
}

// A profile reply for account <id> at <id>@example.com.
inline std::string profile_body(std::string_view id, std::string_view name = "") {
  return "{\"id\":\"" + std::string(id) + "\",\"email\":\"" + std::string(id) +
         "@example.com\",\"profile\":{\"display_name\":\"" + std::string(name) + "\"}}";
}

}  // namespace tessavol::testing
