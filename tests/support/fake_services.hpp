#pragma once
// One fake server on 127.0.0.1 standing in for every online service a look-up or a translation
// may call: the two dictionaries, the Google translate endpoint, MyMemory and the account
// server. Replies are chosen by the longest scripted path prefix and may change while the
// server runs; an unscripted path answers 503.
//
//   FakeServices online;
//   online.reply("/get", 200, R"({"responseData":{"translatedText":"salom"}})");
//   online.point(app.state());

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fakes/fake_server.hpp"
#include "state.hpp"

namespace tessavol::testing {

inline constexpr std::string_view kGooglePath = "/translate_a/single";
inline constexpr std::string_view kMyMemoryPath = "/get";
inline constexpr std::string_view kFreeDictionaryPath = "/api/v2/entries/en/";
inline constexpr std::string_view kWiktionaryPath = "/api/rest_v1/page/definition/";
inline constexpr std::string_view kEnrichPath = "/vocab/enrich";
inline constexpr std::string_view kContributePath = "/vocab/contribute";

struct FakeReply {
  int status = 200;
  std::string body;
};
using FakeHandler = std::function<FakeReply(const httplib::Request&)>;

class FakeServices {
 public:
  FakeServices();

  void reply(std::string path_prefix, int status, std::string body);
  void handle(std::string path_prefix, FakeHandler handler);

  // Every service address of the state, VARNU_API_URL and a client that ignores proxies.
  void point(AppState& state) const;
  std::string base_url() const { return server_.base_url(); }
  // The requests whose path starts with the prefix, in arrival order.
  std::vector<fakes::RecordedRequest> requests(std::string_view path_prefix) const;

 private:
  FakeReply answer(const httplib::Request& request);

  mutable std::mutex mutex_;
  std::map<std::string, FakeHandler> handlers_;
  fakes::FakeServer server_;
};

// A base address where nothing listens: requests there fail as offline.
std::string unreachable_base();

}  // namespace tessavol::testing
