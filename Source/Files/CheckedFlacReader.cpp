#include "Files/CheckedFlacReader.h"

#include <FLAC/stream_decoder.h>
#include <climits>
#include <cstring>
#include <vector>

namespace vyrAudioIo
{
namespace
{
// The first sample of the frame whose header starts at `p` (of `size` bytes), or -1 when the bytes
// are no frame header: no sync, a reserved value, a malformed frame number or a failed CRC-8. A
// stream of fixed block size numbers its frames, each `fixedBlockSize` samples long.
juce::int64 frameHeaderStart (const juce::uint8* p, size_t size, juce::int64 fixedBlockSize) noexcept
{
    if (size < 6 || p[0] != 0xff || (p[1] & 0xfe) != 0xf8)
        return -1;
    const bool variable = (p[1] & 1) != 0;
    const int blockCode = p[2] >> 4, rateCode = p[2] & 15, channelCode = p[3] >> 4, depthCode = (p[3] >> 1) & 7;
    if (blockCode == 0 || rateCode == 15 || channelCode > 10 || depthCode == 3 || (p[3] & 1) != 0)
        return -1;

    // The number, coded as UTF-8 codes its characters (up to 36 bits in seven bytes): the leading
    // ones of the first byte count the bytes.
    size_t at = 4;
    const juce::uint8 lead = p[at++];
    int ones = 0;
    while (ones < 8 && (lead & (0x80u >> ones)) != 0)
        ++ones;
    if (ones == 1 || ones == 8 || (ones == 7 && ! variable))
        return -1;
    int more = ones == 0 ? 0 : ones - 1;
    juce::uint64 number = ones == 0 ? lead : lead & (0x7fu >> ones);
    for (; more > 0; --more, ++at)
    {
        if (at >= size || (p[at] & 0xc0) != 0x80)
            return -1;
        number = (number << 6) | (p[at] & 0x3fu);
    }
    at += blockCode == 6 ? 1 : blockCode == 7 ? 2 : 0;
    at += rateCode == 12 ? 1 : rateCode == 13 || rateCode == 14 ? 2 : 0;
    if (at >= size)
        return -1;

    juce::uint8 crc = 0; // CRC-8, polynomial x^8 + x^2 + x + 1
    for (size_t i = 0; i < at; ++i)
    {
        crc ^= p[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (juce::uint8) ((crc & 0x80) != 0 ? (crc << 1) ^ 0x07 : crc << 1);
    }
    if (crc != p[at])
        return -1;
    return variable ? (juce::int64) number : (juce::int64) number * fixedBlockSize;
}

class CheckedFlacReader final : public juce::AudioFormatReader
{
public:
    explicit CheckedFlacReader (juce::InputStream* in)
        : juce::AudioFormatReader (in, "FLAC file")
        , decoder (FLAC__stream_decoder_new())
    {
        // Opens only on a header read to its end: a file cut inside its metadata (an encoder's
        // padding block runs to several KiB) still holds a whole STREAMINFO that announces the
        // song's length. A header that leaves the length open opens with the length of the frames
        // the stream holds, and only when it ends in a whole frame.
        opened = decoder != nullptr && FLAC__stream_decoder_init_stream (decoder, readBytes, seekBytes, tellBytes, lengthBytes, atEnd, takeFrame, takeInfo, noteError, this) == FLAC__STREAM_DECODER_INIT_STATUS_OK && FLAC__stream_decoder_process_until_end_of_metadata (decoder) && FLAC__stream_decoder_get_state (decoder) < FLAC__STREAM_DECODER_END_OF_STREAM && numChannels > 0 && sampleRate > 0.0;
        if (opened && lengthInSamples == 0)
            opened = findOpenLength();
    }

    ~CheckedFlacReader() override
    {
        if (decoder != nullptr)
            FLAC__stream_decoder_delete (decoder);
    }

    bool readSamples (int* const* dest, int numDest, int offset, juce::int64 start, int num) override
    {
        clearSamplesBeyondAvailableLength (dest, numDest, offset, start, num, lengthInSamples);
        bool ok = true;
        while (num > 0 && ok)
        {
            if (start >= heldStart && start < heldStart + heldCount)
            {
                const auto from = (size_t) (start - heldStart);
                const int n = (int) std::min ((juce::int64) num, heldStart + heldCount - start);
                for (int ch = 0; ch < numDest; ++ch)
                    if (dest[ch] != nullptr && ch < (int) held.size())
                        std::copy_n (held[(size_t) ch].data() + from, n, dest[ch] + offset);
                start += n;
                offset += n;
                num -= n;
            }
            else
                ok = start == heldStart + heldCount ? decodeNext (start) : seek (start);
        }
        for (int ch = 0; ch < numDest && num > 0; ++ch)
            if (dest[ch] != nullptr)
                std::fill_n (dest[ch] + offset, num, 0);
        return ok;
    }

    bool opened = false;

private:
    // The next frame, which must start at `expected`: a frame further on means a stretch was lost.
    bool decodeNext (juce::int64 expected)
    {
        heldStart = expected;
        heldCount = 0;
        while (heldCount == 0)
            if (FLAC__stream_decoder_get_state (decoder) >= FLAC__STREAM_DECODER_END_OF_STREAM || ! FLAC__stream_decoder_process_single (decoder))
                return false;
        return ! damaged && heldStart == expected;
    }

    // The decoder hands over the frame from `target` on when it finds it.
    bool seek (juce::int64 target)
    {
        heldStart = target;
        heldCount = 0;
        if (! FLAC__stream_decoder_seek_absolute (decoder, (FLAC__uint64) target))
        {
            FLAC__stream_decoder_flush (decoder);
            heldCount = 0;
            return false;
        }
        return ! damaged && heldCount > 0 && heldStart == target;
    }

    static CheckedFlacReader& self (void* me) { return *static_cast<CheckedFlacReader*> (me); }

    static FLAC__StreamDecoderReadStatus readBytes (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* me)
    {
        auto& in = *self (me).input;
        const int got = in.read (buffer, (int) std::min (*bytes, (size_t) INT_MAX));
        *bytes = (size_t) std::max (0, got);
        if (got > 0)
            return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
        return in.isExhausted() ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    }

    static FLAC__StreamDecoderSeekStatus seekBytes (const FLAC__StreamDecoder*, FLAC__uint64 to, void* me)
    {
        return self (me).input->setPosition ((juce::int64) to) ? FLAC__STREAM_DECODER_SEEK_STATUS_OK : FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
    }

    static FLAC__StreamDecoderTellStatus tellBytes (const FLAC__StreamDecoder*, FLAC__uint64* at, void* me)
    {
        *at = (FLAC__uint64) self (me).input->getPosition();
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    }

    static FLAC__StreamDecoderLengthStatus lengthBytes (const FLAC__StreamDecoder*, FLAC__uint64* length, void* me)
    {
        const auto total = self (me).input->getTotalLength();
        *length = (FLAC__uint64) std::max ((juce::int64) 0, total);
        return total >= 0 ? FLAC__STREAM_DECODER_LENGTH_STATUS_OK : FLAC__STREAM_DECODER_LENGTH_STATUS_UNSUPPORTED;
    }

    static FLAC__bool atEnd (const FLAC__StreamDecoder*, void* me) { return self (me).input->isExhausted(); }

    static FLAC__StreamDecoderWriteStatus takeFrame (const FLAC__StreamDecoder* decoder, const FLAC__Frame* frame, const FLAC__int32* const buffer[], void* me)
    {
        auto& r = self (me);
        FLAC__uint64 end = 0;
        r.heldEndByte = FLAC__stream_decoder_get_decode_position (decoder, &end) ? (juce::int64) end : -1;
        const int n = (int) frame->header.blocksize;
        // The framework's reader gives samples left-aligned in 32 bits; so does this one.
        const int shift = 32 - (int) juce::jlimit (4u, 32u, r.bitsPerSample);
        r.held.resize (r.numChannels);
        for (size_t ch = 0; ch < r.held.size(); ++ch)
        {
            auto& to = r.held[ch];
            to.resize ((size_t) n);
            const auto* from = buffer[std::min (ch, (size_t) frame->header.channels - 1)];
            for (int i = 0; i < n; ++i)
                to[(size_t) i] = (int) ((juce::uint32) from[i] << shift);
        }
        if (frame->header.number_type == FLAC__FRAME_NUMBER_TYPE_SAMPLE_NUMBER)
            r.heldStart = (juce::int64) frame->header.number.sample_number;
        r.heldCount = n;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    static void takeInfo (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* me)
    {
        if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO)
            return;
        auto& r = self (me);
        const auto& info = metadata->data.stream_info;
        r.sampleRate = info.sample_rate;
        r.numChannels = info.channels;
        r.bitsPerSample = info.bits_per_sample;
        r.lengthInSamples = (juce::int64) info.total_samples;
        r.fixedBlockSize = info.max_blocksize;
    }

    // A frame whose checksum fails is handed over as silence: the stream is damaged there.
    static void noteError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* me)
    {
        if (status == FLAC__STREAM_DECODER_ERROR_STATUS_FRAME_CRC_MISMATCH)
            self (me).damaged = true;
    }

    // The length of a stream whose header leaves it open: where its last frame ends, in samples.
    // That frame is found from the headers in the last stretch of the file: the decoder seeks to one
    // and decodes from there to the end, so a false header (a sync pattern inside a frame) at worst
    // costs a seek. Should none lead to the end, the stream is decoded from its start. Either way
    // the stream must end in a whole frame that passes its checksum, where the file ends (an ID3v1
    // tag, which some taggers append, aside).
    bool findOpenLength()
    {
        FLAC__uint64 audioStart = 0;
        if (! FLAC__stream_decoder_get_decode_position (decoder, &audioStart))
            return false;
        juce::int64 end = input->getTotalLength();
        char tag[3] {};
        if (end - 128 >= (juce::int64) audioStart && input->setPosition (end - 128) && input->read (tag, 3) == 3 && std::memcmp (tag, "TAG", 3) == 0)
            end -= 128;
        if ((juce::int64) audioStart >= end)
            return true; // a header and no frames: a song of no length

        constexpr juce::int64 kTailBytes = 256 * 1024;
        constexpr int kHeadersTried = 3;
        const auto tailStart = std::max ((juce::int64) audioStart, end - kTailBytes);
        std::vector<juce::uint8> tail ((size_t) (end - tailStart));
        if (! input->setPosition (tailStart) || input->read (tail.data(), (int) tail.size()) != (int) tail.size())
            return false;
        int tried = 0;
        for (auto at = (juce::int64) tail.size() - 6; at >= 0 && tried < kHeadersTried; --at)
        {
            const auto start = frameHeaderStart (tail.data() + at, tail.size() - (size_t) at, fixedBlockSize);
            if (start < 0)
                continue;
            ++tried;
            if (runsToTheEnd (start, end))
                return true;
        }
        return runsToTheEnd (0, end);
    }

    // Decodes from `start` to the end of the stream; true, with the length set, when that ends in
    // a whole frame at `end` and every frame on the way was whole and in its place.
    bool runsToTheEnd (juce::int64 start, juce::int64 end)
    {
        if (! seek (start))
            return false;
        juce::int64 next = heldStart + heldCount;
        juce::int64 lastEnd = heldEndByte;
        while (decodeNext (next))
        {
            next += heldCount;
            lastEnd = heldEndByte;
        }
        if (damaged || heldCount > 0 || FLAC__stream_decoder_get_state (decoder) != FLAC__STREAM_DECODER_END_OF_STREAM || lastEnd != end)
            return false;
        lengthInSamples = next;
        return true;
    }

    FLAC__StreamDecoder* decoder = nullptr;
    std::vector<std::vector<int>> held;
    juce::int64 heldStart = 0;
    int heldCount = 0;
    juce::int64 heldEndByte = -1; // where the held frame ends in the stream
    juce::int64 fixedBlockSize = 0;
    bool damaged = false;
};

}

std::unique_ptr<juce::AudioFormatReader> openCheckedFlacReader (std::unique_ptr<juce::InputStream> stream, bool* readStreamInfo)
{
    if (readStreamInfo != nullptr)
        *readStreamInfo = false;
    if (stream == nullptr)
        return nullptr;
    auto reader = std::make_unique<CheckedFlacReader> (stream.release());
    if (readStreamInfo != nullptr)
        *readStreamInfo = reader->sampleRate > 0.0;
    if (! reader->opened)
        return nullptr;
    return reader;
}
}
