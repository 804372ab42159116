// Any text converts, and the HTML holds only the tags the converter may write.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "html_tags.hpp"
#include "markdown.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view markdown(reinterpret_cast<const char*>(data), size);
  const auto html = tessavol::markdown_to_html(markdown);
  if (html.empty() || !tessavol::testing::first_foreign_tag(html).empty()) __builtin_trap();
  return 0;
}
