#pragma once
// Global search over notes, vocabulary entries and tags, with marked snippets.

#include <string>
#include <string_view>

namespace tessavol::db {

// A short piece of text around the first case-insensitive occurrence of query (trimmed,
// non-empty), the match marked with "‹‹" and "››"; without a match, the text's start.
std::string make_snippet(std::string_view text, std::string_view query);

}  // namespace tessavol::db
