/*
 * Serves the review endpoint from a local HTTPS server and connects a TestApp to it. The
 * constructor creates certificates in its own folder and starts the server with a /review route
 * that runs whichever handler is current. It then installs an acceptable default answer and gives
 * the app a client that trusts the test authority, plus variables that name the endpoint.
 * on_request and answer_with replace the handler under the same mutex the route takes.
 */
#include "support/review_ai.hpp"

#include "http.hpp"

namespace tessavol::testing {

std::string completion(const std::string& evaluation, const std::string& feedback,
                       const Json& correct_answer) {
  const Json content = {
      {"evaluation", evaluation}, {"feedback", feedback}, {"correctAnswer", correct_answer}};
  // The review JSON is serialized to a string, so the body reads
  // {"choices":[{"message":{"content":"{\"evaluation\":...}"}}]}.
  return Json{{"choices", {{{"message", {{"content", content.dump()}}}}}}}.dump();
}

FakeReviewAi::FakeReviewAi(TestApp& app)
    : app_(app),
      certificates_(fakes::make_test_certificates(folder_.path())),
      server_(certificates_) {
  server_.routes().Post("/review", [this](const httplib::Request& req, httplib::Response& res) {
    Handler handler;
    {
      std::lock_guard lock(mutex_);
      // The handler is copied under the lock and called outside it, so a test can swap handlers
      // during a request without the running one being destroyed.
      handler = handler_;
    }
    handler(req, res);
  });
  server_.start();
  answer_with(completion("acceptable", "A fine variant.", " You could say: I borrowed it. "));
  app_.state().http_override = std::make_shared<HttpClient>(
      HttpClientOptions{.env = fakes::env_of({}), .ca_file = certificates_.ca_cert});
  app_.state().env = fakes::env_of({{"TESSAVOL_REVIEW_AI_ENDPOINT", endpoint()},
                                    {"TESSAVOL_REVIEW_AI_MODEL", "review-model-1"},
                                    {"TESSAVOL_REVIEW_AI_TOKEN", "token-1"}});
}

FakeReviewAi::~FakeReviewAi() {
  app_.state().http_override.reset();
}

void FakeReviewAi::on_request(Handler handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

void FakeReviewAi::answer_with(std::string body) {
  on_request([body = std::move(body)](const httplib::Request&, httplib::Response& res) {
    res.set_content(body, "application/json");
  });
}

}  // namespace tessavol::testing
