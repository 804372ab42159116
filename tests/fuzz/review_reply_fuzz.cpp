// Any answer-review reply either grades the answer within the grade's bounds or is refused as
// a bad response with a text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "services/review.hpp"
#include "text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessavol;
  const services::AiReviewConfig config{
      .endpoint = "http://127.0.0.1:9/review", .model = "m", .token = ""};
  const HttpReply reply{.status = 200,
                        .body = std::string(reinterpret_cast<const char*>(data), size)};
  const auto grade = services::grade_from_reply(reply, config);
  if (!grade) {
    if (grade.error().kind != ErrorKind::BadResponse || grade.error().text.empty())
      __builtin_trap();
    return 0;
  }
  if (grade->feedback.empty() || char_count(grade->feedback) > 1000) __builtin_trap();
  if (grade->correct_answer &&
      (grade->correct_answer->empty() || char_count(*grade->correct_answer) > 500))
    __builtin_trap();
  return 0;
}
