/*
 * Connects a test app to the fake services and replaces its emit hook with one that records events
 * under a mutex and wakes any waiter. Tests arrange settings and cache rows through the app's
 * database, start a look-up, and then wait for the events that other threads emit. The two body
 * helpers build replies in the JSON shapes the dictionary services use.
 */
#include "support/lookup_app.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "db/cache.hpp"
#include "db/settings.hpp"
#include "records/dictionary.hpp"

namespace tessavol::testing {

std::string free_dictionary_body(const std::string& word, const std::string& part_of_speech,
                                 const std::string& definition,
                                 const std::vector<std::string>& synonyms) {
  // An array holding one entry, which has one meaning with one definition and its synonyms.
  const Json body = Json::array(
      {{{"word", word},
        {"meanings", Json::array({{{"partOfSpeech", part_of_speech},
                                   {"definitions", Json::array({{{"definition", definition}}})},
                                   {"synonyms", synonyms}}})}}});
  return body.dump();
}

std::string wiktionary_body(const std::string& part_of_speech, const std::string& definition) {
  // Meanings are keyed by the language code "en".
  const Json body = {
      {"en", Json::array({{{"partOfSpeech", part_of_speech},
                           {"definitions", Json::array({{{"definition", definition}}})}}})}};
  return body.dump();
}

LookupApp::LookupApp() {
  online.point(t.state());
  // Emit may run on another thread, hence the lock and the notify.
  t.app().emit = [this](std::string_view name, const Json& payload) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::string(name) + " " + payload.dump());
    arrived_.notify_all();
  };
}

void LookupApp::set(const std::string& key, const std::string& value) {
  auto done =
      t.with_db([&](sqlite::Connection& conn) { return db::upsert_setting(conn, key, value); });
  ASSERT_TRUE(done.has_value());
}

void LookupApp::cache(const std::string& word, const std::string& provider,
                      const std::string& definition, std::int64_t fetched_at) {
  records::DictionaryEntry entry{.word = word};
  // The cached meaning is always a noun with a single definition.
  entry.meanings.push_back({.part_of_speech = "noun", .definitions = {{.definition = definition}}});
  // Any provider name other than "wiktionary" is stored as the Free Dictionary.
  const auto chosen = provider == "wiktionary" ? records::DictionaryProvider::Wiktionary
                                               : records::DictionaryProvider::FreeDictionary;
  auto stored = t.with_db([&](sqlite::Connection& conn) {
    return db::store_cached_entry(conn, word, chosen, entry, fetched_at);
  });
  ASSERT_TRUE(stored.has_value());
}

std::vector<std::string> LookupApp::events() {
  std::lock_guard lock(mutex_);
  return events_;
}

std::vector<std::string> LookupApp::wait_for_events(std::size_t count) {
  std::unique_lock lock(mutex_);
  // Bounded at 60 seconds. On timeout it returns what has arrived, so the caller's count check
  // fails instead of hanging.
  arrived_.wait_for(lock, std::chrono::seconds(60), [&] { return events_.size() >= count; });
  return events_;
}

}  // namespace tessavol::testing
