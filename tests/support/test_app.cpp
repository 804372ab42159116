#include "support/test_app.hpp"

#include <future>
#include <stdexcept>

#include "db/database.hpp"

namespace tessavol::testing {

std::ostream& operator<<(std::ostream& out, const Reply& reply) {
  switch (reply.kind) {
    case Reply::Kind::Value: return out << "value " << reply.value.dump();
    case Reply::Kind::Error: return out << "error " << reply.value.dump();
    case Reply::Kind::Refusal: return out << "refusal \"" << reply.refusal << "\"";
  }
  return out;
}

TestApp::TestApp() {
  auto conn = db::open_database(db_path());
  if (!conn) throw std::runtime_error("test database: " + conn.error().text);
  app_.state = std::make_shared<AppState>(std::move(*conn), db_path(), dir_.path(), TESSAVOL_VERSION);
  app_.emit = [](std::string_view, const Json&) {};
}

Reply TestApp::call(const std::string& name, Json args) {
  std::promise<Reply> promise;
  auto answered = promise.get_future();
  commands::IpcMessage message{name, commands::Payload(std::move(args)), [&promise](commands::Answer answer) {
                                 if (const auto* value = answer.value())
                                   promise.set_value({Reply::Kind::Value, *value, {}});
                                 else if (const auto* error = answer.error())
                                   promise.set_value({Reply::Kind::Error, serialize_app_error(*error), {}});
                                 else
                                   promise.set_value({Reply::Kind::Refusal, nullptr, answer.refusal()->text});
                               }};
  if (!commands::dispatch_command(app_, message)) return {Reply::Kind::Refusal, nullptr, "Command " + name + " not found"};
  return answered.get();
}

}  // namespace tessavol::testing
