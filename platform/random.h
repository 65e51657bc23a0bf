#pragma once
// Where the engine's random numbers come from. Every random stream of the engine (the jitter of
// mouse presses, the point chosen inside a button) is a generator of its own, seeded from the
// platform, so that a run on the simulated desktop follows from one seed and replays exactly.

#include <cstdint>
#include <string_view>

namespace brovik {

class RandomSource {
 public:
  virtual ~RandomSource() = default;

  // A seed for one purpose ("mouse jitter", ...). The simulated desktop derives it from its run
  // seed, so the same purpose gets the same seed in every run of that seed; the real desktop
  // seeds from the system's entropy once per process.
  virtual std::uint64_t Seed(std::string_view purpose) = 0;
};

// The real desktop's source: a process seed from std::random_device, mixed with the purpose.
class SystemRandomSource final : public RandomSource {
 public:
  SystemRandomSource();
  std::uint64_t Seed(std::string_view purpose) override;

 private:
  std::uint64_t processSeed_;
};

// A well-spread 64-bit value from any 64-bit value (the SplitMix64 finaliser).
constexpr std::uint64_t MixBits(std::uint64_t z) {
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// A seed for `purpose` derived from `runSeed`: FNV-1a over the purpose, mixed with the seed.
constexpr std::uint64_t DeriveSeed(std::uint64_t runSeed, std::string_view purpose) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (char c : purpose) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001B3ull;
  }
  return MixBits(runSeed ^ MixBits(h));
}

}  // namespace brovik
