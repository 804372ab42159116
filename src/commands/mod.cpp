/*
 * Turns each IPC message into a Call and runs the matching command on the worker pool. A Call's
 * shared state carries the app, the parsed Args and the resolver, and its answered flag lets only
 * the first answer reach the page. Args reads typed values out of the payload and phrases every
 * refusal. run_blocking moves slow jobs to the blocking pool and turns a thrown exception into an
 * internal error.
 */
#include "commands/mod.hpp"

#include <fmt/format.h>

#include <atomic>
#include <exception>

#include "commands/registry.hpp"
#include "log.hpp"
#include "runtime.hpp"

namespace tessavol::commands {

Answer::Answer(Result<Json> result) {
  if (result) {
    value_ = std::move(*result);
  } else {
    value_ = std::move(result.error());
  }
}

Answer::Answer(Result<void> result) {
  if (result) {
    // A successful Result<void> reaches the page as JSON null.
    value_ = Json(nullptr);
  } else {
    value_ = std::move(result.error());
  }
}

Args::Args(std::string command, Payload payload)
    : command_(std::move(command)), payload_(std::move(payload)) {}

Refusal Args::refuse(std::string_view key, std::string_view message) const {
  return {fmt::format("invalid args `{}` for command `{}`: {}", key, command_, message)};
}

Refusal Args::missing(std::string_view key) const {
  // For the key "word" of dictionary_lookup, the refusal reads "invalid args `word` for command
  // `dictionary_lookup`: command dictionary_lookup missing required key word".
  return refuse(key, fmt::format("command {} missing required key {}", command_, key));
}

Args::Arg<const Json*> Args::lookup(std::string_view key) const {
  const auto* object = std::get_if<Json>(&payload_);
  if (object == nullptr)
    return std::unexpected(refuse(
        key, fmt::format(
                 "command {} expected a value for key {} but the IPC call used a bytes payload",
                 command_, key)));
  // A JSON payload that is not an object, null included, has no keys: required reads report the
  // key missing, and optional ones read as none.
  if (!object->is_object()) return nullptr;
  const auto it = object->find(key);
  return it == object->end() ? nullptr : &*it;
}

Args::Arg<std::string> Args::text(std::string_view key) const {
  return required<std::string>(key, json::read_text);
}
Args::Arg<std::optional<std::string>> Args::opt_text(std::string_view key) const {
  return optional<std::string>(key, json::read_text);
}
Args::Arg<std::int64_t> Args::integer(std::string_view key) const {
  return required<std::int64_t>(key, json::read_i64);
}
Args::Arg<std::optional<std::int64_t>> Args::opt_integer(std::string_view key) const {
  return optional<std::int64_t>(key, json::read_i64);
}
Args::Arg<bool> Args::boolean(std::string_view key) const {
  return required<bool>(key, json::read_bool);
}
Args::Arg<std::optional<bool>> Args::opt_boolean(std::string_view key) const {
  return optional<bool>(key, json::read_bool);
}
Args::Arg<std::vector<std::string>> Args::text_list(std::string_view key) const {
  return required<std::vector<std::string>>(key, json::read_text_list);
}

struct Call::Shared {
  App& app;
  Args args;
  Resolver resolver;
  std::atomic<bool> answered{false};
};

Call::Call(App& app, std::string command, Payload payload, Resolver resolver)
    : shared_(std::make_shared<Shared>(app, Args(std::move(command), std::move(payload)),
                                       std::move(resolver))) {}

App& Call::app() const { return shared_->app; }
const Args& Call::args() const { return shared_->args; }

void Call::answer(Answer answer) const {
  // exchange makes the check and the set one atomic step, so when two threads answer at once,
  // exactly one reaches the resolver.
  if (shared_->answered.exchange(true)) return;
  shared_->resolver(std::move(answer));
}

std::span<const CommandEntry> command_table() {
  // Built once on first use; later calls return a view of the same vector.
  static const std::vector<CommandEntry> table = all_commands();
  return table;
}

bool dispatch_from(std::span<const CommandEntry> table, App& app, IpcMessage& message) {
  for (const auto& entry : table) {
    if (entry.name != message.command) continue;
    // The message is moved from only once a name matches, so an unmatched message stays intact for
    // the caller.
    Call call(app, std::move(message.command), std::move(message.payload),
              std::move(message.resolve));
    // The handler and the Call are copied into the task, which keeps the call's shared state alive
    // until the handler ends.
    worker_pool().submit([handler = entry.handler, call] {
      try {
        handler(call);
      } catch (const std::exception& e) {
        log_for("tessavol_lib::commands").error("command {} failed: {}", call.args().command(), e.what());
        // If the handler had already answered, this later answer is dropped by Call::answer.
        call.answer(internal_error("the command could not be completed"));
      }
    });
    return true;
  }
  return false;
}

bool dispatch_command(App& app, IpcMessage& message) {
  return dispatch_from(command_table(), app, message);
}

void run_blocking(std::string label, std::function<Answer()> job,
                  std::function<void(Answer)> then) {
  blocking_pool().submit([label = std::move(label), job = std::move(job), then = std::move(then)] {
    // Left empty when the job throws; the fallback below then supplies an internal error, so then
    // runs once per job either way.
    std::optional<Answer> answer;
    std::string failure;
    try {
      answer.emplace(job());
    } catch (const std::exception& e) {
      failure = e.what();
    } catch (...) {
      failure = "the job ended abnormally";
    }
    if (!answer) {
      log_for("tessavol_lib::commands").error("{} task failed: {}", label, failure);
      answer.emplace(internal_error(fmt::format("the {} could not be completed", label)));
    }
    then(std::move(*answer));
  });
}

void answer_blocking(const Call& call, std::string label, std::function<Answer()> job) {
  // The copied call keeps its shared state alive until the job finishes.
  run_blocking(std::move(label), std::move(job), [call](Answer answer) { call.answer(std::move(answer)); });
}

}  // namespace tessavol::commands
