// Replacing a file atomically: a write stopped at any step, by a failure or by a crash, leaves the
// old file or the new one and nothing in between.

#include "settings/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "settings/tests/temp_folder.h"

namespace brovik {
namespace {

using testing_files::ReadText;
using testing_files::TempFolder;
using testing_files::WriteText;

constexpr AtomicWriteStep kAllSteps[] = {
    AtomicWriteStep::kCreateTemporary, AtomicWriteStep::kSetMode, AtomicWriteStep::kWriteChunk,
    AtomicWriteStep::kFlush,           AtomicWriteStep::kClose,   AtomicWriteStep::kRename,
    AtomicWriteStep::kFlushFolder};

const char* Name(AtomicWriteStep step) {
  switch (step) {
    case AtomicWriteStep::kCreateTemporary:
      return "create temporary";
    case AtomicWriteStep::kSetMode:
      return "set mode";
    case AtomicWriteStep::kWriteChunk:
      return "write chunk";
    case AtomicWriteStep::kFlush:
      return "flush";
    case AtomicWriteStep::kClose:
      return "close";
    case AtomicWriteStep::kRename:
      return "rename";
    case AtomicWriteStep::kFlushFolder:
      return "flush folder";
  }
  return "?";
}

// New contents of three chunks, so that a write can stop after some of them.
std::string NewContents() {
  std::string text = "[OPTIONS]\n";
  while (text.size() < 2 * kAtomicWriteChunkBytes + 100) text += "PlaySpeed=1000\n";
  return text;
}

// Faults at the n-th time (from 1) the given step comes up.
AtomicWriteFaults At(AtomicWriteStep step, int occurrence, FaultAction action) {
  return [step, occurrence, action, seen = 0](AtomicWriteStep now) mutable {
    if (now != step || ++seen != occurrence) return FaultAction::kProceed;
    return action;
  };
}

std::size_t FilesIn(const std::filesystem::path& folder) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

TEST(AtomicFile, AStopAtAnyStepLeavesTheOldOrTheNewFile) {
  const std::string kOld = "[OPTIONS]\nPlaySpeed=700\n";
  const std::string kNew = NewContents();
  for (const bool hadOldFile : {true, false}) {
    for (const AtomicWriteStep step : kAllSteps) {
      // The write step comes up once per chunk: stop at the first and in the middle.
      const std::vector<int> occurrences =
          step == AtomicWriteStep::kWriteChunk ? std::vector<int>{1, 2} : std::vector<int>{1};
      for (const int occurrence : occurrences) {
        for (const FaultAction action : {FaultAction::kFail, FaultAction::kCrash}) {
          SCOPED_TRACE(std::string(Name(step)) + " #" + std::to_string(occurrence) +
                       (action == FaultAction::kFail ? " fails" : " crashes") +
                       (hadOldFile ? ", old file present" : ", no old file"));
          TempFolder folder;
          const std::filesystem::path target = folder / "Solitaire.ini";
          if (hadOldFile) WriteText(target, kOld);

          const WriteResult result =
              WriteFileAtomically(target, kNew, At(step, occurrence, action));

          const bool replaced = step == AtomicWriteStep::kFlushFolder;
          if (replaced) {
            EXPECT_EQ(ReadText(target), kNew);
          } else if (hadOldFile) {
            EXPECT_EQ(ReadText(target), kOld);
          } else {
            EXPECT_FALSE(std::filesystem::exists(target));
          }
          // Only a failed folder flush still counts as done: the new file is in place.
          EXPECT_EQ(result.ok, replaced && action == FaultAction::kFail) << result.error;
          EXPECT_EQ(result.error.empty(), result.ok);
          if (action == FaultAction::kFail) {
            EXPECT_EQ(FilesIn(folder.Path()), hadOldFile || replaced ? 1u : 0u)
                << "a failed write removes its temporary file";
          }
          // Whatever a crash left behind, the next write succeeds.
          ASSERT_TRUE(WriteFileAtomically(target, kOld));
          EXPECT_EQ(ReadText(target), kOld);
        }
      }
    }
  }
}

TEST(AtomicFile, KeepsThePermissionsOfTheFileItReplaces) {
  TempFolder folder;
  const std::filesystem::path target = folder / "Solitaire.ini";
  WriteText(target, "old");
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  ASSERT_TRUE(WriteFileAtomically(target, "new"));
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  const std::filesystem::path fresh = folder / "fresh.ini";
  ASSERT_TRUE(WriteFileAtomically(fresh, "new"));
  ASSERT_EQ(::stat(fresh.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST(AtomicFile, ReportsARealFailureAndCreatesNothing) {
  TempFolder folder;
  const WriteResult result = WriteFileAtomically(folder / "missing" / "Solitaire.ini", "x");
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("missing"), std::string::npos) << result.error;
  EXPECT_EQ(FilesIn(folder.Path()), 0u);
}

TEST(AtomicFile, TellsAnAbsentFileFromAnUnreadableOne) {
  TempFolder folder;
  EXPECT_EQ(ReadWholeFile(folder / "absent").status, ReadStatus::kAbsent);
  EXPECT_EQ(ReadWholeFile(folder / "absent" / "deeper").status, ReadStatus::kAbsent);
  // A folder in the file's place cannot be read as a file (even by the superuser).
  std::filesystem::create_directory(folder / "folder");
  const FileRead folderRead = ReadWholeFile(folder / "folder");
  EXPECT_EQ(folderRead.status, ReadStatus::kUnreadable);
  EXPECT_FALSE(folderRead.error.empty());
  WriteText(folder / "file", std::string(3 * kAtomicWriteChunkBytes, 'x'));
  const FileRead fileRead = ReadWholeFile(folder / "file");
  EXPECT_EQ(fileRead.status, ReadStatus::kRead);
  EXPECT_EQ(fileRead.contents.size(), 3 * kAtomicWriteChunkBytes);
}

}  // namespace
}  // namespace brovik
