// SPDX-License-Identifier: MIT
#include "platform/sound_servers/wave_image.h"

#include <algorithm>
#include <cstring>

namespace platform::sound_servers {

namespace {

// RIFF WAVE: the little-endian numbers of its chunks.
std::uint32_t U32(std::span<const std::byte> b, std::size_t at) {
    // Does no bounds check of its own: the caller makes sure that four bytes from `at` lie inside
    // the span.
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | std::to_integer<std::uint32_t>(b[at + i]);
    return v;
}
std::uint16_t U16(std::span<const std::byte> b, std::size_t at) {
    return static_cast<std::uint16_t>(std::to_integer<unsigned>(b[at]) |
                                      std::to_integer<unsigned>(b[at + 1]) << 8);
}
bool Tag(std::span<const std::byte> b, std::size_t at, const char* tag) {
    return std::memcmp(b.data() + at, tag, 4) == 0;
}

}  // namespace

std::optional<Clip> DecodeWave(std::span<const std::byte> image) {
    if (image.size() < 12 || !Tag(image, 0, "RIFF") || !Tag(image, 8, "WAVE")) return std::nullopt;
    std::uint16_t channels = 0, bits = 0, blockAlign = 0;
    std::uint32_t rate = 0;
    std::span<const std::byte> data;
    // Stops at the first data chunk that holds bytes; an empty one is passed over.
    for (std::size_t at = 12; at + 8 <= image.size() && data.empty();) {
        const std::uint32_t length = U32(image, at + 4);
        const std::size_t body = at + 8;
        // The loop condition keeps `body` within the image, so this subtraction cannot wrap, as
        // adding an untrusted length might.
        if (length > image.size() - body) return std::nullopt;
        if (Tag(image, at, "fmt ")) {
            if (length < 16 || U16(image, body) != 1) return std::nullopt;  // PCM only
            channels = U16(image, body + 2);
            rate = U32(image, body + 4);
            blockAlign = U16(image, body + 12);
            bits = U16(image, body + 14);
            // Later steps lean on these checks: `channels` and `rate` become divisors, and the
            // exact block size keeps each sample read inside its frame.
            if (channels == 0 || (bits != 8 && bits != 16) || rate < 1000 || rate > 384000 ||
                blockAlign != channels * (bits / 8)) {
                return std::nullopt;
            }
        } else if (Tag(image, at, "data")) {
            if (channels == 0) return std::nullopt;  // samples before their format
            data = image.subspan(body, length);
        }
        // A length of 5 advances by 6. If the last chunk lacks its padding byte, `at` passes the
        // end by one and the loop ends.
        at = body + length + (length & 1);  // chunks are padded to even lengths
    }
    // Bytes after the last whole frame are left out.
    const std::size_t frames = blockAlign ? data.size() / blockAlign : 0;
    if (frames == 0) return std::nullopt;

    std::vector<double> mono(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        double sum = 0;
        for (std::size_t c = 0; c < channels; ++c) {
            const std::size_t at = f * blockAlign + c * (bits / 8);
            // 8-bit samples are unsigned around 128, so 0 gives -1.0 and 128 gives silence; 16-bit
            // ones are signed.
            sum += bits == 8 ? (std::to_integer<int>(data[at]) - 128) / 128.0
                             : static_cast<std::int16_t>(U16(data, at)) / 32768.0;
        }
        mono[f] = sum / channels;
    }
    // Linear interpolation: the click is short and loud, and keeps its peaks.
    Clip clip;
    // Rounded up, yet the last position stays below `frames`, so `mono[j]` is always in range.
    const std::size_t count = (frames * kRate + rate - 1) / rate;
    clip.samples.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double position = static_cast<double>(i) * rate / kRate;
        const auto j = static_cast<std::size_t>(position);
        // The last frame has no successor and is held. At half of kRate, i = 3 falls at 1.5,
        // midway between frames 1 and 2.
        const double next = j + 1 < frames ? mono[j + 1] : mono[j];
        const double value = mono[j] + (next - mono[j]) * (position - static_cast<double>(j));
        clip.samples[i] = static_cast<std::int16_t>(std::clamp(value * 32768.0, -32768.0, 32767.0));
    }
    return clip;
}

}  // namespace platform::sound_servers
