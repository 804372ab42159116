/*
 * Checks both converters against exact expected text, case by case through expect_all, and checks
 * the entity helpers and is_safe_link directly. The safety tests send hostile inputs through
 * markdown_to_html, and through html_to_markdown followed by markdown_to_html. They require
 * first_foreign_tag to find nothing in the resulting HTML. A seeded random test repeats that check
 * on documents built from marker pieces. It also requires html_to_markdown output to end with
 * exactly one line feed.
 */
#include "markdown.hpp"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "html_tags.hpp"

namespace tessavol {
namespace {

using testing::first_foreign_tag;

// One conversion: the input and the exact output expected for it.
struct Case {
  std::string input;
  std::string expected;
};

// EXPECT_EQ keeps going after a mismatch, so one run reports every failing case, each labelled
// with its input.
void expect_all(const std::vector<Case>& cases, std::string (*convert)(std::string_view)) {
  for (const auto& c : cases) EXPECT_EQ(convert(c.input), c.expected) << "input: " << c.input;
}

// Builds the long inputs for the length-limit test; for example repeated("ab", 3) gives "ababab".
std::string repeated(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out.append(piece);
  return out;
}

// The table pins several rules. Two trailing spaces make a <br>, while one becomes a plain space.
// Levels 4 to 6 render as <h3>, and seven hashes are no heading. An ordered item's number is
// dropped, and an indented item joins the same flat list. "- - -" is a list item, not a rule. An
// unclosed fence runs to the end with trailing spaces trimmed. Each quoted line becomes its own
// blockquote.
TEST(MarkdownToHtmlTest, BlockRules) {
  expect_all(
      {
          {"", "<p></p>"},
          {"\n  \n\t\n", "<p></p>"},
          {"a\nb", "<p>a b</p>"},
          {"a  \nb", "<p>a<br>b</p>"},
          {"a \nb", "<p>a b</p>"},
          {"a\r\nb\r\r\n", "<p>a b</p>"},
          {"  indented  \nnext", "<p>  indented<br>next</p>"},
          {"a\n\nb", "<p>a</p><p>b</p>"},
          {"# One", "<h1>One</h1>"},
          {"## Two", "<h2>Two</h2>"},
          {"### Three", "<h3>Three</h3>"},
          {"#### Four", "<h3>Four</h3>"},
          {"###### Six  ", "<h3>Six</h3>"},
          {"####### Seven", "<p>####### Seven</p>"},
          {"#NoSpace", "<p>#NoSpace</p>"},
          {"#", "<p>#</p>"},
          {"text\n# Head\nmore", "<p>text</p><h1>Head</h1><p>more</p>"},
          {"- a\n- b", "<ul><li><p>a</p></li><li><p>b</p></li></ul>"},
          {"* a\n+ b", "<ul><li><p>a</p></li><li><p>b</p></li></ul>"},
          {"- a\n1. b", "<ul><li><p>a</p></li></ul><ol><li><p>b</p></li></ol>"},
          {"- a\ntext", "<ul><li><p>a</p></li></ul><p>text</p>"},
          {"text\n- a", "<p>text</p><ul><li><p>a</p></li></ul>"},
          {"1999. was a year", "<ol><li><p>was a year</p></li></ol>"},
          {"3) third\n12. twelfth", "<ol><li><p>third</p></li><li><p>twelfth</p></li></ol>"},
          {"- a\n    - nested", "<ul><li><p>a</p></li><li><p>nested</p></li></ul>"},
          {"1.", "<p>1.</p>"},
          {"-", "<p>-</p>"},
          {"1.x", "<p>1.x</p>"},
          {"> a\n> b", "<blockquote><p>a</p></blockquote><blockquote><p>b</p></blockquote>"},
          {">", "<blockquote><p></p></blockquote>"},
          {">tight", "<blockquote><p>tight</p></blockquote>"},
          {"para\n> quote", "<p>para</p><blockquote><p>quote</p></blockquote>"},
          {"---", "<hr>"},
          {"***", "<hr>"},
          {"___", "<hr>"},
          {"----", "<p>----</p>"},
          {"- - -", "<ul><li><p>- -</p></li></ul>"},
          {"* * *", "<ul><li><p>* *</p></li></ul>"},
          {"```js\n  x < y\n\n```", "<pre><code>  x &lt; y</code></pre>"},
          {"```\nnever closed  \n", "<pre><code>never closed</code></pre>"},
          {"~~~\na\n   ```", "<pre><code>a</code></pre>"},
          {"para\n```\n# not a heading\n```\nafter",
           "<p>para</p><pre><code># not a heading</code></pre><p>after</p>"},
          {"- item\n```\nx\n```", "<ul><li><p>item</p></li></ul><pre><code>x</code></pre>"},
          {"```\n```", "<pre><code></code></pre>"},
      },
      markdown_to_html);
}

// Markers pair strictly left to right with no nesting repair, so "***x***" yields mis-nested tags.
// Emphasis still applies inside a code span, and an unmatched or line-crossing marker stays
// literal.
TEST(MarkdownToHtmlTest, InlinePassesMatchStrictlyFromLeftToRight) {
  expect_all(
      {
          {"**a** and **b**", "<p><strong>a</strong> and <strong>b</strong></p>"},
          {"**open", "<p>**open</p>"},
          {"**  **", "<p>**  **</p>"},
          {"~~gone~~", "<p><s>gone</s></p>"},
          {"==hi==", "<p><mark>hi</mark></p>"},
          {"*it*", "<p><em>it</em></p>"},
          {"`code`", "<p><code>code</code></p>"},
          {"`*x*`", "<p><code><em>x</em></code></p>"},
          {"*a **b** c*", "<p><em>a <strong>b</strong> c</em></p>"},
          {"*a*b*c*", "<p><em>a</em>b<em>c</em></p>"},
          {"a * b * c", "<p>a <em> b </em> c</p>"},
          {"`a` b `c", "<p><code>a</code> b `c</p>"},
          {"***x***", "<p><strong><em>x</strong></em></p>"},
          {"# **Bold** title", "<h1><strong>Bold</strong> title</h1>"},
          {"> ==note==", "<blockquote><p><mark>note</mark></p></blockquote>"},
          {"- ~~done~~", "<ul><li><p><s>done</s></p></li></ul>"},
          {"*a\nb*", "<p>*a b*</p>"},
      },
      markdown_to_html);
}

TEST(MarkdownToHtmlTest, LinksKeepOnlySafeTargets) {
  expect_all(
      {
          {"[site](https://example.com)", "<p><a href=\"https://example.com\">site</a></p>"},
          {"[x](HTTPS://EXAMPLE.COM)", "<p><a href=\"HTTPS://EXAMPLE.COM\">x</a></p>"},
          {"[mail](mailto:a@b.c)", "<p><a href=\"mailto:a@b.c\">mail</a></p>"},
          {"[x]( http://a )", "<p><a href=\"http://a\">x</a></p>"},
          {"[x](http://a?b=1&c=2)", "<p><a href=\"http://a?b=1&amp;c=2\">x</a></p>"},
          {"[x](http://a/(b)c) d", "<p><a href=\"http://a/(b\">x</a>c) d</p>"},
          {"[x](http://a b)", "<p>x</p>"},
          {"[x](ftp://a)", "<p>x</p>"},
          {"[x](javascript:alert(1))", "<p>x)</p>"},
          {"[**b**](http://a)", "<p><a href=\"http://a\"><strong>b</strong></a></p>"},
          {"[a](http://x) [b](http://y)",
           "<p><a href=\"http://x\">a</a> <a href=\"http://y\">b</a></p>"},
          {"[only", "<p>[only</p>"},
          {"[a] (b)", "<p>[a] (b)</p>"},
          {"[a](http://x", "<p>[a](http://x</p>"},
          {"[[a](http://x)", "<p><a href=\"http://x\">[a</a></p>"},
      },
      markdown_to_html);
}

// Source text is escaped as typed, so an existing entity such as "&amp;" gets its ampersand
// escaped again.
TEST(MarkdownToHtmlTest, EveryCharacterOfTheSourceIsEscaped) {
  expect_all(
      {
          {"<b>bold</b>", "<p>&lt;b&gt;bold&lt;/b&gt;</p>"},
          {"Tom's \"book\" & more", "<p>Tom&#39;s &quot;book&quot; &amp; more</p>"},
          {"&amp;", "<p>&amp;amp;</p>"},
          {"# <h1>", "<h1>&lt;h1&gt;</h1>"},
      },
      markdown_to_html);
}

// The cut counts characters, not bytes: 20,000 two-byte "é" remain. It is applied before escaping,
// so 20,000 "<" become 20,000 "&lt;". The "# " marker is not counted toward a heading's text.
TEST(MarkdownToHtmlTest, InlineTextIsCutAtTwentyThousandCharacters) {
  expect_all(
      {
          {repeated("a", 20'001), "<p>" + repeated("a", 20'000) + "</p>"},
          {repeated("é", 20'001), "<p>" + repeated("é", 20'000) + "</p>"},
          {"# " + repeated("b", 20'005), "<h1>" + repeated("b", 20'000) + "</h1>"},
          {repeated("<", 20'001), "<p>" + repeated("&lt;", 20'000) + "</p>"},
      },
      markdown_to_html);
}

// Every result ends in one line feed, even for empty input. Tags match in any letter case, and
// <h4> to <h6> keep their depth. Nested lists flatten, with a nested ordered list restarting at 1.
// A blockquote followed by a paragraph leaves two blank lines. <div> adds no break, script text is
// kept as text, and blank paragraphs vanish.
TEST(HtmlToMarkdownTest, BlocksAndLists) {
  expect_all(
      {
          {"", "\n"},
          {"<p></p>", "\n"},
          {"<p>a</p><p>b</p>", "a\n\nb\n"},
          {"<p>a</p>\n\n\n", "a\n"},
          {"<h1>One</h1><h2>Two</h2><h3>Three</h3>", "# One\n\n## Two\n\n### Three\n"},
          {"<h4>Four</h4><h5>Five</h5><h6>Six</h6>", "#### Four\n\n##### Five\n\n###### Six\n"},
          {"<H2>Big</H2>", "## Big\n"},
          {"<ol><li><p>x</p></li><li><p>y</p></li></ol>", "1. x\n2. y\n"},
          {"<ul><li><p>x</p></li></ul>", "- x\n"},
          {"<ul><li>plain</li></ul><p>after</p>", "- plain\n\nafter\n"},
          {"<ol><li><p>a</p><ul><li><p>b</p></li><li><p>c</p></li></ul></li><li><p>d</p></li></ol>",
           "1. a\n- b\n- c\n\n2. d\n"},
          {"<ol><li><p>a</p><ol><li><p>b</p></li></ol></li><li><p>c</p></li></ol>",
           "1. a\n1. b\n\n2. c\n"},
          {"<ol><p>no item</p></ol>", "1. no item\n"},
          {"<blockquote><p>a<br>b</p></blockquote>", "> a  \n> b\n"},
          {"<blockquote><p>q</p></blockquote><p>after</p>", "> q\n\n\nafter\n"},
          {"<pre><code>let x = 1;\nlet y = 2;</code></pre>", "```\nlet x = 1;\nlet y = 2;\n```\n"},
          {"<pre><code>a &lt; b</code></pre>", "```\na < b\n```\n"},
          {"<p>a</p><hr><p>b</p>", "a\n\n---\n\nb\n"},
          {"<div>a</div><div>b</div>", "ab\n"},
          {"<p>a</p><script>b</script>", "a\n\nb\n"},
          {"<p>  </p><p>x   </p>", "x\n"},
      },
      html_to_markdown);
}

// <code> becomes backticks, while <mark> and <u> lose their markers. Entities are decoded in a
// single pass, so "&amp;lt;" becomes "&lt;", and unknown ones such as "&copy;" stay as written.
// Each spelling of <br> gives a Markdown hard break.
TEST(HtmlToMarkdownTest, InlineMarkersAndEntities) {
  expect_all(
      {
          {"<p><strong>a</strong> <b>b</b></p>", "**a** **b**\n"},
          {"<p><em>a</em> <i>b</i></p>", "*a* *b*\n"},
          {"<p><s>a</s> <strike>b</strike> <del>c</del></p>", "~~a~~ ~~b~~ ~~c~~\n"},
          {"<p><code>x</code> <mark>m</mark> <u>u</u></p>", "`x` m u\n"},
          {"<p>5 &gt; 3 &amp;&nbsp;ok &quot;q&quot; it&#39;s</p>", "5 > 3 & ok \"q\" it's\n"},
          {"<p>&amp;lt;</p>", "&lt;\n"},
          {"<p>&copy;</p>", "&copy;\n"},
          {"<p>a<BR/>b</p>", "a  \nb\n"},
          {"<p>a<BR />b</p>", "a  \nb\n"},
          {"<p>a<br></br>b</p>", "a  \nb\n"},
      },
      html_to_markdown);
}

// A ">" inside a quoted attribute does not end the tag. A tab or newline ends the tag name, and a
// tag left open at the end is dropped with its content. A name that only starts with "pre" is not
// a code block.
TEST(HtmlToMarkdownTest, TagScanHonoursQuotesAndNameBoundaries) {
  expect_all(
      {
          {"<p title=\"a>b\">x</p>", "x\n"},
          {"<span data-x='>'>y</span>", "y\n"},
          {"<p\tclass=x>a</p>", "a\n"},
          {"<p\nclass=x>a</p>", "a\n"},
          {"<p/>a", "a\n"},
          {"<//p>a", "a\n"},
          {"<p>x</p><p", "x\n"},
          {"<p>x</p><a href=\"https://e.com>y", "x\n"},
          {"<pre class=\"x\"><code>`tick`</code></pre>", "```\n`tick`\n```\n"},
          {"<preformatted>a</preformatted>", "a\n"},
      },
      html_to_markdown);
}

// Only a quoted href is used, and its entities are decoded before the safety check. A decoded
// space or "<" rejects the link and keeps only its text.
TEST(HtmlToMarkdownTest, LinksKeepOnlySafeTargets) {
  expect_all(
      {
          {"<p><a href=\"https://e.com\">x</a></p>", "[x](https://e.com)\n"},
          {"<p><A HREF='https://e.com/?a=1&amp;b=2'>x</A></p>", "[x](https://e.com/?a=1&b=2)\n"},
          {"<p><a>x</a></p>", "x\n"},
          {"<p><a href=https://e.com>x</a></p>", "x\n"},
          {"<p><a href=\"javascript:alert(1)\">x</a></p>", "x\n"},
          {"<p><a href=\"https://e.com/a b\">x</a></p>", "x\n"},
          {"<p><a href=\"https://e.com/&lt;x\">x</a></p>", "x\n"},
      },
      html_to_markdown);
}

TEST(HtmlEntitiesTest, EscapeAndDecode) {
  // Only the five ASCII characters are escaped; the two-byte "é" passes unchanged.
  EXPECT_EQ(escape_html("&<>\"'é"), "&amp;&lt;&gt;&quot;&#39;é");
  // Decoding is one pass over a fixed set: "&amp;lt;" yields "&lt;" rather than "<", and "&apos;"
  // and hex references stay as written.
  EXPECT_EQ(decode_html_entities("&lt;&gt;&quot;&#39;&nbsp;&amp;&amp;lt;&apos;&#x27;"),
            "<>\"' &&lt;&apos;&#x27;");
}

// Each case gives the expected result. is_safe_link trims surrounding spaces and accepts the
// scheme in any letter case. An accepted target comes back HTML-escaped, with "&" and "'"
// replaced. Scheme-relative, empty, or space- or quote-bearing targets are rejected.
TEST(IsSafeLinkTest, AcceptsOnlyHttpHttpsAndMailto) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"http://a", "http://a"},
      {" https://a/b?c=1&d=2 ", "https://a/b?c=1&amp;d=2"},
      {"MailTo:x@y.z", "MailTo:x@y.z"},
      {"https://a/'q'", "https://a/&#39;q&#39;"},
      {"javascript:alert(1)", std::nullopt},
      {"data:text/html,x", std::nullopt},
      {"//a.b", std::nullopt},
      {"https://a b", std::nullopt},
      {"https://a\"b", std::nullopt},
      {"https://a<b", std::nullopt},
      {"https://a>b", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [target, expected] : cases) EXPECT_EQ(is_safe_link(target), expected) << target;
}

// Each input is checked twice. It is first rendered directly. It is then read as HTML by
// html_to_markdown and that result rendered again, so neither direction may let typed markup or an
// unsafe target through.
TEST(MarkdownSafetyTest, TypedMarkupAndUnsafeTargetsNeverBecomeTagsOrAttributes) {
  const std::vector<std::string> inputs = {
      "[x](javascript:alert(1))",
      "[x](JaVaScRiPt:alert(1))",
      "[x](  javascript:alert(1))",
      "[x](data:text/html,<script>alert(1)</script>)",
      "[x](vbscript:msgbox)",
      "<script>alert(1)</script>",
      "<img src=x onerror=alert(1)>",
      "[x](http://a\"onmouseover=\"alert(1))",
      "[x](http://a'onmouseover='alert(1))",
      "[x](http://a\tonmouseover=alert(1))",
      "[<img src=x onerror=alert(1)>](http://a)",
      "[x](http://a*b*c) *d*",
      "[x](http://x/`y`)`",
      "# <iframe src=javascript:alert(1)>",
      "> <svg onload=alert(1)>",
      "- <a href=\"javascript:x\">y</a>",
      "```\n<script>\n```",
      "[a](http://x)[b](vbscript:x)[c](https://y\" onclick=\"z)",
      "**<b onclick=x>**",
  };
  for (const auto& input : inputs) {
    const auto html = markdown_to_html(input);
    EXPECT_EQ(first_foreign_tag(html), "") << input << " -> " << html;
    // The Markdown input itself is fed to html_to_markdown here, treating typed text as HTML to
    // cover the reverse path.
    const auto markdown = html_to_markdown(input);
    EXPECT_EQ(first_foreign_tag(markdown_to_html(markdown)), "") << markdown;
  }
}

// Each case requires the exact Markdown and also a rendering of it without foreign tags. An
// entity-encoded tab inside the scheme is still rejected. An encoded quote that would close the
// href is rejected too. "&#39;" is decoded and the link kept.
TEST(HtmlToMarkdownSafetyTest, UnsafeLinksAreDroppedOnTheWayOut) {
  const std::vector<Case> cases = {
      {"<a href=\"javascript:alert(1)\">x</a>", "x\n"},
      {"<a href=\"jav&#x09;ascript:alert(1)\">x</a>", "x\n"},
      {"<a href=\"&quot;&gt;&lt;script&gt;\">x</a>", "x\n"},
      {"<a href='http://a\" onclick=\"x'>y</a>", "y\n"},
      {"<a href=\"http://a&quot;onclick\">y</a>", "y\n"},
      {"<a href=\"http://a/it&#39;s\">y</a>", "[y](http://a/it's)\n"},
  };
  for (const auto& c : cases) {
    const auto markdown = html_to_markdown(c.input);
    EXPECT_EQ(markdown, c.expected) << c.input;
    EXPECT_EQ(first_foreign_tag(markdown_to_html(markdown)), "") << markdown;
  }
}

// Random documents built from the pieces both converters react to.
TEST(MarkdownPropertyTest, RandomInputsConvertSafelyAndEndWithOneLineFeed) {
  // Block and inline markers, link parts, HTML tags, entities, line ends and non-ASCII bytes, so
  // random mixes reach the converters' edge cases.
  constexpr std::array<std::string_view, 40> kPieces = {
      "#",           "# ",   "###### ",    "- ",       "* ",    "1. ",   "12) ",  "> ",
      "```",         "~~~",  "---",        "***",      "\n",    "\r\n",  "  ",    "*",
      "**",          "~~",   "==",         "`",        "[",     "](",    ")",     "http://a",
      "javascript:", "<",    ">",          "\"",       "'",     "&",     "&amp;", "&lt;",
      "<p>",         "</p>", "<a href=\"", "<ol><li>", "</li>", "<pre>", "\xC3",  "é"};
  // A fixed seed makes every run build the same 3,000 documents, so a failure can be reproduced
  // from the printed input.
  std::mt19937 random(20260101);
  std::uniform_int_distribution<std::size_t> piece(0, kPieces.size() - 1);
  std::uniform_int_distribution<int> length(0, 200);
  // ASSERT stops the test at the first failing document, which is printed, instead of flooding the
  // log with later failures.
  for (int round = 0; round < 3000; ++round) {
    std::string input;
    for (int n = length(random); n > 0; --n) input.append(kPieces[piece(random)]);
    const auto html = markdown_to_html(input);
    ASSERT_EQ(first_foreign_tag(html), "") << input;
    const auto markdown = html_to_markdown(input);
    // Together these require the Markdown to end in exactly one line feed, never none and never a
    // blank line.
    ASSERT_TRUE(markdown.ends_with('\n')) << input;
    ASSERT_FALSE(markdown.ends_with("\n\n")) << input;
    ASSERT_EQ(first_foreign_tag(markdown_to_html(markdown)), "") << input;
  }
}

}  // namespace
}  // namespace tessavol
