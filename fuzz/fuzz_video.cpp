// libFuzzer target over the reading of video files: any bytes are refused
// or give frames of the size the file states at times from 0 on, also
// after a rewind; nothing hangs.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Platform_Video.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

constexpr int kMaxFrames = 64;

// Decodes up to kMaxFrames frames; how many there were.
int Play(px::VideoFile& video) {
  px::TBitmap32 frame;
  std::int64_t at = 0;
  int frames = 0;
  while (frames < kMaxFrames && video.next(frame, at)) {
    Check(frame.width() == video.size().width && frame.height() == video.size().height);
    Check(at >= 0);
    ++frames;
  }
  return frames;
}

}  // namespace

int FuzzVideo(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("pxrun-fuzz-video-" + std::to_string(::getpid()));
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  if (const auto video = px::VideoFile::Open(path.string())) {
    Check(video->size().width > 0 && video->size().height > 0);
    Play(*video);
    if (video->rewind()) Play(*video);
  }
  std::error_code ec;
  std::filesystem::remove(path, ec);
  return 0;
}

#ifndef PXRUN_NO_FUZZ_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzVideo(data, size);
}
#endif
