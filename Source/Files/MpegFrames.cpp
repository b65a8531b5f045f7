/*
 * Reads MPEG audio framing straight from bytes, with no state kept between calls. parseFrameHeader
 * turns four bytes into a FrameHeader, and the other routines build on it. frameRunAt chains
 * headers by each frame's size to test whether a sync is real. readStreamHeader reads an encoder's
 * header at offsets set by the first frame's version and channel mode. skipId3v2Tags is the only
 * routine that reads a stream; the rest read buffers the caller holds.
 */
#include "Files/MpegFrames.h"

#include <cstring>

namespace vyrAudioIo::mpeg
{
namespace
{
// A run is four consistent frames. Only at the end of the data or before a trailing tag do two or
// three count.
constexpr int kFramesForARun = 4;

// Matches only when the whole tag fits before `size`, so it never reads past the buffer.
bool startsWith (const juce::uint8* data, size_t size, size_t at, const char* tag) noexcept
{
    const size_t n = std::strlen (tag);
    return at + n <= size && std::memcmp (data + at, tag, n) == 0;
}

juce::uint32 bigEndian32 (const juce::uint8* p) noexcept
{
    return ((juce::uint32) p[0] << 24) | ((juce::uint32) p[1] << 16) | ((juce::uint32) p[2] << 8) | (juce::uint32) p[3];
}

// Each byte gives seven bits: 0x00 0x00 0x02 0x01 gives (2 << 7) | 1 = 257.
juce::int64 syncSafe (const juce::uint8* p) noexcept
{
    return ((juce::int64) (p[0] & 0x7f) << 21) | ((juce::int64) (p[1] & 0x7f) << 14) | ((juce::int64) (p[2] & 0x7f) << 7) | (juce::int64) (p[3] & 0x7f);
}

bool isFrameIdChar (juce::uint8 c) noexcept
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
}

bool parseFrameHeader (const juce::uint8* p, FrameHeader& h) noexcept
{
    // The sync is eleven set bits: all of byte 0 and the top three bits of byte 1.
    if (p[0] != 0xff || (p[1] & 0xe0) != 0xe0)
        return false;
    const int version = (p[1] >> 3) & 3;
    const int layerBits = (p[1] >> 1) & 3;
    const int bitrateIndex = (p[2] >> 4) & 15;
    const int rateIndex = (p[2] >> 2) & 3;
    const int padding = (p[2] >> 1) & 1;
    const int emphasis = p[3] & 3;
    // Refuses the reserved and free-format codes that the header's declaration lists.
    if (version == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3 || emphasis == 2)
        return false;

    static constexpr short kbpsV1[3][15] = {
        { 0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448 }, // layer I
        { 0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384 },    // layer II
        { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 },     // layer III
    };
    static constexpr short kbpsV2[2][15] = {
        { 0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256 }, // layer I
        { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 },      // layers II and III
    };
    static constexpr int ratesV1[3] = { 44100, 48000, 32000 };

    const int layer = 4 - layerBits;
    const bool mpeg1 = version == 3;
    const int kbps = mpeg1 ? kbpsV1[layer - 1][bitrateIndex] : kbpsV2[layer == 1 ? 0 : 1][bitrateIndex];
    // MPEG-2 halves the MPEG-1 rates and MPEG-2.5 quarters them, so index 0 gives 44100, 22050 or
    // 11025.
    const int rate = ratesV1[rateIndex] >> (mpeg1 ? 0 : (version == 2 ? 1 : 2));
    const int bitsPerSecond = kbps * 1000;

    h.version = version;
    h.layer = layer;
    h.rateIndex = rateIndex;
    h.sampleRate = rate;
    h.mono = (p[3] >> 6) == 3;
    // A Layer III frame of MPEG-2 or 2.5 holds one granule, half of MPEG-1's two.
    h.samplesPerFrame = layer == 1 ? 384 : (layer == 3 && ! mpeg1) ? 576
                                                                   : 1152;
    if (layer == 1)
        h.bytes = (12 * bitsPerSecond / rate + padding) * 4;
    else if (layer == 3 && ! mpeg1)
        h.bytes = 72 * bitsPerSecond / rate + padding;
    else
        h.bytes = 144 * bitsPerSecond / rate + padding;
    // Each accepted frame moves a walk past its own header.
    return h.bytes > 4;
}

bool frameRunAt (const juce::uint8* data, size_t size, size_t at, bool holdsTheEnd) noexcept
{
    FrameHeader first;
    if (at + 4 > size || ! parseFrameHeader (data + at, first))
        return false;
    int frames = 1;
    size_t pos = at + (size_t) first.bytes;
    while (frames < kFramesForARun)
    {
        // A chain that lands exactly on the end of the data ends the song, so two frames are
        // enough there.
        if (holdsTheEnd && pos == size)
            return frames >= 2;
        // When the next header is cut off by the end of a buffer that does not hold the file's
        // end, the run cannot be confirmed.
        if (pos + 4 > size)
            return false;
        if (startsWith (data, size, pos, "TAG") || startsWith (data, size, pos, "APETAGEX") || startsWith (data, size, pos, "LYRICS"))
            return frames >= 2;
        FrameHeader next;
        if (! parseFrameHeader (data + pos, next) || ! next.sameStream (first))
            return false;
        ++frames;
        pos += (size_t) next.bytes;
    }
    return true;
}

juce::int64 id3TagBytes (const juce::uint8* head, size_t size) noexcept
{
    if (size < 10 || ! startsWith (head, size, 0, "ID3") || head[3] == 0xff || head[4] == 0xff)
        return 0;
    // Size bytes are syncsafe, so a set top bit means no valid tag.
    if (((head[6] | head[7] | head[8] | head[9]) & 0x80) != 0)
        return 0;
    const juce::int64 body = syncSafe (head + 6);
    // Only version 4 tags have the footer flag.
    const bool footer = head[3] >= 4 && (head[5] & 0x10) != 0;
    return 10 + body + (footer ? 10 : 0);
}

juce::int64 skipId3v2Tags (juce::InputStream& in, juce::int64 from)
{
    // Bounds the loop over tags written back to back.
    constexpr int kMostTags = 8;
    auto at = from;
    for (int tags = 0; tags < kMostTags; ++tags)
    {
        juce::uint8 h[10] {};
        if (! in.setPosition (at) || in.read (h, 10) != 10)
            break;
        auto bytes = id3TagBytes (h, 10);
        if (bytes == 0)
            break;
        // A version 3 or 4 tag with a body size of 0 has no size to go by, so its end is found by
        // walking its frames.
        if (bytes == 10 && (h[3] == 3 || h[3] == 4))
        {
            // Frames of ten-byte headers (four-letter id, size, flags) run to the first thing that
            // is none: the padding, or the audio.
            auto pos = at + 10;
            juce::uint8 frame[10] {};
            while (in.setPosition (pos) && in.read (frame, 10) == 10 && isFrameIdChar (frame[0]) && isFrameIdChar (frame[1]) && isFrameIdChar (frame[2]) && isFrameIdChar (frame[3]))
            {
                // Version 4 frame sizes are syncsafe; version 3 sizes are plain big-endian.
                const auto size = h[3] == 4 ? syncSafe (frame + 4) : (juce::int64) bigEndian32 (frame + 4);
                pos += 10 + size;
            }
            bytes = pos - at;
        }
        at += bytes;
    }
    return at;
}

StreamHeader readStreamHeader (const juce::uint8* frame, int bytes, const FrameHeader& h, juce::int64 bytesFromFrame) noexcept
{
    StreamHeader s;
    if (h.layer != 3 || bytes < 4)
        return s;
    const auto size = (size_t) bytes;
    auto& announcedBytes = s.bytes;

    // A Xing or Info header sits right after the side information, whose size depends on the
    // version and the channels.
    const bool mpeg1 = h.version == 3;
    // The Xing header follows the four header bytes and the side information, so an MPEG-1 stereo
    // frame has it at byte 36.
    size_t at = 4 + (size_t) (mpeg1 ? (h.mono ? 17 : 32) : (h.mono ? 9 : 17));
    if (startsWith (frame, size, at, "Xing") || startsWith (frame, size, at, "Info"))
    {
        at += 4;
        // A flags field cut off by the end of the buffer reads as 0, so no fields are taken.
        const auto flags = at + 4 <= size ? bigEndian32 (frame + at) : 0u;
        at += 4;
        if ((flags & 1) != 0 && at + 4 <= size)
        {
            s.frames = bigEndian32 (frame + at);
            at += 4;
        }
        if ((flags & 2) != 0 && at + 4 <= size)
        {
            announcedBytes = bigEndian32 (frame + at);
            at += 4;
        }
        // Files joined after the one the header counts: its count no longer says where the song
        // ends.
        const auto held = bytesFromFrame - 4;
        // Example: 1,600,000 bytes announced and 1,800,004 from the frame leave 200,000 extra,
        // which is more than 100,000, so the frame count is dropped.
        if (announcedBytes > 0 && held > announcedBytes && held - announcedBytes > announcedBytes / 16)
            s.frames = -1;
        if ((flags & 4) != 0)
            at += 100; // the seek table
        if ((flags & 8) != 0)
            at += 4; // the quality
        // The LAME tag: the encoder's name in 9 bytes, then 12 bytes of settings, then the delay
        // and the padding in 12 bits each.
        if (at + 24 <= size && (startsWith (frame, size, at, "LAME") || startsWith (frame, size, at, "Lavf") || startsWith (frame, size, at, "Lavc")))
        {
            // Skips the 9-byte name and the 12 bytes of settings.
            const auto* p = frame + at + 21;
            const int both = (p[0] << 16) | (p[1] << 8) | p[2];
            s.gapless = true;
            // The delay is the high 12 bits and the padding the low 12. Bytes 0x24 0x00 0x5A give
            // a delay of 576 and padding of 90.
            s.delay = both >> 12;
            s.padding = both & 0xfff;
        }
    }
    // A VBRI header always sits 32 bytes after the frame header.
    if (startsWith (frame, size, 36, "VBRI") && 36 + 18 <= size && frame[40] == 0 && frame[41] == 1)
    {
        announcedBytes = bigEndian32 (frame + 46);
        s.frames = bigEndian32 (frame + 50);
    }
    // A count of zero counts as no count.
    if (s.frames == 0)
        s.frames = -1;
    // The caller skips the header's frame only when it announces frames or bytes.
    s.present = s.frames > 0 || announcedBytes > 0;
    return s;
}
}
