// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/replay/webm_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <mutex>
#include <stdexcept>

namespace tankrusch::portal {

namespace {

// Encodes RGB frames into a WebM file through FFmpeg. The constructor opens the container, the
// encoder and the colour converter; addFrame converts a frame and hands it to the encoder, and
// finish drains the encoder, writes the trailer and closes the file. Parts holds the FFmpeg
// objects, so a constructor that throws halfway still frees what it had made. Frames come first,
// then finish, and no frame after it. check turns a negative FFmpeg result into a
// std::runtime_error with FFmpeg's own text.
void check(int result, const char* what) {
    if (result >= 0) return;
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(result, text, sizeof text);
    throw std::runtime_error(std::string(what) + ": " + text);
}

// The encoder announces itself on stderr with every video; the portal's log is for its own
// lines, so the library says only what went wrong.
void quietLibraries() {
    // The log level belongs to the whole process, so it is set once even when several threads
    // start videos together.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_ERROR); });
}

}  // namespace

// Defined here so that the header needs no FFmpeg types.
struct WebmWriter::Parts {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    // Belongs to the format context and is freed with it, so the destructor does not free it by
    // itself.
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    int width = 0, height = 0;
    // The time stamp of the next frame, counted in frames.
    std::int64_t next = 0;
    bool headerWritten = false, finished = false;

    // Works on a half-built object too: the free functions accept null pointers, and format is
    // tested before its fields are read. The output file needs its own closing because
    // avformat_free_context does not close pb.
    ~Parts() {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        if (format) {
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    // Hands the encoder a frame (nothing: the end) and writes every packet it gives back.
    void encode(AVFrame* input) {
        // A null frame tells the encoder that no more will come and makes it release what it
        // holds.
        check(avcodec_send_frame(codec, input), "cannot encode a frame");
        while (true) {
            int got = avcodec_receive_packet(codec, packet);
            // Neither is a failure: EAGAIN means that the encoder wants more input first, EOF that
            // it is drained. One frame can therefore give no packet, or several.
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
            check(got, "cannot encode a frame");
            // The encoder counts in frames, while the muxer may have chosen another unit for the
            // stream. At 25 a second, stamp 25 becomes 1000 in a stream counted in milliseconds.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // Takes over the packet's data and leaves the packet blank, so the same one serves the
            // next round.
            check(av_interleaved_write_frame(format, packet), "cannot write the video");
        }
    }
};

WebmWriter::WebmWriter(const std::string& path, int width, int height, int framesPerSecond)
    : parts(std::make_unique<Parts>()) {
    Parts& p = *parts;
    p.width = width;
    p.height = height;
    quietLibraries();
    check(avformat_alloc_output_context2(&p.format, nullptr, "webm", path.c_str()),
          "cannot make a WebM file");
    const AVCodec* encoder = avcodec_find_encoder_by_name("libvpx-vp9");
    if (!encoder) encoder = avcodec_find_encoder_by_name("libvpx");
    if (!encoder) throw std::runtime_error("FFmpeg has neither a VP9 nor a VP8 encoder");
    p.stream = avformat_new_stream(p.format, nullptr);
    p.codec = avcodec_alloc_context3(encoder);
    if (!p.stream || !p.codec) throw std::runtime_error("out of memory");
    p.codec->width = width;
    p.codec->height = height;
    p.codec->pix_fmt = AV_PIX_FMT_YUV420P;
    p.codec->time_base = AVRational{1, framesPerSecond};
    p.codec->framerate = AVRational{framesPerSecond, 1};
    // At most ten seconds between key frames, 250 frames at 25 a second: a longer gap makes a
    // smaller file but slower seeking.
    p.codec->gop_size = 10 * framesPerSecond;
    p.codec->thread_count = 1;  // the portal bounds its workers' CPU itself
    // Some containers keep the codec's headers once, at the start of the file. The encoder must
    // know this before it is opened.
    if (p.format->oformat->flags & AVFMT_GLOBALHEADER) {
        p.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    // Constant quality, fast: flat pixel art compresses well at any setting.
    av_opt_set(p.codec->priv_data, "deadline", "realtime", 0);
    av_opt_set_int(p.codec->priv_data, "cpu-used", 8, 0);
    av_opt_set_int(p.codec->priv_data, "crf", 30, 0);
    // For VP9, a bit rate of 0 beside crf selects constant quality; a bit rate above 0 would act
    // as a ceiling on it.
    p.codec->bit_rate = 0;
    check(avcodec_open2(p.codec, encoder, nullptr), "cannot open the video encoder");
    // Copied after the encoder is opened, since opening may fill in header data that the container
    // needs.
    check(avcodec_parameters_from_context(p.stream->codecpar, p.codec),
          "cannot describe the video stream");
    // Only a wish: avformat_write_header may replace it, which is why encode rescales each packet.
    p.stream->time_base = p.codec->time_base;
    check(avio_open(&p.format->pb, path.c_str(), AVIO_FLAG_WRITE), "cannot create the file");
    check(avformat_write_header(p.format, nullptr), "cannot write the video");
    p.headerWritten = true;

    // One frame and one packet are reused for the whole video.
    p.frame = av_frame_alloc();
    p.packet = av_packet_alloc();
    if (!p.frame || !p.packet) throw std::runtime_error("out of memory");
    p.frame->format = AV_PIX_FMT_YUV420P;
    p.frame->width = width;
    p.frame->height = height;
    // Alignment 0 lets FFmpeg choose, so rows may be padded; linesize tells how far apart they
    // lie.
    check(av_frame_get_buffer(p.frame, 0), "out of memory");
    // Both sizes are the same, so this converts only the pixel format, from RGB to YUV 4:2:0.
    p.scaler = sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height, AV_PIX_FMT_YUV420P,
                              SWS_POINT, nullptr, nullptr, nullptr);
    if (!p.scaler) throw std::runtime_error("cannot convert the frames");
}

// Defaulted here and not in the header, because unique_ptr can delete Parts only where the type is
// complete.
WebmWriter::~WebmWriter() = default;

const char* WebmWriter::codecName() const {
    return parts->codec->codec->name;
}

void WebmWriter::addFrame(std::span<const std::uint8_t> rgb) {
    Parts& p = *parts;
    // sws_scale reads as many bytes as the sizes say, so a shorter buffer would be read past its
    // end. A frame of 4 x 2 pixels needs 24 bytes.
    if (rgb.size() != static_cast<std::size_t>(p.width) * p.height * 3) {
        throw std::invalid_argument("a frame of the wrong size");
    }
    // The encoder may still refer to the last frame's buffer; this gives the frame a buffer of its
    // own before it is overwritten.
    check(av_frame_make_writable(p.frame), "out of memory");
    const std::uint8_t* rows[1] = {rgb.data()};
    const int strides[1] = {3 * p.width};
    sws_scale(p.scaler, rows, strides, 0, p.height, p.frame->data, p.frame->linesize);
    p.frame->pts = p.next++;
    p.encode(p.frame);
}

void WebmWriter::finish() {
    Parts& p = *parts;
    if (p.finished) return;
    // Set before the work, so a second call does nothing even when the first one threw.
    p.finished = true;
    // The order matters: the last packets must be in the file before the trailer, and the trailer
    // before the close.
    p.encode(nullptr);
    check(av_write_trailer(p.format), "cannot write the video");
    // Closing flushes the last buffered bytes, so a write error may show only here. It also clears
    // pb, so the destructor does not close it again.
    check(avio_closep(&p.format->pb), "cannot write the video");
}

}  // namespace tankrusch::portal
