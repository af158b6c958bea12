// sound-synth: synthesizes one of the game's sounds into a 16-bit mono WAV file.
//
//   sound-synth NAME OUT.wav      NAME: bgm_title, buttonclick, gameover, highscore,
//                                       tile_place2, tile_pop, tile_wind
//   sound-synth --list            prints the names, one a line
//
// Additive and FM synthesis with envelopes, all from fixed seeds, so the output is the same on
// every run. Short effects stay at or under MAX_EFFECT_SECONDS (the MP3 encoder adds a few tens
// of milliseconds of padding and the game's effects must stay under half a second), fade in and
// out over a few milliseconds so they never click, and are brought to one loudness so no effect
// jumps out. The music is a loop: notes that ring past its end are folded back onto its start,
// so the seam is silent-free and click-free. Exit status 0 on success, 1 with one line on stderr.

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace
{

constexpr int RATE = 44100;
constexpr double TWO_PI = 2.0 * std::numbers::pi;
constexpr double MAX_EFFECT_SECONDS = 0.40;
// Loudness targets (RMS of the loudest 50 ms, in dBFS) and the peak ceiling.
constexpr double EFFECT_LOUDNESS_DB = -13.0;
constexpr double MUSIC_LOUDNESS_DB = -19.0;
constexpr double PEAK_CEILING = 0.89; // -1 dBFS
constexpr double FADE_IN_SECONDS = 0.003;
constexpr double FADE_OUT_SECONDS = 0.012;

using Buffer = std::vector<double>;

double noteHz(int midi)
{
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Deterministic white noise in [-1, 1].
class Noise
{
  public:
    explicit Noise(std::uint32_t seed) : state_(seed)
    {
    }
    double next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<double>(state_) / 2147483647.5 - 1.0;
    }

  private:
    std::uint32_t state_;
};

// State-variable band-pass filter; the centre may change every sample.
class BandPass
{
  public:
    double process(double input, double centreHz, double q)
    {
        double f = 2.0 * std::sin(std::numbers::pi * std::min(centreHz, RATE / 6.0) / RATE);
        double damping = 1.0 / q;
        double high = input - low_ - damping * band_;
        band_ += f * high;
        low_ += f * band_;
        return band_;
    }

  private:
    double low_ = 0.0;
    double band_ = 0.0;
};

// Adds fn(t) for t in [0, seconds) at start; samples past the end fold back to the start when
// wrap is set (loops), else they are dropped.
void addVoice(Buffer& out, double start, double seconds, bool wrap, const std::function<double(double)>& fn)
{
    auto first = static_cast<long>(std::lround(start * RATE));
    auto count = static_cast<long>(seconds * RATE);
    auto size = static_cast<long>(out.size());
    for (long i = 0; i < count; ++i)
    {
        long index = first + i;
        if (index >= size)
        {
            if (!wrap)
            {
                break;
            }
            index %= size;
        }
        out[static_cast<std::size_t>(index)] += fn(static_cast<double>(i) / RATE);
    }
}

double attackDecay(double t, double attack, double tau)
{
    double rise = attack > 0.0 ? std::min(1.0, t / attack) : 1.0;
    return rise * std::exp(-t / tau);
}

// An FM bell: a sine carrier whose modulation index fades faster than its level.
void addBell(Buffer& out, double start, double hz, double level, double tau, double ratio, double index,
             bool wrap = false)
{
    addVoice(out, start, tau * 6.0, wrap, [=](double t) {
        double mod = index * std::exp(-t / (tau * 0.35)) * std::sin(TWO_PI * hz * ratio * t);
        return level * attackDecay(t, 0.004, tau) * std::sin(TWO_PI * hz * t + mod);
    });
}

// A soft tone: fundamental plus a little second and third harmonic.
void addTone(Buffer& out, double start, double seconds, double hz, double level, double attack, double tau)
{
    addVoice(out, start, seconds, false, [=](double t) {
        double wave = std::sin(TWO_PI * hz * t) + 0.22 * std::sin(TWO_PI * 2.0 * hz * t) +
                      0.08 * std::sin(TWO_PI * 3.0 * hz * t);
        return level * attackDecay(t, attack, tau) * wave;
    });
}

Buffer makeButtonClick()
{
    Buffer out(static_cast<std::size_t>(0.09 * RATE), 0.0);
    // A short pitched tick with a falling pitch: reads as "tap", not as a beep.
    addVoice(out, 0.0, 0.09, false, [](double t) {
        // Phase of a pitch falling from 1600 Hz to 900 Hz with a 6 ms time constant.
        double phase = TWO_PI * (900.0 * t + 700.0 * 0.006 * (1.0 - std::exp(-t / 0.006)));
        return attackDecay(t, 0.0015, 0.014) * std::sin(phase) + 0.35 * attackDecay(t, 0.001, 0.005) *
                                                                      std::sin(TWO_PI * 3100.0 * t);
    });
    return out;
}

Buffer makeTilePop()
{
    Buffer out(static_cast<std::size_t>(0.16 * RATE), 0.0);
    // Picking a block up: a bubble whose pitch rises.
    addVoice(out, 0.0, 0.16, false, [](double t) {
        double sweep = 0.05;
        double phase = TWO_PI * (460.0 * t + 440.0 * (t - sweep * (1.0 - std::exp(-t / sweep))));
        return attackDecay(t, 0.004, 0.035) * (std::sin(phase) + 0.25 * std::sin(2.0 * phase));
    });
    return out;
}

Buffer makeTilePlace()
{
    Buffer out(static_cast<std::size_t>(0.24 * RATE), 0.0);
    // Dropping a block: a soft wooden knock (falling low body + band-passed noise + a hollow partial).
    addVoice(out, 0.0, 0.24, false, [](double t) {
        double phase = TWO_PI * (170.0 * t + 110.0 * 0.02 * (1.0 - std::exp(-t / 0.02)));
        return attackDecay(t, 0.002, 0.05) * std::sin(phase);
    });
    addVoice(out, 0.0, 0.24, false, [](double t) { return 0.35 * attackDecay(t, 0.001, 0.03) * std::sin(TWO_PI * 640.0 * t); });
    Noise noise(0x1234567u);
    BandPass filter;
    addVoice(out, 0.0, 0.05, false,
             [&](double t) { return 1.6 * attackDecay(t, 0.0008, 0.007) * filter.process(noise.next(), 1900.0, 2.5); });
    return out;
}

Buffer makeTileWind()
{
    double length = 0.32;
    Buffer out(static_cast<std::size_t>(length * RATE), 0.0);
    // A block flying back: a swell of filtered air whose colour rises and falls.
    Noise noise(0xBADC0DEu);
    BandPass filter;
    BandPass second;
    addVoice(out, 0.0, length, false, [&](double t) {
        double x = t / length;
        double swell = std::pow(std::sin(std::numbers::pi * x), 1.6);
        double centre = 500.0 + 2200.0 * std::sin(std::numbers::pi * std::pow(x, 0.8));
        double sample = filter.process(noise.next(), centre, 1.8);
        return swell * second.process(sample, centre * 1.1, 1.2);
    });
    return out;
}

Buffer makeHighScore()
{
    Buffer out(static_cast<std::size_t>(MAX_EFFECT_SECONDS * RATE), 0.0);
    // A rising major arpeggio of bells.
    constexpr std::array<int, 4> notes{72, 76, 79, 84};
    for (std::size_t i = 0; i < notes.size(); ++i)
    {
        double start = 0.065 * static_cast<double>(i);
        addBell(out, start, noteHz(notes[i]), i + 1 == notes.size() ? 0.9 : 0.7, 0.11, 2.0, 1.4);
        addBell(out, start, noteHz(notes[i] + 12), 0.15, 0.06, 3.0, 0.8);
    }
    return out;
}

Buffer makeGameOver()
{
    Buffer out(static_cast<std::size_t>(MAX_EFFECT_SECONDS * RATE), 0.0);
    // Three falling soft tones of a minor chord: the end, without alarm.
    constexpr std::array<int, 3> notes{67, 63, 60};
    for (std::size_t i = 0; i < notes.size(); ++i)
    {
        double start = 0.1 * static_cast<double>(i);
        double tau = i + 1 == notes.size() ? 0.12 : 0.07;
        addTone(out, start, MAX_EFFECT_SECONDS - start, noteHz(notes[i]), 0.8, 0.008, tau);
    }
    return out;
}

// The title music: a calm 12-bar loop (four chords three times) of pads, a soft bass and bells.
Buffer makeTitleMusic()
{
    constexpr double bpm = 72.0;
    constexpr double beat = 60.0 / bpm;
    constexpr int bars = 12;
    constexpr double bar = 4.0 * beat;
    Buffer out(static_cast<std::size_t>(bars * bar * RATE), 0.0);

    // Cmaj7, Am7, Fmaj7, G6 as MIDI notes (bass, then pad voices).
    constexpr std::array<std::array<int, 5>, 4> chords{{
        {36, 55, 59, 64, 67},
        {33, 55, 60, 64, 69},
        {29, 53, 57, 60, 64},
        {31, 55, 59, 62, 64},
    }};
    // Bell patterns per bar: offsets into the chord's upper notes (+12), -1 is a rest, on eighths.
    constexpr std::array<std::array<int, 8>, 3> patterns{{
        {1, -1, 3, 4, -1, 3, -1, -1},
        {4, 3, -1, 1, 2, -1, 3, -1},
        {2, -1, 4, -1, 3, 1, -1, -1},
    }};

    for (int b = 0; b < bars; ++b)
    {
        const auto& chord = chords[static_cast<std::size_t>(b % 4)];
        double start = b * bar;
        // Pad: two slightly detuned sines per note, slow attack, rings into the next bar.
        for (std::size_t v = 1; v < chord.size(); ++v)
        {
            double hz = noteHz(chord[v]);
            addVoice(out, start, bar + 1.6, true, [=](double t) {
                double env = std::min(1.0, t / 0.35) * (t < bar ? 1.0 : std::exp(-(t - bar) / 0.5));
                return 0.07 * env * (std::sin(TWO_PI * hz * 0.9985 * t) + std::sin(TWO_PI * hz * 1.0015 * t));
            });
        }
        // Bass on beats one and three.
        for (int k = 0; k < 2; ++k)
        {
            double hz = noteHz(chord[0] + 12);
            addVoice(out, start + 2.0 * k * beat, 2.0 * beat, true, [=](double t) {
                double release = std::min(1.0, (2.0 * beat - t) / 0.05);
                return 0.22 * release * attackDecay(t, 0.02, 0.9) *
                       (std::sin(TWO_PI * hz * t) + 0.3 * std::sin(TWO_PI * 2.0 * hz * t));
            });
        }
        // Bells, the pattern changing every four bars.
        const auto& pattern = patterns[static_cast<std::size_t>(b / 4)];
        for (std::size_t e = 0; e < pattern.size(); ++e)
        {
            if (pattern[e] < 0)
            {
                continue;
            }
            int note = chord[static_cast<std::size_t>(pattern[e])] + 12;
            addBell(out, start + static_cast<double>(e) * beat / 2.0, noteHz(note), 0.16, 0.35, 2.0, 0.9, true);
        }
    }

    // A soft echo, computed around the loop so the seam matches.
    auto delay = static_cast<std::size_t>(0.375 * RATE);
    Buffer echo(out.size(), 0.0);
    for (std::size_t pass = 0; pass < 3 * out.size(); ++pass)
    {
        std::size_t i = pass % out.size();
        echo[i] = out[i] + 0.3 * echo[(i + out.size() - delay) % out.size()];
    }
    return echo;
}

double loudestWindowRms(const Buffer& samples)
{
    auto window = static_cast<std::size_t>(0.05 * RATE);
    window = std::min(window, samples.size());
    double sum = 0.0;
    for (std::size_t i = 0; i < window; ++i)
    {
        sum += samples[i] * samples[i];
    }
    double best = sum;
    for (std::size_t i = window; i < samples.size(); ++i)
    {
        sum += samples[i] * samples[i] - samples[i - window] * samples[i - window];
        best = std::max(best, sum);
    }
    return window > 0 ? std::sqrt(best / static_cast<double>(window)) : 0.0;
}

// Scales to the loudness target (never past the peak ceiling) and fades the ends.
void finish(Buffer& samples, double loudnessDb, bool loop)
{
    double rms = loudestWindowRms(samples);
    double peak = 0.0;
    for (double s : samples)
    {
        peak = std::max(peak, std::abs(s));
    }
    if (rms <= 0.0 || peak <= 0.0)
    {
        return;
    }
    double gain = std::min(std::pow(10.0, loudnessDb / 20.0) / rms, PEAK_CEILING / peak);
    for (double& s : samples)
    {
        s *= gain;
    }
    if (loop)
    {
        return;
    }
    auto fadeIn = static_cast<std::size_t>(FADE_IN_SECONDS * RATE);
    auto fadeOut = static_cast<std::size_t>(FADE_OUT_SECONDS * RATE);
    for (std::size_t i = 0; i < fadeIn && i < samples.size(); ++i)
    {
        samples[i] *= static_cast<double>(i) / static_cast<double>(fadeIn);
    }
    for (std::size_t i = 0; i < fadeOut && i < samples.size(); ++i)
    {
        samples[samples.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(fadeOut);
    }
}

void putLe(std::vector<unsigned char>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
    {
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
    }
}

bool writeWav(const std::string& path, const Buffer& samples)
{
    std::vector<unsigned char> data;
    auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    data.insert(data.end(), {'R', 'I', 'F', 'F'});
    putLe(data, 36 + dataBytes, 4);
    data.insert(data.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    putLe(data, 16, 4);
    putLe(data, 1, 2); // PCM
    putLe(data, 1, 2); // mono
    putLe(data, RATE, 4);
    putLe(data, RATE * 2, 4);
    putLe(data, 2, 2);
    putLe(data, 16, 2);
    data.insert(data.end(), {'d', 'a', 't', 'a'});
    putLe(data, dataBytes, 4);
    for (double s : samples)
    {
        auto value = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0, 1.0) * 32767.0));
        putLe(data, static_cast<std::uint16_t>(value), 2);
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
    {
        std::fprintf(stderr, "sound-synth: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = std::fwrite(data.data(), 1, data.size(), file) == data.size();
    ok = std::fclose(file) == 0 && ok;
    if (!ok)
    {
        std::fprintf(stderr, "sound-synth: cannot write %s\n", path.c_str());
    }
    return ok;
}

struct SoundDef
{
    const char* name;
    Buffer (*make)();
    bool music;
};

constexpr std::array<SoundDef, 7> SOUNDS{{
    {"bgm_title", makeTitleMusic, true},
    {"buttonclick", makeButtonClick, false},
    {"gameover", makeGameOver, false},
    {"highscore", makeHighScore, false},
    {"tile_place2", makeTilePlace, false},
    {"tile_pop", makeTilePop, false},
    {"tile_wind", makeTileWind, false},
}};

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0)
    {
        for (const SoundDef& sound : SOUNDS)
        {
            std::printf("%s\n", sound.name);
        }
        return 0;
    }
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: sound-synth NAME OUT.wav | sound-synth --list\n");
        return 1;
    }
    for (const SoundDef& sound : SOUNDS)
    {
        if (std::strcmp(argv[1], sound.name) == 0)
        {
            Buffer samples = sound.make();
            if (!sound.music && samples.size() > static_cast<std::size_t>(MAX_EFFECT_SECONDS * RATE))
            {
                std::fprintf(stderr, "sound-synth: %s is longer than %.2f s\n", sound.name, MAX_EFFECT_SECONDS);
                return 1;
            }
            finish(samples, sound.music ? MUSIC_LOUDNESS_DB : EFFECT_LOUDNESS_DB, sound.music);
            return writeWav(argv[2], samples) ? 0 : 1;
        }
    }
    std::fprintf(stderr, "sound-synth: unknown sound %s\n", argv[1]);
    return 1;
}
