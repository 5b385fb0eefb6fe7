// The sample demo's synthesised music and its MP3 encoding.
#include "tools/sample/soundtrack.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

// Builds the demo's music by adding drum, bass, pad, arpeggio and lead notes into two float
// channels, then fades, limits and interleaves them into 16-bit samples. The usual path is
// soundtrack_samples, then wav_bytes, then mp3_encode, which runs the external lame program on
// temporary files. The snare and the hats draw from one noise generator, so adding, removing or
// reordering a hit changes the noise of the later ones. require_lame stands apart from that path
// and can be called first to fail early. The lame process inherits this process's environment
// through environ.
extern char** environ;

namespace zarvo::tools::sample {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kBeat = kBeatMs / 1000.0f;
constexpr float kBar = 4 * kBeat;

// A minor: Am, F, C, G, one chord a bar, as MIDI notes of root, third and fifth.
constexpr int kChords[4][3] = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}};

// Equal temperament around A4, note 69 at 440 Hz: note 57 is twelve semitones lower and gives 220
// Hz.
float midi_hz(int note) {
  return 440.0f * std::pow(2.0f, float(note - 69) / 12.0f);
}

// The demo's noise: its own generator, so the music is the same on every run.
struct Noise {
  uint32_t x = 22222;
  float next() {
    // The unsigned multiplication wraps by design. The top 24 bits become the result, which a
    // float holds exactly, in the range -1 up to but not including 1.
    x = x * 1664525u + 1013904223u;
    return float(x >> 8) / float(1 << 23) - 1.0f;
  }
};

struct Mix {
  std::vector<float> left, right;
  void add(int64_t i, float v, float pan) {  // pan -1 left .. 1 right
    // Frames outside the track are dropped, so instruments may write tails past the end without
    // checking. The channels must already have their final, equal size.
    if (i < 0 || i >= int64_t(left.size())) return;
    left[size_t(i)] += v * (1 - pan) * 0.5f;
    right[size_t(i)] += v * (1 + pan) * 0.5f;
  }
};

// Seconds to a frame index, rounded to the nearest: 0.25 s is frame 11025.
int64_t at(float seconds) {
  return int64_t(std::lround(seconds * kSampleRate));
}

void kick(Mix& m, float t, float gain) {
  float phase = 0;
  for (int64_t i = 0; i < at(0.4f); ++i) {
    const float s = float(i) / kSampleRate;
    // The pitch falls from 155 Hz towards 45 Hz. Summing the phase step by step keeps the wave
    // continuous while the frequency changes.
    phase += 2 * kPi * (45 + 110 * std::exp(-s * 30)) / kSampleRate;
    m.add(at(t) + i, gain * std::sin(phase) * std::exp(-s * 7), 0);
  }
}

void snare(Mix& m, Noise& noise, float t, float gain) {
  float last = 0;
  for (int64_t i = 0; i < at(0.25f); ++i) {
    const float s = float(i) / kSampleRate;
    const float n = noise.next();
    const float bright = n - last;  // a first difference lifts the highs
    last = n;
    const float tone = std::sin(2 * kPi * 185 * s) * std::exp(-s * 30);
    m.add(at(t) + i, gain * (bright * 0.6f * std::exp(-s * 18) + tone * 0.5f), 0.1f);
  }
}

void hat(Mix& m, Noise& noise, float t, float gain, float pan) {
  float a = 0, b = 0;
  for (int64_t i = 0; i < at(0.06f); ++i) {
    const float s = float(i) / kSampleRate;
    const float n = noise.next();
    // This difference can reach 4 in size, when the three draws alternate between extremes; the
    // 0.25 below brings it back to the range of one draw.
    const float h = n - 2 * a + b;  // second difference: only the hiss is left
    b = a;
    a = n;
    m.add(at(t) + i, gain * h * 0.25f * std::exp(-s * 70), pan);
  }
}

// A saw through a one-pole low-pass whose cut-off falls with the note: plucked bass and pads.
void saw(Mix& m, float t, float length, float hz, float gain, float pan, float attack, float cutoff,
         float detune) {
  // The extra 0.3 s holds the release: at its end the envelope is down to about 1%.
  const int64_t n = at(length + 0.3f);
  float low = 0, p1 = 0, p2 = 0;
  for (int64_t i = 0; i < n; ++i) {
    const float s = float(i) / kSampleRate;
    // The phases count cycles and are wrapped to 0..1. With a detune of 0.004 a 220 Hz note sounds
    // at 220.88 and 219.12 Hz, a slow beating of 1.76 Hz.
    p1 += hz * (1 + detune) / kSampleRate;
    p2 += hz * (1 - detune) / kSampleRate;
    p1 -= std::floor(p1);
    p2 -= std::floor(p2);
    const float raw = (2 * p1 - 1) + (2 * p2 - 1);
    const float env = std::min(1.0f, s / attack) * (s < length ? 1 : std::exp(-(s - length) * 15));
    // The cut-off slides from its full value to 30% of it. For 1400 Hz the coefficient starts near
    // 0.2 and sinks towards 0.06; the cap at 1 stops the filter from overshooting its input.
    const float k =
        std::min(1.0f, 2 * kPi * cutoff * (0.3f + 0.7f * std::exp(-s * 6)) / kSampleRate);
    low += (raw - low) * k;
    m.add(at(t) + i, gain * 0.5f * low * env, pan);
  }
}

void pluck(Mix& m, float t, float hz, float gain, float pan) {
  for (int64_t i = 0; i < at(0.35f); ++i) {
    const float s = float(i) / kSampleRate;
    // The second sine is the third harmonic, which leans the tone towards a square wave.
    const float sq = std::sin(2 * kPi * hz * s) + 0.3f * std::sin(6 * kPi * hz * s);
    m.add(at(t) + i, gain * sq * std::exp(-s * 9), pan);
  }
}

void lead(Mix& m, float t, float length, float hz, float gain) {
  for (int64_t i = 0; i < at(length + 0.2f); ++i) {
    const float s = float(i) / kSampleRate;
    const float vibrato = 1 + 0.004f * std::sin(2 * kPi * 5.5f * s) * std::min(1.0f, s * 3);
    // A 20 ms rise avoids a click at the start; past the note's length the level decays through
    // the 0.2 s tail.
    const float env = std::min(1.0f, s / 0.02f) * (s < length ? 1 : std::exp(-(s - length) * 20));
    const float ph = 2 * kPi * hz * vibrato * s;
    m.add(at(t) + i, gain * env * (std::sin(ph) + 0.25f * std::sin(2 * ph)), -0.2f);
  }
}

// Sections of 8 s (four bars): which instruments play.
struct Section {
  bool kick, snare, hats, bass, lead, arp;
};
constexpr Section kSections[] = {
    {false, false, false, false, false, true},  // 0 s: pad and arpeggio
    {true, false, false, true, false, true},    // 8 s: the beat comes in
    {true, true, true, true, false, true},      // 16 s
    {true, true, true, true, true, true},       // 24 s
    {false, false, true, false, false, true},   // 32 s: breakdown
    {true, true, true, true, false, true},      // 40 s
    {true, true, true, true, true, true},       // 48 s
    {true, false, false, true, false, false},   // 56 s: the end
};

// The lead's tune over four bars: (beat, length in beats, note); 0 marks the end.
constexpr int kTune[][3] = {{0, 2, 76}, {2, 1, 74},  {3, 1, 72},  {4, 3, 72},  {7, 1, 69},
                            {8, 2, 67}, {10, 2, 72}, {12, 3, 71}, {15, 1, 74}, {0, 0, 0}};

}  // namespace

std::vector<int16_t> soundtrack_samples(int32_t duration_ms) {
  const float duration = float(duration_ms) / 1000.0f;
  Mix m;
  m.left.assign(size_t(at(duration)), 0);
  m.right.assign(m.left.size(), 0);
  Noise noise;
  // A part bar counts as a whole one: 5 s gives three bars, and Mix::add discards what falls past
  // the end.
  const int bars = int(std::ceil(duration / kBar));
  for (int bar = 0; bar < bars; ++bar) {
    const float t0 = float(bar) * kBar;
    // Four bars share a row, and the last row serves any time beyond the table: bar 34 would be
    // row 8 and is held at row 7.
    const Section& sec = kSections[std::min<size_t>(size_t(bar / 4), std::size(kSections) - 1)];
    const int* chord = kChords[bar % 4];
    const bool last = bar == bars - 1;
    // Pad: the chord on two detuned saws, spread left to right.
    for (int n = 0; n < 3; ++n) {
      // The 0.3 s release overlaps the next bar's 0.3 s attack, so the chords cross-fade. The
      // final bar lets go at 1.8 s.
      saw(m, t0, kBar * (last ? 0.9f : 1.0f), midi_hz(chord[n]), 0.07f, float(n - 1) * 0.6f, 0.3f,
          1400, 0.004f);
    }
    for (int beat = 0; beat < 4; ++beat) {
      const float tb = t0 + float(beat) * kBeat;
      if (sec.kick) kick(m, tb, 0.9f);
      if (sec.snare && beat % 2 == 1) snare(m, noise, tb, 0.45f);
      if (sec.hats) {
        hat(m, noise, tb + kBeat / 2, 0.5f, 0.3f);
        hat(m, noise, tb + kBeat / 4 * 3, 0.25f, -0.3f);
      }
      if (sec.bass) {
        for (int e = 0; e < 2; ++e) {
          // The root two octaves down; the bar's last eighth jumps up one octave. For Am that is
          // note 33, then 45.
          const int note = chord[0] - 24 + (e == 1 && beat == 3 ? 12 : 0);
          saw(m, tb + float(e) * kBeat / 2, kBeat / 2 * 0.8f, midi_hz(note), 0.35f, 0, 0.005f, 700,
              0.002f);
        }
      }
    }
    if (sec.arp) {
      // Sixteenths up and down the chord, two octaves up, with a dotted-eighth echo.
      constexpr int kOrder[8] = {0, 1, 2, 3, 4, 3, 2, 1};
      for (int s = 0; s < 16; ++s) {
        const int step = kOrder[s % 8];
        // Steps 3 and 4 wrap to the root and third an octave higher. Am climbs 69, 72, 76, 81, 84
        // and comes back down.
        const int note = chord[step % 3] + 12 * (step / 3) + 12;
        const float ts = t0 + float(s) * kBeat / 4;
        const float pan = (s % 2 == 0) ? -0.5f : 0.5f;
        pluck(m, ts, midi_hz(note), 0.12f, pan);
        pluck(m, ts + kBeat * 0.75f, midi_hz(note), 0.05f, -pan);
      }
    }
    if (sec.lead) {
      for (int i = 0; kTune[i][1] != 0; ++i) {
        // A row plays only in the bar its beat falls in: beat 7 belongs to bar 1 of the four and
        // starts on its fourth beat, 1.5 s in.
        if (kTune[i][0] / 4 != bar % 4) continue;
        lead(m, t0 + float(kTune[i][0] % 4) * kBeat, float(kTune[i][1]) * kBeat * 0.9f,
             midi_hz(kTune[i][2]), 0.16f);
      }
    }
  }
  // Fade in over the first bar and out over the last, then a soft limiter.
  std::vector<int16_t> out(m.left.size() * 2);
  const float fade_in = kBar, fade_out = 2 * kBar;
  for (size_t i = 0; i < m.left.size(); ++i) {
    const float s = float(i) / kSampleRate;
    // The smallest gain wins, so the fades may overlap on a short track. The start is at 0.3, not
    // silence; the fade-out takes the last two bars, so one second before the end the gain is
    // 0.25.
    const float g = std::min({1.0f, 0.3f + 0.7f * s / fade_in, (duration - s) / fade_out});
    // tanh stays within -1..1, so however many notes pile up the result fits 16 bits.
    out[2 * i] = int16_t(std::lround(std::tanh(m.left[i] * g * 1.2f) * 30000));
    out[2 * i + 1] = int16_t(std::lround(std::tanh(m.right[i] * g * 1.2f) * 30000));
  }
  return out;
}

std::vector<uint8_t> wav_bytes(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> out;
  auto put = [&out](uint32_t v, int bytes) {
    // Low byte first, as RIFF requires whatever the host's byte order.
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
  };
  auto tag = [&out](const char* four) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(four[i]));
  };
  const uint32_t data_bytes = uint32_t(samples.size() * 2);
  out.reserve(44 + data_bytes);
  tag("RIFF");
  // The RIFF size leaves out its own tag and size field: the 44-byte header less 8.
  put(36 + data_bytes, 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);
  put(1, 2);  // PCM
  put(2, 2);  // stereo
  put(kSampleRate, 4);
  // Bytes per second: four bytes a frame, two channels of two bytes, which is also the block size
  // written next.
  put(kSampleRate * 4, 4);
  put(4, 2);
  put(16, 2);
  tag("data");
  put(data_bytes, 4);
  for (const int16_t s : samples) put(uint16_t(s), 2);
  return out;
}

void require_lame() {
  // The search posix_spawnp makes: PATH's folders in order, an empty one being the current
  // folder, and the system's default path when PATH is unset.
  const char* env = std::getenv("PATH");
  const std::string path = env != nullptr ? env : "/bin:/usr/bin";
  size_t begin = 0;
  // The test includes the end of the string so that an empty last entry is seen: "/bin:" gives
  // "/bin", then the current folder.
  while (begin <= path.size()) {
    size_t end = path.find(':', begin);
    if (end == std::string::npos) end = path.size();
    const std::string folder = end > begin ? path.substr(begin, end - begin) : ".";
    const std::filesystem::path candidate = std::filesystem::path(folder) / "lame";
    std::error_code ec;
    // The file type is checked too, because a folder named lame can also pass the X_OK test. With
    // the error code, an unreadable entry counts as no match instead of throwing.
    if (std::filesystem::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0) {
      return;
    }
    begin = end + 1;
  }
  throw std::runtime_error(
      "the sample's music is encoded with lame, which is not on PATH: install it (the Debian "
      "package \"lame\") and run again");
}

std::vector<uint8_t> mp3_encode(const std::vector<uint8_t>& wav) {
  namespace fs = std::filesystem;
  std::string folder_template = (fs::temp_directory_path() / "zarvo_sample_XXXXXX").string();
  // mkdtemp replaces the X characters in place, so the string must be writable and is read only
  // afterwards.
  if (::mkdtemp(folder_template.data()) == nullptr) {
    throw std::runtime_error("cannot make a temporary folder for the music");
  }
  const fs::path folder = folder_template;
  const std::string wav_path = (folder / "music.wav").string();
  const std::string mp3_path = (folder / "music.mp3").string();
  // Removes the folder on every way out, exceptions included. The error is swallowed because a
  // destructor must not throw during unwinding.
  struct Cleanup {
    fs::path folder;
    ~Cleanup() {
      std::error_code ignored;
      fs::remove_all(folder, ignored);
    }
  } cleanup{folder};
  // The temporary stream closes at the end of this statement, so the data is flushed before lame
  // opens the file.
  std::ofstream(wav_path, std::ios::binary)
      .write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));

  // Constant bit rate, and no tag that could carry the time or the encoder's build.
  const char* argv[] = {"lame",           "--quiet",        "-b",   "192", "--noreplaygain",
                        wav_path.c_str(), mp3_path.c_str(), nullptr};
  pid_t pid = 0;
  // No shell is involved, so spaces in the paths need no quoting. Failure comes back as a non-zero
  // error number, not as -1.
  if (posix_spawnp(&pid, "lame", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
    throw std::runtime_error("cannot run lame to encode the music (is it installed?)");
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    // Some systems report a failed exec only as the child's exit status 127, hence the same
    // message as above.
    throw std::runtime_error(WIFEXITED(status) && WEXITSTATUS(status) == 127
                                 ? "cannot run lame to encode the music (is it installed?)"
                                 : "lame failed to encode the music");
  }
  std::ifstream in(mp3_path, std::ios::binary);
  std::vector<uint8_t> mp3((std::istreambuf_iterator<char>(in)), {});
  // A file that could not be opened also reads as empty, so this covers both cases.
  if (mp3.empty()) throw std::runtime_error("lame wrote no music");
  return mp3;
}

}  // namespace zarvo::tools::sample
