// Build-time generator of the graded word lists compiled into the program: six files of one
// lower-case ASCII word per line (A1..C2) become the C++ source that defines kCefrWordLists.
//
//   tessavol_word_lists <output.cpp> <a1.txt> <a2.txt> <b1.txt> <b2.txt> <c1.txt> <c2.txt>
//
// A line that is not a word of the letters a-z fails the build with its file and line number.

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

bool is_word(const std::string& line) {
  return !line.empty() && std::ranges::all_of(line, [](char c) { return c >= 'a' && c <= 'z'; });
}

// The file's words joined by line feeds; empty (after a message) when a line is malformed.
bool read_words(const std::string& path, std::string& joined) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << path << ": cannot be read\n";
    return false;
  }
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!is_word(line)) {
      std::cerr << path << ":" << number << ": not a lower-case ASCII word: \"" << line << "\"\n";
      return false;
    }
    joined += line;
    joined += '\n';
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8) {
    std::cerr << "usage: tessavol_word_lists <output.cpp> <a1> <a2> <b1> <b2> <c1> <c2>\n";
    return 2;
  }
  std::string source =
      "// Generated from resources/wordlists at build time.\n"
      "#include \"db/local_dictionary.hpp\"\n\n"
      "namespace tessavol::db {\n\n"
      "const std::array<std::string_view, 6> kCefrWordLists = {\n";
  for (int i = 2; i < argc; ++i) {
    std::string words;
    if (!read_words(argv[i], words)) return 1;
    source += "    R\"words(" + words + ")words\",\n";
  }
  source += "};\n\n}  // namespace tessavol::db\n";
  const std::string temporary = std::string(argv[1]) + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!(out << source) || !out.flush()) {
      std::cerr << temporary << ": cannot be written\n";
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), argv[1]) != 0) {
    std::cerr << argv[1] << ": cannot be written\n";
    return 1;
  }
  return 0;
}
