// Video files decoded through the platform: a short video the tests make
// with the encoder gives its frames at their times and plays again after a
// rewind; files that are not videos are refused.
#include "platform/Platform_Video.h"

#include <gtest/gtest.h>

#include "graphics/Graphics_TestSupport.h"
#include "platform/Video_TestSupport.h"
#include "support/TestSupport.h"

namespace {

using namespace px;

TEST(VideoFile, FramesComeAtTheirTimesAndAgainAfterARewind) {
  pxtest::ScratchDir dir;
  const auto path = pxtest::MakeVideo(dir.path());
  if (!path) GTEST_SKIP() << "no ffmpeg to make the video";
  const std::unique_ptr<VideoFile> video = VideoFile::Open(path->string());
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(video->size(), (Size{64, 48}));
  TBitmap32 frame;
  std::int64_t at = -1;
  std::vector<std::int64_t> times;
  while (video->next(frame, at)) times.push_back(at);
  EXPECT_EQ(times, (std::vector<std::int64_t>{0, 100'000, 200'000, 300'000, 400'000}));
  EXPECT_EQ(frame.width(), 64);
  EXPECT_TRUE(pxtest::Near(frame.GetPixel(32, 24), 0xFFFF0000, 24));
  EXPECT_FALSE(video->next(frame, at));
  ASSERT_TRUE(video->rewind());
  ASSERT_TRUE(video->next(frame, at));
  EXPECT_EQ(at, 0);
}

TEST(VideoFile, FilesThatAreNoVideosAreRefused) {
  pxtest::ScratchDir dir;
  std::vector<std::uint8_t> noise(4096);
  std::uint32_t x = 12345;
  for (auto& b : noise) {
    x = x * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(x >> 24);
  }
  pxtest::WriteBytes(dir / "noise.avi", noise);
  pxtest::WriteBytes(dir / "empty.avi", {});
  pxtest::WriteText(dir / "text.mp4", "not a video at all");
  for (const char* name : {"noise.avi", "empty.avi", "text.mp4", "missing.avi"})
    EXPECT_EQ(VideoFile::Open((dir / name).string()), nullptr) << name;
}

}  // namespace
