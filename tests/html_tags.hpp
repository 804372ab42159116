#pragma once
// What the note converters may write: a fixed set of bare tags and links with a safe href.

#include <set>
#include <string>
#include <string_view>

namespace tessavol::testing {

// Walks HTML the way a browser tokenises it (a quoted attribute value hides "<" and ">") and
// answers the first tag that is not one the converter may write, or "" when all are allowed.
inline std::string first_foreign_tag(std::string_view html) {
  static const std::set<std::string, std::less<>> kAllowed = {
      "p",   "br",   "h1", "h2",     "h3", "ul",   "ol", "li", "blockquote",
      "pre", "code", "hr", "strong", "s",  "mark", "em", "a"};
  constexpr std::string_view kLink = "a href=\"";
  std::size_t pos = 0;
  while ((pos = html.find('<', pos)) != std::string_view::npos) {
    std::size_t end = pos + 1;
    bool quoted = false;
    while (end < html.size() && (quoted || html[end] != '>')) {
      if (html[end] == '"') quoted = !quoted;
      ++end;
    }
    std::string_view tag = html.substr(pos + 1, end - pos - 1);
    pos = end;
    if (tag.starts_with('/')) tag.remove_prefix(1);
    if (kAllowed.contains(tag)) continue;
    if (!tag.starts_with(kLink) || !tag.ends_with('"')) return std::string(tag);
    const auto href = tag.substr(kLink.size(), tag.size() - kLink.size() - 1);
    std::string scheme(href.substr(0, 8));
    for (auto& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const bool safe = href.find('"') == std::string_view::npos &&
                      (scheme.starts_with("http://") || scheme.starts_with("https://") ||
                       scheme.starts_with("mailto:"));
    if (!safe) return std::string(tag);
  }
  return "";
}

}  // namespace tessavol::testing
