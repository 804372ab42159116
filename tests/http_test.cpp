/*
 * Exercises the HTTP layer end to end against in-process fake servers and a fake proxy. It covers
 * agent caching by clamped timeout, proxy selection from environment variables, and request
 * building: headers, query and form encoding, and JSON bodies. It also covers reply handling
 * (status mapping, body size cap, UTF-8 repair), redirect and scheme limits, transport error
 * classification, log redaction and TLS trust. Most tests build their own HttpClient, either from
 * direct_http_client or from an explicit environment reader and CA file. Assertions read the
 * fakes' recorded requests or raw request heads, so they check what reached the server rather than
 * what the client meant to send.
 */
#include "http.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <stdexcept>
#include <thread>

#include "fakes/fake_server.hpp"
#include "fakes/tiny_proxy.hpp"
#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"

namespace tessavol {

// These PrintTo overloads let gtest print AppError, HttpReply and ProxySettings readably in
// failure messages. They live in the types' namespace so that argument-dependent lookup finds
// them.
static void PrintTo(const AppError& error, std::ostream* out) {
  *out << app_error_message(error);
}
static void PrintTo(const HttpReply& reply, std::ostream* out) {
  *out << reply.status << " " << reply.body;
}
static void PrintTo(const ProxySettings& settings, std::ostream* out) {
  *out << "proxy \"" << settings.proxy << "\", no proxy \"" << settings.no_proxy << "\"";
}

namespace {

using fakes::direct_http_client;
using fakes::env_of;
using fakes::FakeServer;
using fakes::ScriptedServer;
using ::testing::HasSubstr;
using ::testing::Not;

using EnvMap = std::map<std::string, std::string>;

// Tests compare whole AppError values, so both the kind and the message text must match exactly.
// kTimedOut and kConnectionFailed share ProviderUnavailable and differ only in wording.
const AppError kTimedOut{ErrorKind::ProviderUnavailable, "the service did not respond in time"};
const AppError kUnreachable{ErrorKind::Offline, "could not reach the network"};
const AppError kConnectionFailed{ErrorKind::ProviderUnavailable, "the connection failed"};
const AppError kUnreadable{ErrorKind::BadResponse, "the response could not be read"};

// LogCapture::of filters captured records by this target, so records logged under other targets do
// not appear in these assertions.
constexpr const char* kHttpLog = "tessavol_lib::http";

// Each pair is (requested, expected) in milliseconds. For example, 500 rises to the 1000 floor and
// 45000 falls to the 30000 ceiling, while 0 and -5 also land on 1000.
TEST(HttpAgentTest, TimeOutIsClampedToOneToThirtySeconds) {
  const std::vector<std::pair<std::int64_t, std::int64_t>> cases = {
      {0, 1000}, {500, 1000}, {1000, 1000}, {30000, 30000}, {45000, 30000}, {-5, 1000}};
  HttpClient client = direct_http_client();
  for (const auto& [given, deadline] : cases) {
    EXPECT_EQ(clamp_timeout_ms(given), deadline) << given;
    // Checking the agent's own timeout as well as the free function shows the client builds agents
    // from the clamped value.
    EXPECT_EQ(client.agent(given)->timeout_ms(), deadline) << given;
  }
}

// Pointer equality means the same agent object. 500 and 1000 clamp alike and so share one agent,
// while distinct in-range values such as 5000 and 6000 get separate agents.
TEST(HttpAgentTest, OneAgentIsSharedPerClampedTimeOut) {
  HttpClient client = direct_http_client();
  EXPECT_EQ(client.agent(500), client.agent(1000));
  EXPECT_EQ(client.agent(45000), client.agent(30000));
  EXPECT_NE(client.agent(5000), client.agent(6000));
  // The free http_agent follows the same clamped-key sharing as a client's agent.
  EXPECT_EQ(http_agent(0), http_agent(1000));
}

// The env lambda captures the map by reference, so clearing it affects only agents built
// afterwards. The 2000 agent keeps the proxy it read when first built, while the 3000 agent, built
// after clearing, has none.
TEST(HttpAgentTest, AgentsReadTheProxyOnceWhenBuilt) {
  EnvMap env = {{"HTTP_PROXY", "http://127.0.0.1:3128"}};
  HttpClient client({.env = [&env](std::string_view name) { return env_of(env)(name); }});
  const auto first = client.agent(2000);
  env = {};
  EXPECT_EQ(client.agent(2000)->proxy().proxy, "http://127.0.0.1:3128");
  EXPECT_EQ(client.agent(3000)->proxy().proxy, "");
  EXPECT_EQ(first, client.agent(2000));
}

// The reader throws while the first agent is being built. After it recovers, two calls with the
// same timeout return distinct agents, so a build that fails under the cache lock leaves that
// timeout uncached. The agents are still built with the right timeout.
TEST(HttpAgentTest, AFailedBuildUnderTheCacheLockLeavesLaterAgentsUncached) {
  bool fail = true;
  HttpClient client({.env = [&fail](std::string_view) -> std::optional<std::string> {
    if (fail) throw std::runtime_error("environment unreadable");
    return std::nullopt;
  }});
  EXPECT_THROW(client.agent(1000), std::runtime_error);
  fail = false;
  const auto a = client.agent(1000);
  const auto b = client.agent(1000);
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->timeout_ms(), 1000);
}

// Equal remote ports seen by the server mean one TCP connection was reused. The two 2000 requests
// share an agent and its idle connection, while the 3000 request uses another agent and so another
// connection.
TEST(HttpAgentTest, RequestsOnOneAgentReuseItsIdleConnection) {
  FakeServer server;
  server.routes().Get("/x", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("{}", "application/json");
  });
  server.start();
  HttpClient client = direct_http_client();
  for (const std::int64_t timeout : {2000, 2000, 3000}) {
    const auto reply = get_json(server.base_url() + "/x", {}, timeout, client);
    ASSERT_TRUE(reply.has_value()) << app_error_message(reply.error());
  }
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].remote_port, requests[1].remote_port);  // same agent
  EXPECT_NE(requests[1].remote_port, requests[2].remote_port);  // another agent
}

// Sixteen threads share one client and one agent. Each thread sends its index as query i and the
// server echoes it back, so a crossed or failed reply shows up as a wrong body, with the error
// text stored in its place. bodies is sized up front so each thread writes only its own slot.
TEST(HttpAgentTest, ManyRequestsRunAtOnceOnOneAgent) {
  FakeServer server;
  server.routes().Get("/n", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(req.get_param_value("i"), "text/plain");
  });
  server.start();
  HttpClient client = direct_http_client();
  std::vector<std::string> bodies(16);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    threads.emplace_back([&, i] {
      const auto reply =
          get_json(server.base_url() + "/n", {{"i", std::to_string(i)}}, 10000, client);
      bodies[i] = reply ? reply->body : app_error_message(reply.error());
    });
  }
  for (auto& thread : threads) thread.join();
  for (std::size_t i = 0; i < bodies.size(); ++i) EXPECT_EQ(bodies[i], std::to_string(i));
}

// One row of the selection table: the environment given and the ProxySettings expected from it.
struct ProxyCase {
  std::string name;
  EnvMap env;
  ProxySettings expected;
};

// The rows show the proxy is read in this order: ALL_PROXY, then all_proxy, with upper case before
// lower case and HTTPS before HTTP, and http_proxy last. Empty, unparsable or unsupported-scheme
// values are skipped, while a scheme-less host:port and socks5h are accepted. For the exemption
// list, the first variable that is set wins even when it is empty.
TEST(HttpProxyTest, ProxyIsTheFirstValidVariableInOrderAndNoProxyTheFirstSet) {
  const std::vector<ProxyCase> cases = {
      {"nothing set", {}, {"", ""}},
      {"ALL_PROXY before all others",
       {{"ALL_PROXY", "http://a:1"}, {"all_proxy", "http://b:1"}, {"HTTPS_PROXY", "http://c:1"}},
       {"http://a:1", ""}},
      {"upper case before lower case",
       {{"https_proxy", "http://b:1"}, {"HTTPS_PROXY", "http://a:1"}},
       {"http://a:1", ""}},
      {"HTTPS_PROXY before HTTP_PROXY",
       {{"HTTP_PROXY", "http://b:1"}, {"HTTPS_PROXY", "http://a:1"}},
       {"http://a:1", ""}},
      {"http_proxy last", {{"http_proxy", "http://d:1"}}, {"http://d:1", ""}},
      {"an invalid address is passed over",
       {{"ALL_PROXY", "not a proxy"}, {"all_proxy", ""}, {"HTTP_PROXY", "http://d:1"}},
       {"http://d:1", ""}},
      {"an unsupported scheme is passed over",
       {{"ALL_PROXY", "ftp://a:1"}, {"http_proxy", "d:8080"}},
       {"d:8080", ""}},
      {"socks is a proxy", {{"ALL_PROXY", "socks5h://a:1080"}}, {"socks5h://a:1080", ""}},
      {"NO_PROXY before no_proxy",
       {{"NO_PROXY", "a.test"}, {"no_proxy", "b.test"}},
       {"", "a.test"}},
      {"no_proxy alone", {{"no_proxy", "b.test,c.test"}}, {"", "b.test,c.test"}},
      {"an empty NO_PROXY is still the first set",
       {{"NO_PROXY", ""}, {"no_proxy", "b.test"}},
       {"", ""}},
  };
  // env_of turns the map into the reader that proxy_settings_from takes. The row name is streamed
  // so a failing row identifies itself.
  for (const auto& c : cases) EXPECT_EQ(proxy_settings_from(env_of(c.env)), c.expected) << c.name;
}

// The token given, and the Authorization header expected on the wire; nullopt means no header at
// all.
struct BearerCase {
  std::string token;
  std::optional<std::string> authorization;
};

// Spaces, tabs and newlines are trimmed before the "Bearer " prefix is added. A token that is
// blank after trimming sends no Authorization header rather than a bare prefix.
TEST(HttpRequestTest, BearerTokenIsTrimmedAndABlankOneSendsNoAuthorization) {
  const std::vector<BearerCase> cases = {
      {"abc.def", "Bearer abc.def"},
      {"  abc.def \t\n", "Bearer abc.def"},
      {"   ", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    // A fresh server per row makes requests() hold exactly that row's single request.
    FakeServer server;
    server.routes().Post("/auth/me", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("{}", "application/json");
    });
    server.start();
    HttpClient client = direct_http_client();
    const auto reply =
        post_json_bearer(server.base_url() + "/auth/me", {{"a", 1}}, c.token, 5000, client);
    ASSERT_TRUE(reply.has_value()) << app_error_message(reply.error());
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    if (c.authorization) {
      EXPECT_EQ(requests[0].header("Authorization"), *c.authorization) << c.token;
    } else {
      EXPECT_FALSE(requests[0].has_header("Authorization")) << c.token;
    }
  }
}

// The ordered_json is built in the order zeta, alpha, mid. The expected text has alpha, mid, zeta
// at the top level and a before b inside mid, so the client sorts the keys itself. The text also
// uses two-space indentation and leaves the non-ASCII character unescaped.
TEST(HttpRequestTest, JsonBodyIsPrettyPrintedWithSortedKeysAndSentAsUtf8Json) {
  FakeServer server;
  server.routes().Post("/echo", [](const httplib::Request&, httplib::Response& res) {
    res.status = 201;
    res.set_content("created", "text/plain");
  });
  server.start();
  HttpClient client = direct_http_client();
  const nlohmann::ordered_json body = {
      {"zeta", "ü"}, {"alpha", {1, nullptr}}, {"mid", {{"b", true}, {"a", 2}}}};
  const auto reply =
      post_json(server.base_url() + "/echo", body, NameValue{"x-goog-api-key", "k1"}, 5000, client);
  ASSERT_TRUE(reply.has_value()) << app_error_message(reply.error());
  // A 201 status passes through as a reply, not as an error.
  EXPECT_EQ(*reply, (HttpReply{201, "created"}));
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].body,
            "{\n  \"alpha\": [\n    1,\n    null\n  ],\n  \"mid\": {\n    \"a\": 2,\n    \"b\": "
            "true\n  },\n"
            "  \"zeta\": \"ü\"\n}");
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(requests[0].header("x-goog-api-key"), "k1");
  // This is the default User-Agent, sent when the caller supplies none. A caller-supplied one
  // replaces it, as the get_with_headers test checks.
  EXPECT_EQ(requests[0].header("User-Agent"), "Tessavol/1.0 (+https://varnu.app)");
}

// The base path (which may carry its own query), the pairs to add, and the request target expected
// at the server.
struct QueryCase {
  std::string path;
  NameValues pairs;
  std::string target;
};

// The rows show that a space becomes %20, not +. The characters &, |, ', +, /, =, ?, # and % are
// escaped, while - . _ ~ ! ( ) * are left alone. Repeated names keep their order, non-ASCII text
// is encoded as its UTF-8 bytes, and pairs join an existing query with & rather than a second ?.
TEST(HttpRequestTest, QueryPairsArePercentEncodedAndAppendedInOrder) {
  const std::vector<QueryCase> cases = {
      {"/t", {{"q", "a b&c"}, {"sl", "auto"}}, "/t?q=a%20b%26c&sl=auto"},
      {"/t", {{"dt", "t"}, {"dt", "bd"}}, "/t?dt=t&dt=bd"},
      {"/t", {{"langpair", "en|uz"}, {"q", "o'zbek"}}, "/t?langpair=en%7Cuz&q=o%27zbek"},
      {"/t", {{"k", "-._~!()*"}, {"v", "+/=?#%"}}, "/t?k=-._~!()*&v=%2B%2F%3D%3F%23%25"},
      {"/t", {{"q", "kitob ö"}}, "/t?q=kitob%20%C3%B6"},
      {"/t?client=gtx", {{"q", "x"}}, "/t?client=gtx&q=x"},
      {"/t", {}, "/t"},
  };
  for (const auto& c : cases) {
    FakeServer server;
    // Route matching ignores the query, so every row reaches this handler.
    server.routes().Get("/t", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("[]", "application/json");
    });
    server.start();
    HttpClient client = direct_http_client();
    const auto reply = get_json(server.base_url() + c.path, c.pairs, 5000, client);
    ASSERT_TRUE(reply.has_value()) << app_error_message(reply.error());
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, c.target);
    EXPECT_EQ(requests[0].method, "GET");
    // A GET carries no body.
    EXPECT_EQ(requests[0].body, "");
  }
}

// ScriptedServer answers with one fixed raw response and records each raw request head. This lets
// the test check header order and spelling on the exact bytes received. Caller headers appear in
// the order given, and the default User-Agent is gone.
TEST(HttpRequestTest, GetWithHeadersSendsThemInOrderAndTheirUserAgentReplacesOurs) {
  ScriptedServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
  HttpClient client = direct_http_client();
  const auto reply =
      get_with_headers(server.base_url() + "/translate_a/single",
                       {{"User-Agent", "Mozilla/5.0 (X11)"}, {"Accept-Language", "en-US,en;q=0.9"}},
                       {{"client", "gtx"}}, 5000, client);
  ASSERT_TRUE(reply.has_value()) << app_error_message(reply.error());
  EXPECT_EQ(*reply, (HttpReply{200, "ok"}));
  const auto heads = server.heads();
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_THAT(heads[0], ::testing::StartsWith("GET /translate_a/single?client=gtx HTTP/1.1\r\n"));
  EXPECT_THAT(heads[0],
              HasSubstr("User-Agent: Mozilla/5.0 (X11)\r\nAccept-Language: en-US,en;q=0.9\r\n"));
  EXPECT_THAT(heads[0], Not(HasSubstr("Tessavol/1.0")));
}

// Form encoding differs from the query encoding above: a space becomes + and ~ is escaped as %7E,
// while * stays. / + : are escaped as in queries.
TEST(HttpRequestTest, FormPostUsesTheWhatwgSerializer) {
  FakeServer server;
  server.routes().Post("/token", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("{}", "application/json");
  });
  server.start();
  HttpClient client = direct_http_client();
  const auto reply = post_form(
      server.base_url() + "/token",
      {{"client_id", "a b"}, {"code", "x/y+z*~"}, {"redirect_uri", "http://127.0.0.1:1/cb"}}, 5000,
      client);
  ASSERT_TRUE(reply.has_value()) << app_error_message(reply.error());
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].body,
            "client_id=a+b&code=x%2Fy%2Bz*%7E&redirect_uri=http%3A%2F%2F127.0.0.1%3A1%2Fcb");
  EXPECT_EQ(requests[0].header("Content-Type"), "application/x-www-form-urlencoded");
}

// A header name and value the client should refuse.
struct BadHeaderCase {
  std::string name;
  std::string value;
};

// The rows cover CR LF and a lone LF in the value or the name, an embedded NUL, an empty name and
// a name with a space. The NUL strings are built with an explicit length because a literal would
// end at the NUL. Each row yields kConnectionFailed with no request recorded, so the check runs
// before anything is sent.
TEST(HttpRequestTest, AHeaderHoldingCrLfOrNulIsRefusedBeforeAnythingIsSent) {
  const std::vector<BadHeaderCase> cases = {
      {"X-Key", "v\r\nInjected: 1"},
      {"X-Key", "v\nInjected: 1"},
      {"X-Key", std::string("v\0w", 3)},
      {"X-Key\r\nInjected", "v"},
      {std::string("X\0Key", 5), "v"},
      {"", "v"},
      {"X Key", "v"},
  };
  for (const auto& c : cases) {
    FakeServer server;
    server.routes().Post("/p", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("{}", "application/json");
    });
    server.start();
    HttpClient client = direct_http_client();
    const auto reply = post_json(server.base_url() + "/p", nlohmann::json::object(),
                                 NameValue{c.name, c.value}, 5000, client);
    ASSERT_FALSE(reply.has_value());
    EXPECT_EQ(reply.error(), kConnectionFailed);
    EXPECT_TRUE(server.requests().empty());
  }
}

// Non-2xx statuses still return an HttpReply with the body intact, and callers turn them into
// errors with map_http_status. A 404 maps to NoResult with an empty message, which
// app_error_message renders as No result for "".
TEST(HttpReplyTest, ANonSuccessStatusComesBackAsAReply) {
  FakeServer server;
  server.routes().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("{\"title\":\"No Definitions Found\"}", "application/json");
  });
  server.routes().Get("/busy",
                      [](const httplib::Request&, httplib::Response& res) { res.status = 429; });
  server.routes().Get("/down",
                      [](const httplib::Request&, httplib::Response& res) { res.status = 503; });
  server.start();
  HttpClient client = direct_http_client();
  const auto missing = get_json(server.base_url() + "/missing", {}, 5000, client);
  ASSERT_TRUE(missing.has_value());
  EXPECT_EQ(*missing, (HttpReply{404, "{\"title\":\"No Definitions Found\"}"}));
  EXPECT_EQ(map_http_status(missing->status, "dictionary"), (AppError{ErrorKind::NoResult, ""}));
  EXPECT_EQ(app_error_message(map_http_status(missing->status, "dictionary")),
            "No result for \"\"");
  const auto busy = get_json(server.base_url() + "/busy", {}, 5000, client);
  ASSERT_TRUE(busy.has_value());
  EXPECT_EQ(map_http_status(busy->status, "translation").kind, ErrorKind::Quota);
  const auto down = get_json(server.base_url() + "/down", {}, 5000, client);
  ASSERT_TRUE(down.has_value());
  EXPECT_EQ(map_http_status(down->status, "account server"),
            (AppError{ErrorKind::ProviderUnavailable, "the service returned an error (503)"}));
}

// From the rows: 404 and 410 give NoResult, and 429 gives Quota with a fixed busy message. 500 and
// 599 give ProviderUnavailable with the code in the text, while 304, 400, 401 and 600 give
// BadResponse. Each call also logs exactly one WARN line naming the service label and the status.
TEST(HttpReplyTest, StatusesMapToTheirErrorsAndAreLogged) {
  const std::vector<std::pair<std::uint16_t, AppError>> cases = {
      {404, {ErrorKind::NoResult, ""}},
      {410, {ErrorKind::NoResult, ""}},
      {429,
       {ErrorKind::Quota,
        "the free translation service is busy right now. Please try again in a minute"}},
      {500, {ErrorKind::ProviderUnavailable, "the service returned an error (500)"}},
      {599, {ErrorKind::ProviderUnavailable, "the service returned an error (599)"}},
      {400, {ErrorKind::BadResponse, "unexpected response (400)"}},
      {401, {ErrorKind::BadResponse, "unexpected response (401)"}},
      {304, {ErrorKind::BadResponse, "unexpected response (304)"}},
      {600, {ErrorKind::BadResponse, "unexpected response (600)"}},
  };
  for (const auto& [status, expected] : cases) {
    // A fresh capture per row means each row's log check sees only its own line.
    testing::LogCapture log;
    EXPECT_EQ(map_http_status(status, "MyMemory"), expected) << status;
    EXPECT_EQ(log.of(kHttpLog),
              std::vector<std::string>{"WARN|MyMemory answered HTTP " + std::to_string(status)});
  }
}

// 524288 bytes is 512 KiB. That size reads fine, but one byte more gives kUnreadable, and the 404
// row shows the cap applies regardless of status.
TEST(HttpReplyTest, BodyIsCappedAt512KiBWhateverTheStatus) {
  struct Case {
    int status;
    std::size_t size;
    bool readable;
  };
  const std::vector<Case> cases = {
      {200, 524'288, true}, {200, 524'289, false}, {404, 524'289, false}, {200, 2'000'000, false}};
  for (const auto& c : cases) {
    FakeServer server;
    server.routes().Get("/big", [&c](const httplib::Request&, httplib::Response& res) {
      res.status = c.status;
      res.set_content(std::string(c.size, 'x'), "text/plain");
    });
    server.start();
    HttpClient client = direct_http_client();
    const auto reply = get_json(server.base_url() + "/big", {}, 5000, client);
    if (c.readable) {
      ASSERT_TRUE(reply.has_value()) << c.size;
      EXPECT_EQ(reply->body.size(), c.size);
    } else {
      ASSERT_FALSE(reply.has_value()) << c.size;
      EXPECT_EQ(reply.error(), kUnreadable);
    }
  }
}

// Invalid byte sequences do not fail the read. They are rewritten as replacement characters, and
// the valid text around them is left unchanged.
TEST(HttpReplyTest, InvalidUtf8InTheBodyBecomesReplacementCharacters) {
  FakeServer server;
  server.routes().Get("/bytes", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string("ok \xFF\xC3 \xE2\x82 end"), "text/plain");
  });
  server.start();
  HttpClient client = direct_http_client();
  const auto reply = get_json(server.base_url() + "/bytes", {}, 5000, client);
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->body, "ok \xEF\xBF\xBD\xEF\xBF\xBD \xEF\xBF\xBD end");
}

// The regex captures the remaining hop count, and each hop redirects to one fewer until 0 answers
// "arrived". Starting at 3 takes three redirects and succeeds; starting at 4 takes four and fails
// with kConnectionFailed.
TEST(HttpRedirectTest, ThreeRedirectsAreFollowedAndAFourthFails) {
  FakeServer server;
  server.routes().Get(R"(/hop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
    const int left = std::stoi(req.matches[1]);
    if (left == 0) {
      res.set_content("arrived", "text/plain");
    } else {
      res.set_redirect("/hop/" + std::to_string(left - 1));
    }
  });
  server.start();
  HttpClient client = direct_http_client();
  const auto three = get_json(server.base_url() + "/hop/3", {}, 5000, client);
  ASSERT_TRUE(three.has_value()) << app_error_message(three.error());
  EXPECT_EQ(*three, (HttpReply{200, "arrived"}));
  const auto four = get_json(server.base_url() + "/hop/4", {}, 5000, client);
  ASSERT_FALSE(four.has_value());
  EXPECT_EQ(four.error(), kConnectionFailed);
}

// Non-HTTP schemes are refused both as the first URL and as a redirect target. All five URLs fail
// with kConnectionFailed rather than kUnreachable.
TEST(HttpProtocolTest, OnlyHttpAndHttpsAreFetchedEvenThroughARedirect) {
  FakeServer server;
  server.routes().Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("file:///etc/hostname");
  });
  server.routes().Get("/to-ftp", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("ftp://127.0.0.1/x");
  });
  server.start();
  HttpClient client = direct_http_client();
  const std::vector<std::string> urls = {"file:///etc/hostname", "ftp://127.0.0.1:1/x",
                                         "gopher://127.0.0.1:1/", server.base_url() + "/to-file",
                                         server.base_url() + "/to-ftp"};
  for (const auto& url : urls) {
    const auto reply = get_json(url, {}, 5000, client);
    ASSERT_FALSE(reply.has_value()) << url;
    EXPECT_EQ(reply.error(), kConnectionFailed) << url;
  }
}

// closed_port gives a local port with nothing listening. The refused connection maps to Offline,
// which is_transient reports as transient.
TEST(HttpTransportTest, AClosedPortIsOffline) {
  HttpClient client = direct_http_client();
  const auto reply =
      get_json("http://127.0.0.1:" + std::to_string(fakes::closed_port()) + "/x", {}, 5000, client);
  ASSERT_FALSE(reply.has_value());
  EXPECT_EQ(reply.error(), kUnreachable);
  EXPECT_TRUE(is_transient(reply.error().kind));
}

// An empty script means the server accepts the connection but never replies. A timeout of 0 clamps
// to 1000 ms, after which the result is kTimedOut.
TEST(HttpTransportTest, AServerThatNeverAnswersHitsTheDeadline) {
  ScriptedServer silent("");
  HttpClient client = direct_http_client();
  const auto reply = get_json(silent.base_url() + "/x", {}, 0, client);
  ASSERT_FALSE(reply.has_value());
  EXPECT_EQ(reply.error(), kTimedOut);
}

// The head promises 100 bytes but only 10 arrive. Once the deadline passes (500 clamps to 1000
// ms), the result is kUnreadable rather than kTimedOut, and no partial body is returned. The
// single log line names the URL without the query that carries the key.
TEST(HttpTransportTest, AServerThatStallsMidBodyHitsTheDeadlineAndNoPartialReplyIsReturned) {
  ScriptedServer stalling("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789");
  HttpClient client = direct_http_client();
  testing::LogCapture log;
  const auto reply = get_json(stalling.base_url() + "/slow", {{"key", "secret"}}, 500, client);
  ASSERT_FALSE(reply.has_value());
  EXPECT_EQ(reply.error(), kUnreadable);
  const auto lines = log.of(kHttpLog);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines[0], ::testing::StartsWith("WARN|" + stalling.base_url() +
                                              "/slow: could not read body: "));
  EXPECT_THAT(lines[0], Not(HasSubstr("secret")));
}

// A raw transport failure to classify, and the AppError it should map to.
struct FailureCase {
  std::string name;
  TransportFailure failure;
  AppError expected;
};

// The client's code and the OS error decide; the wording of the message never does.
TEST(HttpTransportTest, FailuresAreClassifiedByErrorCodeNotByMessageText) {
  // From the rows: CURLE_OPERATION_TIMEDOUT, and CURLE_COULDNT_CONNECT with ETIMEDOUT, give
  // kTimedOut. Failure to resolve the host or proxy, or a connect failure with ECONNREFUSED,
  // ENETUNREACH or EHOSTUNREACH, gives kUnreachable. Any other connect errno, and TLS,
  // certificate, redirect-limit and protocol failures, give kConnectionFailed. This holds even
  // when the message mentions a timeout or a refusal.
  const std::vector<FailureCase> cases = {
      {"deadline",
       {CURLE_OPERATION_TIMEDOUT, 0, "Operation timed out after 1000 milliseconds"},
       kTimedOut},
      {"name resolution",
       {CURLE_COULDNT_RESOLVE_HOST, 0, "Could not resolve host: dict.test"},
       kUnreachable},
      {"proxy name resolution",
       {CURLE_COULDNT_RESOLVE_PROXY, 0, "Could not resolve proxy: p.test"},
       kUnreachable},
      {"refused", {CURLE_COULDNT_CONNECT, ECONNREFUSED, "Failed to connect"}, kUnreachable},
      {"network unreachable",
       {CURLE_COULDNT_CONNECT, ENETUNREACH, "Failed to connect"},
       kUnreachable},
      {"no route", {CURLE_COULDNT_CONNECT, EHOSTUNREACH, "Failed to connect"}, kUnreachable},
      {"connect timed out by the OS",
       {CURLE_COULDNT_CONNECT, ETIMEDOUT, "Failed to connect"},
       kTimedOut},
      {"connect failed otherwise",
       {CURLE_COULDNT_CONNECT, EACCES, "Connection refused (by policy)"},
       kConnectionFailed},
      {"TLS handshake",
       {CURLE_SSL_CONNECT_ERROR, 0, "TLS handshake failed: Timeout in DNS lookup"},
       kConnectionFailed},
      {"certificate",
       {CURLE_PEER_FAILED_VERIFICATION, 0, "SSL certificate problem"},
       kConnectionFailed},
      {"too many redirects",
       {CURLE_TOO_MANY_REDIRECTS, 0, "Maximum (3) redirects followed"},
       kConnectionFailed},
      {"refused protocol",
       {CURLE_UNSUPPORTED_PROTOCOL, 0, "Protocol \"file\" not supported"},
       kConnectionFailed},
  };
  for (const auto& c : cases) {
    testing::LogCapture log;
    // Every failure is also logged as one WARN line: the URL, then the message verbatim.
    EXPECT_EQ(map_transport_error(c.failure, "https://dict.test/entries"), c.expected) << c.name;
    EXPECT_EQ(log.of(kHttpLog),
              std::vector<std::string>{"WARN|https://dict.test/entries: " + c.failure.message})
        << c.name;
  }
}

// Both requests fail against the closed port, so each logs one warning. The logged URL drops the
// query and fragment, including pairs appended by get_json, so no secret reaches the log.
TEST(HttpTransportTest, LogRecordsCarryTheUrlWithoutItsQuery) {
  HttpClient client = direct_http_client();
  const std::string base = "http://127.0.0.1:" + std::to_string(fakes::closed_port());
  testing::LogCapture log;
  (void)post_json(base + "/v1/models?key=secret#frag", nlohmann::json::object(), std::nullopt, 5000,
                  client);
  (void)get_json(base + "/get?token=secret", {{"q", "secret"}}, 5000, client);
  const auto lines = log.of(kHttpLog);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_THAT(lines[0], ::testing::StartsWith("WARN|" + base + "/v1/models: "));
  EXPECT_THAT(lines[1], ::testing::StartsWith("WARN|" + base + "/get: "));
  for (const auto& line : lines) EXPECT_THAT(line, Not(HasSubstr("secret")));
}

// The variable's value (nullopt means unset) and the base expected from it.
struct ApiBaseCase {
  std::optional<std::string> value;
  std::string base;
};

// The value is trimmed and trailing slashes are stripped, while a path such as /api is kept. If
// nothing remains, or the value holds invalid UTF-8, the built-in base is used instead.
TEST(HttpApiBaseTest, VarnuApiUrlIsTrimmedOrFallsBackToTheBuiltInAddress) {
  const std::vector<ApiBaseCase> cases = {
      {std::nullopt, "https://api.varnu.app"},
      {"", "https://api.varnu.app"},
      {"   ", "https://api.varnu.app"},
      {"/", "https://api.varnu.app"},
      {" \t/// \n", "https://api.varnu.app"},
      {"  http://127.0.0.1:8080//  ", "http://127.0.0.1:8080"},
      {"https://staging.varnu.test/api", "https://staging.varnu.test/api"},
      {std::string("https://a.test/\xFF"), "https://api.varnu.app"},
  };
  for (const auto& c : cases) {
    EnvMap env;
    if (c.value) env["VARNU_API_URL"] = *c.value;
    EXPECT_EQ(api_base(env_of(env)), c.base) << c.value.value_or("(unset)");
  }
}

// A routing row: the environment, and whether the request should pass through the proxy.
struct ProxyRouteCase {
  std::string name;
  EnvMap env;  // "PROXY" is replaced by the running proxy's address
  bool through_proxy;
};

// Routing is detected by the fake proxy's name appearing in the Via header the server received.
// The rows show that no_proxy entries are comma separated with spaces allowed and match the host
// 127.0.0.1. They also show that an empty NO_PROXY hides no_proxy here too.
TEST(HttpProxyTest, ARealProxyCarriesRequestsUnlessTheHostIsExempt) {
  fakes::TinyProxy proxy;
  const std::vector<ProxyRouteCase> cases = {
      {"HTTPS_PROXY", {{"HTTPS_PROXY", "PROXY"}}, true},
      {"HTTP_PROXY", {{"HTTP_PROXY", "PROXY"}}, true},
      {"all_proxy after an invalid ALL_PROXY",
       {{"ALL_PROXY", "not a proxy"}, {"all_proxy", "PROXY"}},
       true},
      {"no proxy set", {}, false},
      {"NO_PROXY names the host", {{"HTTP_PROXY", "PROXY"}, {"NO_PROXY", "127.0.0.1"}}, false},
      {"no_proxy names the host",
       {{"HTTPS_PROXY", "PROXY"}, {"no_proxy", "example.test, 127.0.0.1"}},
       false},
      {"NO_PROXY names another host",
       {{"HTTP_PROXY", "PROXY"}, {"NO_PROXY", "example.test"}},
       true},
      {"an empty NO_PROXY hides no_proxy",
       {{"HTTP_PROXY", "PROXY"}, {"NO_PROXY", ""}, {"no_proxy", "127.0.0.1"}},
       true},
  };
  // c is a copy, so the placeholder is replaced with the live proxy address without touching the
  // table.
  for (auto c : cases) {
    for (auto& [name, value] : c.env)
      if (value == "PROXY") value = proxy.address();
    FakeServer server;
    server.routes().Get("/meta/version", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("{\"version\":\"1.0.3\"}", "application/json");
    });
    server.start();
    // A client per row makes its agents read that row's environment.
    HttpClient client({.env = env_of(c.env)});
    const auto reply = get_json(server.base_url() + "/meta/version", {}, 10000, client);
    ASSERT_TRUE(reply.has_value()) << c.name << ": " << app_error_message(reply.error());
    EXPECT_EQ(*reply, (HttpReply{200, "{\"version\":\"1.0.3\"}"})) << c.name;
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u) << c.name;
    EXPECT_EQ(requests[0].header("Via").find(fakes::kTestProxyName) != std::string::npos,
              c.through_proxy)
        << c.name;
  }
}

// A proxy on a closed port fails as kUnreachable, like a closed origin, and the origin server
// records no request.
TEST(HttpProxyTest, AProxyThatCannotBeReachedIsOffline) {
  FakeServer server;
  server.routes().Get("/x", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("{}", "application/json");
  });
  server.start();
  HttpClient client({.env = env_of({{"HTTPS_PROXY", "http://127.0.0.1:" +
                                                        std::to_string(fakes::closed_port())}})});
  const auto reply = get_json(server.base_url() + "/x", {}, 5000, client);
  ASSERT_FALSE(reply.has_value());
  EXPECT_EQ(reply.error(), kUnreachable);
  EXPECT_TRUE(server.requests().empty());
}

// Certificates are generated into a temporary folder. Members initialise in declaration order, so
// folder_ exists before certificates_ reads its path.
class HttpsTest : public ::testing::Test {
 protected:
  testing::TempDir folder_;
  fakes::TestCertificates certificates_ = fakes::make_test_certificates(folder_.path());
};

// ca_file makes the client trust the test authority, so the server's certificate verifies.
TEST_F(HttpsTest, ATlsServerIsReachedWhenItsAuthorityIsTrusted) {
  FakeServer server(certificates_);
  server.routes().Post("/auth/login", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("{\"token\":\"t\"}", "application/json");
  });
  server.start();
  HttpClient trusting({.env = env_of({}), .ca_file = certificates_.ca_cert});
  const auto reply = post_json(server.base_url() + "/auth/login", {{"email", "a@b.test"}},
                               std::nullopt, 5000, trusting);
  ASSERT_TRUE(reply.has_value()) << app_error_message(reply.error());
  EXPECT_EQ(*reply, (HttpReply{200, "{\"token\":\"t\"}"}));
}

// This client lacks the test authority, so the handshake fails as kConnectionFailed, and no HTTP
// request reaches the server.
TEST_F(HttpsTest, AnUntrustedCertificateIsRefused) {
  FakeServer server(certificates_);
  server.routes().Get("/x", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("{}", "application/json");
  });
  server.start();
  HttpClient client = direct_http_client();
  const auto reply = get_json(server.base_url() + "/x", {}, 5000, client);
  ASSERT_FALSE(reply.has_value());
  EXPECT_EQ(reply.error(), kConnectionFailed);
  EXPECT_TRUE(server.requests().empty());
}

// A redirect from the TLS server to the plain server's URL is refused, and the plain server
// records nothing. A relative redirect keeps the https scheme and succeeds.
TEST_F(HttpsTest, ARedirectNeverLeavesHttpsForHttp) {
  FakeServer plain;
  plain.routes().Get("/landed", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("plain", "text/plain");
  });
  plain.start();
  FakeServer secure(certificates_);
  secure.routes().Get("/downgrade", [&plain](const httplib::Request&, httplib::Response& res) {
    res.set_redirect(plain.base_url() + "/landed");
  });
  secure.routes().Get("/stay", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("/landed");
  });
  secure.routes().Get("/landed", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("secure", "text/plain");
  });
  secure.start();
  HttpClient client({.env = env_of({}), .ca_file = certificates_.ca_cert});
  const auto downgrade = get_json(secure.base_url() + "/downgrade", {}, 5000, client);
  ASSERT_FALSE(downgrade.has_value());
  EXPECT_EQ(downgrade.error(), kConnectionFailed);
  EXPECT_TRUE(plain.requests().empty());
  const auto stay = get_json(secure.base_url() + "/stay", {}, 5000, client);
  ASSERT_TRUE(stay.has_value()) << app_error_message(stay.error());
  EXPECT_EQ(*stay, (HttpReply{200, "secure"}));
}

// The HTTPS request is carried through a tunnel, which the proxy's log confirms by reporting an
// established connection to the host.
TEST_F(HttpsTest, AnHttpsRequestIsTunnelledThroughTheProxy) {
  fakes::TinyProxy proxy;
  FakeServer server(certificates_);
  server.routes().Get("/x", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("tunnelled", "text/plain");
  });
  server.start();
  HttpClient client(
      {.env = env_of({{"HTTPS_PROXY", proxy.address()}}), .ca_file = certificates_.ca_cert});
  const auto reply = get_json(server.base_url() + "/x", {}, 10000, client);
  ASSERT_TRUE(reply.has_value()) << app_error_message(reply.error());
  EXPECT_EQ(*reply, (HttpReply{200, "tunnelled"}));
  EXPECT_THAT(proxy.log_text(), HasSubstr("Established connection to host \"127.0.0.1\""));
}

}  // namespace
}  // namespace tessavol
