#include "Files/WholeSongReader.h"
#include "Files/ContentFormat.h"

#include <FLAC/stream_decoder.h>
#include <climits>
#include <cstring>
#include <vector>

namespace vyrAudioIo
{
namespace
{
class CheckedFlacReader final : public juce::AudioFormatReader
{
public:
    explicit CheckedFlacReader (juce::InputStream* in)
        : juce::AudioFormatReader (in, "FLAC file")
        , decoder (FLAC__stream_decoder_new())
    {
        // Opens only on a header read to its end: a file cut inside its metadata (an encoder's
        // padding block runs to several KiB) still holds a whole STREAMINFO that announces the
        // song's length. A header that announces no length opens with none, and nothing is read.
        opened = decoder != nullptr && FLAC__stream_decoder_init_stream (decoder, readBytes, seekBytes, tellBytes, lengthBytes, atEnd, takeFrame, takeInfo, noteError, this) == FLAC__STREAM_DECODER_INIT_STATUS_OK && FLAC__stream_decoder_process_until_end_of_metadata (decoder) && FLAC__stream_decoder_get_state (decoder) < FLAC__STREAM_DECODER_END_OF_STREAM && numChannels > 0 && sampleRate > 0.0;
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

    static FLAC__StreamDecoderWriteStatus takeFrame (const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const buffer[], void* me)
    {
        auto& r = self (me);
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
    }

    // A frame whose checksum fails is handed over as silence: the stream is damaged there.
    static void noteError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* me)
    {
        if (status == FLAC__STREAM_DECODER_ERROR_STATUS_FRAME_CRC_MISMATCH)
            self (me).damaged = true;
    }

    FLAC__StreamDecoder* decoder = nullptr;
    std::vector<std::vector<int>> held;
    juce::int64 heldStart = 0;
    int heldCount = 0;
    bool damaged = false;
};

}

std::unique_ptr<juce::AudioFormatReader> openCheckedFlacReader (std::unique_ptr<juce::InputStream> stream)
{
    if (stream == nullptr)
        return nullptr;
    auto reader = std::make_unique<CheckedFlacReader> (stream.release());
    if (! reader->opened)
        return nullptr;
    return reader;
}

WholeSong wholeSongReader (OpenedAudio& opened, const juce::File& file)
{
    WholeSong song;
    if (opened.content == Content::flac)
    {
        // The framework's reader would take the length from a header cut short and hand out
        // silence for it: FLAC that the checked reader cannot open is damaged.
        song.reader = openCheckedFlacReader (std::make_unique<juce::FileInputStream> (file));
        opened.reader.reset();
    }
    else
        song.reader = std::move (opened.reader);
    song.exactLength = opened.content != Content::mp3 || mp3AnnouncesLength (file);
    return song;
}
}
