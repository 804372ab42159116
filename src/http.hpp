#pragma once
// The one road to online services: JSON and form requests over libcurl, one cached agent per
// time-out, failures classified into AppError, non-success statuses handed back as replies.
// Every service takes its base address from its caller, so tests point it at a fake server on
// 127.0.0.1; production addresses are HTTPS.

#include <curl/curl.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "error.hpp"
#include "guarded.hpp"

namespace tessavol {

struct HttpReply {
  std::uint16_t status = 0;
  std::string body;  // valid UTF-8; invalid bytes became U+FFFD

  bool operator==(const HttpReply&) const = default;
};

using NameValue = std::pair<std::string, std::string>;
using NameValues = std::vector<NameValue>;

inline constexpr std::int64_t kMinTimeoutMs = 1'000;
inline constexpr std::int64_t kMaxTimeoutMs = 30'000;
inline constexpr std::size_t kMaxReplyBody = 524'288;
inline constexpr long kMaxRedirects = 3;
inline constexpr char kUserAgent[] = "Tessavol/1.0 (+https://varnu.app)";
inline constexpr std::string_view kBuiltInApiBase = "https://api.varnu.app";

std::int64_t clamp_timeout_ms(std::int64_t timeout_ms);

// Where the layer reads environment variables; tests hand in their own instead of changing
// the process environment.
using EnvReader = std::function<std::optional<std::string>(std::string_view name)>;
std::optional<std::string> read_process_env(std::string_view name);

// The proxy of an agent: the first valid address among ALL_PROXY, all_proxy, HTTPS_PROXY,
// https_proxy, HTTP_PROXY, http_proxy (empty: direct), and the hosts reached without it from
// the first of NO_PROXY, no_proxy that is set. Both are always set on the handle, so the
// client never applies its own environment rules.
struct ProxySettings {
  std::string proxy;
  std::string no_proxy;

  bool operator==(const ProxySettings&) const = default;
};
ProxySettings proxy_settings_from(const EnvReader& env);

// A request being built. Header names and values are checked when added; a request holding
// an invalid one fails when it is sent, before anything reaches the network.
struct HttpRequest {
  std::string method{};  // "GET" or "POST"
  std::string url{};     // as the caller gave it; logged without its query
  std::string query{};   // pairs added by add_query_pair, joined by "&"
  NameValues headers{};  // in the order added
  std::optional<std::string> body{};
  std::string content_type{};  // sent only with a body
  bool has_invalid_header = false;
};

HttpRequest& add_header(HttpRequest& request, std::string_view name, std::string_view value);
HttpRequest& add_query_pair(HttpRequest& request, std::string_view key, std::string_view value);

// A failure before a reply arrived, as the client reported it.
struct TransportFailure {
  CURLcode code = CURLE_OK;
  int os_error = 0;       // errno of the failing socket call, 0 when there was none
  std::string message{};  // the client's text, for the log
};

// Logs "<label>: <message>" (a URL without its query) and classifies by the client's code and the
// OS error: a time-out, an unreachable network (failed name resolution, no route, refused
// connection), or anything else.
AppError map_transport_error(const TransportFailure& failure, std::string_view label);
// 200..299: the statuses every caller reads as success.
inline bool is_success_status(std::uint16_t status) {
  return status >= 200 && status <= 299;
}
// Logs "<label> answered HTTP <status>" and maps 404/410, 429, 5xx and the rest.
AppError map_http_status(std::uint16_t status, std::string_view label);

// An agent: the deadline, the proxy and a libcurl share handle whose connection cache, DNS
// cache and TLS sessions every request made with it shares.
class HttpAgent {
 public:
  HttpAgent(std::int64_t timeout_ms, ProxySettings proxy,
            std::optional<std::filesystem::path> ca_file);
  ~HttpAgent();
  HttpAgent(const HttpAgent&) = delete;
  HttpAgent& operator=(const HttpAgent&) = delete;

  std::int64_t timeout_ms() const { return timeout_ms_; }
  const ProxySettings& proxy() const { return proxy_; }

  Result<HttpReply> send(const HttpRequest& request) const;

 private:
  static void lock_share(CURL*, curl_lock_data data, curl_lock_access, void* self);
  static void unlock_share(CURL*, curl_lock_data data, void* self);

  std::int64_t timeout_ms_;
  ProxySettings proxy_;
  std::optional<std::filesystem::path> ca_file_;
  mutable std::mutex share_locks_[CURL_LOCK_DATA_LAST];
  CURLSH* share_ = nullptr;
};

struct HttpClientOptions {
  EnvReader env = read_process_env;
  // Trusted in place of the system's root certificates; tests only.
  std::optional<std::filesystem::path> ca_file{};
};

// The agent cache and where agents read their settings. The process has one (process_http());
// tests build their own with an injected environment or certificate.
class HttpClient {
 public:
  explicit HttpClient(HttpClientOptions options = {});

  // The shared agent for the time-out after clamping; built on a miss while the cache lock is
  // held. When an earlier build failed under the lock, each call builds its own agent.
  std::shared_ptr<const HttpAgent> agent(std::int64_t timeout_ms);

 private:
  std::shared_ptr<const HttpAgent> build_agent(std::int64_t clamped_timeout_ms) const;

  HttpClientOptions options_;
  Guarded<std::map<std::int64_t, std::shared_ptr<const HttpAgent>>> cache_;
};

HttpClient& process_http();
// The process-wide agent for a time-out.
std::shared_ptr<const HttpAgent> http_agent(std::int64_t timeout_ms);

// The request operations. Each blocks until the exchange ends and answers every status as a
// reply; only a failure before the reply or an unreadable body is an error.
Result<HttpReply> post_json(std::string_view url, const nlohmann::json& body,
                            const std::optional<NameValue>& extra_header, std::int64_t timeout_ms,
                            HttpClient& client = process_http());
// Trims the token; a blank one sends no Authorization header.
Result<HttpReply> post_json_bearer(std::string_view url, const nlohmann::json& body,
                                   std::string_view token, std::int64_t timeout_ms,
                                   HttpClient& client = process_http());
Result<HttpReply> get_json(std::string_view url, const NameValues& query, std::int64_t timeout_ms,
                           HttpClient& client = process_http());
// A GET with request headers set in the given order before the query pairs; a "User-Agent"
// among them replaces the program's own.
Result<HttpReply> get_with_headers(std::string_view url, const NameValues& headers,
                                   const NameValues& query, std::int64_t timeout_ms,
                                   HttpClient& client = process_http());
// A POST of an application/x-www-form-urlencoded body (WHATWG serializer: space as "+").
Result<HttpReply> post_form(std::string_view url, const NameValues& fields, std::int64_t timeout_ms,
                            HttpClient& client = process_http());

std::string form_urlencode(const NameValues& fields);

// The account server's base address: VARNU_API_URL trimmed of white space and trailing "/",
// or the built-in address when that leaves nothing.
std::string api_base(const EnvReader& env = read_process_env);

}  // namespace tessavol
