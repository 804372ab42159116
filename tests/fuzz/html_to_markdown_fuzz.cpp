// Any HTML converts to Markdown ending in exactly one line feed, and that Markdown converts
// back to HTML that holds only the tags the converter may write.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "html_tags.hpp"
#include "markdown.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view html(reinterpret_cast<const char*>(data), size);
  const auto markdown = tessavol::html_to_markdown(html);
  if (!markdown.ends_with('\n') || markdown.ends_with("\n\n")) __builtin_trap();
  if (!tessavol::testing::first_foreign_tag(tessavol::markdown_to_html(markdown)).empty())
    __builtin_trap();
  return 0;
}
