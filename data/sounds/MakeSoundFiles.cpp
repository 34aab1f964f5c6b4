// Build tool: writes the program's four event sounds as short wave files (16-bit PCM,
// mono, 22,050 Hz) into the folder given on the command line:
//   StartAuf.wav     a rising chime (start)
//   InfoSFT.wav      a soft single tone (information)
//   InfoFanfare.wav  four rising notes (fanfare)
//   EndeBYE.wav      a falling chime (end)
// The tones are sums of a few harmonics under a short attack and an exponential decay,
// so that they start and stop without clicks.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

struct Note {
    double frequency;  // Hz
    double seconds;
};

void AppendNote(std::vector<int16_t>& samples, const Note& note, double loudness) {
    const int n = static_cast<int>(note.seconds * kRate);
    const int attack = kRate / 200;  // 5 ms
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double envelope = std::exp(-4.0 * t / note.seconds);
        if (i < attack) envelope *= static_cast<double>(i) / attack;
        const int tail = n - i;
        if (tail < attack) envelope *= static_cast<double>(tail) / attack;
        const double w = 2.0 * kPi * note.frequency * t;
        const double v = std::sin(w) + 0.35 * std::sin(2.0 * w) + 0.15 * std::sin(3.0 * w);
        samples.push_back(static_cast<int16_t>(std::lround(v / 1.5 * loudness * 32767.0 * envelope)));
    }
}

void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, static_cast<uint16_t>(v));
    Put16(out, static_cast<uint16_t>(v >> 16));
}

void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

bool WriteWave(const std::string& path, const std::vector<Note>& notes, double loudness) {
    std::vector<int16_t> samples;
    for (const Note& note : notes) AppendNote(samples, note, loudness);
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, kRate);
    Put32(out, kRate * 2);
    Put16(out, 2);
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (int16_t s : samples) Put16(out, static_cast<uint16_t>(s));

    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const bool ok = WriteWave(folder + "StartAuf.wav", {{523.25, 0.16}, {659.25, 0.16}, {783.99, 0.32}}, 0.6) &&
                    WriteWave(folder + "InfoSFT.wav", {{880.0, 0.18}}, 0.4) &&
                    WriteWave(folder + "InfoFanfare.wav",
                              {{523.25, 0.11}, {659.25, 0.11}, {783.99, 0.11}, {1046.5, 0.35}}, 0.6) &&
                    WriteWave(folder + "EndeBYE.wav", {{783.99, 0.16}, {659.25, 0.16}, {523.25, 0.32}}, 0.6);
    if (!ok) {
        std::fprintf(stderr, "cannot write the sound files into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
