#pragma once
// Process-wide logging: one logger per target (the writer's module path), records of level
// info and above, one line each, to standard error and to <data folder>/logs/tessavol.log.

#include <spdlog/spdlog.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace tessavol {

// The logger of a target such as "tessavol_lib::state"; safe from any thread.
spdlog::logger& log_for(std::string_view target);

// "[2026-01-31][09:05:07][tessavol_lib::state][INFO] message" with a line feed.
std::string format_log_line(const spdlog::details::log_msg& msg);

inline constexpr std::uintmax_t kLogFileLimit = 40'000;

// Opens logs/tessavol.log inside the data folder (creating the folder) and adds it as a target.
// Answers the added sink, or the system's error text when the folder or file cannot be created.
std::expected<spdlog::sink_ptr, std::string> start_file_log(const std::filesystem::path& data_dir);

// Extra targets, for tests that read what was logged.
void add_log_sink(spdlog::sink_ptr sink);
void remove_log_sink(const spdlog::sink_ptr& sink);

// A formatter writing format_log_line, for sinks added from outside.
std::unique_ptr<spdlog::formatter> make_line_formatter();

}  // namespace tessavol
