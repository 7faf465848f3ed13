/*
 * Synthesises five eight-second loops from sine waves and filtered noise and packs them as WAV
 * bytes. A request enters at music_loop_wav, which finds the generator in makers(), runs it into a
 * buffer of kSamples doubles and passes that to to_wav. The generators mix by adding into the
 * buffer, so levels are kept low and to_wav clips whatever still exceeds 1. Finished files stay in
 * a static map behind a mutex, so a loop is normally computed once per process.
 */
#include "api/focus/music_loops.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <numbers>
#include <vector>

namespace tavrel::api {

namespace {

constexpr int kRate = 22050;
constexpr double kLoopSeconds = 8.0;  // every tone below repeats a whole number of times in it
// 22050 samples a second for 8 seconds gives 176400, the length of each generator's buffer.
constexpr int kSamples = static_cast<int>(kRate * kLoopSeconds);
constexpr double kTwoPi = 2 * std::numbers::pi;

using Samples = std::vector<double>;

// A note's frequency rounded to a whole number of cycles per loop, so the loop has no seam.
double tone(double midi_note) {
  // MIDI note 69 is 440 Hz and 12 notes make an octave. Note 60 is about 261.6256 Hz, or 2093.005
  // cycles per loop; rounding to 2093 gives 261.625 Hz. The shift is at most 1/16 Hz.
  const double hz = 440.0 * std::pow(2.0, (midi_note - 69) / 12.0);
  return std::round(hz * kLoopSeconds) / kLoopSeconds;
}

// Adds a note from `start` for `length` seconds with a soft attack and a decay that ends at silence.
void add_note(Samples& out, double start, double length, double hz, double level, double harmonic = 0.0) {
  const int first = static_cast<int>(start * kRate);
  const int count = static_cast<int>(length * kRate);
  // The attack is a tenth of the note but at most 441 samples (20 ms), and at least 1 so the
  // division by it below is defined.
  const int attack = std::max(1, std::min(count / 10, kRate / 50));
  for (int i = 0; i < count && first + i < kSamples; ++i) {
    // Time runs from the start of the loop, not of the note, so notes of equal pitch stay in phase
    // wherever they begin.
    const double t = static_cast<double>(first + i) / kRate;
    const double rise = std::min(1.0, static_cast<double>(i) / attack);
    const double fall = 1.0 - static_cast<double>(i) / count;
    const double wave = std::sin(kTwoPi * hz * t) + harmonic * std::sin(kTwoPi * 2 * hz * t);
    out[first + i] += level * rise * fall * fall * wave;
  }
}

// Smoothed noise from a fixed seed, so every start makes the same loop.
Samples soft_noise(double smoothing) {
  Samples out(kSamples);
  std::uint32_t state = 12345;
  double low = 0;
  for (auto& s : out) {
    state = state * 1664525u + 1013904223u;
    // The top 24 bits of the state are scaled to the range from -1 up to, but not including, 1.
    const double white = static_cast<double>(state >> 8) / (1u << 24) * 2.0 - 1.0;
    // A one-pole low-pass filter: each step closes the given fraction of the gap to the new value,
    // so 0.02 rumbles like wind while 0.3 keeps more hiss.
    low += smoothing * (white - low);
    s = low;
  }
  return out;
}

// A slow swell that completes `cycles` rounds per loop.
double swell(int i, int cycles) {
  // Starts at 0, reaches 1 half a round later and is periodic, so an index beyond kSamples is
  // valid; ambient() relies on that.
  return 0.5 - 0.5 * std::cos(kTwoPi * cycles * i / kSamples);
}

Samples lofi() {
  Samples out(kSamples);
  const std::array<std::array<double, 4>, 4> chords{{{57, 60, 64, 67}, {53, 57, 60, 64}, {55, 59, 62, 65}, {52, 55, 59, 64}}};
  for (int c = 0; c < 4; ++c) {
    for (double note : chords[c]) add_note(out, c * 2.0, 2.0, tone(note), 0.09, 0.3);
    // The chord's first note, an octave lower, sounds twice per two-second chord, softer the
    // second time.
    add_note(out, c * 2.0, 1.0, tone(chords[c][0] - 12), 0.18);
    add_note(out, c * 2.0 + 1.0, 1.0, tone(chords[c][0] - 12), 0.12);
  }
  auto hiss = soft_noise(0.3);
  for (int i = 0; i < kSamples; ++i) out[i] += 0.015 * hiss[i];
  return out;
}

Samples classical() {
  Samples out(kSamples);
  const std::array<double, 16> line{60, 64, 67, 72, 59, 62, 67, 71, 57, 60, 64, 69, 53, 57, 60, 65};
  for (int n = 0; n < 16; ++n) add_note(out, n * 0.5, 0.5, tone(line[n]), 0.22, 0.2);
  // Every fourth melody note, an octave down, is held under its group of four.
  for (int b = 0; b < 4; ++b) add_note(out, b * 2.0, 2.0, tone(line[b * 4] - 12), 0.15);
  return out;
}

Samples ambient() {
  Samples out(kSamples);
  const std::array<double, 4> pad{48, 55, 60, 64};
  for (int i = 0; i < kSamples; ++i) {
    const double t = static_cast<double>(i) / kRate;
    double s = 0;
    for (std::size_t k = 0; k < pad.size(); ++k) {
      // The swells are a quarter loop apart, so while single voices come and go the four gains
      // always add up to 2.8.
      s += std::sin(kTwoPi * tone(pad[k]) * t) * (0.4 + 0.6 * swell(i + static_cast<int>(k) * kSamples / 4, 1));
    }
    out[i] = 0.08 * s;
  }
  return out;
}

Samples nature() {
  auto wind = soft_noise(0.02);
  Samples out(kSamples);
  for (int i = 0; i < kSamples; ++i) out[i] = 1.5 * wind[i] * (0.5 + 0.5 * swell(i, 2));
  // Bird calls: short rising chirps.
  for (double start : {1.0, 1.25, 4.5, 4.7, 6.2}) {
    const int first = static_cast<int>(start * kRate);
    const int count = kRate / 10;
    double phase = 0;
    for (int i = 0; i < count; ++i) {
      const double progress = static_cast<double>(i) / count;
      // Phase is accumulated because the pitch slides from 2600 towards 4000 Hz; multiplying time
      // by a changing frequency would bend the sweep.
      phase += kTwoPi * (2600 + 1400 * progress) / kRate;
      out[first + i] += 0.12 * std::sin(std::numbers::pi * progress) * std::sin(phase);
    }
  }
  return out;
}

Samples electronic() {
  Samples out(kSamples);
  const int beat = kRate / 2;  // 120 beats a minute
  for (int b = 0; b < kSamples / beat; ++b) {
    double phase = 0;
    for (int i = 0; i < beat / 2; ++i) {
      const double progress = static_cast<double>(i) / (beat / 2);
      phase += kTwoPi * (110 - 70 * progress) / kRate;
      out[b * beat + i] += 0.45 * (1 - progress) * (1 - progress) * std::sin(phase);
    }
    const std::array<double, 4> bass{45, 45, 48, 43};
    // The bass fills the second half of each beat, after the drum's falling tone, and changes note
    // every four beats.
    add_note(out, b * 0.5 + 0.25, 0.25, tone(bass[(b / 4) % 4]), 0.2, 0.5);
  }
  return out;
}

void put_le(std::string& out, std::uint32_t value, int bytes) {
  // WAV numbers are little-endian, so the low byte goes first whatever the host's order: 22050
  // (0x5622) becomes 22 56 00 00.
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

std::string to_wav(const Samples& samples) {
  const std::uint32_t data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::string out;
  out.reserve(44 + data_bytes);
  out += "RIFF";
  // Counts what follows this field: the remaining 36 header bytes plus the samples, 352836 for a
  // full loop.
  put_le(out, 36 + data_bytes, 4);
  out += "WAVEfmt ";
  put_le(out, 16, 4);
  put_le(out, 1, 2);  // PCM
  put_le(out, 1, 2);  // mono
  put_le(out, kRate, 4);
  put_le(out, kRate * 2, 4);
  put_le(out, 2, 2);
  put_le(out, 16, 2);
  out += "data";
  put_le(out, data_bytes, 4);
  for (double s : samples) {
    // Clamping before scaling keeps loud mixes within 16 bits; the largest value is 32000.
    const auto value = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0, 1.0) * 32000));
    put_le(out, static_cast<std::uint16_t>(value), 2);
  }
  return out;
}

const std::map<std::string_view, std::function<Samples()>>& makers() {
  // Names here must match kMusicTypes: one listed only there would pass is_music_type yet yield an
  // empty file.
  static const std::map<std::string_view, std::function<Samples()>> all{
      {"lofi", lofi}, {"classical", classical}, {"ambient", ambient}, {"nature", nature}, {"electronic", electronic}};
  return all;
}

}  // namespace

bool is_music_type(std::string_view type) {
  return std::find(std::begin(kMusicTypes), std::end(kMusicTypes), type) != std::end(kMusicTypes);
}

const std::string& music_loop_wav(std::string_view type) {
  static const std::string none;
  static std::mutex mutex;
  static std::map<std::string_view, std::string> made;
  auto maker = makers().find(type);
  if (maker == makers().end()) return none;
  std::lock_guard lock(mutex);
  // Keyed by the maker's own literal, not by the argument, whose text may vanish after the call.
  // Map nodes do not move and none is erased, so the returned reference stays valid.
  auto& wav = made[maker->first];
  // An entry left empty by a throwing generator is tried again on the next call. The lock is held
  // during synthesis, so other callers wait, even for another type.
  if (wav.empty()) wav = to_wav(maker->second());
  return wav;
}

}  // namespace tavrel::api
