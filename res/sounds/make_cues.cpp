// Writes the program's eight sound cues as 16-bit PCM mono WAV files into the
// directory given on the command line. Every sound is built from sine partials
// under smooth envelopes, so nothing starts or stops with a click.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
using Samples = std::vector<double>;

std::size_t Frames(double seconds) {
  return static_cast<std::size_t>(seconds * kRate + 0.5);
}

// A raised-cosine ramp: 0 at x = 0, 1 at x = 1, with no corner at either end.
double Ramp(double x) {
  return x <= 0 ? 0 : x >= 1 ? 1 : 0.5 - 0.5 * std::cos(std::numbers::pi * x);
}

struct Note {
  double start;                     // Seconds from the start of the cue.
  double length;                    // Seconds, release included.
  std::vector<double> frequencies;  // Partials sounded together.
  double level = 1;
  double attack = 0.008;
  double release = 0.03;
  double decay = 0;     // Exponential decay rate per second; 0 holds the level.
  double overtone = 0;  // Level of each partial's second harmonic, for a rounder tone.
};

// Adds the note into out, growing it as needed.
void Add(Samples& out, const Note& note) {
  const std::size_t first = Frames(note.start);
  const std::size_t count = Frames(note.length);
  if (out.size() < first + count) out.resize(first + count, 0.0);
  for (std::size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double envelope = note.level * Ramp(t / note.attack) * Ramp((note.length - t) / note.release) *
                            std::exp(-note.decay * t);
    double v = 0;
    for (double f : note.frequencies) {
      v += std::sin(2 * std::numbers::pi * f * t) + note.overtone * std::sin(4 * std::numbers::pi * f * t);
    }
    out[first + i] += envelope * v / static_cast<double>(note.frequencies.size());
  }
}

// Scales the cue so that its loudest sample reaches peak.
void Normalise(Samples& s, double peak) {
  double loudest = 0;
  for (double v : s) loudest = std::max(loudest, std::abs(v));
  if (loudest > 0) {
    for (double& v : s) v *= peak / loudest;
  }
}

void PutLe(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

bool WriteWav(const std::string& path, const Samples& samples) {
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::string file = "RIFF";
  PutLe(file, 36 + dataBytes, 4);
  file += "WAVEfmt ";
  PutLe(file, 16, 4);  // Format chunk size.
  PutLe(file, 1, 2);   // PCM.
  PutLe(file, 1, 2);   // Mono.
  PutLe(file, kRate, 4);
  PutLe(file, kRate * 2, 4);  // Bytes per second.
  PutLe(file, 2, 2);          // Bytes per frame.
  PutLe(file, 16, 2);         // Bits per sample.
  file += "data";
  PutLe(file, dataBytes, 4);
  for (double v : samples) {
    const long q = std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
    PutLe(file, static_cast<std::uint32_t>(static_cast<std::int16_t>(q)) & 0xffff, 2);
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(file.data(), static_cast<std::streamsize>(file.size()));
  return static_cast<bool>(out);
}

// A connection found: a short burst of dial tone, then three touch-tone digits.
Samples Dial() {
  Samples s;
  Add(s, {.start = 0, .length = 0.25, .frequencies = {350, 440}, .release = 0.02});
  const double digits[][2] = {{770, 1336}, {697, 1209}, {852, 1477}};  // 5, 1, 9.
  double t = 0.30;
  for (const auto& d : digits) {
    Add(s, {.start = t, .length = 0.12, .frequencies = {d[0], d[1]}, .attack = 0.005, .release = 0.015});
    t += 0.17;
  }
  Normalise(s, 0.45);
  return s;
}

// Authentication under way: three rising notes (D, F sharp, A).
Samples Auth() {
  Samples s;
  const double notes[] = {587.33, 739.99, 880.0};
  for (int i = 0; i < 3; ++i) {
    Add(s, {.start = 0.17 * i, .length = 0.15, .frequencies = {notes[i]}, .overtone = 0.25});
  }
  Normalise(s, 0.45);
  return s;
}

// Authenticated: a quick fourth upwards.
Samples AuthOk() {
  Samples s;
  Add(s, {.start = 0, .length = 0.12, .frequencies = {880.0}, .overtone = 0.2});
  Add(s, {.start = 0.13, .length = 0.17, .frequencies = {1174.66}, .release = 0.06, .overtone = 0.2});
  Normalise(s, 0.45);
  return s;
}

// On line: a C major chord spread from the bottom up, ringing out.
Samples Online() {
  Samples s;
  const double notes[] = {523.25, 659.25, 783.99, 1046.5};
  for (int i = 0; i < 4; ++i) {
    Add(s, {.start = 0.04 * i,
            .length = 0.8 - 0.04 * i,
            .frequencies = {notes[i]},
            .attack = 0.01,
            .release = 0.15,
            .decay = 2.5,
            .overtone = 0.3});
  }
  Normalise(s, 0.45);
  return s;
}

// Hung up: a falling fifth, the second note sinking a little as it fades.
Samples Hangup() {
  Samples s;
  Add(s, {.start = 0, .length = 0.2, .frequencies = {783.99}, .overtone = 0.25});
  Samples low(Frames(0.28), 0.0);
  double phase = 0;
  for (std::size_t i = 0; i < low.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double f = 523.25 * std::pow(2.0, -t / 0.28 / 6);  // Down a whole tone over the note.
    phase += 2 * std::numbers::pi * f / kRate;
    low[i] = Ramp(t / 0.008) * Ramp((0.28 - t) / 0.1) * (std::sin(phase) + 0.25 * std::sin(2 * phase)) / 1.25;
  }
  const std::size_t offset = Frames(0.22);
  s.resize(offset + low.size(), 0.0);
  for (std::size_t i = 0; i < low.size(); ++i) s[offset + i] += low[i];
  Normalise(s, 0.45);
  return s;
}

// Traffic: a soft, quickly damped tick, repeated up to every 70 ms, so quiet.
Samples SndRcv() {
  Samples s;
  Add(s, {.start = 0, .length = 0.03, .frequencies = {1800}, .attack = 0.002, .release = 0.01, .decay = 90});
  Normalise(s, 0.12);
  return s;
}

// Ten more minutes on line: two bell strokes, high then lower, with the
// inharmonic partial that makes a bell.
Samples Remind() {
  Samples s;
  Add(s, {.start = 0,
          .length = 0.7,
          .frequencies = {1318.51, 1318.51 * 2.76},
          .attack = 0.004,
          .release = 0.2,
          .decay = 4});
  Add(s, {.start = 0.3,
          .length = 0.9,
          .frequencies = {1046.5, 1046.5 * 2.76},
          .attack = 0.004,
          .release = 0.3,
          .decay = 3.5});
  Normalise(s, 0.4);
  return s;
}

// The automatic hang-up is coming: four high-low beeps, harder edged.
Samples AutoHu() {
  Samples s;
  for (int i = 0; i < 4; ++i) {
    Add(s, {.start = 0.175 * i,
            .length = 0.14,
            .frequencies = {i % 2 == 0 ? 960.0 : 770.0},
            .attack = 0.006,
            .release = 0.02,
            .overtone = 0.4});
  }
  Normalise(s, 0.5);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT-DIRECTORY\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  const struct {
    const char* name;
    Samples (*make)();
  } cues[] = {{"Dial.wav", Dial},     {"Auth.wav", Auth},     {"AuthOk.wav", AuthOk}, {"Online.wav", Online},
              {"Hangup.wav", Hangup}, {"SndRcv.wav", SndRcv}, {"Remind.wav", Remind}, {"AutoHu.wav", AutoHu}};
  for (const auto& cue : cues) {
    if (!WriteWav(dir + "/" + cue.name, cue.make())) {
      std::fprintf(stderr, "cannot write %s/%s\n", dir.c_str(), cue.name);
      return 1;
    }
  }
  return 0;
}
