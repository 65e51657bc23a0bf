#pragma once
// Helpers shared by the fuzz targets of this folder.
//
// A target whose input has several parts reads them as fields: each field is the text up to
// the next NUL byte, and the last one runs to the end of the input. Seed inputs are then
// written with printf, for example printf 'OPTIONS\0PlaySpeed\0[OPTIONS]\n'.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace brovik::fuzz {

// Stops the run when a property of the code under test does not hold: libFuzzer keeps the
// input as a crash, and the replay test fails.
inline void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

// The input as raw bytes or as text, taken apart field by field.
class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size)
      : rest_(reinterpret_cast<const char*>(data), size) {}

  // The text up to the next NUL byte (which is consumed too), or the rest of the input.
  std::string_view NextField() {
    const std::size_t end = rest_.find('\0');
    const std::string_view field = rest_.substr(0, end);
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    return field;
  }

  // Everything not yet taken.
  std::string_view Rest() const { return rest_; }

 private:
  std::string_view rest_;
};

// The whole input as text.
inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

}  // namespace brovik::fuzz

// The entry point every target defines, and the set-up a target may define (run once before
// the first input), by libFuzzer's names.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));
