#include "dialog_folder.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tessavol {
namespace {

struct StartCase {
  std::string default_path;
  std::string last_used;
  std::string expected;
};

TEST(DialogStartFolderTest, StartsInTheLearnersFoldersNeverTheWorkingFolder) {
  const StartCase cases[] = {
      // A bare file name ("tessavol.db", a note's title) starts in the home folder...
      {"tessavol.db", "", "/home/learner"},
      {"", "", "/home/learner"},
      // ...or where the learner chose a file last in this run.
      {"tessavol.db", "/media/usb/backups", "/media/usb/backups"},
      {"", "/media/usb/backups", "/media/usb/backups"},
      // A relative folder in the default path stays below that start.
      {"exports/note.md", "", "/home/learner/exports"},
      // An absolute default path names its own folder.
      {"/srv/lessons/episode.mp3", "/media/usb", "/srv/lessons"},
      {"/tessavol.db", "", "/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dialog_start_folder(c.default_path, c.last_used, "/home/learner"), c.expected)
        << "default path \"" << c.default_path << "\", last used \"" << c.last_used << "\"";
  }
}

}  // namespace
}  // namespace tessavol
