/*
 * Converts between a small Markdown subset and HTML in both directions. markdown_to_html splits
 * the text into lines and feeds them one at a time to MarkdownRenderer. The renderer holds the
 * open paragraph, list and fenced code block, and closes them as block-level lines arrive. Inline
 * markup is applied per line by render_inline after HTML escaping. html_to_markdown alternates
 * text runs and tags into MarkdownWriter, which collects a block's text and writes it at each
 * block boundary in the shape set by its stack of open blocks. Links in both directions pass the
 * same scheme and character check in safe_link_target.
 */
#include "markdown.hpp"

#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "text.hpp"

namespace tessavol {
namespace {

using std::string_view;
constexpr auto npos = string_view::npos;

// Inline Markdown is rendered for at most this many characters of one line.
constexpr std::size_t kInlineCharLimit = 20'000;

// --- white space on views (Unicode White_Space; an invalid byte is not white space) ---

string_view trim(string_view text) {
  return trim_end_view(trim_start_view(text));
}

bool is_blank(string_view text) {
  return trim_start_view(text).empty();
}

// The first `limit` characters of text (an invalid sequence counts as one).
string_view first_chars(string_view text, std::size_t limit) {
  std::int32_t i = 0;
  const auto size = static_cast<std::int32_t>(text.size());
  // U8_FWD_1 moves i past one whole code point, or past one byte of an invalid sequence. For
  // example, "aé" with limit 1 gives "a".
  for (std::size_t count = 0; count < limit && i < size; ++count) U8_FWD_1(text.data(), i, size);
  return text.substr(0, static_cast<std::size_t>(i));
}

char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool starts_with_ignoring_case(string_view text, string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (ascii_lower(text[i]) != prefix[i]) return false;
  return true;
}

// The accepted link target, trimmed and not yet escaped.
std::optional<string_view> safe_link_target(string_view target) {
  const auto trimmed = trim(target);
  const bool known_scheme = starts_with_ignoring_case(trimmed, "http://") ||
                            starts_with_ignoring_case(trimmed, "https://") ||
                            starts_with_ignoring_case(trimmed, "mailto:");
  if (!known_scheme || trimmed.find_first_of("\"<> ") != npos) return std::nullopt;
  return trimmed;
}

void replace_all(std::string& text, string_view pattern, string_view replacement) {
  auto hit = text.find(pattern);
  if (hit == npos) return;
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  for (; hit != npos; hit = text.find(pattern, pos)) {
    out.append(text, pos, hit - pos).append(replacement);
    pos = hit + pattern.size();
  }
  out.append(text, pos, npos);
  text = std::move(out);
}

// --- Markdown to HTML ---

// Pairs delimiters strictly from left to right; a pair around nothing but white space, and a
// delimiter without a partner, stay as they are.
std::string wrap_delimited_spans(string_view text, string_view delimiter, string_view open_tag,
                                 string_view close_tag) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  std::size_t pos = 0;
  for (;;) {
    const auto first = text.find(delimiter, pos);
    if (first == npos) break;
    const auto inner_begin = first + delimiter.size();
    const auto second = text.find(delimiter, inner_begin);
    if (second == npos) break;
    const auto inner = text.substr(inner_begin, second - inner_begin);
    const auto after = second + delimiter.size();
    // For example, "a ** ** b" stays as written. Because the search resumes after the closing
    // delimiter, "*a*b*" becomes "<em>a</em>b*".
    if (is_blank(inner)) {
      out.append(text.substr(pos, after - pos));
    } else {
      out.append(text.substr(pos, first - pos)).append(open_tag).append(inner).append(close_tag);
    }
    pos = after;
  }
  out.append(text.substr(pos));
  return out;
}

// [label](target): a safe target becomes a link, any other leaves the label alone.
std::string render_links(string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  std::size_t pos = 0;
  for (;;) {
    const auto open = text.find('[', pos);
    if (open == npos) break;
    const auto middle = text.find("](", open);
    const auto close = middle == npos ? npos : text.find(')', middle + 2);
    // Every later "[" would find the same missing "](" or ")", so the rest stays as it is.
    if (close == npos) break;
    out.append(text.substr(pos, open - pos));
    const auto label = text.substr(open + 1, middle - open - 1);
    // The text is already escaped, so the target is written as it stands.
    if (const auto target = safe_link_target(text.substr(middle + 2, close - middle - 2))) {
      out.append("<a href=\"").append(*target).append("\">").append(label).append("</a>");
    } else {
      out.append(label);
    }
    pos = close + 1;
  }
  out.append(text.substr(pos));
  return out;
}

std::string render_inline(string_view text) {
  auto html = escape_html(first_chars(text, kInlineCharLimit));
  // Escaping runs first so that the tags added later stay intact. "**" is paired before "*", so a
  // double asterisk is never read as two single emphasis delimiters.
  html = wrap_delimited_spans(html, "`", "<code>", "</code>");
  html = render_links(html);
  html = wrap_delimited_spans(html, "**", "<strong>", "</strong>");
  html = wrap_delimited_spans(html, "~~", "<s>", "</s>");
  html = wrap_delimited_spans(html, "==", "<mark>", "</mark>");
  return wrap_delimited_spans(html, "*", "<em>", "</em>");
}

bool is_fence(string_view text) {
  // A fence needs only its three leading backticks or tildes; anything after them on the line is
  // ignored.
  return text.starts_with("```") || text.starts_with("~~~");
}

struct Heading {
  int level;  // 1 to 3
  string_view text;
};

std::optional<Heading> heading_of(string_view trimmed) {
  const auto signs = trimmed.find_first_not_of('#');
  // "## Title" gives level 2, and "#### x" is capped at level 3. "#x" (no space) and seven or more
  // signs are not headings.
  if (signs == 0 || signs > 6 || signs == npos || trimmed[signs] != ' ') return std::nullopt;
  return Heading{static_cast<int>(signs < 3 ? signs : 3), trim(trimmed.substr(signs + 1))};
}

enum class ListTag { None, Ul, Ol };

struct ListItem {
  ListTag tag;
  string_view text;
};

std::optional<ListItem> list_item_of(string_view trimmed) {
  if (trimmed.size() >= 2 && (trimmed[0] == '-' || trimmed[0] == '*' || trimmed[0] == '+') &&
      trimmed[1] == ' ')
    return ListItem{ListTag::Ul, trim(trimmed.substr(2))};
  const auto digits = trimmed.find_first_not_of("0123456789");
  // The marker must have at least one digit and be followed by a character. "12. x" gives an
  // ordered item "x", while "3." alone is refused.
  if (digits == 0 || digits == npos || digits + 1 >= trimmed.size()) return std::nullopt;
  if ((trimmed[digits] != '.' && trimmed[digits] != ')') || trimmed[digits + 1] != ' ')
    return std::nullopt;
  return ListItem{ListTag::Ol, trim(trimmed.substr(digits + 2))};
}

class MarkdownRenderer {
 public:
  explicit MarkdownRenderer(std::size_t input_size) { out_.reserve(input_size + input_size / 4); }

  void line(string_view raw) {
    if (code_) {
      // Inside a code block only a fence line closes it. Every other line is kept raw, leading
      // white space included.
      if (is_fence(trim_start_view(raw))) {
        write_code_block();
      } else {
        code_->append(raw).push_back('\n');
      }
      return;
    }
    const auto trimmed = trim(raw);
    // The order of the tests decides overlaps. A fence or "***" is tested before list items, and a
    // line starting with ">" becomes a one-line blockquote of its own.
    if (is_fence(trimmed)) {
      end_blocks();
      code_.emplace();
    } else if (trimmed == "---" || trimmed == "***" || trimmed == "___") {
      end_blocks();
      out_.append("<hr>");
    } else if (trimmed.empty()) {
      end_blocks();
    } else if (const auto heading = heading_of(trimmed)) {
      end_blocks();
      const char digit = static_cast<char>('0' + heading->level);
      out_.append("<h").append(1, digit).append(">");
      out_.append(render_inline(heading->text));
      out_.append("</h").append(1, digit).append(">");
    } else if (trimmed.starts_with('>')) {
      end_blocks();
      out_.append("<blockquote><p>")
          .append(render_inline(trim(trimmed.substr(1))))
          .append("</p></blockquote>");
    } else if (const auto item = list_item_of(trimmed)) {
      // A list item ends the paragraph but not the list. A change of list kind closes the old one,
      // so "- a" then "1. b" gives "</ul><ol>".
      flush_paragraph();
      if (list_ != item->tag) {
        close_list();
        out_.append(item->tag == ListTag::Ul ? "<ul>" : "<ol>");
        list_ = item->tag;
      }
      out_.append("<li><p>").append(render_inline(item->text)).append("</p></li>");
    } else {
      close_list();
      // Lines are stored untrimmed so that flush_paragraph can still see their trailing spaces.
      paragraph_.push_back(raw);
    }
  }

  std::string finish() && {
    if (code_) write_code_block();
    end_blocks();
    // Empty or all-blank input still renders as one empty paragraph.
    if (out_.empty()) out_ = "<p></p>";
    return std::move(out_);
  }

 private:
  void end_blocks() {
    flush_paragraph();
    close_list();
  }

  void write_code_block() {
    // Trailing white space, including the last line feed, is trimmed before escaping.
    out_.append("<pre><code>").append(escape_html(trim_end_view(*code_))).append("</code></pre>");
    code_.reset();
  }

  void flush_paragraph() {
    if (paragraph_.empty()) return;
    out_.append("<p>");
    for (std::size_t i = 0; i < paragraph_.size(); ++i) {
      if (i > 0) {
        const auto previous = paragraph_[i - 1];
        // Two trailing spaces on the previous raw line give a hard break; otherwise a single space
        // joins the lines.
        out_.append(previous.ends_with("  ") ? "<br>" : " ");
      }
      out_.append(render_inline(trim_end_view(paragraph_[i])));
    }
    out_.append("</p>");
    paragraph_.clear();
  }

  void close_list() {
    if (list_ == ListTag::None) return;
    out_.append(list_ == ListTag::Ul ? "</ul>" : "</ol>");
    list_ = ListTag::None;
  }

  std::string out_;
  std::vector<string_view> paragraph_;  // raw lines of the paragraph being collected
  ListTag list_ = ListTag::None;
  std::optional<std::string> code_;  // the open fenced code block
};

// --- HTML to Markdown ---

enum class Block { P, Heading, Li, Ul, Ol, Pre, Blockquote, Link };

// What the open blocks mean for the text being collected; each stack entry keeps the context
// as of itself, so no question ever walks the stack.
struct BlockContext {
  bool in_pre = false;
  bool in_blockquote = false;
  int heading = 0;               // level of the innermost heading, 0 outside one
  ListTag list = ListTag::None;  // the innermost list
};

struct StackEntry {
  Block block;
  std::string link_target;  // an accepted, escaped target; empty for a link without one
  BlockContext context;
};

std::string lower_tag_name(string_view name) {
  std::string lower(name);
  for (auto& c : lower) c = ascii_lower(c);
  return lower;
}

// The href value of a start tag, quotes removed; nothing without a quoted value.
std::optional<string_view> href_of(string_view tag) {
  constexpr string_view kHref = "href=";
  // The first "href=" anywhere in the tag text wins, matched case-insensitively. An unquoted value
  // gives nothing.
  for (std::size_t at = 0; at + kHref.size() <= tag.size(); ++at) {
    if (!starts_with_ignoring_case(tag.substr(at), kHref)) continue;
    const auto quote_at = at + kHref.size();
    if (quote_at >= tag.size() || (tag[quote_at] != '"' && tag[quote_at] != '\''))
      return std::nullopt;
    const auto end = tag.find(tag[quote_at], quote_at + 1);
    if (end == npos) return std::nullopt;
    return tag.substr(quote_at + 1, end - quote_at - 1);
  }
  return std::nullopt;
}

class MarkdownWriter {
 public:
  void text(string_view run) { block_.append(run); }

  void tag(string_view tag_text) {
    const bool is_end = tag_text.starts_with('/');
    // Leading slashes are skipped, and the name ends at white space or a slash, so "br/" gives
    // "br" and "/P" gives "P".
    auto name = tag_text.substr(std::min(tag_text.find_first_not_of('/'), tag_text.size()));
    name = name.substr(0, name.find_first_of(" \t\n/"));
    // No tag of interest is longer than "blockquote".
    if (name.size() > 10) return;
    const auto lower = lower_tag_name(name);
    if (lower == "a") {
      is_end ? end_link() : start_link(tag_text);
    } else if (lower == "b" || lower == "strong") {
      block_.append("**");
    } else if (lower == "i" || lower == "em") {
      block_.append("*");
    } else if (lower == "s" || lower == "strike" || lower == "del") {
      block_.append("~~");
    } else if (lower == "code") {
      // Inside pre no backtick is added, since emit already fences the whole block.
      if (!context().in_pre) block_.push_back('`');
    } else if (lower == "br") {
      // Two spaces and a line feed are the hard break that markdown_to_html turns back into
      // "<br>".
      if (!is_end) block_.append("  \n");
    } else if (lower == "hr") {
      if (!is_end) {
        emit();
        out_.append("---\n\n");
      }
    } else if (lower == "p") {
      open_or_close(is_end, Block::P);
    } else if (lower.size() == 2 && lower[0] == 'h' && lower[1] >= '1' && lower[1] <= '6') {
      open_or_close(is_end, Block::Heading, lower[1] - '0');
    } else if (lower == "li") {
      if (!is_end) {
        emit();
        // Only items of the ordered list itself advance its number, not those of a nested list.
        if (!counters_.empty() && context().list == ListTag::Ol) ++counters_.back();
      }
      open_or_close(is_end, Block::Li);
    } else if (lower == "ul" || lower == "pre" || lower == "blockquote") {
      const auto block = lower == "ul"    ? Block::Ul
                         : lower == "pre" ? Block::Pre
                                          : Block::Blockquote;
      open_or_close(is_end, block);
      // A closing list, pre or blockquote adds a line feed to separate what follows.
      if (is_end) out_.push_back('\n');
    } else if (lower == "ol") {
      open_or_close(is_end, Block::Ol);
      if (is_end) {
        if (!counters_.empty()) counters_.pop_back();
        out_.push_back('\n');
      } else {
        counters_.push_back(0);
      }
    }
  }

  std::string finish() && {
    emit();
    while (!out_.empty() && out_.back() == '\n') out_.pop_back();
    out_.push_back('\n');
    return std::move(out_);
  }

 private:
  BlockContext context() const { return stack_.empty() ? BlockContext{} : stack_.back().context; }

  void push(Block block, int heading = 0, std::string link_target = {}) {
    auto context = this->context();
    switch (block) {
      case Block::Pre:
        context.in_pre = true;
        break;
      case Block::Blockquote:
        context.in_blockquote = true;
        break;
      case Block::Heading:
        context.heading = heading;
        break;
      case Block::Ul:
        context.list = ListTag::Ul;
        break;
      case Block::Ol:
        context.list = ListTag::Ol;
        break;
      case Block::P:
      case Block::Li:
      case Block::Link:
        break;
    }
    stack_.push_back({block, std::move(link_target), context});
  }

  // The innermost entry, whatever it is.
  std::optional<StackEntry> pop() {
    if (stack_.empty()) return std::nullopt;
    auto entry = std::move(stack_.back());
    stack_.pop_back();
    return entry;
  }

  void open_or_close(bool is_end, Block block, int heading = 0) {
    emit();
    if (is_end) {
      // End tags are not matched by name; any closing block tag pops the innermost entry.
      pop();
    } else {
      push(block, heading);
    }
  }

  void start_link(string_view tag_text) {
    const auto href = href_of(tag_text);
    // The href is decoded, then checked and escaped again by is_safe_link. An unsafe target writes
    // no "[" but still pushes a Link entry with an empty target, so end_link pops it and writes
    // nothing.
    auto target = href ? is_safe_link(decode_html_entities(*href)) : std::nullopt;
    if (target) block_.push_back('[');
    push(Block::Link, 0, target ? std::move(*target) : std::string());
  }

  void end_link() {
    const auto entry = pop();
    if (entry && entry->block == Block::Link && !entry->link_target.empty())
      block_.append("](").append(entry->link_target).append(")");
  }

  void emit() {
    if (block_.empty()) return;
    const auto decoded = decode_html_entities(block_);
    block_.clear();
    string_view text = decoded;
    // Leading and trailing line breaks are removed, then trailing spaces; leading spaces stay.
    const auto first = text.find_first_not_of("\r\n");
    text = first == npos ? string_view()
                         : text.substr(first, text.find_last_not_of("\r\n") - first + 1);
    text = text.substr(0, text.find_last_not_of(' ') + 1);
    if (is_blank(text)) return;

    const auto context = this->context();
    if (context.in_pre) {
      out_.append("```\n").append(text).append("\n```\n\n");
    } else if (context.heading > 0) {
      out_.append(static_cast<std::size_t>(context.heading), '#')
          .append(" ")
          .append(text)
          .append("\n\n");
    } else if (context.list == ListTag::Ol) {
      // A counter still at 0 (text inside the list before any li) is numbered 1.
      const auto number = counters_.empty() || counters_.back() == 0 ? 1 : counters_.back();
      out_.append(std::to_string(number)).append(". ").append(text).append("\n");
    } else if (context.list == ListTag::Ul) {
      out_.append("- ").append(text).append("\n");
    } else if (context.in_blockquote) {
      // Each line of the text gets its own "> " prefix, and a blank line follows the quote.
      for (std::size_t pos = 0; pos <= text.size();) {
        const auto end = std::min(text.find('\n', pos), text.size());
        out_.append("> ").append(text.substr(pos, end - pos)).append("\n");
        pos = end + 1;
      }
      out_.push_back('\n');
    } else {
      out_.append(text).append("\n\n");
    }
  }

  std::string out_;
  std::string block_;  // text of the block being collected, inline markers included
  std::vector<StackEntry> stack_;
  std::vector<std::uint64_t> counters_;  // one per open ordered list, innermost last
};

// The tag text after "<": up to the first ">" outside quotes, or to the end of the input.
string_view scan_tag(string_view html, std::size_t begin) {
  // Quotes are tracked so that a ">" inside a quoted attribute value does not end the tag.
  char quote = 0;
  std::size_t i = begin;
  for (; i < html.size(); ++i) {
    const char c = html[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      break;
    }
  }
  return html.substr(begin, i - begin);
}

}  // namespace

std::string escape_html(string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (const char c : text) {
    switch (c) {
      case '&':
        out.append("&amp;");
        break;
      case '<':
        out.append("&lt;");
        break;
      case '>':
        out.append("&gt;");
        break;
      case '"':
        out.append("&quot;");
        break;
      case '\'':
        out.append("&#39;");
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

std::string decode_html_entities(string_view text) {
  std::string out(text);
  replace_all(out, "&lt;", "<");
  replace_all(out, "&gt;", ">");
  replace_all(out, "&quot;", "\"");
  replace_all(out, "&#39;", "'");
  replace_all(out, "&nbsp;", " ");
  // "&amp;" is decoded last, so "&amp;lt;" becomes the literal "&lt;" rather than "<".
  replace_all(out, "&amp;", "&");
  return out;
}

std::optional<std::string> is_safe_link(string_view target) {
  const auto accepted = safe_link_target(target);
  if (!accepted) return std::nullopt;
  return escape_html(*accepted);
}

std::string markdown_to_html(string_view markdown) {
  MarkdownRenderer renderer(markdown.size());
  std::size_t pos = 0;
  while (pos < markdown.size()) {
    // A last line without a line feed is still rendered, and a trailing line feed adds no empty
    // line.
    const auto end = std::min(markdown.find('\n', pos), markdown.size());
    auto line = markdown.substr(pos, end - pos);
    pos = end + 1;
    while (line.ends_with('\r')) line.remove_suffix(1);
    renderer.line(line);
  }
  return std::move(renderer).finish();
}

std::string html_to_markdown(string_view html) {
  MarkdownWriter writer;
  std::size_t pos = 0;
  while (pos < html.size()) {
    if (html[pos] != '<') {
      const auto end = std::min(html.find('<', pos), html.size());
      writer.text(html.substr(pos, end - pos));
      pos = end;
      continue;
    }
    const auto tag = scan_tag(html, pos + 1);
    // When a tag runs to the end of the input, pos goes one past the size, and the loop test ends
    // the scan.
    pos += 1 + tag.size() + 1;  // past "<", the tag text and its ">" (or the end)
    writer.tag(tag);
  }
  return std::move(writer).finish();
}

}  // namespace tessavol
