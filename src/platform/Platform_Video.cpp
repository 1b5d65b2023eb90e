/*
 * Opens a video file with FFmpeg, picks its best video stream and decodes it one frame at a time
 * into opaque 32-bit images with timestamps in microseconds. VideoFile::Open builds an Impl whose
 * open() sets up the demuxer, decoder, frame and packet. next() pulls decoded frames and calls
 * feed() whenever the decoder wants input. convert() scales each frame to the stream's natural
 * size, and micros() turns its timestamp into time from the stream start. rewind() seeks back and
 * resets the decoder and the end-of-stream state.
 */
#include "platform/Platform_Video.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace px {

struct VideoFile::Impl {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwsContext* scaler = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  int stream = -1;
  AVRational timeBase{1, 1};
  std::int64_t startTime = 0;  // in the stream's time base
  // Time of the last frame returned; used for frames that carry no timestamp and reset to 0 by
  // rewind.
  std::int64_t lastMicros = 0;
  // Set once the end-of-stream packet has been sent, so feed() reads no further until a rewind.
  bool draining = false;
  Size size;

  Impl() = default;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl() {
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }

  bool open(const std::string& path) {
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return false;
    if (avformat_find_stream_info(format, nullptr) < 0) return false;
    const AVCodec* decoder = nullptr;
    stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (stream < 0 || !decoder) return false;
    const AVStream* s = format->streams[stream];
    codec = avcodec_alloc_context3(decoder);
    if (!codec || avcodec_parameters_to_context(codec, s->codecpar) < 0) return false;
    if (avcodec_open2(codec, decoder, nullptr) < 0) return false;
    size = {codec->width, codec->height};
    // The product is formed in 64 bits so that, for example, 50000 × 50000 is compared whole
    // against the limit.
    if (size.width <= 0 || size.height <= 0 ||
        std::int64_t{size.width} * size.height > TBitmap32::kMaxPixels)
      return false;
    timeBase = s->time_base;
    // A stream without a start time counts from 0, so micros() subtracts nothing.
    startTime = s->start_time == AV_NOPTS_VALUE ? 0 : s->start_time;
    frame = av_frame_alloc();
    packet = av_packet_alloc();
    return frame && packet;
  }

  // Feeds the decoder the next packet of the stream; false when none is
  // left (the decoder is then drained).
  bool feed() {
    if (draining) return false;
    for (;;) {
      // At the end of the file, or on a read error, a null packet puts the decoder into draining
      // mode. True is still returned so next() can receive the frames the decoder holds back.
      if (av_read_frame(format, packet) < 0) {
        draining = true;
        avcodec_send_packet(codec, nullptr);
        return true;
      }
      // av_read_frame fills the packet anew each call, so it is unreferenced whatever its stream;
      // packets of other streams are dropped and reading goes on.
      const bool ours = packet->stream_index == stream;
      // A packet the decoder refuses is skipped.
      if (ours) avcodec_send_packet(codec, packet);
      av_packet_unref(packet);
      if (ours) return true;
    }
  }

  bool convert(TBitmap32& out) {
    // The cached context is kept while the frame's size and format stay the same. Frames whose
    // size changes mid-stream are still scaled to the natural size.
    scaler = sws_getCachedContext(
        scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), size.width,
        size.height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler) return false;
    // The bitmap is reallocated only when its size differs, so a caller that passes the same
    // bitmap each frame reuses its memory.
    if (out.width() != size.width || out.height() != size.height)
      out = TBitmap32(size.width, size.height);
    std::uint8_t* planes[4] = {reinterpret_cast<std::uint8_t*>(out.pixels()), nullptr, nullptr,
                               nullptr};
    const int strides[4] = {size.width * 4, 0, 0, 0};
    sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
    std::uint32_t* p = out.pixels();
    // Forces the top byte of every pixel to 0xFF, so the BGRA result is opaque even when the
    // source has no alpha.
    for (std::int64_t i = 0, n = std::int64_t{size.width} * size.height; i < n; ++i)
      p[i] |= 0xFF000000u;
    return true;
  }

  std::int64_t micros() {
    const std::int64_t pts = frame->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) return lastMicros;
    // Example: with a 1/90000 time base, a pts of 180000 and a start of 0, this gives 2,000,000
    // µs.
    return av_rescale_q(pts - startTime, timeBase, AVRational{1, 1'000'000});
  }
};

VideoFile::VideoFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
VideoFile::~VideoFile() = default;

std::unique_ptr<VideoFile> VideoFile::Open(const std::string& path) {
  // The libraries' complaints about files they cannot read are not ours
  // to print.
  av_log_set_level(AV_LOG_QUIET);
  // On a failed open the Impl is destroyed here and frees whatever open() managed to allocate.
  auto impl = std::make_unique<Impl>();
  if (!impl->open(path)) return nullptr;
  return std::unique_ptr<VideoFile>(new VideoFile(std::move(impl)));
}

Size VideoFile::size() const {
  return impl_->size;
}

bool VideoFile::next(TBitmap32& frame, std::int64_t& micros) {
  Impl& v = *impl_;
  for (;;) {
    // EAGAIN means the decoder needs input. Any other error, including the end-of-stream error
    // after draining, ends playback. A frame that fails to convert is dropped and the next one is
    // tried.
    const int r = avcodec_receive_frame(v.codec, v.frame);
    if (r == 0) {
      const bool ok = v.convert(frame);
      // Negative times, such as frames before the start time, are clamped to 0 and also become the
      // fallback for frames with no timestamp.
      micros = v.lastMicros = std::max<std::int64_t>(v.micros(), 0);
      av_frame_unref(v.frame);
      if (ok) return true;
      continue;
    }
    if (r != AVERROR(EAGAIN) || !v.feed()) return false;
  }
}

bool VideoFile::rewind() {
  Impl& v = *impl_;
  // The seek lands on a seekable frame at or before the start. Flushing then discards frames
  // decoded before the seek, and clearing draining lets feed() read packets again.
  if (av_seek_frame(v.format, v.stream, v.startTime, AVSEEK_FLAG_BACKWARD) < 0) return false;
  avcodec_flush_buffers(v.codec);
  v.draining = false;
  v.lastMicros = 0;
  return true;
}

}  // namespace px
