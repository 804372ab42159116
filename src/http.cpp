/*
 * Sends GET and POST requests through libcurl and turns each outcome into an HttpReply or an
 * AppError. The builders add_header, add_query_pair and form_urlencode fill an HttpRequest.
 * HttpAgent::send then creates a fresh easy handle for that request and attaches the agent's share
 * handle. It runs the transfer with two callbacks, one collecting the body and one watching the
 * header stream, and classifies any failure. HttpClient caches one agent per clamped time-out,
 * built from the proxy environment it was given, and the free functions take an agent from a
 * client and send. Every status comes back as a reply; map_http_status converts a status into an
 * error for code that needs one.
 */
#include "http.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>

#include "log.hpp"
#include "text.hpp"

namespace tessavol {
namespace {

constexpr std::string_view kLogTarget = "tessavol_lib::http";

spdlog::logger& http_log() {
  return log_for(kLogTarget);
}

// The static runs curl_global_init once, when the first agent is built. C++ makes that first run
// thread-safe, and it happens before any share or easy handle is created.
void ensure_curl_ready() {
  static const CURLcode ready = curl_global_init(CURL_GLOBAL_DEFAULT);
  (void)ready;
}

// Log records never carry a query: it may hold keys or the learner's text.
std::string_view url_for_log(std::string_view url) {
  return url.substr(0, url.find_first_of("?#"));
}

bool is_token_char(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool is_valid_header_name(std::string_view name) {
  // A header name must be a non-empty HTTP token of letters, digits and the listed marks, so
  // "X-Key" passes while "X Key" and "X:Key" do not.
  return !name.empty() && std::ranges::all_of(name, [](char c) {
    return is_token_char(static_cast<unsigned char>(c));
  });
}

// Visible characters, spaces and tabs; CR, LF, NUL and the other controls would let a value
// start a header of its own.
bool is_valid_header_value(std::string_view value) {
  return std::ranges::none_of(value, [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return (c < 0x20 && c != '\t') || c == 0x7F;
  });
}

std::string url_with_query(std::string_view url, std::string_view query) {
  if (query.empty()) return std::string(url);
  const auto fragment = url.find('#');
  const std::string_view head = url.substr(0, fragment);
  const std::string_view tail = fragment == std::string_view::npos ? "" : url.substr(fragment);
  const char joiner = head.find('?') == std::string_view::npos ? '?' : '&';
  return fmt::format("{}{}{}{}", head, joiner, query, tail);
}

bool is_https(std::string_view url) {
  constexpr std::string_view scheme = "https://";
  return url.size() >= scheme.size() && lowercase(url.substr(0, scheme.size())) == scheme;
}

// These deleters let unique_ptr release each libcurl object with its matching cleanup call on
// every return path.
struct CurlEasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct CurlUrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// What the callbacks learn during one exchange.
struct Exchange {
  // Decoded bytes of the reply, capped at kMaxReplyBody by collect_body.
  std::string body;
  bool body_too_long = false;
  // Status from the latest status line; it is reset for each response curl passes through, interim
  // and redirect ones included.
  long status = 0;
  // Set when a 3xx response carries a Location header, which curl will follow, so the end of that
  // header block is not the reply.
  bool redirecting = false;
  // The headers of a reply the client will not follow arrived: from here on a failure is a
  // failure to read that reply.
  bool reply_arrived = false;
};

// Returning fewer bytes than offered makes curl abort with a write error, and body_too_long lets
// send tell that abort apart from other failures. With 524000 bytes held, a 400-byte chunk aborts
// because 524400 exceeds 524288.
std::size_t collect_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  const std::size_t n = size * count;
  if (exchange.body.size() + n > kMaxReplyBody) {
    exchange.body_too_long = true;
    return 0;  // aborts the transfer
  }
  exchange.body.append(data, n);
  return n;
}

// Called once per header line, including the status line and the blank line that ends each block.
// "HTTP/1.1 301 Moved" sets status 301, "Location: /x" sets redirecting, and the blank line then
// leaves reply_arrived false. "HTTP/2 200" followed by a blank line sets it. An interim 1xx block
// stays below 200 and never counts.
std::size_t watch_headers(char* data, std::size_t size, std::size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  const std::size_t n = size * count;
  const std::string_view line(data, n);
  if (line.starts_with("HTTP/")) {
    const auto space = line.find(' ');
    exchange.status = 0;
    if (space != std::string_view::npos)
      std::from_chars(line.data() + space + 1, line.data() + line.size(), exchange.status);
    exchange.redirecting = false;
  } else if (lowercase(line.substr(0, 9)) == "location:") {
    exchange.redirecting = exchange.status >= 300 && exchange.status < 400;
  } else if (line == "\r\n" || line == "\n") {
    if (exchange.status >= 200 && !exchange.redirecting) exchange.reply_arrived = true;
  }
  return n;
}

bool is_valid_proxy(std::string_view value) {
  if (value.empty()) return false;
  std::string address(value);
  if (address.find("://") == std::string::npos) address.insert(0, "http://");
  std::unique_ptr<CURLU, CurlUrlDeleter> url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), CURLU_NON_SUPPORT_SCHEME) !=
                  CURLUE_OK)
    return false;
  char* scheme = nullptr;
  if (curl_url_get(url.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) return false;
  const std::string scheme_text = lowercase(scheme);
  // curl_url_get returns memory that must be released with curl_free; lowercase has already copied
  // the text.
  curl_free(scheme);
  constexpr std::array<std::string_view, 6> accepted = {"http",    "https",  "socks4",
                                                        "socks4a", "socks5", "socks5h"};
  return std::ranges::find(accepted, scheme_text) != accepted.end();
}

AppError timed_out() {
  return {ErrorKind::ProviderUnavailable, "the service did not respond in time"};
}
AppError unreachable() {
  return {ErrorKind::Offline, "could not reach the network"};
}
AppError connection_failed() {
  return {ErrorKind::ProviderUnavailable, "the connection failed"};
}

// Used once the reply's headers are in. The detail goes only to the log, and the returned error
// always carries the same generic text.
Result<HttpReply> unreadable_body(std::string_view url, std::string_view error) {
  http_log().warn("{}: could not read body: {}", url_for_log(url), error);
  return std::unexpected(AppError{ErrorKind::BadResponse, "the response could not be read"});
}

HttpRequest start_request(std::string_view method, std::string_view url) {
  return HttpRequest{.method = std::string(method), .url = std::string(url)};
}

// The shared_ptr returned by agent holds the agent for the whole call.
Result<HttpReply> send_with(HttpClient& client, std::int64_t timeout_ms,
                            const HttpRequest& request) {
  return client.agent(timeout_ms)->send(request);
}

}  // namespace

// 500 becomes 1000 and 60000 becomes 30000, so out-of-range requests share the boundary agents.
std::int64_t clamp_timeout_ms(std::int64_t timeout_ms) {
  return std::clamp(timeout_ms, kMinTimeoutMs, kMaxTimeoutMs);
}

std::optional<std::string> read_process_env(std::string_view name) {
  // getenv reads the live process environment on each call. An unset variable gives nullopt, while
  // a set but empty one gives an empty string.
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

ProxySettings proxy_settings_from(const EnvReader& env) {
  ProxySettings settings;
  // The first name that is set wins even when its value is empty, so NO_PROXY="" ends the search
  // with no_proxy empty.
  for (const auto name : {"NO_PROXY", "no_proxy"}) {
    if (auto value = env(name)) {
      settings.no_proxy = std::move(*value);
      break;
    }
  }
  // Here an empty value, or one that fails is_valid_proxy, is skipped and the search goes on. When
  // none is valid, proxy stays empty, which tells curl to connect directly.
  for (const auto name :
       {"ALL_PROXY", "all_proxy", "HTTPS_PROXY", "https_proxy", "HTTP_PROXY", "http_proxy"}) {
    if (auto value = env(name); value && is_valid_proxy(*value)) {
      settings.proxy = std::move(*value);
      break;
    }
  }
  return settings;
}

// An invalid header is still stored and only the flag is set, so one bad header makes send fail
// the whole request before any network traffic.
HttpRequest& add_header(HttpRequest& request, std::string_view name, std::string_view value) {
  if (!is_valid_header_name(name) || !is_valid_header_value(value))
    request.has_invalid_header = true;
  request.headers.emplace_back(name, value);
  return request;
}

// Pairs keep the order they were added: ("q","x") then ("n","2") gives "q=x&n=2". Key and value
// each go through percent_encode with -._~!()* as the safe set and an empty third argument, where
// form_urlencode passes "+".
HttpRequest& add_query_pair(HttpRequest& request, std::string_view key, std::string_view value) {
  constexpr std::string_view safe = "-._~!()*";
  if (!request.query.empty()) request.query.push_back('&');
  request.query += percent_encode(key, safe, "");
  request.query.push_back('=');
  request.query += percent_encode(value, safe, "");
  return request;
}

// Fields are joined in the given order with "&" and "="; an empty list gives an empty body.
std::string form_urlencode(const NameValues& fields) {
  constexpr std::string_view safe = "*-._";
  std::string out;
  for (const auto& [name, value] : fields) {
    if (!out.empty()) out.push_back('&');
    out += percent_encode(name, safe, "+");
    out.push_back('=');
    out += percent_encode(value, safe, "+");
  }
  return out;
}

// Any code not matched ends up as connection_failed, including the codes send uses for an invalid
// header, a failed handle and failed header building. A refused connection is grouped with a
// missing route, and an OS-level connect time-out is grouped with curl's own time-out.
AppError map_transport_error(const TransportFailure& failure, std::string_view label) {
  http_log().warn("{}: {}", url_for_log(label), failure.message);
  switch (failure.code) {
    case CURLE_OPERATION_TIMEDOUT:
      return timed_out();
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return unreachable();
    case CURLE_COULDNT_CONNECT:
      switch (failure.os_error) {
        case ETIMEDOUT:
          return timed_out();
        case ECONNREFUSED:
        case ENETUNREACH:
        case EHOSTUNREACH:
          return unreachable();
        default:
          return connection_failed();
      }
    default:
      return connection_failed();
  }
}

// 404 and 410 give NoResult with empty text, and any other status, such as 401, gives BadResponse
// "unexpected response (401)". Unlike in map_transport_error, the label is logged as given,
// without removing a query.
AppError map_http_status(std::uint16_t status, std::string_view label) {
  http_log().warn("{} answered HTTP {}", label, status);
  if (status == 404 || status == 410) return {ErrorKind::NoResult, ""};
  if (status == 429)
    return {ErrorKind::Quota,
            "the free translation service is busy right now. Please try again in a minute"};
  if (status >= 500 && status <= 599)
    return {ErrorKind::ProviderUnavailable,
            fmt::format("the service returned an error ({})", status)};
  return {ErrorKind::BadResponse, fmt::format("unexpected response ({})", status)};
}

// The share handle lets every easy handle that send creates for this agent reuse connections, DNS
// answers and TLS sessions. Its lock callbacks receive this, so the agent must stay at one
// address; the deleted copy operations and shared_ptr ownership keep it there. If curl_share_init
// fails, requests still run but start without shared state.
HttpAgent::HttpAgent(std::int64_t timeout_ms, ProxySettings proxy,
                     std::optional<std::filesystem::path> ca_file)
    : timeout_ms_(timeout_ms), proxy_(std::move(proxy)), ca_file_(std::move(ca_file)) {
  ensure_curl_ready();
  share_ = curl_share_init();
  if (share_ == nullptr) return;  // requests then simply keep no shared connections
  curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &HttpAgent::lock_share);
  curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &HttpAgent::unlock_share);
  curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
  for (const auto data : {CURL_LOCK_DATA_CONNECT, CURL_LOCK_DATA_DNS, CURL_LOCK_DATA_SSL_SESSION})
    curl_share_setopt(share_, CURLSHOPT_SHARE, data);
}

HttpAgent::~HttpAgent() {
  if (share_ != nullptr) curl_share_cleanup(share_);
}

// One mutex per kind of shared data. The shared/exclusive hint is ignored, so readers also exclude
// each other. The mutexes are mutable because send is const and concurrent sends lock them.
void HttpAgent::lock_share(CURL*, curl_lock_data data, curl_lock_access, void* self) {
  static_cast<HttpAgent*>(self)->share_locks_[data].lock();
}

void HttpAgent::unlock_share(CURL*, curl_lock_data data, void* self) {
  static_cast<HttpAgent*>(self)->share_locks_[data].unlock();
}

// Each call creates and cleans up its own easy handle, so one agent can serve several threads; the
// share handle is their only common state.
Result<HttpReply> HttpAgent::send(const HttpRequest& request) const {
  if (request.has_invalid_header)
    return std::unexpected(map_transport_error(
        {.code = CURLE_BAD_FUNCTION_ARGUMENT, .message = "invalid HTTP header name or value"},
        request.url));

  std::unique_ptr<CURL, CurlEasyDeleter> easy(curl_easy_init());
  if (!easy)
    return std::unexpected(map_transport_error(
        {.code = CURLE_FAILED_INIT, .message = "could not start a request"}, request.url));

  std::unique_ptr<curl_slist, SlistDeleter> headers;
  // For a non-empty list, curl_slist_append returns the head that the holder already owns. Calling
  // reset with that same pointer would free the list, so ownership is released and then taken
  // back. On failure the call returns null and the old list stays owned.
  const auto append_header = [&headers](const std::string& line) {
    curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
    if (grown != nullptr) {
      (void)headers.release();
      headers.reset(grown);
    }
    return grown != nullptr;
  };
  // With &= the loop keeps appending after a failure but remembers it, and any missing line aborts
  // the request instead of sending a partial header set.
  bool headers_complete = true;
  for (const auto& [name, value] : request.headers)
    headers_complete &= append_header(fmt::format("{}: {}", name, value));
  if (request.body) {
    headers_complete &= append_header(fmt::format("Content-Type: {}", request.content_type));
    // An empty "Expect:" stops libcurl from adding Expect: 100-continue to a POST, so the body
    // goes out without waiting for an interim reply.
    headers_complete &= append_header("Expect:");
  }
  if (!headers_complete)
    return std::unexpected(map_transport_error(
        {.code = CURLE_OUT_OF_MEMORY, .message = "could not build the request headers"},
        request.url));

  const std::string url = url_with_query(request.url, request.query);
  Exchange exchange;
  // Zeroed so that an empty first byte after a failure means curl wrote no detail, and
  // curl_easy_strerror supplies the text instead.
  char error_text[CURL_ERROR_SIZE] = {};
  CURL* h = easy.get();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect may never take an https exchange to plain http.
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, is_https(url) ? "https" : "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  // After three hops a further redirect makes curl fail, and map_transport_error reports that as
  // connection_failed.
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects);
  // An Authorization header (a bearer token) is sent only to the origin the caller named, never
  // to the host, port or scheme a redirect points at.
  curl_easy_setopt(h, CURLOPT_UNRESTRICTED_AUTH, 0L);
  // One deadline for the whole exchange, name lookup and body included.
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout_ms_));
  // Stops libcurl from using signals for its time-outs, which is needed when handles run on
  // several threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  // TLS 1.2 is the lowest version accepted.
  curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  curl_easy_setopt(h, CURLOPT_USERAGENT, kUserAgent);
  // An empty string offers every encoding this libcurl build can decode. The write callback then
  // sees decoded bytes, so the size cap applies after decompression.
  curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
  // Set even when empty: an empty proxy makes curl connect directly instead of reading proxy
  // variables itself.
  curl_easy_setopt(h, CURLOPT_PROXY, proxy_.proxy.c_str());
  curl_easy_setopt(h, CURLOPT_NOPROXY, proxy_.no_proxy.c_str());
  // Keeps a proxy's CONNECT reply out of the header callback, so that reply's 200 cannot set
  // reply_arrived.
  curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  if (ca_file_) curl_easy_setopt(h, CURLOPT_CAINFO, ca_file_->c_str());
  if (share_ != nullptr) curl_easy_setopt(h, CURLOPT_SHARE, share_);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_text);
  // Both callbacks receive &exchange, which lives on this frame until curl_easy_perform returns.
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &collect_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &exchange);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &watch_headers);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &exchange);
  // Any method other than "POST" is sent as GET. POSTFIELDS does not copy, so it points into
  // request, which outlives the transfer. The explicit size sends a body containing NUL bytes
  // whole, and a POST without a body sends an empty one.
  if (request.method == "POST") {
    const std::string_view body = request.body ? std::string_view(*request.body) : "";
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
  } else {
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  }

  const CURLcode code = curl_easy_perform(h);
  if (code != CURLE_OK) {
    const std::string message = error_text[0] != '\0' ? error_text : curl_easy_strerror(code);
    // Checked first because the aborting write callback makes curl report a write error. Otherwise
    // that error would be read as an unreadable body with curl's text, or as a connection failure.
    if (exchange.body_too_long)
      return unreadable_body(request.url,
                             fmt::format("the body is longer than {} bytes", kMaxReplyBody));
    // A failure after the final headers, such as a time-out mid-body, is reported as an unreadable
    // body rather than a transport error.
    if (exchange.reply_arrived) return unreadable_body(request.url, message);
    long os_error = 0;
    // The errno is 0 when no socket call failed; map_transport_error uses it only for
    // CURLE_COULDNT_CONNECT.
    curl_easy_getinfo(h, CURLINFO_OS_ERRNO, &os_error);
    return std::unexpected(map_transport_error(
        {.code = code, .os_error = static_cast<int>(os_error), .message = message}, request.url));
  }
  long status = 0;
  // The status of the last response after redirects. It is returned as a reply whatever its value.
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  return HttpReply{.status = static_cast<std::uint16_t>(status),
                   .body = to_valid_utf8(exchange.body)};
}

HttpClient::HttpClient(HttpClientOptions options) : options_(std::move(options)) {}

// The proxy environment is read when an agent is built, so a cached agent keeps the settings it
// first saw.
std::shared_ptr<const HttpAgent> HttpClient::build_agent(std::int64_t clamped_timeout_ms) const {
  return std::make_shared<const HttpAgent>(clamped_timeout_ms, proxy_settings_from(options_.env),
                                           options_.ca_file);
}

// Clamping first makes requests for 500 and 900 share the 1000 ms agent. Because the slot is
// filled under the cache lock, two threads asking for one time-out get the same agent.
std::shared_ptr<const HttpAgent> HttpClient::agent(std::int64_t timeout_ms) {
  const std::int64_t clamped = clamp_timeout_ms(timeout_ms);
  auto cache = cache_.lock();
  if (!cache) return build_agent(clamped);
  auto& slot = (**cache)[clamped];
  if (!slot) slot = build_agent(clamped);
  return slot;
}

// A function-local static, built on first use with the process environment and no extra
// certificate; its construction is thread-safe.
HttpClient& process_http() {
  static HttpClient client;
  return client;
}

std::shared_ptr<const HttpAgent> http_agent(std::int64_t timeout_ms) {
  return process_http().agent(timeout_ms);
}

Result<HttpReply> post_json(std::string_view url, const nlohmann::json& body,
                            const std::optional<NameValue>& extra_header, std::int64_t timeout_ms,
                            HttpClient& client) {
  HttpRequest request = start_request("POST", url);
  if (extra_header) add_header(request, extra_header->first, extra_header->second);
  // Indented by two spaces. Invalid UTF-8 in the JSON strings becomes U+FFFD instead of making
  // dump throw.
  request.body = body.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  request.content_type = "application/json; charset=utf-8";
  return send_with(client, timeout_ms, request);
}

Result<HttpReply> post_json_bearer(std::string_view url, const nlohmann::json& body,
                                   std::string_view token, std::int64_t timeout_ms,
                                   HttpClient& client) {
  // " abc\n" is sent as "Authorization: Bearer abc".
  const std::string trimmed = trim_white_space(token);
  if (trimmed.empty()) return post_json(url, body, std::nullopt, timeout_ms, client);
  return post_json(url, body, NameValue{"Authorization", "Bearer " + trimmed}, timeout_ms, client);
}

Result<HttpReply> get_json(std::string_view url, const NameValues& query, std::int64_t timeout_ms,
                           HttpClient& client) {
  return get_with_headers(url, {}, query, timeout_ms, client);
}

Result<HttpReply> get_with_headers(std::string_view url, const NameValues& headers,
                                   const NameValues& query, std::int64_t timeout_ms,
                                   HttpClient& client) {
  HttpRequest request = start_request("GET", url);
  // Invalid headers do not stop the build here; the request fails at send.
  for (const auto& [name, value] : headers) add_header(request, name, value);
  for (const auto& [key, value] : query) add_query_pair(request, key, value);
  return send_with(client, timeout_ms, request);
}

Result<HttpReply> post_form(std::string_view url, const NameValues& fields, std::int64_t timeout_ms,
                            HttpClient& client) {
  HttpRequest request = start_request("POST", url);
  request.body = form_urlencode(fields);
  request.content_type = "application/x-www-form-urlencoded";
  return send_with(client, timeout_ms, request);
}

std::string api_base(const EnvReader& env) {
  if (auto value = env("VARNU_API_URL"); value && is_valid_utf8(*value)) {
    std::string base = trim_white_space(*value);
    while (base.ends_with('/')) base.pop_back();
    if (!base.empty()) return base;
  }
  return std::string(kBuiltInApiBase);
}

}  // namespace tessavol
