#pragma once
// The note Markdown dialect and the editor's HTML, converted both ways.
//
// Neither direction is general Markdown or HTML: markdown_to_html knows a fixed set of line
// rules and inline passes and escapes every character of its source, so typed markup never
// becomes a tag; html_to_markdown is one scan over the editor's HTML with a flat stack of open
// block tags. Both take linear time and answer every input.

#include <optional>
#include <string>
#include <string_view>

namespace tessavol {

// Editor HTML for a Markdown text; "<p></p>" when the text yields no block.
std::string markdown_to_html(std::string_view markdown);
// Markdown for note HTML; ends with exactly one line feed.
std::string html_to_markdown(std::string_view html);

// &, <, >, " and ' as "&amp;", "&lt;", "&gt;", "&quot;" and "&#39;".
std::string escape_html(std::string_view text);
// Decodes "&lt;", "&gt;", "&quot;", "&#39;", "&nbsp;" and "&amp;" (in that order), no other.
std::string decode_html_entities(std::string_view text);
// The trimmed target, escaped, when it is an http, https or mailto link free of quotes,
// angle brackets and spaces; nothing otherwise.
std::optional<std::string> is_safe_link(std::string_view target);

}  // namespace tessavol
