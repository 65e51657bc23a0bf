#include "settings/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

namespace brovik {
namespace {

// Permission bits of a new settings file: the owner writes, everyone reads.
constexpr mode_t kNewFileMode = 0644;
constexpr mode_t kPermissionBits = 07777;
// Prefix and suffix of the temporary file's name; mkstemp replaces the six X.
constexpr std::string_view kTemporaryPrefix = ".";
constexpr std::string_view kTemporarySuffix = ".XXXXXX";

std::string StepFailure(std::string_view what, const std::filesystem::path& file, int error) {
  std::string text(what);
  text.append(" ").append(file.string()).append(": ").append(SystemErrorText(error));
  return text;
}

// An open temporary file and its name; the writer closes and removes it explicitly, so that a
// simulated crash can leave it behind the way a real one would.
struct Temporary {
  int fd = -1;
  std::string path;
};

void Discard(Temporary& temporary) {
  if (temporary.fd >= 0) ::close(temporary.fd);
  temporary.fd = -1;
  ::unlink(temporary.path.c_str());
}

// What a crash leaves: the kernel closes the descriptor, the file stays.
void Abandon(Temporary& temporary) {
  if (temporary.fd >= 0) ::close(temporary.fd);
  temporary.fd = -1;
}

constexpr int kInjectedError = EIO;
constexpr std::string_view kCrashText = "stopped by a simulated crash";

}  // namespace

std::string SystemErrorText(int errorNumber) {
  return std::generic_category().message(errorNumber);
}

WriteResult WriteFileAtomically(const std::filesystem::path& target, std::string_view contents,
                                const AtomicWriteFaults& faults) {
  const auto check = [&faults](AtomicWriteStep step) {
    return faults ? faults(step) : FaultAction::kProceed;
  };
  const std::filesystem::path folder =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");

  // The new file keeps the permission bits of the one it replaces.
  struct stat existing {};
  const mode_t mode =
      ::stat(target.c_str(), &existing) == 0 ? (existing.st_mode & kPermissionBits) : kNewFileMode;

  Temporary temporary;
  {
    std::string name = (folder / (std::string(kTemporaryPrefix) + target.filename().string() +
                                  std::string(kTemporarySuffix)))
                           .string();
    std::vector<char> pattern(name.begin(), name.end());
    pattern.push_back('\0');
    switch (check(AtomicWriteStep::kCreateTemporary)) {
      case FaultAction::kCrash:
        return WriteResult::Failed(std::string(kCrashText));
      case FaultAction::kFail:
        return WriteResult::Failed(StepFailure("Cannot create a file in", folder, kInjectedError));
      case FaultAction::kProceed:
        break;
    }
    temporary.fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (temporary.fd < 0) {
      return WriteResult::Failed(StepFailure("Cannot create a file in", folder, errno));
    }
    temporary.path = pattern.data();
  }

  // Every step below either proceeds, or fails (removing the temporary file), or crashes
  // (leaving it).
  const auto failed = [&](std::string_view what, int error) {
    Discard(temporary);
    return WriteResult::Failed(StepFailure(what, target, error));
  };
  const auto crashed = [&] {
    Abandon(temporary);
    return WriteResult::Failed(std::string(kCrashText));
  };

  switch (check(AtomicWriteStep::kSetMode)) {
    case FaultAction::kCrash:
      return crashed();
    case FaultAction::kFail:
      return failed("Cannot set the permissions of", kInjectedError);
    case FaultAction::kProceed:
      if (::fchmod(temporary.fd, mode) != 0) {
        return failed("Cannot set the permissions of", errno);
      }
  }

  std::string_view rest = contents;
  do {
    const std::string_view chunk = rest.substr(0, kAtomicWriteChunkBytes);
    switch (check(AtomicWriteStep::kWriteChunk)) {
      case FaultAction::kCrash:
        return crashed();
      case FaultAction::kFail:
        return failed("Cannot write", kInjectedError);
      case FaultAction::kProceed:
        break;
    }
    std::string_view pending = chunk;
    while (!pending.empty()) {
      const ssize_t written = ::write(temporary.fd, pending.data(), pending.size());
      if (written < 0) {
        if (errno == EINTR) continue;
        return failed("Cannot write", errno);
      }
      pending.remove_prefix(static_cast<std::size_t>(written));
    }
    rest.remove_prefix(chunk.size());
  } while (!rest.empty());

  switch (check(AtomicWriteStep::kFlush)) {
    case FaultAction::kCrash:
      return crashed();
    case FaultAction::kFail:
      return failed("Cannot flush", kInjectedError);
    case FaultAction::kProceed:
      if (::fsync(temporary.fd) != 0) {
        return failed("Cannot flush", errno);
      }
  }

  switch (check(AtomicWriteStep::kClose)) {
    case FaultAction::kCrash:
      return crashed();
    case FaultAction::kFail:
      return failed("Cannot close", kInjectedError);
    case FaultAction::kProceed: {
      const int fd = temporary.fd;
      temporary.fd = -1;
      // A failed close may have lost written data, so it fails the write; the descriptor is
      // gone either way (Linux releases it even when close reports an error).
      if (::close(fd) != 0) return failed("Cannot close", errno);
    }
  }

  switch (check(AtomicWriteStep::kRename)) {
    case FaultAction::kCrash:
      return crashed();
    case FaultAction::kFail:
      return failed("Cannot replace", kInjectedError);
    case FaultAction::kProceed:
      if (::rename(temporary.path.c_str(), target.c_str()) != 0) {
        return failed("Cannot replace", errno);
      }
  }

  // The new contents are in place. Flushing the folder makes the rename durable; when that
  // fails the file still reads as new, so the write counts as done.
  switch (check(AtomicWriteStep::kFlushFolder)) {
    case FaultAction::kCrash:
      return WriteResult::Failed(std::string(kCrashText));
    case FaultAction::kFail:
      break;
    case FaultAction::kProceed: {
      const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
      }
    }
  }
  return {};
}

FileRead ReadWholeFile(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return {ReadStatus::kAbsent, {}, {}};
    return {ReadStatus::kUnreadable, {}, StepFailure("Cannot read", file, errno)};
  }
  FileRead result{ReadStatus::kRead, {}, {}};
  char buffer[kAtomicWriteChunkBytes];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return {ReadStatus::kUnreadable, {}, StepFailure("Cannot read", file, error)};
    }
    if (got == 0) break;
    result.contents.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return result;
}

}  // namespace brovik
