/*
 * Encodes float audio through FFmpeg into AAC (in the "ipod" or "mp4" container) or MP3. open sets
 * up the container, the encoder, one reusable frame and one packet, opens the output and writes
 * the header. write copies samples into that frame and, each time it holds frameSize frames, sends
 * it and moves every finished packet into the container. finish sends the last short frame,
 * flushes the encoder, writes the trailer and closes the file. release frees everything; open
 * calls it on every failure and the destructor calls it again, and filled, samplesSent and failed
 * carry state from write to finish.
 */
#include "Files/FfmpegStreamWriter.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace vyrAudioIo
{
FfmpegStreamWriter::~FfmpegStreamWriter()
{
    release();
}

// The FFmpeg free calls take a pointer's address and set it to null, so release can run more than
// once. The I/O handle is closed here because avformat_free_context does not close it.
void FfmpegStreamWriter::release()
{
    if (container != nullptr)
    {
        if (container->pb != nullptr)
            avio_closep (&container->pb);
        avformat_free_context (container);
        container = nullptr;
    }
    avcodec_free_context (&codec);
    av_frame_free (&frame);
    av_packet_free (&packet);
    stream = nullptr;
}

juce::String FfmpegStreamWriter::open (const juce::File& target, Format format, double sampleRate, int numChannels, int kbps)
{
    release();
    file = target;
    // Anything under two channels becomes mono, and anything above two is cut to stereo.
    channels = numChannels < 2 ? 1 : 2;
    file.deleteFile();

    const juce::String name = specOf (format).name;
    const bool aac = format == Format::m4a || format == Format::mp4;
    const char* muxer = format == Format::m4a ? "ipod" : (format == Format::mp4 ? "mp4" : "mp3");
    auto unavailable = [&name] (int status)
    { return name + " encoder is not available on this system (FFmpeg status " + juce::String (status) + ")."; };

    const AVCodec* encoder = avcodec_find_encoder (aac ? AV_CODEC_ID_AAC : AV_CODEC_ID_MP3);
    if (encoder == nullptr)
        return unavailable (AVERROR_ENCODER_NOT_FOUND);

    const auto path = file.getFullPathName().toStdString();
    int status = avformat_alloc_output_context2 (&container, nullptr, muxer, path.c_str());
    if (status < 0 || container == nullptr)
    {
        container = nullptr;
        return unavailable (status < 0 ? status : AVERROR_MUXER_NOT_FOUND);
    }

    codec = avcodec_alloc_context3 (encoder);
    stream = avformat_new_stream (container, nullptr);
    frame = av_frame_alloc();
    packet = av_packet_alloc();
    if (codec == nullptr || stream == nullptr || frame == nullptr || packet == nullptr)
    {
        release();
        return unavailable (AVERROR (ENOMEM));
    }

    // Planar float is what both encoders take; keep it when offered.
    codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    // A non-positive rate falls back to 44100, and a fractional rate is rounded: 48000.4 gives
    // 48000.
    codec->sample_rate = (int) std::lround (sampleRate > 0.0 ? sampleRate : 44100.0);
    av_channel_layout_default (&codec->ch_layout, channels);
    // The bit rate is clamped to 64–320 kbps: 32 gives 64000, 256 gives 256000 and 500 gives
    // 320000.
    codec->bit_rate = kbps < 64 ? 64000 : std::min ((juce::int64) kbps * 1000, (juce::int64) 320000);
    // A time base of one sample makes pts a sample count, which is how sendFrame numbers its
    // frames.
    codec->time_base = AVRational { 1, codec->sample_rate };
    // Muxers that need the encoder's setup in the file header get it as extradata instead of
    // inside the stream.
    if ((container->oformat->flags & AVFMT_GLOBALHEADER) != 0)
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    status = avcodec_open2 (codec, encoder, nullptr);
    if (status < 0)
    {
        release();
        return unavailable (status);
    }
    status = avcodec_parameters_from_context (stream->codecpar, codec);
    stream->time_base = codec->time_base;
    if (status < 0)
    {
        release();
        return "Couldn't set the PCM client format for " + name + ".";
    }

    // open fills in frame_size. An encoder that reports no fixed size is fed 1152-frame chunks.
    frameSize = codec->frame_size > 0 ? codec->frame_size : 1152;
    frame->nb_samples = frameSize;
    frame->format = codec->sample_fmt;
    frame->sample_rate = codec->sample_rate;
    av_channel_layout_copy (&frame->ch_layout, &codec->ch_layout);
    if (av_frame_get_buffer (frame, 0) < 0)
    {
        release();
        return unavailable (AVERROR (ENOMEM));
    }

    // The output file is opened only after the encoder has accepted every setting.
    if (const int opened = avio_open (&container->pb, path.c_str(), AVIO_FLAG_WRITE); opened < 0)
    {
        release();
        char reason[AV_ERROR_MAX_STRING_SIZE] {};
        av_strerror (opened, reason, sizeof (reason));
        return cannotCreateText (file, reason);
    }
    // The MP4 family's movie timescale, in which its edit list gives the playing length, is a
    // millisecond by default: at the sample rate the length is kept to the sample.
    AVDictionary* options = nullptr;
    if (aac)
        av_dict_set_int (&options, "movie_timescale", codec->sample_rate, 0);
    status = avformat_write_header (container, &options);
    av_dict_free (&options);
    if (status < 0)
    {
        release();
        // Here the header failed after the file was opened, so the partly written file is removed.
        file.deleteFile();
        return unavailable (status);
    }
    headerWritten = true;
    filled = 0;
    samplesSent = 0;
    failed = false;
    return {};
}

// Takes every packet the encoder has ready. EAGAIN (the encoder wants more input) and EOF (it is
// flushed) both count as success. Each packet is rescaled to the stream's time base, which the
// muxer may have changed while writing the header, and then written. A write error or an error
// flag on the I/O handle returns false.
bool FfmpegStreamWriter::drainPackets()
{
    for (;;)
    {
        const int status = avcodec_receive_packet (codec, packet);
        if (status == AVERROR (EAGAIN) || status == AVERROR_EOF)
            return true;
        if (status < 0)
            return false;
        av_packet_rescale_ts (packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        const int written = av_interleaved_write_frame (container, packet);
        av_packet_unref (packet);
        if (written < 0 || (container->pb != nullptr && container->pb->error < 0))
            return false;
    }
}

// With frameSize 1024, frames get pts 0, 1024 and 2048. A final partial frame of 300 gets pts 3072
// with nb_samples 300. flush sends null, which puts the encoder into draining.
bool FfmpegStreamWriter::sendFrame (bool flush)
{
    int status;
    if (flush)
    {
        status = avcodec_send_frame (codec, nullptr);
    }
    else
    {
        frame->nb_samples = filled;
        frame->pts = samplesSent;
        samplesSent += filled;
        status = avcodec_send_frame (codec, frame);
        filled = 0;
    }
    return status >= 0 && drainPackets();
}

// Returns true when there is nothing to write after open, and false before open or after any
// earlier failure.
bool FfmpegStreamWriter::write (const juce::AudioBuffer<float>& buffer, int numFrames)
{
    if (numFrames <= 0 || codec == nullptr)
        return codec != nullptr;
    if (failed || buffer.getNumChannels() < 1 || numFrames > buffer.getNumSamples())
        return false;

    int done = 0;
    while (done < numFrames)
    {
        // The encoder may still hold the buffers of the frame it was last sent, so they are made
        // writable before refilling.
        if (filled == 0 && av_frame_make_writable (frame) < 0)
            return ! (failed = true);
        // With frameSize 1024, 900 filled and 500 frames to go, 124 frames complete the frame and
        // it is sent. The remaining 376 start the next frame.
        const int n = std::min (frameSize - filled, numFrames - done);
        for (int ch = 0; ch < channels; ++ch)
        {
            // A mono buffer feeds both channels of a stereo file.
            const float* src = buffer.getReadPointer (std::min (ch, buffer.getNumChannels() - 1), done);
            std::memcpy (reinterpret_cast<float*> (frame->data[ch]) + filled, src, sizeof (float) * (size_t) n);
        }
        filled += n;
        done += n;
        // `! (failed = true)` makes the failure stick and returns false, so every later write
        // refuses.
        if (filled == frameSize && ! sendFrame (false))
            return ! (failed = true);
    }
    return true;
}

// finish runs the steps in order: the partial frame, the flush, the trailer, then closing the
// file. release always runs afterwards. An empty result means success, or that open never
// succeeded. A zero-size file counts as a failure.
juce::String FfmpegStreamWriter::finish()
{
    if (codec == nullptr)
        return {};
    bool ok = ! failed;
    if (ok && filled > 0)
        ok = sendFrame (false);
    if (ok)
        ok = sendFrame (true);
    if (headerWritten && av_write_trailer (container) < 0)
        ok = false;
    if (container->pb != nullptr && container->pb->error < 0)
        ok = false;
    if (container->pb != nullptr && avio_closep (&container->pb) < 0)
        ok = false;
    release();
    if (! ok || file.getSize() <= 0)
        return "Failed to finalise the AAC/MP3 file.";
    return {};
}
}
