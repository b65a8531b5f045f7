#include "Files/MpegAudioFormat.h"
#include "Files/FfmpegAudioFormat.h"
#include "Files/MpegFrames.h"

extern "C"
{
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <vector>

namespace vyrAudioIo
{
namespace
{
const char* const kDamaged = "it holds MP3 data that is damaged or in an encoding this program does not read.";
const char* const kCutShort = "the file is damaged or incomplete.";
const char* const kJoinedStreams = "it joins MP3 songs of different sample rates or layers, which this program does not read.";

// A jump decodes from this many frames before its target: the bit reservoir reaches back over
// up to 511 bytes (five frames at the lowest rates) and each frame overlaps the one before, so the
// target frame then decodes exactly as in a read from the start.
constexpr juce::int64 kPreRollFrames = 16;
// A jump ahead of at most this many frames is decoded through rather than sought.
constexpr juce::int64 kForwardFrames = 64;

// Reads the file through a window of a MiB, for the walk over every frame header.
class ByteWindow
{
public:
    ByteWindow (juce::InputStream& s, juce::int64 size)
        : in (s)
        , fileSize (size)
        , bytes ((size_t) kCapacity)
    {
    }

    // The `n` bytes at `pos`, or null when the file does not hold them all.
    const juce::uint8* at (juce::int64 pos, int n)
    {
        if (pos < 0 || n > kCapacity || pos + n > fileSize)
            return nullptr;
        if (pos < start || pos + n > start + held)
        {
            start = pos;
            held = in.setPosition (pos) ? std::max (0, in.read (bytes.get(), (int) std::min ((juce::int64) kCapacity, fileSize - pos))) : 0;
            if (pos + n > start + held)
                return nullptr;
        }
        return bytes.get() + (pos - start);
    }

private:
    static constexpr int kCapacity = 1 << 20;
    juce::InputStream& in;
    juce::int64 fileSize;
    juce::HeapBlock<juce::uint8> bytes;
    juce::int64 start = 0;
    int held = 0;
};

// One MPEG audio song, decoded frame by frame from the frames the walk found. Sample n of the song
// is sample n + (encoder and decoder delay) of the decoder's output, short of the padding the
// LAME tag names at the end of the frames its header counts.
class MpegReader final : public juce::AudioFormatReader
{
public:
    explicit MpegReader (juce::InputStream* source)
        : juce::AudioFormatReader (source, "MP3 file")
    {
    }
    ~MpegReader() override { release(); }

    // Empty when the song is ready to read, else why not.
    juce::String open();

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer, juce::int64 startSampleInFile,
                      int numSamples) override;

private:
    juce::String walkFrames();
    bool startDecoder();
    bool reach (juce::int64 frameIndex);
    bool decodeFrame (juce::int64 frameIndex);
    void release();

    mpeg::FrameHeader first;
    std::vector<juce::int64> offsets;
    std::vector<juce::uint16> sizes;
    int samplesPerFrame = 1152;
    // Decoder samples left out: the delay before the song, and the padding [cutFrom, cutTo).
    juce::int64 skip = 0, cutFrom = 0, cutTo = 0;

    const AVCodec* decoder = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    juce::HeapBlock<juce::uint8> packetBytes;
    juce::AudioBuffer<float> held;
    juce::int64 heldFrame = -1; // the frame in `held`
    juce::int64 nextFrame = -1; // the frame the decoder takes next; -1: none
};

juce::String MpegReader::walkFrames()
{
    const auto fileSize = input->getTotalLength();
    const auto audioStart = mpeg::skipId3v2Tags (*input, 0);
    ByteWindow window (*input, fileSize);

    auto runAt = [&] (juce::int64 pos)
    {
        const int n = (int) std::min ((juce::int64) mpeg::kFrameRunBytes, fileSize - pos);
        const auto* p = n >= 4 ? window.at (pos, n) : nullptr;
        return p != nullptr && p[0] == 0xff && mpeg::frameRunAt (p, (size_t) n, 0, pos + n == fileSize);
    };

    juce::int64 pos = -1;
    for (juce::int64 at = audioStart; at < std::min (fileSize, audioStart + mpeg::kFirstFrameSearchBytes); ++at)
        if (runAt (at))
        {
            pos = at;
            break;
        }
    if (pos < 0 || ! mpeg::parseFrameHeader (window.at (pos, 4), first))
        return kDamaged;
    const auto firstAt = pos;

    const auto firstBytes = (int) std::min ((juce::int64) first.bytes, fileSize - pos);
    const auto header = mpeg::readStreamHeader (window.at (pos, firstBytes), firstBytes, first, fileSize - pos);
    if (header.present)
        pos += first.bytes;

    bool stereo = ! first.mono;
    while (pos + 4 <= fileSize)
    {
        const auto* bytes = window.at (pos, 4);
        if (bytes == nullptr)
            break; // the file shrank under the walk
        mpeg::FrameHeader h;
        if (mpeg::parseFrameHeader (bytes, h) && h.sameStream (first))
        {
            // A frame cut short by the end of the file is decoded as far as it goes, as decoders do.
            offsets.push_back (pos);
            sizes.push_back ((juce::uint16) std::min ((juce::int64) h.bytes, fileSize - pos));
            stereo = stereo || ! h.mono;
            pos += h.bytes;
            continue;
        }
        // Lost: the frames go on at the next run of them (past a tag between joined files, or
        // damage), or the song has ended (a tag after it, or bytes that are no frames).
        auto next = pos + 1;
        while (next + 4 <= fileSize && ! runAt (next))
            ++next;
        if (next + 4 > fileSize)
            break;
        mpeg::FrameHeader h2;
        if (! mpeg::parseFrameHeader (window.at (next, 4), h2))
            break;
        if (! h2.sameStream (first))
            return kJoinedStreams; // a song of another rate or layer joined after this one
        pos = next;
    }

    // Fewer frames than the header counts is a song cut short, unless the file holds every byte
    // the header counts: a writer into a pipe can only estimate the frames it has yet to write.
    const auto frames = (juce::int64) offsets.size();
    if (header.frames > frames && (header.bytes <= 0 || fileSize - firstAt < header.bytes))
        return kCutShort;

    samplesPerFrame = first.samplesPerFrame;
    const juce::int64 decoded = frames * samplesPerFrame;
    if (header.gapless)
    {
        // The decoder's own delay is 529 samples; the padding the tag names includes it.
        constexpr int kDecoderDelay = 529;
        skip = std::min (decoded, (juce::int64) header.delay + kDecoderDelay);
        if (header.frames > 0)
        {
            cutTo = std::min (decoded, header.frames * samplesPerFrame);
            cutFrom = std::max (skip, header.frames * samplesPerFrame - header.padding + kDecoderDelay);
            if (cutTo <= cutFrom)
                cutFrom = cutTo = 0;
        }
    }
    sampleRate = first.sampleRate;
    numChannels = stereo ? 2u : 1u;
    lengthInSamples = decoded - skip - (cutTo - cutFrom);
    return {};
}

juce::String MpegReader::open()
{
    if (input->getTotalLength() <= 0)
        return kDamaged;
    const auto problem = walkFrames();
    if (problem.isNotEmpty())
        return problem;

    const auto codecId = first.layer == 1 ? AV_CODEC_ID_MP1 : first.layer == 2 ? AV_CODEC_ID_MP2
                                                                               : AV_CODEC_ID_MP3;
    // The floating-point decoders: the fixed-point ones carry a rounding state from frame to frame,
    // so a read after a jump would differ from a read from the start in the last bit.
    decoder = avcodec_find_decoder_by_name (first.layer == 1 ? "mp1float" : first.layer == 2 ? "mp2float" : "mp3float");
    if (decoder == nullptr)
        decoder = avcodec_find_decoder (codecId);
    packet = av_packet_alloc();
    frame = av_frame_alloc();
    if (decoder == nullptr || packet == nullptr || frame == nullptr || ! startDecoder())
        return kDamaged;
    const auto largest = sizes.empty() ? 0 : *std::max_element (sizes.begin(), sizes.end());
    packetBytes.calloc ((size_t) largest + AV_INPUT_BUFFER_PADDING_SIZE);
    held.setSize ((int) numChannels, samplesPerFrame);
    usesFloatingPointData = true;
    bitsPerSample = 32;
    return {};
}

bool MpegReader::startDecoder()
{
    avcodec_free_context (&codec);
    codec = avcodec_alloc_context3 (decoder);
    if (codec == nullptr)
        return false;
    codec->thread_count = 1;
    nextFrame = 0;
    heldFrame = -1;
    return avcodec_open2 (codec, decoder, nullptr) >= 0;
}

bool MpegReader::decodeFrame (juce::int64 index)
{
    const auto bytes = (int) sizes[(size_t) index];
    if (! input->setPosition (offsets[(size_t) index]) || input->read (packetBytes.get(), bytes) != bytes)
    {
        nextFrame = heldFrame = -1;
        return false; // the file changed under the reader
    }
    std::fill_n (packetBytes.get() + bytes, AV_INPUT_BUFFER_PADDING_SIZE, (juce::uint8) 0);
    packet->data = packetBytes.get();
    packet->size = bytes;

    // A frame the decoder refuses (damage) is silence, so the frames after it keep their place.
    held.clear();
    if (avcodec_send_packet (codec, packet) >= 0)
        while (avcodec_receive_frame (codec, frame) >= 0)
        {
            const int have = frame->ch_layout.nb_channels;
            const int n = std::min (frame->nb_samples, samplesPerFrame);
            const auto format = (AVSampleFormat) frame->format;
            for (int ch = 0; ch < (int) numChannels && have > 0; ++ch)
            {
                const int src = std::min (ch, have - 1); // a mono frame in a stereo song is on both sides
                auto* out = held.getWritePointer (ch);
                if (format == AV_SAMPLE_FMT_FLTP)
                    std::copy_n (reinterpret_cast<const float*> (frame->extended_data[src]), n, out);
                else if (format == AV_SAMPLE_FMT_S16P)
                    for (int i = 0; i < n; ++i)
                        out[i] = reinterpret_cast<const int16_t*> (frame->extended_data[src])[i] * (1.0f / 32768.0f);
            }
            av_frame_unref (frame);
        }
    packet->data = nullptr;
    packet->size = 0;
    heldFrame = index;
    nextFrame = index + 1;
    return true;
}

bool MpegReader::reach (juce::int64 index)
{
    if (heldFrame == index)
        return true;
    const bool ahead = nextFrame >= 0 && index >= nextFrame && index - nextFrame <= kForwardFrames;
    if (! ahead)
    {
        // A fresh decoder, as on the first read, some frames before the target.
        if (! startDecoder())
            return false;
        nextFrame = std::max ((juce::int64) 0, index - kPreRollFrames);
    }
    while (nextFrame <= index)
        if (! decodeFrame (nextFrame))
            return false;
    return true;
}

bool MpegReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer, juce::int64 startSampleInFile,
                              int numSamples)
{
    clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile, numSamples,
                                       lengthInSamples);
    for (int done = 0; done < numSamples;)
    {
        const auto at = startSampleInFile + done;
        if (at < 0 || at >= lengthInSamples)
            break; // cleared above
        auto d = at + skip;
        if (cutTo > cutFrom && d >= cutFrom)
            d += cutTo - cutFrom;
        const auto index = d / samplesPerFrame;
        if (! reach (index))
        {
            for (int ch = 0; ch < numDestChannels; ++ch)
                if (destChannels[ch] != nullptr)
                    std::fill_n (reinterpret_cast<float*> (destChannels[ch]) + startOffsetInDestBuffer + done, numSamples - done, 0.0f);
            return false;
        }
        const int offset = (int) (d - index * samplesPerFrame);
        auto n = std::min ((juce::int64) (samplesPerFrame - offset), (juce::int64) (numSamples - done));
        n = std::min (n, lengthInSamples - at);
        if (cutTo > cutFrom && d < cutFrom)
            n = std::min (n, cutFrom - d);
        for (int ch = 0; ch < numDestChannels; ++ch)
            if (auto* dest = destChannels[ch])
            {
                auto* out = reinterpret_cast<float*> (dest) + startOffsetInDestBuffer + done;
                if (ch < (int) numChannels)
                    std::copy_n (held.getReadPointer (ch, offset), (int) n, out);
                else
                    std::fill_n (out, (int) n, 0.0f);
            }
        done += (int) n;
    }
    return true;
}

void MpegReader::release()
{
    avcodec_free_context (&codec);
    av_frame_free (&frame);
    av_packet_free (&packet);
}
}

VyrMpegAudioFormat::VyrMpegAudioFormat()
    : VyrSongReaderFormat ("MP3 file", juce::StringArray { ".mp3" }, kDamaged)
{
    silenceFfmpegLibraries();
}

std::unique_ptr<juce::AudioFormatReader> VyrMpegAudioFormat::openReader (juce::InputStream* source, juce::String& problem)
{
    auto reader = std::make_unique<MpegReader> (source);
    problem = reader->open();
    return reader;
}
}
