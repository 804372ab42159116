#pragma once
// The state that setup builds once and every command shares.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "guarded.hpp"
#include "http.hpp"
#include "sqlite.hpp"

namespace tessavol {

// The read-only offline English-Uzbek dictionary.
struct OfflineDictionary {
  OfflineDictionary(sqlite::Connection connection, std::filesystem::path file)
      : conn(std::move(connection)), path(std::move(file)) {}

  Guarded<sqlite::Connection> conn;
  std::filesystem::path path;
};

// Where the online services live. Production uses these HTTPS addresses; tests (and the e2e
// program) point them at fake servers on 127.0.0.1. The account server's address is api_base's.
struct ServiceBases {
  std::string free_dictionary = "https://api.dictionaryapi.dev";
  std::string wiktionary = "https://en.wiktionary.org";
  std::string google_translate = "https://translate.googleapis.com";
  std::string my_memory = "https://api.mymemory.translated.net";
  std::string ai_model = "https://generativelanguage.googleapis.com/v1beta/models";
  std::string google_authorize = "https://accounts.google.com/o/oauth2/v2/auth";
  std::string google_token = "https://oauth2.googleapis.com/token";
};

struct AppState {
  AppState(sqlite::Connection connection, std::filesystem::path database_path, std::filesystem::path data_folder,
           std::string version)
      : db(std::move(connection)),
        db_path(std::move(database_path)),
        data_dir(std::move(data_folder)),
        app_version(std::move(version)) {}

  Guarded<sqlite::Connection> db;            // the open account database
  Guarded<std::filesystem::path> db_path;    // the file db belongs to
  std::filesystem::path data_dir;
  std::string app_version;
  std::optional<OfflineDictionary> dictionary;  // absent when the resource is missing or unusable

  ServiceBases services{};
  // Where VARNU_API_URL, the answer-review and the OAuth client variables are read; tests hand
  // in their own environment.
  EnvReader env = read_process_env;
  // The HTTP client of every online request; tests set one that trusts their test CA.
  std::shared_ptr<HttpClient> http_override{};
  HttpClient& http() const { return http_override ? *http_override : process_http(); }

  // Held across an account switch and the token write that follows it, so two sign-ins or a
  // sign-in and a sign-out never interleave. Taken before the db lock, never inside it.
  std::mutex account_switch;
  // Bumped under the db lock each time db is replaced by another account's database. A job that
  // reads, waits for the network and writes back checks it is unchanged before writing.
  std::atomic<std::uint64_t> db_generation{0};
};

}  // namespace tessavol
