#include "support/notebook.hpp"

namespace tessavol::testing {

Json NotebookTest::call_ok(const std::string& name, Json args) {
  const Reply reply = call(name, args);
  EXPECT_TRUE(reply.ok()) << name << " " << args.dump() << ": " << reply;
  return reply.ok() ? reply.value : Json();
}

Json NotebookTest::save(const std::string& word, Json extra) {
  extra["word"] = word;
  return call_ok("vocabulary_save", {{"input", extra}});
}

}  // namespace tessavol::testing
