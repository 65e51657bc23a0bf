// Writes Brovik's start-up sound: a short, soft three-note chime (G5, C6, E6 struck one after
// another, each a bell-like tone that dies away), as a mono 16-bit WAV file. The sound is
// computed, so every build makes the same file.
//
//   brovik-make-startup-sound OUTPUT.wav

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kSampleRate = 22050;
constexpr int kBitsPerSample = 16;
constexpr int kChannels = 1;
constexpr double kLengthSeconds = 1.3;

struct Note {
  double frequency;  // Hz
  double start;      // seconds from the beginning
  double loudness;   // relative
};
constexpr std::array<Note, 3> kNotes = {{
    {783.99, 0.00, 1.0},   // G5
    {1046.50, 0.11, 0.9},  // C6
    {1318.51, 0.22, 0.8},  // E6
}};

// A bell-like tone: the fundamental and two softer overtones, each fading at its own pace.
struct Partial {
  double ratio;      // of the note's frequency
  double amplitude;  // of the fundamental's
  double decay;      // seconds to fall to 1/e
};
constexpr std::array<Partial, 3> kPartials = {{
    {1.0, 1.0, 0.42},
    {2.0, 0.28, 0.18},
    {3.01, 0.10, 0.09},
}};
constexpr double kAttackSeconds = 0.004;  // rise from silence, so that a note does not click
constexpr double kReleaseSeconds = 0.15;  // fade of the whole sound at its end
constexpr double kPeakLevel = 0.55;       // of full scale, after normalising

std::vector<double> Synthesise() {
  const int frames = static_cast<int>(kLengthSeconds * kSampleRate);
  std::vector<double> signal(static_cast<std::size_t>(frames), 0.0);
  for (const Note& note : kNotes) {
    for (int i = static_cast<int>(note.start * kSampleRate); i < frames; ++i) {
      const double t = static_cast<double>(i) / kSampleRate - note.start;
      const double attack = std::min(1.0, t / kAttackSeconds);
      double sample = 0.0;
      for (const Partial& p : kPartials) {
        sample += p.amplitude * std::exp(-t / p.decay) *
                  std::sin(2.0 * std::numbers::pi * note.frequency * p.ratio * t);
      }
      signal[static_cast<std::size_t>(i)] += note.loudness * attack * sample;
    }
  }
  const int releaseFrames = static_cast<int>(kReleaseSeconds * kSampleRate);
  for (int k = 0; k < releaseFrames; ++k) {
    signal[static_cast<std::size_t>(frames - 1 - k)] *= static_cast<double>(k) / releaseFrames;
  }
  double peak = 0.0;
  for (double s : signal) peak = std::max(peak, std::abs(s));
  for (double& s : signal) s *= kPeakLevel / peak;
  return signal;
}

void PutLittleEndian(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::string WaveFile(const std::vector<double>& signal) {
  constexpr int kBytesPerFrame = kChannels * kBitsPerSample / 8;
  constexpr std::uint32_t kFormatChunkBytes = 16;
  constexpr std::uint32_t kPcmFormat = 1;
  constexpr double kFullScale = 32767.0;
  const auto dataBytes = static_cast<std::uint32_t>(signal.size() * kBytesPerFrame);
  std::string out;
  out += "RIFF";
  PutLittleEndian(out, 4 + (8 + kFormatChunkBytes) + (8 + dataBytes), 4);
  out += "WAVE";
  out += "fmt ";
  PutLittleEndian(out, kFormatChunkBytes, 4);
  PutLittleEndian(out, kPcmFormat, 2);
  PutLittleEndian(out, kChannels, 2);
  PutLittleEndian(out, kSampleRate, 4);
  PutLittleEndian(out, kSampleRate * kBytesPerFrame, 4);
  PutLittleEndian(out, kBytesPerFrame, 2);
  PutLittleEndian(out, kBitsPerSample, 2);
  out += "data";
  PutLittleEndian(out, dataBytes, 4);
  for (double s : signal) {
    const auto value = static_cast<std::int16_t>(std::lround(s * kFullScale));
    PutLittleEndian(out, static_cast<std::uint16_t>(value), 2);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " OUTPUT.wav\n";
    return 2;
  }
  const std::string wave = WaveFile(Synthesise());
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(wave.data(), static_cast<std::streamsize>(wave.size()));
  out.close();
  if (!out) {
    std::cerr << "cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
