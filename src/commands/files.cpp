/*
 * Moves notes between files and the store. Import and the reading view both read through
 * read_limited_file, which bounds and type-checks the file; they then decode it to UTF-8 and split
 * off a "# " heading as the title. Export renders a stored note as Markdown or plain text and
 * writes it atomically through a staging folder under the data directory. Failures are logged with
 * the path and the system message, but the page gets only a short generic phrase.
 */
#include "commands/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>

#include "commands/backup.hpp"
#include "commands/notes.hpp"
#include "db/notes.hpp"
#include "log.hpp"
#include "markdown.hpp"
#include "state.hpp"
#include "text.hpp"
#include "unique_fd.hpp"

namespace tessavol::commands {
namespace {

constexpr std::string_view kLogTarget = "tessavol_lib::commands::files";

AppError io_error(std::string_view phrase) {
  return {ErrorKind::Io, std::string(phrase)};
}

// Logs the path and the system's error text, while the page receives only the generic phrase.
AppError cannot_open(const std::string& path, const std::error_code& error) {
  log_for(kLogTarget).warn("could not stat {}: {}", path, error.message());
  return io_error("that file could not be opened");
}

AppError cannot_read(const std::string& path, const std::error_code& error) {
  log_for(kLogTarget).warn("could not read {}: {}", path, error.message());
  return io_error("that file could not be read");
}

// Must be called right after the failing system call, before any other call can overwrite errno.
std::error_code last_error() {
  return {errno, std::generic_category()};
}

// The bytes of a regular file of at most kMaxTextFileBytes. The file is opened before it is
// examined, without waiting, so a pipe or a device is refused instead of blocking or
// streaming forever, and no more than one byte past the limit is ever read.
Result<std::string> read_limited_file(const std::string& path, std::string_view too_large) {
  // c_str() would end the path at the embedded NUL and open a different file.
  if (path.find('\0') != std::string::npos)
    return std::unexpected(cannot_open(path, std::make_error_code(std::errc::invalid_argument)));
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (!fd) {
    // A file that exists but may not be opened is unreadable rather than missing.
    const auto open_error = last_error();
    if (::stat(path.c_str(), &info) != 0) return std::unexpected(cannot_open(path, last_error()));
    return std::unexpected(cannot_read(path, open_error));
  }
  // fstat on the opened descriptor examines exactly the file that will be read, not whatever the
  // path names by now.
  if (::fstat(fd.get(), &info) != 0) return std::unexpected(cannot_open(path, last_error()));
  if (!S_ISREG(info.st_mode)) {
    const auto kind =
        S_ISDIR(info.st_mode) ? std::errc::is_a_directory : std::errc::invalid_argument;
    return std::unexpected(cannot_read(path, std::make_error_code(kind)));
  }
  // A file of exactly kMaxTextFileBytes passes this check; one byte more is refused with the
  // caller's message.
  if (static_cast<std::uintmax_t>(info.st_size) > kMaxTextFileBytes)
    return std::unexpected(validation_error(too_large));

  // One byte of headroom: a buffer that fills completely means the file holds more than the limit,
  // which the check after the loop catches.
  std::string bytes(kMaxTextFileBytes + 1, '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const auto got = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
    if (got == 0) break;
    if (got < 0) {
      // A read interrupted by a signal is retried, and end of file (zero bytes) ends the loop.
      if (errno == EINTR) continue;
      return std::unexpected(cannot_read(path, last_error()));
    }
    filled += static_cast<std::size_t>(got);
  }
  // The file grew after it was examined.
  if (filled > kMaxTextFileBytes) return std::unexpected(validation_error(too_large));
  bytes.resize(filled);
  return bytes;
}

// The trimmed path's file, decoded (invalid UTF-8 becomes U+FFFD) and split into title and body.
Result<TitledText> read_text_file(const std::string& trimmed_path, std::string_view too_large) {
  auto bytes = read_limited_file(trimmed_path, too_large);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  return split_title(to_valid_utf8(*bytes), trimmed_path);
}

// Each line that is not blank becomes a paragraph; quotes stay unescaped.
std::string plain_text_to_html(std::string_view body) {
  std::string html;
  html.reserve(body.size() + 16);
  // Running until pos passes size also handles a last line without a newline. For a body ending in
  // a newline, the final pass sees an empty line and skips it. Example: "a\r\n\nb" gives
  // "<p>a</p><p>b</p>".
  for (std::size_t pos = 0; pos <= body.size();) {
    const auto end = std::min(body.find('\n', pos), body.size());
    auto line = body.substr(pos, end - pos);
    pos = end + 1;
    // Only a carriage return before a line break is stripped; a last line with no newline keeps
    // its trailing one.
    if (end < body.size() && line.ends_with('\r')) line.remove_suffix(1);
    if (trim_start_view(line).empty()) continue;
    html.append("<p>");
    for (const char c : line) {
      switch (c) {
        case '&':
          html.append("&amp;");
          break;
        case '<':
          html.append("&lt;");
          break;
        case '>':
          html.append("&gt;");
          break;
        default:
          html.push_back(c);
      }
    }
    html.append("</p>");
  }
  // A body with no text still yields one empty paragraph, so the note's HTML is never empty.
  if (html.empty()) html = "<p></p>";
  return html;
}

// The file stem as the fallback title, or nothing when it is blank or there is no file name.
std::optional<std::string> stem_title(std::string_view path) {
  const std::filesystem::path file(path);
  if (!file.has_filename()) return std::nullopt;
  auto stem = to_valid_utf8(file.stem().native());
  if (trim_white_space(stem).empty()) return std::nullopt;
  return stem;
}

Answer notes_import_file(App& app, const Args& args) {
  auto path = args.text("path");
  if (!path) return path.error();
  auto file =
      read_text_file(trim_white_space(*path), "That file is too large to import as a note.");
  if (!file) return file.error();
  auto html =
      is_markdown_path(*path) ? markdown_to_html(file->body) : plain_text_to_html(file->body);

  // The lock is taken only after the file has been read and converted, so file input never holds
  // the database.
  auto db = app.state->db.lock();
  if (!db) return db.error();
  auto note = db::create_note(**db, {.title = std::move(file->title),
                                     .content_html = std::move(html),
                                     .content_text = std::nullopt,
                                     .is_listening = false});
  if (!note) return note.error();
  return note_json(*note);
}

Answer reading_open_text(App&, const Args& args) {
  auto path = args.text("path");
  if (!path) return path.error();
  const auto trimmed = trim_white_space(*path);
  auto file = read_text_file(trimmed, "That file is too large to open for reading.");
  if (!file) return file.error();
  Json answer = Json::object();
  answer["title"] = file->title;
  answer["body"] =
      is_markdown_path(trimmed) ? html_to_text(markdown_to_html(file->body)) : file->body;
  return answer;
}

Answer notes_export_file(App& app, const Args& args) {
  auto id = args.text("id");
  if (!id) return id.error();
  auto path = args.text("path");
  if (!path) return path.error();
  // The destination is checked before the database is touched, so a bad path fails without a
  // look-up.
  auto destination = validate_save_path(*path);
  if (!destination) return destination.error();

  // The lambda's scope releases the database lock as soon as the note is fetched, before
  // conversion and writing.
  Result<db::Note> note = [&]() -> Result<db::Note> {
    auto db = app.state->db.lock();
    if (!db) return std::unexpected(db.error());
    return db::get_note(**db, *id);
  }();
  if (!note) return note.error();

  const bool markdown = is_markdown_path(*path);
  const auto title = trim_white_space(note->title);
  std::string text;
  // For the title "Trip", Markdown starts "# Trip" and a blank line. Plain text puts "Trip", a
  // blank line, the body text and a final newline. A blank title leaves only the body.
  if (markdown) {
    if (!title.empty()) text.append("# ").append(title).append("\n\n");
    text.append(html_to_markdown(note->content_html));
  } else if (title.empty()) {
    text = html_to_text(note->content_html);
  } else {
    text.append(title).append("\n\n").append(html_to_text(note->content_html)).append("\n");
  }

  if (auto written = write_file_atomically(*destination, text, staging_folder(app.state->data_dir));
      !written)
    return written.error();
  Json answer = Json::object();
  answer["path"] = to_valid_utf8(*destination);
  answer["format"] = markdown ? "markdown" : "txt";
  answer["bytes"] = text.size();
  return answer;
}

Answer content_to_cache(App&, const Args& args) {
  auto uri = args.text("uri");
  if (!uri) return uri.error();
  auto trimmed = trim_white_space(*uri);
  if (trimmed.starts_with("content://")) return io_error("that file could not be opened");
  return Json(std::move(trimmed));
}

const CommandEntry kFilesCommands[] = {
    {"notes_export_file", sync_command<notes_export_file>},
    {"notes_import_file", sync_command<notes_import_file>},
    {"reading_open_text", sync_command<reading_open_text>},
    {"content_to_cache", sync_command<content_to_cache>},
};

}  // namespace

TitledText split_title(std::string_view text, std::string_view path) {
  // Drop the byte-order mark, line breaks and spaces in front of the first text.
  std::size_t start = 0;
  while (start < text.size()) {
    if (text.substr(start).starts_with("\xEF\xBB\xBF")) {
      start += 3;
    } else if (text[start] == '\n' || text[start] == '\r' || text[start] == ' ') {
      ++start;
    } else {
      break;
    }
  }
  const auto rest = text.substr(start);
  if (rest.starts_with("# ")) {
    const auto line_end = rest.find('\n');
    auto title = trim_white_space(
        rest.substr(2, line_end == std::string_view::npos ? line_end : line_end - 2));
    // A heading with a blank title, such as "#   ", is not used: the whole text, heading line
    // included, stays the body under the file-stem title.
    if (!title.empty()) {
      std::string body;
      if (line_end != std::string_view::npos) body = trim_start_view(rest.substr(line_end + 1));
      return {std::move(title), std::move(body)};
    }
  }
  return {stem_title(path).value_or("Imported note"), std::string(rest)};
}

bool is_markdown_path(std::string_view path) {
  // Only ASCII letters are lowered, so "Trip.MD" and "a.Markdown" both count.
  const auto lower = ascii_lowercase(path);
  return lower.ends_with(".md") || lower.ends_with(".markdown");
}

std::span<const CommandEntry> files_commands() {
  return kFilesCommands;
}

}  // namespace tessavol::commands
