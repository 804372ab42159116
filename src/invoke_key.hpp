#pragma once
// The key of one launch that every IPC message from the page must carry.

#include <expected>
#include <string>

namespace tessavol {

// 16 bytes from the operating system's random source as Z85 (20 characters); the error is the
// random source's failure text.
std::expected<std::string, std::string> make_invoke_key();

}  // namespace tessavol
