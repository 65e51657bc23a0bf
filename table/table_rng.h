#pragma once
// The table's random numbers: xoshiro256** seeded through splitmix64. Written out here rather than
// taken from <random>, whose distributions give different numbers on different standard
// libraries; a seed must give the same deal on every machine.

#include <cstdint>

namespace brovik::table {

inline std::uint64_t SplitMix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

class TableRng {
 public:
  explicit TableRng(std::uint64_t seed) {
    std::uint64_t sm = seed;
    for (auto& word : s_) word = SplitMix64(sm);
  }

  std::uint64_t Next() {
    const std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
  }

  // A uniform number in [0, bound), bound > 0, without modulo bias.
  std::uint64_t Below(std::uint64_t bound) {
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
    std::uint64_t v = Next();
    while (v >= limit) v = Next();
    return v % bound;
  }

  // A uniform integer in [lo, hi].
  int Between(int lo, int hi) {
    return lo + static_cast<int>(Below(static_cast<std::uint64_t>(hi - lo) + 1));
  }

 private:
  static std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  std::uint64_t s_[4] = {};
};

// The seed of game number `gameNumber` (1-based) of a session started with `sessionSeed`. The
// first game uses the session seed itself, so "seed 3" means the same deal everywhere.
inline std::uint64_t GameSeed(std::uint64_t sessionSeed, int gameNumber) {
  if (gameNumber <= 1) return sessionSeed;
  std::uint64_t s = sessionSeed ^ (0xA5A5A5A5ULL * static_cast<std::uint64_t>(gameNumber));
  return SplitMix64(s);
}

}  // namespace brovik::table
