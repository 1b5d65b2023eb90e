// Video files decoded frame by frame into 32-bit images through FFmpeg's
// decoding libraries. The files are named by games and not trusted: one
// that does not open, has no video stream the libraries decode, or frames
// above the picture size limit is refused.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/BM32_Bitmap.h"
#include "base/Geometry.h"

namespace px {

class VideoFile {
 public:
  // Nothing when the file cannot be played.
  static std::unique_ptr<VideoFile> Open(const std::string& path);
  ~VideoFile();
  VideoFile(const VideoFile&) = delete;
  VideoFile& operator=(const VideoFile&) = delete;

  // The frames' natural size.
  Size size() const;
  // The next frame (opaque, of the natural size) and its time from the
  // video's start in microseconds; false at the end or when decoding fails.
  bool next(TBitmap32& frame, std::int64_t& micros);
  // Back to the first frame; false when the file cannot go back.
  bool rewind();

 private:
  struct Impl;
  explicit VideoFile(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace px
