/*
 * Tests the command dispatcher with a small table of its own instead of the app's commands. The
 * table holds a synchronous handler that reads typed arguments, one that answers a not-found
 * error, a blocking job that throws, and a blocking job held on a shared gate. The fixture sends
 * an IpcMessage through dispatch_from and collects the single answer through a promise. describe
 * then turns that answer into one line, so each test compares plain text. The gate is a
 * process-wide promise that only the last test opens.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include "commands/mod.hpp"
#include "support/log_capture.hpp"

namespace tessavol::commands {
namespace {

using namespace std::chrono_literals;

// What reached the page: the JSON value, the IPC error object, or the refusal text.
std::string describe(const Answer& answer) {
  if (const auto* value = answer.value()) return "ok " + value->dump();
  if (const auto* error = answer.error()) return "error " + serialize_app_error(*error).dump();
  return "refused " + answer.refusal()->text;
}

// Reads the required text id, the required boolean value and the optional integer limit, returning
// the first failure unchanged. An absent or null limit is reported as -1.
Answer echo_id(App&, const Args& args) {
  auto id = args.text("id");
  if (!id) return id.error();
  auto value = args.boolean("value");
  if (!value) return value.error();
  auto limit = args.opt_integer("limit");
  if (!limit) return limit.error();
  return Json{{"id", *id}, {"value", *value}, {"limit", limit->value_or(-1)}};
}

Answer fails_with_not_found(App&, const Args&) { return not_found_error("That note"); }

// The worker lambda throws instead of returning, and the test expects the dispatcher to turn that
// into an INTERNAL error named after the "lookup" label.
void blocking_that_throws(const Call& call) {
  run_blocking(
      "lookup", []() -> Answer { throw std::runtime_error("worker lost"); },
      [call](Answer answer) { call.answer(std::move(answer)); });
}

// Blocking jobs wait here until the test opens the gate.
std::promise<void> gate_promise;
// A shared_future lets every blocked worker wait on the same gate at once.
std::shared_future<void> gate = gate_promise.get_future().share();

void waits_for_gate(const Call& call) {
  run_blocking(
      "translation",
      []() -> Answer {
        gate.wait();
        return Json("slow");
      },
      [call](Answer answer) { call.answer(std::move(answer)); });
}

const std::vector<CommandEntry> kTable = {
    {"echo_id", sync_command<echo_id>},
    {"notes_get", sync_command<fails_with_not_found>},
    {"dictionary_lookup", blocking_that_throws},
    {"translation_translate", waits_for_gate},
};

class DispatchTest : public ::testing::Test {
 protected:
  // Dispatches and waits for the one answer; "unknown" when the dispatcher declined.
  std::string call(std::string name, Payload payload) {
    // The promise is held by shared_ptr because the answer callback stores a copy of it inside the
    // message.
    auto promise = std::make_shared<std::promise<std::string>>();
    auto answer = promise->get_future();
    IpcMessage message{std::move(name), std::move(payload),
                       [promise](Answer a) { promise->set_value(describe(a)); }};
    // A declined name never invokes the callback, so the fixture returns at once instead of
    // waiting on a future that would never be set.
    if (!dispatch_from(kTable, app_, message)) return "unknown " + message.command;
    return answer.get();
  }
  App app_;
};

TEST_F(DispatchTest, ArgumentRefusalsCarryKeyCommandAndReaderMessage) {
  // Extra keys are ignored, and a null optional limit reads as absent. Each refusal names the key
  // and the command, then the reader's message. A bytes payload is refused at the first key read.
  const std::vector<std::pair<Payload, std::string>> cases = {
      {Json{{"id", "a"}, {"value", true}, {"extra", 1}},
       R"(ok {"id":"a","value":true,"limit":-1})"},
      {Json{{"id", "a"}, {"value", true}, {"limit", nullptr}},
       R"(ok {"id":"a","value":true,"limit":-1})"},
      {Json::object(),
       "refused invalid args `id` for command `echo_id`: command echo_id missing required key id"},
      {Json{{"id", nullptr}},
       "refused invalid args `id` for command `echo_id`: invalid type: null, expected a string"},
      {Json{{"id", 5}},
       "refused invalid args `id` for command `echo_id`: invalid type: integer `5`, expected a "
       "string"},
      {Json{{"id", "a"}, {"value", "yes"}},
       "refused invalid args `value` for command `echo_id`: invalid type: string \"yes\", "
       "expected a boolean"},
      {Json{{"id", "a"}, {"value", false}, {"limit", 2.5}},
       "refused invalid args `limit` for command `echo_id`: invalid type: floating point `2.5`, "
       "expected i64"},
      {std::vector<std::uint8_t>{1, 2},
       "refused invalid args `id` for command `echo_id`: command echo_id expected a value for "
       "key id but the IPC call used a bytes payload"},
  };
  for (const auto& [payload, expected] : cases) EXPECT_EQ(call("echo_id", payload), expected);
}

TEST_F(DispatchTest, NamesMatchByteForByte) {
  // Case, trailing space, truncation and an empty name all fail to match, so lookup is exact.
  for (std::string name : {"Notes_get", "notes_get ", "notes_ge", "NOTES_GET", ""})
    EXPECT_EQ(call(name, Json::object()), "unknown " + name);
  EXPECT_EQ(call("notes_get", Json::object()),
            R"(error {"code":"NOT_FOUND","message":"That note could not be found","transient":false})");
}

TEST_F(DispatchTest, AJobThatThrowsAnswersInternalWithItsLabelAndLogsOnce) {
  testing::LogCapture log;
  EXPECT_EQ(call("dictionary_lookup", Json::object()),
            R"(error {"code":"INTERNAL","message":"Something went wrong: the lookup could not be completed","transient":false})");
  EXPECT_EQ(log.lines(),
            std::vector<std::string>{"tessavol_lib::commands|ERROR|lookup task failed: worker lost"});
  // After the throw, the dispatcher still serves the next command normally.
  EXPECT_EQ(call("echo_id", Json{{"id", "next"}, {"value", false}}),
            R"(ok {"id":"next","value":false,"limit":-1})");
}

TEST_F(DispatchTest, WaitingBlockingJobsDoNotHoldBackQuickCommands) {
  // More waiting jobs than there are workers: if a job occupied a worker, the quick call
  // below could never run.
  std::vector<std::future<std::string>> slow;
  // The loop runs hardware_concurrency() + 1 times. Because that call may return 0, at least one
  // job is always started.
  for (unsigned i = 0; i <= std::thread::hardware_concurrency(); ++i)
    slow.push_back(std::async(std::launch::async,
                              [&] { return call("translation_translate", Json::object()); }));
  auto quick = std::async(std::launch::async,
                          [&] { return call("echo_id", Json{{"id", "q"}, {"value", true}}); });
  // The 30-second bound turns a deadlock into a failure instead of a hang.
  ASSERT_EQ(quick.wait_for(30s), std::future_status::ready);
  EXPECT_EQ(quick.get(), R"(ok {"id":"q","value":true,"limit":-1})");
  // The slow jobs must still be pending here, which shows that the quick call did not wait for the
  // gate.
  for (auto& job : slow) EXPECT_EQ(job.wait_for(0ms), std::future_status::timeout);
  gate_promise.set_value();
  for (auto& job : slow) EXPECT_EQ(job.get(), R"(ok "slow")");
}

}  // namespace
}  // namespace tessavol::commands
