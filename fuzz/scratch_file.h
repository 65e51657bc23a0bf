#pragma once
// A file for targets whose code under test reads a path rather than bytes: each input is
// written to it before the run. It lives in a folder of its own, in memory (/dev/shm) where
// that exists so that flushing it to the disk costs nothing, removed when the process ends.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "fuzz/fuzz_input.h"

namespace brovik::fuzz {

class ScratchFile {
 public:
  explicit ScratchFile(std::string_view name) {
    std::error_code error;
    const std::filesystem::path memory = "/dev/shm";
    const std::filesystem::path base = std::filesystem::is_directory(memory, error)
                                           ? memory
                                           : std::filesystem::temp_directory_path();
    std::string pattern = (base / "brovik-fuzz-XXXXXX").string();
    Check(::mkdtemp(pattern.data()) != nullptr, "a scratch folder can be made");
    folder_ = pattern;
    path_ = folder_ / name;
  }
  ~ScratchFile() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const std::filesystem::path& Path() const { return path_; }

  // Replaces the file's contents; the folder holds nothing else afterwards.
  void Write(std::string_view contents) const {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ignored)) {
      std::filesystem::remove(entry.path(), ignored);
    }
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    Check(static_cast<bool>(out.flush()), "the scratch file can be written");
  }

 private:
  std::filesystem::path folder_;
  std::filesystem::path path_;
};

}  // namespace brovik::fuzz
