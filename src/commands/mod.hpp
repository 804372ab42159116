#pragma once
// The command dispatcher, the shape of a command body and the blocking-job runner.
//
// A command body reads its arguments with Args (each refusal is the exact text the page
// expects), does its work and returns an Answer: a JSON value, an AppError (sent as the IPC
// error object) or a plain refusal text. Bodies run on the worker pool, never on the caller's
// thread. A body whose work may wait on the network hands it to run_blocking instead.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "error.hpp"
#include "json_read.hpp"
#include "lib.hpp"

namespace tessavol::commands {

using Json = json::Json;

// A plain-text refusal of the IPC layer ("Command x not found", "invalid args ...").
struct Refusal {
  std::string text;
};

class Answer {
 public:
  Answer(Json value) : value_(std::move(value)) {}
  Answer(AppError error) : value_(std::move(error)) {}
  Answer(Refusal refusal) : value_(std::move(refusal)) {}
  Answer(Result<Json> result);
  Answer(Result<void> result);

  const Json* value() const { return std::get_if<Json>(&value_); }
  const AppError* error() const { return std::get_if<AppError>(&value_); }
  const Refusal* refusal() const { return std::get_if<Refusal>(&value_); }

 private:
  std::variant<Json, AppError, Refusal> value_;
};

// The arguments of one call: a JSON object, or raw bytes sent in place of one.
using Payload = std::variant<Json, std::vector<std::uint8_t>>;

class Args {
 public:
  Args(std::string command, Payload payload);

  template <class T>
  using Arg = std::expected<T, Refusal>;

  Arg<std::string> text(std::string_view key) const;
  Arg<std::optional<std::string>> opt_text(std::string_view key) const;
  Arg<std::int64_t> integer(std::string_view key) const;
  Arg<std::optional<std::int64_t>> opt_integer(std::string_view key) const;
  Arg<bool> boolean(std::string_view key) const;
  Arg<std::optional<bool>> opt_boolean(std::string_view key) const;
  Arg<std::vector<std::string>> text_list(std::string_view key) const;

  // Any value read by reader (a json::Read<T>(const Json&) function), records included.
  // Required: an absent key is refused as missing, anything else (null too) goes to reader.
  template <class T, class Reader>
  Arg<T> required(std::string_view key, Reader&& reader) const {
    auto value = lookup(key);
    if (!value) return std::unexpected(std::move(value.error()));
    if (*value == nullptr) return std::unexpected(missing(key));
    return wrap(key, reader(**value));
  }
  // Optional: absent and null are "none".
  template <class T, class Reader>
  Arg<std::optional<T>> optional(std::string_view key, Reader&& reader) const {
    auto value = lookup(key);
    if (!value) return std::unexpected(std::move(value.error()));
    if (*value == nullptr || (*value)->is_null()) return std::optional<T>{};
    auto read = wrap(key, reader(**value));
    if (!read) return std::unexpected(std::move(read.error()));
    return std::optional<T>(std::move(*read));
  }

  const std::string& command() const { return command_; }

 private:
  Refusal refuse(std::string_view key, std::string_view message) const;
  Refusal missing(std::string_view key) const;
  // The value under key, nullptr when absent; refused for a bytes payload.
  Arg<const Json*> lookup(std::string_view key) const;
  template <class T>
  Arg<T> wrap(std::string_view key, json::Read<T> read) const {
    if (!read) return std::unexpected(refuse(key, read.error()));
    return std::move(*read);
  }

  std::string command_;
  Payload payload_;
};

using Resolver = std::function<void(Answer)>;

// One call in flight. Copies share it; the first answer wins and later ones are dropped.
class Call {
 public:
  Call(App& app, std::string command, Payload payload, Resolver resolver);

  App& app() const;
  const Args& args() const;
  void answer(Answer answer) const;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

using Handler = std::function<void(const Call&)>;
using SyncBody = Answer (*)(App& app, const Args& args);

struct CommandEntry {
  std::string_view name;
  Handler handler;
};

// Wraps a body that answers straight away.
template <SyncBody Body>
void sync_command(const Call& call) {
  call.answer(Body(call.app(), call.args()));
}

struct IpcMessage {
  std::string command;
  Payload payload;
  Resolver resolve;
};

// The commands that exist, in registration order.
std::span<const CommandEntry> command_table();

// Starts the named command on the worker pool and answers true; false (the message untouched)
// when the name is not a command. Names match byte for byte.
bool dispatch_command(App& app, IpcMessage& message);
bool dispatch_from(std::span<const CommandEntry> table, App& app, IpcMessage& message);

// Runs job on the blocking pool and hands its answer to then. A job that throws is logged
// "{label} task failed: {what}" and answers Internal "the {label} could not be completed".
void run_blocking(std::string label, std::function<Answer()> job, std::function<void(Answer)> then);
// run_blocking whose answer answers call.
void answer_blocking(const Call& call, std::string label, std::function<Answer()> job);

}  // namespace tessavol::commands
