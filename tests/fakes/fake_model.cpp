/*
 * Builds the fake model service on top of FakeServer. One POST route matches the generateContent
 * path, records each request and answers from the scripted queue or else the default. The script,
 * the default and the recorded requests are shared between the test thread and the server thread
 * under mutex_. The route is registered before server_.start(), which the constructor calls last.
 */
#include "fakes/fake_model.hpp"

namespace tessavol::fakes {

// Nests text as candidates[0].content.parts[0].text with finishReason STOP.
std::string candidate_answer(const std::string& text) {
  return nlohmann::json{{"candidates",
                         {{{"content", {{"role", "model"}, {"parts", {{{"text", text}}}}}},
                           {"finishReason", "STOP"}}}}}
      .dump();
}

std::string json_answer_of(const nlohmann::json& value) {
  return candidate_answer(value.dump());
}

FakeModel::FakeModel() {
  // The capture group yields the model name between models/ and :generateContent.
  server_.routes().Post(
      R"(/v1beta/models/([^/]+):generateContent)",
      [this](const httplib::Request& request, httplib::Response& response) {
        ModelReply reply;
        {
          std::lock_guard lock(mutex_);
          // Parsing with exceptions off keeps a non-JSON body as a discarded value instead of
          // throwing inside the handler.
          requests_.push_back({request.matches[1].str(), request.get_header_value("x-goog-api-key"),
                               request.target,
                               nlohmann::json::parse(request.body, nullptr, false)});
          if (script_.empty()) {
            reply = default_;
          } else {
            reply = script_.front();
            script_.pop_front();
          }
        }
        // The reply is written after the lock is released, from the copy taken under it.
        response.status = reply.status;
        response.set_content(reply.body, "application/json");
      });
  server_.start();
}

void FakeModel::script(std::vector<ModelReply> replies) {
  std::lock_guard lock(mutex_);
  // Replaces any replies still queued.
  script_.assign(replies.begin(), replies.end());
}

void FakeModel::set_default(ModelReply reply) {
  std::lock_guard lock(mutex_);
  default_ = std::move(reply);
}

std::string FakeModel::base() const {
  return server_.base_url() + "/v1beta/models";
}

std::vector<ModelRequest> FakeModel::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<std::string> FakeModel::models() const {
  std::vector<std::string> out;
  for (const auto& request : requests()) out.push_back(request.model);
  return out;
}

}  // namespace tessavol::fakes
