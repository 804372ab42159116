/*
 * Serves every GET and POST path through one handler, which asks answer for a reply. answer picks
 * a scripted handler under the mutex, so tests can add or replace replies from their own thread
 * while the server runs on its own.
 */
#include "support/fake_services.hpp"

#include <memory>

namespace tessavol::testing {

FakeServices::FakeServices() {
  const auto serve = [this](const httplib::Request& request, httplib::Response& response) {
    const FakeReply reply = answer(request);
    response.status = reply.status;
    response.set_content(reply.body, "application/json");
  };
  // The ".*" pattern matches every path, so all routing happens in answer.
  server_.routes().Get(".*", serve);
  server_.routes().Post(".*", serve);
  server_.start();
}

void FakeServices::reply(std::string path_prefix, int status, std::string body) {
  handle(std::move(path_prefix), [status, body = std::move(body)](const httplib::Request&) {
    return FakeReply{status, body};
  });
}

void FakeServices::handle(std::string path_prefix, FakeHandler handler) {
  std::lock_guard lock(mutex_);
  handlers_[std::move(path_prefix)] = std::move(handler);
}

FakeReply FakeServices::answer(const httplib::Request& request) {
  // The chosen handler is copied out under the lock and called after the lock is released, so a
  // slow handler does not block scripting.
  FakeHandler handler;
  {
    std::lock_guard lock(mutex_);
    std::size_t longest = 0;
    // Keeps the longest matching prefix. For path "/api/v2/entries/en/cat", a handler at
    // "/api/v2/entries/en/" wins over one at "/api".
    for (const auto& [prefix, candidate] : handlers_)
      if (request.path.starts_with(prefix) && prefix.size() >= longest) {
        longest = prefix.size();
        handler = candidate;
      }
  }
  // A path with no matching prefix answers 503 with "{}".
  if (!handler) return {503, "{}"};
  return handler(request);
}

void FakeServices::point(AppState& state) const {
  const std::string base = server_.base_url();
  state.services.free_dictionary = base;
  state.services.wiktionary = base;
  state.services.google_translate = base;
  state.services.my_memory = base;
  state.env = fakes::env_of({{"VARNU_API_URL", base}});
  state.http_override = std::make_shared<HttpClient>(HttpClientOptions{.env = fakes::env_of({})});
}

std::vector<fakes::RecordedRequest> FakeServices::requests(std::string_view path_prefix) const {
  std::vector<fakes::RecordedRequest> out;
  for (auto& request : server_.requests())
    if (request.target.starts_with(path_prefix)) out.push_back(std::move(request));
  return out;
}

std::string unreachable_base() {
  return "http://127.0.0.1:" + std::to_string(fakes::closed_port());
}

}  // namespace tessavol::testing
