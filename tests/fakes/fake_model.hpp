#pragma once
// A stand-in for the generative AI model service on 127.0.0.1: it answers generateContent
// requests from a script of replies (then a default one) and records each request with the
// model it named.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fakes/fake_server.hpp"
#include "http.hpp"

namespace tessavol::fakes {

struct ModelReply {
  int status = 200;
  std::string body;
};

struct ModelRequest {
  std::string model;
  std::string api_key;  // the x-goog-api-key header
  std::string target;
  nlohmann::json body;
};

// The service's answer carrying text as the first candidate's one part.
std::string candidate_answer(const std::string& text);
// A candidate answer whose text is the JSON form of value.
std::string json_answer_of(const nlohmann::json& value);

class FakeModel {
 public:
  FakeModel();

  // Replies served in order; once used up, every request gets the default.
  void script(std::vector<ModelReply> replies);
  void set_default(ModelReply reply);

  std::string base() const;  // what AppState::services.ai_model is set to
  std::vector<ModelRequest> requests() const;
  std::vector<std::string> models() const;  // the model of each request, in order
  std::vector<RecordedRequest> raw_requests() const { return server_.requests(); }

 private:
  FakeServer server_;
  mutable std::mutex mutex_;
  std::deque<ModelReply> script_;
  ModelReply default_{200, candidate_answer("ok")};
  std::vector<ModelRequest> requests_;
};

}  // namespace tessavol::fakes
