// SPDX-License-Identifier: MIT
// The click's WAVE image as the player makes it ready: images built here, chunk by chunk,
// each one a clip or none.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/sound_servers/wave_image.h"

using platform::sound_servers::DecodeWave;
using platform::sound_servers::kRate;

namespace {

using Bytes = std::vector<std::byte>;

// Appends the low `size` bytes of `value`, lowest first, as RIFF stores its numbers: 1000 in two
// bytes becomes 0xe8, 0x03. `size` must not exceed 4, because a 32-bit value can't be shifted
// further.
void Put(Bytes& out, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) out.push_back(static_cast<std::byte>(value >> (8 * i) & 0xff));
}

// The length field counts the body alone, never the pad byte: a 3-byte body is stored with length
// 3 but takes 12 bytes in all. With `pad` false it takes 11, so whatever follows starts one byte
// too early for a reader that skips to even offsets.
Bytes Chunk(const char* tag, const Bytes& body, bool pad = true) {
    Bytes out;
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::byte>(tag[i]));
    Put(out, static_cast<std::uint32_t>(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
    if (pad && body.size() % 2) out.push_back(std::byte{0});
    return out;
}

// A negative `blockAlign` means the matching one is worked out, such as 2 * (16 / 8) = 4 for
// 16-bit stereo. Passing a value plants a mismatch, and the byte rate then follows that value too.
Bytes Format(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
             std::uint16_t format = 1, int blockAlign = -1) {
    Bytes body;
    const auto align = blockAlign >= 0 ? blockAlign : channels * (bits / 8);
    Put(body, format, 2);
    Put(body, channels, 2);
    Put(body, rate, 4);
    Put(body, rate * static_cast<std::uint32_t>(align), 4);
    Put(body, static_cast<std::uint32_t>(align), 2);
    Put(body, bits, 2);
    return Chunk("fmt ", body);
}

// Stereo values are interleaved, left then right, so four values make two frames.
Bytes Samples16(std::initializer_list<std::int16_t> values) {
    Bytes body;
    for (const std::int16_t v : values) Put(body, static_cast<std::uint16_t>(v), 2);
    return Chunk("data", body);
}

// The outer length covers "WAVE" and the chunks but not the eight bytes of "RIFF" and the length
// itself. Chunks are laid down in the order given, which lets a row put data before its format.
Bytes Riff(std::initializer_list<Bytes> chunks) {
    Bytes inner;
    for (const char c : std::string("WAVE")) inner.push_back(static_cast<std::byte>(c));
    for (const Bytes& chunk : chunks) inner.insert(inner.end(), chunk.begin(), chunk.end());
    Bytes out;
    for (const char c : std::string("RIFF")) out.push_back(static_cast<std::byte>(c));
    Put(out, static_cast<std::uint32_t>(inner.size()), 4);
    out.insert(out.end(), inner.begin(), inner.end());
    return out;
}

// Works on its own copy and leaves the length fields alone, so they promise more bytes than
// remain. `by` must not exceed the image's size.
Bytes Cut(Bytes image, std::size_t by) {
    image.resize(image.size() - by);
    return image;
}

}  // namespace

// What comes out: the samples at the servers' rate, mixed to mono.
TEST(WaveImage, ClipsAreMonoAtTheServersRate) {
    struct Row {
        const char* what;
        Bytes image;
        std::vector<std::int16_t> samples;
    };
    // 8-bit WAVE samples are unsigned with silence at 0x80. The first frame is 0 and 64 about that
    // centre, mean 32, times 256 gives 8192; the second is -64 twice, giving -16384.
    Bytes stereo8;
    for (const int v : {0x80, 0xc0, 0x40, 0x40}) stereo8.push_back(static_cast<std::byte>(v));
    // In the 24 kHz row the last sample has no successor to average with, so it is repeated.
    const std::vector<Row> rows{
        {"16-bit mono at 48 kHz, as it is",
         Riff({Format(1, kRate, 16), Samples16({1000, -1000})}),
         {1000, -1000}},
        {"an odd-length chunk before the format, padded to even",
         Riff({Chunk("LIST", Bytes(3, std::byte{'x'})), Format(1, kRate, 16), Samples16({7, 8})}),
         {7, 8}},
        {"16-bit stereo, mixed",
         Riff({Format(2, kRate, 16), Samples16({1000, 3000, -2, -4})}),
         {2000, -3}},
        {"8-bit stereo, mixed and centred",
         Riff({Format(2, kRate, 8), Chunk("data", stereo8)}),
         {8192, -16384}},
        {"24 kHz, twice as many samples, between them the mean",
         Riff({Format(1, kRate / 2, 16), Samples16({0, 2000})}),
         {0, 1000, 2000, 2000}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto clip = DecodeWave(row.image);
        // Must be fatal, since the next line dereferences the clip.
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->samples, row.samples);
    }
}

// Anything but a whole PCM image of 8 or 16 bits is no clip, and nothing is read beyond it.
TEST(WaveImage, DamagedOrOtherImagesAreNoClip) {
    const Bytes good = Riff({Format(1, kRate, 16), Samples16({1, 2})});
    // Proves the base image decodes, so the rows derived from it fail for their one change.
    ASSERT_TRUE(DecodeWave(good));
    Bytes notWave = good;
    notWave[8] = std::byte{'X'};
    struct Row {
        const char* what;
        Bytes image;
    };
    // In the unpadded row a reader skips four bytes for the 3-byte body and so swallows the "f" of
    // "fmt ". In the 24-bit row three 16-bit values fill six bytes, two whole frames, leaving the
    // bit depth as the reason for refusal.
    const std::vector<Row> rows{
        {"empty", {}},
        {"not a WAVE", notWave},
        {"its data cut short", Cut(good, 1)},
        {"no data chunk", Riff({Format(1, kRate, 16)})},
        {"an empty data chunk", Riff({Format(1, kRate, 16), Chunk("data", {})})},
        {"samples before their format", Riff({Samples16({1, 2}), Format(1, kRate, 16)})},
        {"not PCM (IEEE float)", Riff({Format(1, kRate, 32, 3), Samples16({1, 2})})},
        {"24 bits", Riff({Format(1, kRate, 24), Samples16({1, 2, 3})})},
        {"no channels", Riff({Format(0, kRate, 16), Samples16({1, 2})})},
        {"a block that is not the channels' samples",
         Riff({Format(2, kRate, 16, 1, 2), Samples16({1, 2})})},
        {"a rate below 1 kHz", Riff({Format(1, 999, 16), Samples16({1, 2})})},
        {"a format chunk too short",
         Riff({Chunk("fmt ", Bytes(14, std::byte{0})), Samples16({1, 2})})},
        {"an odd chunk left unpadded, so the next one is misread",
         Riff({Chunk("LIST", Bytes(3, std::byte{'x'}), false), Format(1, kRate, 16),
               Samples16({1, 2})})},
    };
    for (const Row& row : rows) {
        EXPECT_FALSE(DecodeWave(row.image)) << row.what;
    }
}
