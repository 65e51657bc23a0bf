// Replays saved inputs through a fuzz target's entry point, without libFuzzer, so that any
// compiler builds it and the tests run it (under the sanitizers in the sanitizer build).
//
//   brovik_fuzz_replay_NAME PATH...
//
// Each path is an input file or a folder whose files (recursively, in name order) are inputs.
// Every path must exist and hold at least one input. A failing input stops the run with the
// target's own report; the name printed last is that input.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "fuzz/fuzz_input.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> InputsUnder(const fs::path& path, std::error_code& error) {
  std::vector<fs::path> inputs;
  if (fs::is_regular_file(path, error)) {
    inputs.push_back(path);
    return inputs;
  }
  for (fs::recursive_directory_iterator it(path, error), end; !error && it != end;
       it.increment(error)) {
    if (it->is_regular_file(error)) inputs.push_back(it->path());
  }
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

bool Replay(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
  std::fprintf(stderr, "input %s (%zu bytes)\n", file.c_str(), bytes.size());
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PATH...  (input files or folders of inputs)\n", argv[0]);
    return 2;
  }
  if (LLVMFuzzerInitialize != nullptr) LLVMFuzzerInitialize(&argc, &argv);
  for (int i = 1; i < argc; ++i) {
    const fs::path path = argv[i];
    std::error_code error;
    const std::vector<fs::path> inputs = InputsUnder(path, error);
    if (error || inputs.empty()) {
      std::fprintf(stderr, "%s: no inputs (%s)\n", path.c_str(),
                   error ? error.message().c_str() : "empty");
      return 1;
    }
    for (const fs::path& input : inputs) {
      if (!Replay(input)) {
        std::fprintf(stderr, "cannot read %s\n", input.c_str());
        return 1;
      }
    }
    std::printf("%s: %zu inputs replayed\n", path.c_str(), inputs.size());
  }
  return 0;
}
