// Splash screens (a picture, a text, a video or a web page) and the game
// information window, drawn by the runner in the game window over the
// game's last frame. While one is shown the game does not step; when it
// ends the keyboard and mouse state is cleared. Headless, each prints what
// it shows (the text, or the file or the address) and returns at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/BM32_Bitmap.h"
#include "base/Geometry.h"
#include "run/Dialog_RichDraw.h"
#include "run/Dialog_RichText.h"
#include "run/Dialog_State.h"

namespace px {

struct Runtime;
struct InputEvent;
class WindowArt;
class VideoFile;

// Files read as text (text splashes, load_info) are read up to this many
// bytes; the rest is not shown.
inline constexpr std::size_t kMaxShownTextBytes = 4u << 20;

// A video or web address of this many characters or more is refused.
inline constexpr std::size_t kMaxVideoName = 127;

// The side of the square close button at the splash's top right.
inline constexpr int kCloseButtonSize = 24;

// Where a splash sits in the game window of size `screen`: the whole of it
// in the game window or full screen, else a window of the settings' size
// at their place (centred where they say -1), or of `content`'s size when
// the settings adapt the window to it.
Rect SplashArea(const SplashSettings& s, Size screen, std::optional<Size> content);

// The picture's rectangle in an area of size `area`: scaled by the scale
// setting (fitted keeping proportions when it is 0 or less), centred.
Rect PlacePicture(Size area, Size picture, double scale);

// One showing of a splash: what it shows, where, and what ends it.
class SplashScreen {
 public:
  SplashScreen(Runtime& rt, WindowArt& art, const SplashSettings& settings);
  ~SplashScreen();
  SplashScreen(const SplashScreen&) = delete;
  SplashScreen& operator=(const SplashScreen&) = delete;
  void setPicture(const TBitmap32& picture);
  void setText(const RichDocument& doc);
  // The place of a video of this size, black until its first frame.
  void setVideo(Size size);
  // The video's frame to show from now on.
  void setVideoFrame(const TBitmap32& frame);

  Rect area() const { return area_; }
  Rect picture() const { return picture_; }
  Rect closeButton() const;
  void draw();
  // Whether the event ends the splash; `mouse` is the mouse in the game
  // window.
  bool ends(const InputEvent& e, Point mouse) const;

 private:
  void placeContent(Size content);

  Runtime& rt_;
  WindowArt& art_;
  SplashSettings s_;
  RichFonts fonts_;
  Rect area_;
  Rect picture_;
  int texture_ = -1;
  bool video_ = false;
  int videoTexture_ = -1;
  std::optional<RichLayout> text_;
};

// Keeps the splash shown over the game's last frame until it ends or
// `delayMillis` (when positive) has passed, with the cursor the settings
// ask for; clears the keyboard and mouse state afterwards.
void RunSplashScreen(Runtime& rt, SplashScreen& screen, const SplashSettings& s, int delayMillis);
// Plays the video in the splash, each frame at its time, until it ends
// (when not looping) or the splash is ended.
void PlayVideoSplash(Runtime& rt, SplashScreen& screen, VideoFile& video, bool loop,
                     const SplashSettings& s);

// A splash that the game does not wait for, in a window of its own: its
// content drawn once, of the settings' size or adapted to the picture.
TBitmap32 RenderSplashWindow(Runtime& rt, const SplashSettings& s, const TBitmap32* picture,
                             const RichDocument* text);
// Closes that window once its delay has passed; called every step.
void UpdateSplashWindow(Runtime& rt);

// The splash functions: each returns false when its file cannot be shown
// (missing, or for a video a name too long), having reported nothing.
bool ShowImageSplash(Runtime& rt, std::string_view file, int delayMillis);
bool ShowTextSplash(Runtime& rt, std::string_view file, int delayMillis);
bool ShowVideoSplash(Runtime& rt, std::string_view file, bool loop);
// The address opened in the desktop's browser (headless: printed); false
// when no browser could be started.
bool ShowWebSplash(Runtime& rt, std::string_view url);

// The game information: its text (from load_info or the game), its window
// and whether the game waits while it is shown.
std::string InformationText(Runtime& rt);
// Reads the information text from a file; false when it cannot be read.
bool LoadInformation(Runtime& rt, std::string_view file);

// Where the information is drawn in the game window of size `screen`, and
// whether it has a caption bar above it.
struct InformationFrame {
  Rect window;
  bool caption = false;
};
InformationFrame PlaceInformation(Runtime& rt, Size screen);

// Draws the information window with its text scrolled up by `scroll`.
void DrawInformation(Runtime& rt, RichFonts& fonts, const InformationFrame& frame,
                     const RichLayout& text, int scroll);
// The width the text is laid out to in that window.
int InformationTextWidth(const InformationFrame& frame);
// Keeps the information shown until Escape or the close button; the
// arrow and page keys and the wheel scroll it.
void RunInformationWindow(Runtime& rt, const RichDocument& doc);
// Prints the information headless, else runs its window.
void ShowGameInformation(Runtime& rt);

}  // namespace px
