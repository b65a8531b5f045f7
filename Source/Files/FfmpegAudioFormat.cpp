#include "Files/FfmpegAudioFormat.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
}

#include <algorithm>
#include <cstring>
#include <mutex>

namespace vyrAudioIo
{
namespace
{
constexpr int kIoBufferBytes = 32768;
// A jump ahead of at most this many samples is decoded through rather than sought: a seek costs
// its pre-roll anyway.
constexpr juce::int64 kForwardReadLimit = 32768;
// A seek lands this far before its target and decodes up to it: a lossy decoder's first frames
// after a jump lack their predecessors' overlap (and spectral band replication its history), so the
// target must lie well past them.
constexpr juce::int64 kSeekPreRoll = 8192;

const char* const kDamaged = "it holds M4A/MP4 data that is damaged or in an encoding this program does not read.";
const char* const kCutShort = "the file is damaged or incomplete.";
const char* const kNoAudioTrack = "it holds M4A/MP4 data with no audio track.";

std::once_flag gQuietLibraries;

// An audio track no decoder here takes, named by its encoding when the container names a known one.
juce::String undecodable (AVCodecID codec)
{
    const juce::String text ("it holds M4A/MP4 audio in an encoding this program does not read");
    return codec == AV_CODEC_ID_NONE ? text + "." : text + " (" + avcodec_get_name (codec) + ").";
}

// One M4A/MP4 song, decoded on demand through FFmpeg's demuxer and decoder reading the framework's
// input stream. Sample n of the song is the decoded sample whose timestamp is n at the song's rate,
// so the container's edit list decides where the song starts; the song ends at the length the
// container gives it, the encoder's padding after it never read.
class FfmpegReader final : public juce::AudioFormatReader
{
public:
    explicit FfmpegReader (juce::InputStream* source) : juce::AudioFormatReader (source, "M4A/MP4 file") {}
    ~FfmpegReader() override { release(); }

    // Empty when the song is ready to read, else why not.
    juce::String open();

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer, juce::int64 startSampleInFile,
                      int numSamples) override;

private:
    static int readPacket (void* opaque, uint8_t* buffer, int size);
    static int64_t seekStream (void* opaque, int64_t offset, int whence);

    juce::String openDecoder();
    juce::int64 announcedLength() const;
    bool dataIsCutShort() const;

    bool holds (juce::int64 sample) const noexcept { return frameCount > 0 && sample >= frameStart && sample < frameStart + frameCount; }
    bool reach (juce::int64 sample);
    bool seekBefore (juce::int64 target);
    bool seekTo (juce::int64 fromSample);
    bool startDecoder();
    bool decodeNext();
    void placeFrame() noexcept;
    bool feedPacket();
    void copyFrame (int* const* dest, int numDest, int destStart, int frameOffset, int count) const;
    void release();

    AVIOContext* io = nullptr;
    AVFormatContext* container = nullptr;
    const AVCodec* decoder = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    AVStream* stream = nullptr;
    int rate = 0;

    // The frame in `frame`: its first sample in the song and its sample count (0: none held).
    juce::int64 frameStart = 0;
    int frameCount = 0;
    // Where the decoder continues: the end of the frame held, valid while `positioned`.
    juce::int64 nextSample = 0;
    bool positioned = false;
    // A sample the stream was found unable to deliver (it ran out or failed before it); -1: none.
    juce::int64 runsOutAt = -1;
    // Where the media data ended cleanly a little before the container's length: the song's last
    // samples read as silence rather than as a shortfall; -1: not seen.
    juce::int64 silentFrom = -1;
    // The end of the last frame decoded since the last seek (-1: none), and whether the demuxer
    // has reached the end of the media data since then.
    juce::int64 decodedEnd = -1;
    bool dataEnded = false;
};

int FfmpegReader::readPacket (void* opaque, uint8_t* buffer, int size)
{
    auto* in = static_cast<FfmpegReader*> (opaque)->input;
    const int n = in->read (buffer, size);
    return n > 0 ? n : AVERROR_EOF;
}

int64_t FfmpegReader::seekStream (void* opaque, int64_t offset, int whence)
{
    auto* in = static_cast<FfmpegReader*> (opaque)->input;
    const juce::int64 total = in->getTotalLength();
    if ((whence & AVSEEK_SIZE) != 0)
        return total >= 0 ? total : AVERROR (ENOSYS);
    juce::int64 target = -1;
    switch (whence & ~AVSEEK_FORCE)
    {
        case SEEK_SET: target = offset; break;
        case SEEK_CUR: target = in->getPosition() + offset; break;
        case SEEK_END: target = total >= 0 ? total + offset : -1; break;
        default: break;
    }
    if (target < 0 || ! in->setPosition (target))
        return AVERROR (EINVAL);
    return target;
}

juce::String FfmpegReader::open()
{
    if (! input->setPosition (0))
        return kDamaged;
    auto* buffer = static_cast<unsigned char*> (av_malloc (kIoBufferBytes));
    if (buffer == nullptr)
        return kDamaged;
    io = avio_alloc_context (buffer, kIoBufferBytes, 0, this, &readPacket, nullptr, &seekStream);
    container = avformat_alloc_context();
    if (io == nullptr || container == nullptr)
    {
        if (io == nullptr)
            av_free (buffer);
        return kDamaged;
    }
    container->pb = io;
    container->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Only the ISO media demuxer: the content was already told to be an ISO media file.
    if (avformat_open_input (&container, nullptr, av_find_input_format ("mov"), nullptr) < 0)
        return kDamaged; // a missing or damaged header (the context is freed and null)

    const auto problem = openDecoder();
    if (problem.isNotEmpty())
        return problem;
    if (dataIsCutShort())
        return kCutShort;

    // The first frame proves the stream decodes and tells what it decodes to (an implicit
    // bandwidth extension can double the rate the container names, parametric stereo the channels).
    const bool decodes = decodeNext();
    if (decodes && frame->sample_rate > 0 && frame->sample_rate != rate)
    {
        rate = frame->sample_rate;
        placeFrame();
    }
    const auto length = announcedLength();
    if (length < 0 || (length > 0 && ! decodes))
        return kDamaged;
    usesFloatingPointData = true;
    bitsPerSample = 32;
    sampleRate = rate;
    lengthInSamples = length;
    numChannels = (unsigned int) juce::jmax (0, decodes ? frame->ch_layout.nb_channels : codec->ch_layout.nb_channels);
    positioned = decodes;
    return numChannels > 0 ? juce::String() : juce::String (kDamaged);
}

juce::String FfmpegReader::openDecoder()
{
    int index = av_find_best_stream (container, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (index == AVERROR_STREAM_NOT_FOUND)
    {
        // The search passes over a track whose channel count the container leaves to the stream
        // itself (an AAC layout such as 2.1 is described there): the decoder tells it.
        for (unsigned int i = 0; i < container->nb_streams && index < 0; ++i)
            if (const auto* par = container->streams[i]->codecpar; par->codec_type == AVMEDIA_TYPE_AUDIO)
            {
                index = (int) i;
                decoder = avcodec_find_decoder (par->codec_id);
            }
        if (index < 0)
            return kNoAudioTrack;
    }
    if (index < 0 || decoder == nullptr)
    {
        for (unsigned int i = 0; i < container->nb_streams; ++i)
            if (container->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
                return undecodable (container->streams[i]->codecpar->codec_id);
        return kDamaged;
    }
    stream = container->streams[index];
    for (unsigned int i = 0; i < container->nb_streams; ++i)
        if ((int) i != index)
            container->streams[i]->discard = AVDISCARD_ALL;

    packet = av_packet_alloc();
    frame = av_frame_alloc();
    if (packet == nullptr || frame == nullptr)
        return kDamaged;
    if (! startDecoder())
        return undecodable (decoder->id);
    rate = codec->sample_rate > 0 ? codec->sample_rate : stream->codecpar->sample_rate;
    return rate > 0 ? juce::String() : juce::String (kDamaged);
}

// The song's length: iTunes' gapless note when it names one the stream can hold, else the
// stream's duration after its edit list.
juce::int64 FfmpegReader::announcedLength() const
{
    juce::int64 length = -1;
    if (stream->duration > 0)
        length = av_rescale_q (stream->duration, stream->time_base, AVRational { 1, rate });
    else if (container->duration > 0)
        length = av_rescale (container->duration, rate, AV_TIME_BASE);
    else if (stream->duration == 0 || avformat_index_get_entries_count (stream) == 0)
        length = 0;

    // " 00000000 <priming> <padding> <samples> ...", hexadecimal.
    for (auto* tags : { container->metadata, stream->metadata })
        if (auto* note = av_dict_get (tags, "iTunSMPB", nullptr, 0))
        {
            const auto fields = juce::StringArray::fromTokens (juce::String (note->value).trim(), " ", "");
            const auto samples = fields.size() >= 4 ? fields[3].getHexValue64() : 0;
            if (samples > 0 && (length < 0 || samples <= length))
                return samples;
        }
    return length;
}

// True when the container places some of the song's audio beyond the end of the file: its header
// is whole but its media data was cut.
bool FfmpegReader::dataIsCutShort() const
{
    const juce::int64 total = input->getTotalLength();
    if (total <= 0)
        return false;
    const int entries = avformat_index_get_entries_count (stream);
    for (int i = 0; i < entries; ++i)
        if (const auto* e = avformat_index_get_entry (stream, i); e != nullptr && e->pos + e->size > total)
            return true;
    return false;
}

// A fresh decoder, as on the first read: a noise-substituting one then draws the same noise again,
// so the song read from its start after a seek is the song first read.
bool FfmpegReader::startDecoder()
{
    avcodec_free_context (&codec);
    codec = avcodec_alloc_context3 (decoder);
    if (codec == nullptr || avcodec_parameters_to_context (codec, stream->codecpar) < 0)
        return false;
    codec->pkt_timebase = stream->time_base;
    codec->thread_count = 1;
    return avcodec_open2 (codec, decoder, nullptr) >= 0;
}

bool FfmpegReader::feedPacket()
{
    for (;;)
    {
        if (const int status = av_read_frame (container, packet); status < 0)
        {
            dataEnded = status == AVERROR_EOF;
            return avcodec_send_packet (codec, nullptr) == 0; // the end: the decoder gives what it holds
        }
        if (packet->stream_index != stream->index)
        {
            av_packet_unref (packet);
            continue;
        }
        const bool corrupt = (packet->flags & AV_PKT_FLAG_CORRUPT) != 0;
        const int sent = corrupt ? AVERROR_INVALIDDATA : avcodec_send_packet (codec, packet);
        av_packet_unref (packet);
        return sent >= 0;
    }
}

void FfmpegReader::placeFrame() noexcept
{
    const auto pts = frame->best_effort_timestamp;
    frameStart = pts != AV_NOPTS_VALUE ? av_rescale_q (pts, stream->time_base, AVRational { 1, rate }) : nextSample;
    frameCount = frame->nb_samples;
    nextSample = frameStart + frameCount;
    decodedEnd = nextSample;
}

bool FfmpegReader::decodeNext()
{
    for (;;)
    {
        const int got = avcodec_receive_frame (codec, frame);
        if (got == 0)
        {
            if (frame->nb_samples <= 0)
                continue;
            placeFrame();
            return true;
        }
        frameCount = 0;
        if (got != AVERROR (EAGAIN) || ! feedPacket())
        {
            positioned = false;
            return false; // drained, damaged or undecodable
        }
    }
}

bool FfmpegReader::seekTo (juce::int64 fromSample)
{
    frameCount = 0;
    positioned = false;
    decodedEnd = -1;
    dataEnded = false;
    if (! startDecoder())
        return false;
    // From the start, the first packet itself: the demuxer then has the decoder drop the encoder's
    // priming again, exactly as on the first read.
    juce::int64 ts = 0;
    if (fromSample > 0)
        ts = av_rescale_q (fromSample, AVRational { 1, rate }, stream->time_base);
    else if (const auto* first = avformat_index_get_entry (stream, 0))
        ts = first->timestamp;
    return av_seek_frame (container, stream->index, ts, AVSEEK_FLAG_BACKWARD) >= 0;
}

// Positions the decoder on the frame holding `target`, or on the first frame after it.
bool FfmpegReader::seekBefore (juce::int64 target)
{
    const juce::int64 from = target - kSeekPreRoll;
    if (from > 0 && seekTo (from) && decodeNext() && frameStart <= target)
        return true;
    // Landed after the target (or the seek failed): from the start.
    return seekTo (0) && decodeNext();
}

bool FfmpegReader::reach (juce::int64 sample)
{
    if (runsOutAt >= 0 && sample >= runsOutAt)
        return false;
    const bool ahead = positioned && sample >= nextSample && sample - nextSample <= kForwardReadLimit;
    if (! ahead && ! seekBefore (sample))
    {
        runsOutAt = runsOutAt < 0 ? sample : std::min (runsOutAt, sample);
        return false;
    }
    while (frameStart + frameCount <= sample)
        if (! decodeNext())
        {
            // A clean end within a codec frame of the container's length is the song's end (some
            // encoders round the length they note up); anything else is a shortfall.
            const juce::int64 slack = std::max (2048, stream->codecpar->frame_size);
            if (dataEnded && decodedEnd >= 0 && decodedEnd <= sample && decodedEnd >= lengthInSamples - slack)
                silentFrom = silentFrom < 0 ? decodedEnd : std::min (silentFrom, decodedEnd);
            else
                runsOutAt = runsOutAt < 0 ? sample : std::min (runsOutAt, sample);
            return false;
        }
    positioned = true;
    return true;
}

template <typename Sample>
void convert (const uint8_t* base, int first, int step, int count, float scale, float offset, float* out) noexcept
{
    const auto* in = reinterpret_cast<const Sample*> (base) + first;
    for (int i = 0; i < count; ++i)
        out[i] = ((float) in[i * step] - offset) * scale;
}

void FfmpegReader::copyFrame (int* const* dest, int numDest, int destStart, int frameOffset, int count) const
{
    const int have = frame->ch_layout.nb_channels;
    const auto format = (AVSampleFormat) frame->format;
    const bool planar = av_sample_fmt_is_planar (format) != 0;
    for (int ch = 0; ch < numDest; ++ch)
    {
        if (dest[ch] == nullptr)
            continue;
        auto* out = reinterpret_cast<float*> (dest[ch]) + destStart;
        if (ch >= (int) numChannels || have <= 0)
        {
            std::fill (out, out + count, 0.0f);
            continue;
        }
        const int src = std::min (ch, have - 1);
        const uint8_t* base = planar ? frame->extended_data[src] : frame->extended_data[0];
        const int step = planar ? 1 : have;
        const int first = planar ? frameOffset : frameOffset * have + src;
        switch (av_get_packed_sample_fmt (format))
        {
            case AV_SAMPLE_FMT_FLT: convert<float> (base, first, step, count, 1.0f, 0.0f, out); break;
            case AV_SAMPLE_FMT_DBL: convert<double> (base, first, step, count, 1.0f, 0.0f, out); break;
            case AV_SAMPLE_FMT_S16: convert<int16_t> (base, first, step, count, 1.0f / 32768.0f, 0.0f, out); break;
            case AV_SAMPLE_FMT_S32: convert<int32_t> (base, first, step, count, 1.0f / 2147483648.0f, 0.0f, out); break;
            case AV_SAMPLE_FMT_S64: convert<int64_t> (base, first, step, count, 1.0f / 9223372036854775808.0f, 0.0f, out); break;
            case AV_SAMPLE_FMT_U8: convert<uint8_t> (base, first, step, count, 1.0f / 128.0f, 128.0f, out); break;
            default: std::fill (out, out + count, 0.0f); break;
        }
    }
}

bool FfmpegReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                juce::int64 startSampleInFile, int numSamples)
{
    clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile, numSamples,
                                       lengthInSamples);
    auto silence = [&] (int at, int count)
    {
        for (int ch = 0; ch < numDestChannels; ++ch)
            if (destChannels[ch] != nullptr)
                std::fill_n (reinterpret_cast<float*> (destChannels[ch]) + startOffsetInDestBuffer + at, count, 0.0f);
    };
    for (int done = 0; done < numSamples;)
    {
        const juce::int64 at = startSampleInFile + done;
        if (silentFrom >= 0 && at >= silentFrom)
        {
            silence (done, numSamples - done);
            break;
        }
        if (! holds (at) && ! reach (at))
        {
            if (silentFrom >= 0 && at >= silentFrom)
                continue;
            // The stream ran out or failed before the length it announced.
            silence (done, numSamples - done);
            return false;
        }
        if (at < frameStart)
        {
            // A gap in the stream's timing reads as silence.
            const int n = (int) std::min<juce::int64> (frameStart - at, numSamples - done);
            silence (done, n);
            done += n;
            continue;
        }
        const int offset = (int) (at - frameStart);
        const int n = std::min (frameCount - offset, numSamples - done);
        copyFrame (destChannels, numDestChannels, startOffsetInDestBuffer + done, offset, n);
        done += n;
    }
    return true;
}

void FfmpegReader::release()
{
    avcodec_free_context (&codec);
    av_frame_free (&frame);
    av_packet_free (&packet);
    avformat_close_input (&container); // leaves our own I/O context alone
    if (io != nullptr)
    {
        av_freep (&io->buffer);
        avio_context_free (&io);
    }
}
}

void silenceFfmpegLibraries()
{
    std::call_once (gQuietLibraries, [] { av_log_set_level (AV_LOG_QUIET); });
}

VyrFfmpegAudioFormat::VyrFfmpegAudioFormat() : VyrSongReaderFormat ("M4A/MP4 file", juce::StringArray { ".m4a", ".mp4" }, kDamaged)
{
    silenceFfmpegLibraries();
}

std::unique_ptr<juce::AudioFormatReader> VyrFfmpegAudioFormat::openReader (juce::InputStream* source, juce::String& problem)
{
    auto reader = std::make_unique<FfmpegReader> (source);
    problem = reader->open();
    return reader;
}
}
