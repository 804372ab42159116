#pragma once
// An app whose online services are one fake server, with helpers to arrange settings, cached
// entries and the session token, and to collect the events sent to the page.

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "support/fake_services.hpp"
#include "support/test_app.hpp"

namespace tessavol::testing {

// A Free Dictionary answer for word with one meaning.
std::string free_dictionary_body(const std::string& word, const std::string& part_of_speech,
                                 const std::string& definition,
                                 const std::vector<std::string>& synonyms = {});
// A Wiktionary answer with one English meaning.
std::string wiktionary_body(const std::string& part_of_speech, const std::string& definition);

class LookupApp {
 public:
  LookupApp();

  FakeServices online;  // outlives the app, whose client keeps its connections open
  TestApp t;

  void set(const std::string& key, const std::string& value);
  void sign_in(const std::string& token = "token-1") { set("auth_token", token); }
  // Stores an entry for word under provider ("freeDictionary" or "wiktionary") at fetched_at.
  void cache(const std::string& word, const std::string& provider, const std::string& definition,
             std::int64_t fetched_at);
  std::int64_t history_rows() { return t.scalar("SELECT COUNT(*) FROM lookup_history"); }

  // The events sent to the page so far, as "name payload".
  std::vector<std::string> events();
  // Waits until at least count events arrived (bounded, so a missing event fails the test).
  std::vector<std::string> wait_for_events(std::size_t count);

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::string> events_;
};

}  // namespace tessavol::testing
