#pragma once
// The answer-review endpoint as an HTTPS server on 127.0.0.1, wired into a TestApp: the app's
// environment names it and its HTTP client trusts the server's test certificate authority.

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "fakes/fake_server.hpp"
#include "support/temp_dir.hpp"
#include "support/test_app.hpp"

namespace tessavol::testing {

// A chat-completion reply whose content is the review's JSON.
std::string completion(const std::string& evaluation, const std::string& feedback,
                       const Json& correct_answer = nullptr);

class FakeReviewAi {
 public:
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

  // Answers every review "acceptable" until told otherwise.
  explicit FakeReviewAi(TestApp& app);
  // Closes the client's idle connections first, so the server need not wait them out.
  ~FakeReviewAi();
  FakeReviewAi(const FakeReviewAi&) = delete;
  FakeReviewAi& operator=(const FakeReviewAi&) = delete;

  void on_request(Handler handler);
  void answer_with(std::string body);
  std::string endpoint() const { return server_.base_url() + "/review"; }
  std::vector<fakes::RecordedRequest> requests() const { return server_.requests(); }

 private:
  TestApp& app_;
  TempDir folder_;
  fakes::TestCertificates certificates_;
  fakes::FakeServer server_;
  std::mutex mutex_;
  Handler handler_;
};

}  // namespace tessavol::testing
