#pragma once
// Replacing a file's contents so that a crash, a full disk or a failed system call leaves either
// the old file or the new one, never a mixture: the contents go to a temporary file in the same
// folder, which is flushed to the disk and then renamed over the old file.
//
// Reading a file tells "absent" apart from "unreadable", so that a caller never mistakes a
// file it cannot read for an empty one and overwrites it.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace brovik {

// The steps of an atomic write, in the order they run. A temporary file is removed again when
// a step before kRename fails.
enum class AtomicWriteStep {
  kCreateTemporary,  // create the temporary file beside the target
  kSetMode,          // give it the target's permission bits
  kWriteChunk,       // write one chunk of the contents (repeated until all is written)
  kFlush,            // flush its data to the disk
  kClose,            // close it
  kRename,           // rename it over the target: from here on the new contents are in place
  kFlushFolder,      // flush the folder, so that the rename itself survives a power cut
};

// What a fault site tells the writer to do at a step (fault injection for tests).
enum class FaultAction {
  kProceed,  // carry out the step
  kFail,     // the step fails as if the system call had failed with an I/O error
  kCrash,    // the program stops here: nothing more runs, nothing is cleaned up
};

// Consulted before every step; none means every step proceeds.
using AtomicWriteFaults = std::function<FaultAction(AtomicWriteStep)>;

// The outcome of a write: ok, or what failed in words fit for the user.
struct WriteResult {
  bool ok = true;
  std::string error;

  static WriteResult Failed(std::string error) { return {false, std::move(error)}; }
  explicit operator bool() const { return ok; }
};

// The bytes of a chunk, the unit of writing.
inline constexpr std::size_t kAtomicWriteChunkBytes = 4096;

// Replaces the file at `target` with `contents` as described above. The folder must exist.
// A failure at or after kFlushFolder still leaves the new contents in place and counts as done.
WriteResult WriteFileAtomically(const std::filesystem::path& target, std::string_view contents,
                                const AtomicWriteFaults& faults = {});

// The result of reading a whole file.
enum class ReadStatus { kRead, kAbsent, kUnreadable };
struct FileRead {
  ReadStatus status = ReadStatus::kAbsent;
  std::string contents;  // when kRead
  std::string error;     // when kUnreadable
};

FileRead ReadWholeFile(const std::filesystem::path& file);

// The system's words for an error number.
std::string SystemErrorText(int errorNumber);

}  // namespace brovik
