// Both note converters on a 1 MB note, against md4c's HTML renderer on the same Markdown.
#include <benchmark/benchmark.h>

#include <string>

#include "markdown.hpp"

#ifdef TESSAVOL_HAVE_MD4C
#include <md4c-html.h>
#endif

namespace {

// 1 << 20 is 1,048,576 bytes. The builders append whole pieces until the size reaches at least
// this, so each input ends a little past it.
constexpr std::size_t kNoteBytes = 1 << 20;

// A learner's note: headings, paragraphs with inline marks and links, lists, quotes, code.
const std::string& markdown_note() {
  // Built once on first use and then shared, so building the input stays outside every timed loop.
  static const std::string note = [] {
    const std::string section =
        "## Reading notes\n\n"
        "The **quick** brown fox *jumps* over the ~~lazy~~ ==sleepy== dog; see `fox.jump()` and\n"
        "[the article](https://example.com/articles/fox?lang=en&page=2) for more.  \n"
        "A second line of the same paragraph with an apostrophe's \"quotes\" & <angles>.\n\n"
        "- vocabulary: *ubiquitous*, **meticulous**, resilient\n"
        "- phrase: to take something for granted\n"
        "1. first step\n"
        "2. second step with [a link](http://example.org)\n\n"
        "> Quote of the day: practice makes *progress*.\n\n"
        "```\nlet words = learn(\"english\");\n  indented < code >\n```\n\n"
        "---\n\n";
    std::string out;
    while (out.size() < kNoteBytes) out.append(section);
    return out;
  }();
  return note;
}

const std::string& html_note() {
  // The HTML input is the converter's own output for the Markdown note, so both directions work on
  // the same content.
  static const std::string html = tessavol::markdown_to_html(markdown_note());
  return html;
}

// Inputs that would cost quadratic time in a converter that rescans: long lines of unmatched
// link brackets and delimiters, and HTML nested thousands deep.
const std::string& adversarial_markdown() {
  static const std::string note = [] {
    // Each line is 10,000 + 5,000 + 2 + 5,000 + 1 = 20,003 bytes. Fifty-two lines make 1,040,156
    // bytes, still short, so the note holds 53 lines.
    const std::string line =
        std::string(10'000, '[') + std::string(5'000, '*') + "](" + std::string(5'000, '`') + "\n";
    std::string out;
    while (out.size() < kNoteBytes) out.append(line);
    return out;
  }();
  return note;
}

const std::string& adversarial_html() {
  static const std::string html = [] {
    // The first half repeats a 25-byte run of opening tags that never close, about 21,000 times,
    // nesting ever deeper. The second half is closing tags for elements never opened, plus breaks
    // and entities.
    std::string out;
    while (out.size() < kNoteBytes / 2) out.append("<ol><li><blockquote><h2>x");
    while (out.size() < kNoteBytes) out.append("</a></p><br>&amp;");
    return out;
  }();
  return html;
}

void BM_markdown_to_html(benchmark::State& state) {
  const auto& input = markdown_note();
  for (auto _ : state) benchmark::DoNotOptimize(tessavol::markdown_to_html(input));
  // Bytes processed are iterations times input length, so rates compare across converters.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}
BENCHMARK(BM_markdown_to_html)->Unit(benchmark::kMillisecond);

void BM_html_to_markdown(benchmark::State& state) {
  const auto& input = html_note();
  // The rate is measured against the HTML length, which differs from the Markdown note's.
  for (auto _ : state) benchmark::DoNotOptimize(tessavol::html_to_markdown(input));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}
BENCHMARK(BM_html_to_markdown)->Unit(benchmark::kMillisecond);

void BM_markdown_to_html_adversarial(benchmark::State& state) {
  const auto& input = adversarial_markdown();
  for (auto _ : state) benchmark::DoNotOptimize(tessavol::markdown_to_html(input));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}
BENCHMARK(BM_markdown_to_html_adversarial)->Unit(benchmark::kMillisecond);

void BM_html_to_markdown_adversarial(benchmark::State& state) {
  const auto& input = adversarial_html();
  for (auto _ : state) benchmark::DoNotOptimize(tessavol::html_to_markdown(input));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}
BENCHMARK(BM_html_to_markdown_adversarial)->Unit(benchmark::kMillisecond);

#ifdef TESSAVOL_HAVE_MD4C
// md4c's output callback appends each chunk to the std::string passed in as user data.
void append_output(const MD_CHAR* text, MD_SIZE size, void* user) {
  static_cast<std::string*>(user)->append(text, size);
}

void BM_md4c_md_html(benchmark::State& state) {
  const auto& input = markdown_note();
  for (auto _ : state) {
    std::string out;
    // Reserves the input size plus a quarter, so most of the output fits without regrowth during
    // the timed call.
    out.reserve(input.size() + input.size() / 4);
    // MD_DIALECT_GITHUB sets the parser flags; the final 0 passes no renderer flags.
    md_html(input.data(), static_cast<MD_SIZE>(input.size()), append_output, &out,
            MD_DIALECT_GITHUB, 0);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}
BENCHMARK(BM_md4c_md_html)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
