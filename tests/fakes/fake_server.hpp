#pragma once
// Stand-ins for online services, all on 127.0.0.1 and started by the test that uses them:
// an HTTP(S) server with routes (cpp-httplib) that records what it was sent, a raw socket
// server that answers scripted bytes and then holds the connection (for stalls and exact request
// heads), a test certificate authority made with the openssl tool.

#include <httplib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "http.hpp"

namespace tessavol::fakes {

// A certificate authority and a server certificate for 127.0.0.1 signed by it, written to a
// folder; trust ca_cert to reach a FakeServer started with these files.
struct TestCertificates {
  std::filesystem::path ca_cert;
  std::filesystem::path server_cert;
  std::filesystem::path server_key;
};
TestCertificates make_test_certificates(const std::filesystem::path& folder);

struct RecordedRequest {
  std::string method;
  std::string target;  // path and raw query, as sent
  httplib::Headers headers;
  std::string body;
  int remote_port = 0;  // the client's end of the connection it came on

  std::string header(const std::string& name) const;  // "" when absent
  bool has_header(const std::string& name) const;
};

class FakeServer {
 public:
  FakeServer();                                      // plain HTTP
  explicit FakeServer(const TestCertificates& tls);  // HTTPS
  ~FakeServer();
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

  // Add routes here, then call start().
  httplib::Server& routes() { return *server_; }
  void start();

  int port() const { return port_; }
  std::string base_url() const;  // "http://127.0.0.1:PORT" or "https://..."
  std::vector<RecordedRequest> requests() const;

 private:
  std::unique_ptr<httplib::Server> server_;
  bool tls_ = false;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<RecordedRequest> requests_;
};

// Accepts connections, reads each request's head, writes `reply` byte for byte and then keeps
// the connection open without another byte until the server is destroyed: a reply cut short
// stalls the client, a complete one shows the request exactly as it was sent.
class ScriptedServer {
 public:
  explicit ScriptedServer(std::string reply);
  ~ScriptedServer();
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  std::string base_url() const;
  std::vector<std::string> heads();  // request line and headers of each request received

 private:
  void serve();

  std::string reply_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<int> held_;
  std::vector<std::string> heads_;
};

// A loopback port with nothing listening on it.
int closed_port();

// An environment of exactly these variables, for HttpClient and api_base.
EnvReader env_of(std::map<std::string, std::string> values);
// A client that sees no proxy variables, whatever the machine running the tests has set; hand
// it to the request operations so that a fake server is reached directly.
HttpClient direct_http_client();

}  // namespace tessavol::fakes
