/*
 * Holds one program per data folder by taking an exclusive flock on the folder's own descriptor,
 * and names that program on the desktop by a digest of the folder path. lock_data_dir retries a
 * non-blocking lock every 100 ms until patience runs out; instance_id depends only on the path
 * text, so two starts on one folder compute the same name.
 */
#include "single_instance.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <openssl/evp.h>
#include <sys/file.h>

#include <array>
#include <cerrno>
#include <system_error>
#include <thread>

#include "db/accounts.hpp"

namespace tessavol {

Result<std::optional<UniqueFd>> lock_data_dir(const std::filesystem::path& data_dir,
                                              std::chrono::milliseconds patience) {
  std::error_code error;
  // Created first so that the open below succeeds on a first run.
  std::filesystem::create_directories(data_dir, error);
  if (error) return std::unexpected(from_io_error(error));
  // O_CLOEXEC keeps child processes from inheriting the descriptor and holding the lock after this
  // program exits.
  UniqueFd folder(::open(data_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder)
    return std::unexpected(from_io_error(std::error_code(errno, std::generic_category())));
  constexpr auto kStep = std::chrono::milliseconds(100);
  // With patience 250 ms the lock is tried at 0, 100, 200 and 300 ms, four tries, then nullopt;
  // patience 0 gives exactly one try.
  for (auto waited = std::chrono::milliseconds(0);; waited += kStep) {
    if (::flock(folder.get(), LOCK_EX | LOCK_NB) == 0) return std::optional(std::move(folder));
    // An interrupted call is retried like a held lock; any other errno is a real failure.
    if (errno != EWOULDBLOCK && errno != EINTR)
      return std::unexpected(from_io_error(std::error_code(errno, std::generic_category())));
    if (waited >= patience) return std::nullopt;
    std::this_thread::sleep_for(kStep);
  }
}

std::string instance_id(const std::filesystem::path& data_dir) {
  // Lexical normalisation makes "a/./b" and "a/b" give one id, but symlinks are not resolved, so
  // two paths to one folder differ.
  const std::string path = data_dir.lexically_normal().string();
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_Digest(path.data(), path.size(), digest.data(), &length, EVP_sha256(), nullptr);
  // A bus name's element may not start with a digit, hence the letter before the digest.
  std::string id = fmt::format("{}.f", db::kAppIdentifier);
  // Only the first 8 digest bytes are used, giving 16 hex characters after ".f".
  for (unsigned int i = 0; i < 8 && i < length; ++i) id += fmt::format("{:02x}", digest[i]);
  return id;
}

}  // namespace tessavol
