// A short video made by the encoder the set-up script installs.
#pragma once

#include <filesystem>
#include <optional>

#include "platform/Platform_Process.h"
#include "support/TestSupport.h"

namespace pxtest {

// "clip.avi" in `dir`: 64 × 48, red, half a second at 10 frames a second;
// nothing when there is no encoder.
inline std::optional<std::filesystem::path> MakeVideo(const std::filesystem::path& dir) {
  const std::string ffmpeg = px::FindOnPath("ffmpeg");
  if (ffmpeg.empty()) return std::nullopt;
  const std::filesystem::path path = dir / "clip.avi";
  const ProcessResult r =
      RunProgram(ffmpeg, {"-v", "error", "-f", "lavfi", "-i", "color=c=red:s=64x48:d=0.5:r=10",
                          "-c:v", "mpeg4", "-q:v", "2", "-y", path.string()});
  if (r.exitCode != 0 || !std::filesystem::exists(path)) return std::nullopt;
  return path;
}

}  // namespace pxtest
