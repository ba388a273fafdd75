// SPDX-License-Identifier: MIT
// Writes the click the program plays at every press: 887 samples of 16-bit mono PCM at
// 8000 samples a second, in a plain 44-byte RIFF WAVE header (1818 bytes in all).
//
// The sound is a damped 1.6 kHz ring mixed with a little deterministic noise, under an
// envelope that reaches full scale within the first millisecond, falls below a tenth of
// full scale by 17 ms and below a hundredth by 45 ms, and then fades to near silence.
// Everything is computed from fixed constants, so the file is the same on every build.
//
// Usage: make_click_wav OUTPUT.wav
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRate = 8000;
constexpr int kSamples = 887;
constexpr double kPi = 3.14159265358979323846;

// Log-linear envelope through these (milliseconds, level) points.
struct Knee {
    double ms;
    double level;
};
constexpr std::array<Knee, 5> kEnvelope{{
    {0.0, 0.0},
    {0.5, 1.0},
    {16.0, 0.09},
    {44.0, 0.0085},
    {111.0, 0.0004},
}};

double Envelope(double ms) {
    if (ms <= kEnvelope[1].ms) return ms / kEnvelope[1].ms;  // linear attack from silence
    for (std::size_t i = 2; i < kEnvelope.size(); ++i) {
        if (ms <= kEnvelope[i].ms || i + 1 == kEnvelope.size()) {
            const Knee& a = kEnvelope[i - 1];
            const Knee& b = kEnvelope[i];
            const double f = (ms - a.ms) / (b.ms - a.ms);
            return std::exp(std::log(a.level) + f * (std::log(b.level) - std::log(a.level)));
        }
    }
    return 0.0;
}

void Put16(std::vector<unsigned char>& out, unsigned v) {
    out.push_back(static_cast<unsigned char>(v & 0xff));
    out.push_back(static_cast<unsigned char>((v >> 8) & 0xff));
}
void Put32(std::vector<unsigned char>& out, std::uint32_t v) {
    Put16(out, v & 0xffff);
    Put16(out, v >> 16);
}
void PutTag(std::vector<unsigned char>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.wav\n", argv[0]);
        return 2;
    }

    std::vector<double> raw(kSamples);
    std::uint32_t noise = 0x2545F491u;
    double peak = 0.0;
    for (int n = 0; n < kSamples; ++n) {
        noise = noise * 1664525u + 1013904223u;
        const double white =
            static_cast<double>(noise >> 8) / static_cast<double>(1u << 24) * 2 - 1;
        const double t = static_cast<double>(n) / kRate;
        const double ring = std::sin(2 * kPi * 1600.0 * t + 0.5 * kPi);
        raw[n] = Envelope(t * 1000.0) * (0.8 * ring + 0.2 * white);
        peak = std::max(peak, std::abs(raw[n]));
    }

    std::vector<unsigned char> wav;
    const std::uint32_t dataBytes = kSamples * 2;
    PutTag(wav, "RIFF");
    Put32(wav, 36 + dataBytes);
    PutTag(wav, "WAVE");
    PutTag(wav, "fmt ");
    Put32(wav, 16);
    Put16(wav, 1);          // PCM
    Put16(wav, 1);          // mono
    Put32(wav, kRate);      // samples per second
    Put32(wav, kRate * 2);  // bytes per second
    Put16(wav, 2);          // block align
    Put16(wav, 16);         // bits per sample
    PutTag(wav, "data");
    Put32(wav, dataBytes);
    for (double s : raw) {
        // Normalised so that the loudest sample is exactly full scale.
        const long v = std::lround(s / peak * 32767.0);
        Put16(wav, static_cast<unsigned>(static_cast<std::int16_t>(v)) & 0xffff);
    }

    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    const bool ok = std::fwrite(wav.data(), 1, wav.size(), f) == wav.size();
    return (std::fclose(f) == 0 && ok) ? 0 : 1;
}
