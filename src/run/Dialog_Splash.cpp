/*
 * Shows splash screens and the game information, either over the game's last frame while the game
 * waits or in a separate window for splashes it does not wait for. Each Show function checks the
 * file and closes any earlier unwaited splash window. It then reads the current splash settings
 * and prints (headless), renders one frame into a new window, or builds a SplashScreen and runs it
 * modally. RunShown drives every modal loop: it routes input events to an end test, repaints each
 * frame and stops on that test, a delay or a finished callback. SplashScreen keeps the area, the
 * picture and video textures and the laid-out text that draw() paints, all set up before its loop
 * starts.
 */
#include "run/Dialog_Splash.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>

#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Text.h"
#include "platform/Platform_Input.h"
#include "platform/Platform_Path.h"
#include "platform/Platform_Picture.h"
#include "platform/Platform_Process.h"
#include "platform/Platform_Video.h"
#include "resources/Font_Class.h"
#include "run/Dialog_Window.h"
#include "run/IO_Main.h"
#include "run/Runtime.h"

namespace px {
namespace {

// Key codes compared with InputEvent::code for Escape, the page keys, Home/End and the arrows.
constexpr int kVkEscape = 27, kVkPageUp = 33, kVkPageDown = 34, kVkEnd = 35, kVkHome = 36,
              kVkUp = 38, kVkDown = 40;
// Waited after each presented frame, so a modal loop repaints at most about 62 times a second.
constexpr std::int64_t kFrameMicros = 16'000;
constexpr int kTextMargin = 4;
// One scroll line in pixels; a wheel notch scrolls three of them.
constexpr int kScrollLine = 16;
constexpr std::uint32_t kCaptionColor = 0x6E5A3C;

// The look of a caption: bold white on the bar.
RichStyle CaptionStyle() {
  return RichStyle{"MS Sans Serif", 8, true, false, false, 0xFFFFFF};
}

// The colour goes through VertexColor at full opacity and is used for all four corners, giving a
// flat rectangle.
void Fill(Runtime& rt, const Rect& r, std::uint32_t bgr) {
  const std::uint32_t c = VertexColor(bgr, 1);
  rt.display.draw.Rectangle(r.x, r.y, r.x + r.width, r.y + r.height, c, c, c, c, false);
}

// Right and bottom edges are exclusive: a 24-wide rect at x 100 holds x 100..123.
bool Inside(const Rect& r, Point p) {
  return p.x >= r.x && p.y >= r.y && p.x < r.x + r.width && p.y < r.y + r.height;
}

// Prints what a splash shows, the way every headless dialog prints.
void Print(Runtime& rt, std::string_view text) {
  // An empty button list and 0 are passed, so the box only shows the text under the application
  // title.
  rt.platform.choiceBox(text, rt.applicationTitle, std::span<const std::string_view>{}, 0);
}

bool FileThere(std::string_view file) {
  const std::string host = HostPath(file);
  std::error_code ec;
  // An empty host path counts as missing; the error_code overload keeps a filesystem error from
  // throwing.
  return !host.empty() && std::filesystem::is_regular_file(host, ec);
}

// The file's first kMaxShownTextBytes bytes; nothing when it cannot be read.
std::optional<std::string> ReadShownText(std::string_view file) {
  const std::string host = HostPath(file);
  std::ifstream in(host, std::ios::binary);
  if (!in) return std::nullopt;
  std::error_code ec;
  // When the size cannot be found, a buffer of the full cap is allocated and then cut to the bytes
  // actually read.
  const std::uintmax_t size = std::filesystem::file_size(host, ec);
  std::string text(ec ? kMaxShownTextBytes : std::min<std::uintmax_t>(size, kMaxShownTextBytes),
                   '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // Only bad() fails here: a short read sets eof and fail, and the text is then trimmed to
  // gcount().
  if (in.bad()) return std::nullopt;
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

// A caption bar above `window`, the window framed with it.
void DrawCaption(Runtime& rt, RichFonts& fonts, const Rect& window, std::string_view caption) {
  const RichStyle look = CaptionStyle();
  const CFont& font = fonts.get(look);
  // The bar is six pixels taller than a caption line.
  const int bar = LineHeight(font) + 6;
  // One rectangle one pixel wider on each side covers the bar and the window. The caller fills the
  // window afterwards, leaving a one-pixel frame of the caption colour around it.
  Fill(rt, {window.x - 1, window.y - bar - 1, window.width + 2, window.height + bar + 2},
       kCaptionColor);
  DrawDialogText(rt, font, caption, window.x + 4, window.y - bar + 2, window.width - 8, 0,
                 look.color, 1);
}

// Keeps `draw` shown over the game's last frame until `ends` is true for
// an input event, `delayMicros` (when positive) has passed, or `finished`
// (when given, asked before each frame) is true.
void RunShown(Runtime& rt, const std::function<void()>& draw,
              const std::function<bool(const InputEvent&)>& ends, std::int64_t delayMicros,
              const std::function<bool()>& finished = nullptr) {
  // Without a device nothing is shown and the call returns at once.
  if (!rt.display.device.exists()) return;
  ModalWindow window(rt);
  bool closed = false;
  // The sink captures `closed` by reference. Once one event has ended the display, later events in
  // the same pump are not tested.
  rt.platform.setInputSink([&](const InputEvent& e) {
    if (!closed) closed = ends(e);
  });
  const std::int64_t start = rt.platform.nowMicros();
  while (!closed && rt.display.device.exists()) {
    rt.platform.pumpEvents();
    // Checked right after pumping, so an event that ends the display causes no extra frame.
    if (closed) break;
    // The delay is measured from the loop's start, not from the first frame.
    if (delayMicros > 0 && rt.platform.nowMicros() - start >= delayMicros) break;
    if (finished && finished()) break;
    rt.display.device.BeginFrame();
    window.paint(draw);
    rt.display.EndFramePresent();
    rt.platform.waitMicros(kFrameMicros);
  }
}

// The mouse cursor shown over a splash, the game's own again afterwards.
class SplashCursor {
 public:
  // The cursor set here is put back to rt.display.cursor by the destructor, even when the display
  // ends early.
  SplashCursor(Runtime& rt, bool visible) : rt_(rt) {
    if (rt.display.hasWindow()) rt.display.window()->setCursor(visible ? 0 : -1);
  }
  ~SplashCursor() {
    if (rt_.display.hasWindow()) rt_.display.window()->setCursor(rt_.display.cursor);
  }
  SplashCursor(const SplashCursor&) = delete;
  SplashCursor& operator=(const SplashCursor&) = delete;

 private:
  Runtime& rt_;
};

// Whether the game waits while the splash is shown: always in the game
// window or full screen, in a window of its own when it interrupts.
bool Waits(const SplashSettings& s) {
  return s.inGameWindow || s.fullScreen || s.interrupt;
}

// Reorders 0xBBGGRR into 0xAARRGGBB with full alpha: 0x0000FF becomes 0xFFFF0000.
std::uint32_t Opaque(std::uint32_t bgr) {
  return 0xFF000000u | ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

// The picture stretched over `to` of `target` (nearest pixels).
void StretchInto(TBitmap32& target, const TBitmap32& picture, const Rect& to) {
  // Each target pixel takes the nearest source pixel by proportion. With a picture 100 wide
  // stretched to 200, x offset 150 reads column 150*100/200 = 75.
  if (to.width <= 0 || to.height <= 0 || picture.empty()) return;
  // Rows and columns are clipped to the target, so a rectangle partly off it draws only its
  // visible part.
  for (int y = std::max(0, to.y); y < std::min(target.height(), to.y + to.height); ++y) {
    // The product is taken in 64 bits, so large sizes cannot overflow int before the division.
    const int sy = static_cast<int>(std::int64_t{y - to.y} * picture.height() / to.height);
    for (int x = std::max(0, to.x); x < std::min(target.width(), to.x + to.width); ++x) {
      const int sx = static_cast<int>(std::int64_t{x - to.x} * picture.width() / to.width);
      // Alpha is forced to full, so the frame stays opaque whatever the picture carries.
      target.row(y)[x] = picture.row(sy)[sx] | 0xFF000000u;
    }
  }
}

// Shows the splash in a window of its own and returns: the game goes on.
void OpenSplashWindow(Runtime& rt, const SplashSettings& s, const TBitmap32* picture,
                      const RichDocument* text, int delayMillis) {
  DialogState& d = Dialogs(rt);
  // The old window is dropped before the new one is created, so two splash windows are never open
  // at once.
  d.splashWindow.reset();
  const TBitmap32 frame = RenderSplashWindow(rt, s, picture, text);
  const Size screen = rt.platform.screenSize();
  WindowOptions options;
  options.title = s.caption;
  options.width = frame.width();
  options.height = frame.height();
  // A negative position centres the window: a 320-wide frame on an 800-wide screen goes to x =
  // 240.
  options.x = s.x >= 0 ? s.x : (screen.width - frame.width()) / 2;
  options.y = s.y >= 0 ? s.y : (screen.height - frame.height()) / 2;
  options.borderless = !s.border;
  d.splashWindow = rt.platform.createWindow(options);
  // If the window cannot be created, the splash is skipped and no end time is set.
  if (!d.splashWindow) return;
  d.splashWindow->show();
  d.splashWindow->present(frame);
  // 0 means no timed close; a 3000 ms delay ends at now + 3,000,000 µs, checked by
  // UpdateSplashWindow.
  d.splashWindowEnds = delayMillis > 0 ? rt.platform.nowMicros() + delayMillis * 1000LL : 0;
}

// How far a key or the wheel scrolls a text `page` high that is scrolled
// by `scroll` of at most `bottom`.
int ScrollBy(const InputEvent& e, int page, int scroll, int bottom) {
  using Kind = InputEvent::Kind;
  if (e.kind == Kind::WheelUp) return -3 * kScrollLine;
  if (e.kind == Kind::WheelDown) return 3 * kScrollLine;
  if (e.kind != Kind::KeyDown) return 0;
  // A page scroll keeps one line of overlap, but always moves at least one line: page 400 gives
  // 384, page 10 gives 16.
  const int step = std::max(kScrollLine, page - kScrollLine);
  switch (e.code) {
    case kVkUp:
      return -kScrollLine;
    case kVkDown:
      return kScrollLine;
    case kVkPageUp:
      return -step;
    case kVkPageDown:
      return step;
    case kVkHome:
      // Home and End return the distance to 0 or to `bottom`, so adding them to `scroll` lands
      // exactly on that end.
      return -scroll;
    case kVkEnd:
      return bottom - scroll;
    default:
      return 0;
  }
}

}  // namespace

namespace {

// Runs the splash until it ends, its delay passes or `finished` returns true.
void RunSplashUntil(Runtime& rt, SplashScreen& screen, const SplashSettings& s, int delayMillis,
                    const std::function<bool()>& finished) {
  {
    // The cursor lives only in this block, so the game's cursor is back before the input is
    // cleared.
    SplashCursor cursor(rt, s.cursor);
    // The delay is widened to 64 bits before the µs conversion: 3000 ms gives 3,000,000. A zero or
    // negative delay means no timeout.
    RunShown(
        rt, [&] { screen.draw(); },
        [&](const InputEvent& e) { return screen.ends(e, DialogMouse(rt)); },
        delayMillis > 0 ? std::int64_t{delayMillis} * 1000 : 0, finished);
  }
  ClearInput(rt.input);
}

// Puts the video's frames on the splash as their times come; ended once
// the video has ended and does not loop.
class VideoClock {
 public:
  VideoClock(Runtime& rt, SplashScreen& screen, VideoFile& video, bool loop)
      : rt_(rt), screen_(screen), video_(video), loop_(loop), start_(rt.platform.nowMicros()) {}

  // Returns true once no further frame can be decoded. A frame whose time has not come stays
  // pending for the next call.
  bool ended() {
    // Frames that came due together are all decoded, each shown in turn.
    for (int due = 0; due < kMaxFramesAtOnce; ++due) {
      if (!pending_ && !decode()) return true;
      // Frame times count from start_. A frame at 40,000 µs with 33,000 µs elapsed is kept and
      // false returned.
      if (at_ > rt_.platform.nowMicros() - start_) return false;
      screen_.setVideoFrame(frame_);
      pending_ = false;
    }
    return false;
  }

 private:
  static constexpr int kMaxFramesAtOnce = 8;

  bool decode() {
    pending_ = video_.next(frame_, at_);
    // On a loop the clock restarts at the rewind, so the next pass's timestamps count from that
    // moment.
    if (!pending_ && loop_ && video_.rewind()) {
      start_ = rt_.platform.nowMicros();
      pending_ = video_.next(frame_, at_);
    }
    return pending_;
  }

  Runtime& rt_;
  SplashScreen& screen_;
  VideoFile& video_;
  bool loop_;
  std::int64_t start_;
  TBitmap32 frame_;
  std::int64_t at_ = 0;
  bool pending_ = false;
};

}  // namespace

void RunSplashScreen(Runtime& rt, SplashScreen& screen, const SplashSettings& s, int delayMillis) {
  // No `finished` test: only input or the delay ends a still splash.
  RunSplashUntil(rt, screen, s, delayMillis, nullptr);
}

void PlayVideoSplash(Runtime& rt, SplashScreen& screen, VideoFile& video, bool loop,
                     const SplashSettings& s) {
  VideoClock clock(rt, screen, video, loop);
  // The delay is 0, so only the video's end (without loop) or an ending event stops playback.
  RunSplashUntil(rt, screen, s, 0, [&] { return clock.ended(); });
}

TBitmap32 RenderSplashWindow(Runtime& rt, const SplashSettings& s, const TBitmap32* picture,
                             const RichDocument* text) {
  // Both sides are clamped to 1..8192, so the bitmap is never empty or huge whatever the settings
  // hold.
  Size size{std::clamp(s.width, 1, 8192), std::clamp(s.height, 1, 8192)};
  Rect at;
  if (picture) {
    at = PlacePicture(size, {picture->width(), picture->height()}, s.scale);
    // Adapting makes the frame exactly the placed picture's size, with the picture at its origin.
    if (s.adapt && at.width > 0 && at.height > 0) {
      size = {std::min(at.width, 8192), std::min(at.height, 8192)};
      at.x = at.y = 0;
    }
  }
  TBitmap32 frame(size.width, size.height);
  // The count is computed in 64 bits; a full 8192×8192 frame is 67,108,864 pixels.
  std::fill_n(frame.pixels(), std::int64_t{size.width} * size.height, Opaque(s.color));
  if (picture) StretchInto(frame, *picture, at);
  if (text) {
    WindowArt art(rt);
    RichFonts fonts(art);
    const RichLayout layout =
        LayoutRichText(fonts, *text, std::max(1, size.width - 2 * kTextMargin));
    for (const RichPiece& p : layout.pieces) {
      // Drawing stops at the first piece whose top falls below the frame.
      if (kTextMargin + p.y >= size.height) break;
      // Opaque without its alpha converts the style's 0xBBGGRR into 0xRRGGBB: 0x0000FF becomes
      // 0xFF0000.
      const std::uint32_t rgb = Opaque(p.style.color) & 0xFFFFFF;
      DrawTextLine(frame, fonts.get(p.style), kTextMargin + p.x, kTextMargin + p.y, p.text, rgb,
                   {0, 0, size.width, size.height});
    }
  }
  return frame;
}

void UpdateSplashWindow(Runtime& rt) {
  // Without dialog state there is no splash window to close, and none is created here.
  if (!rt.dialogs) return;
  DialogState& d = *rt.dialogs;
  if (d.splashWindow && d.splashWindowEnds > 0 && rt.platform.nowMicros() >= d.splashWindowEnds)
    d.splashWindow.reset();
}

Rect SplashArea(const SplashSettings& s, Size screen, std::optional<Size> content) {
  if (s.inGameWindow || s.fullScreen) return {0, 0, screen.width, screen.height};
  // `content` counts only when the settings adapt; in the game window or full screen the whole
  // screen is used anyway.
  const Size size = content && s.adapt ? *content : Size{s.width, s.height};
  const int x = s.x >= 0 ? s.x : (screen.width - size.width) / 2;
  const int y = s.y >= 0 ? s.y : (screen.height - size.height) / 2;
  return {x, y, size.width, size.height};
}

Rect PlacePicture(Size area, Size picture, double scale) {
  // An empty picture gives an empty rectangle, which later drawing treats as nothing to show.
  if (picture.width <= 0 || picture.height <= 0) return {};
  double s = scale;
  // `!(s > 0)` also catches NaN, so any non-positive or invalid scale fits the picture.
  if (!(s > 0)) {
    // Fitting takes the smaller ratio: a 320×320 picture in 640×480 gets s = 1.5 and lands as
    // 480×480 at (80, 0).
    s = std::min(double(area.width) / picture.width, double(area.height) / picture.height);
  }
  const int w = static_cast<int>(std::lround(picture.width * s));
  const int h = static_cast<int>(std::lround(picture.height * s));
  // A picture larger than the area gets negative offsets and stays centred, overhanging both
  // sides.
  return {(area.width - w) / 2, (area.height - h) / 2, w, h};
}

SplashScreen::SplashScreen(Runtime& rt, WindowArt& art, const SplashSettings& settings)
    : rt_(rt), art_(art), s_(settings), fonts_(art) {
  // The area starts from the back buffer's size and the settings; placeContent may later shrink it
  // to the content.
  area_ = SplashArea(s_, rt.display.device.backBuffer(), std::nullopt);
}

void SplashScreen::placeContent(Size content) {
  const Rect placed = PlacePicture({area_.width, area_.height}, content, s_.scale);
  // Only a splash in its own area adapts: the area takes the placed size and the picture fills it
  // from its corner.
  if (s_.adapt && !s_.inGameWindow && !s_.fullScreen) {
    area_ = SplashArea(s_, rt_.display.device.backBuffer(), Size{placed.width, placed.height});
    picture_ = {area_.x, area_.y, placed.width, placed.height};
  } else {
    picture_ = {area_.x + placed.x, area_.y + placed.y, placed.width, placed.height};
  }
}

void SplashScreen::setPicture(const TBitmap32& picture) {
  // A negative texture means the picture could not be made, and the area keeps the settings' size.
  texture_ = art_.texture(picture);
  if (texture_ >= 0) placeContent({picture.width(), picture.height()});
}

void SplashScreen::setText(const RichDocument& doc) {
  // Laid out to the area's current width; a later placeContent does not lay it out again.
  text_ = LayoutRichText(fonts_, doc, std::max(1, area_.width - 2 * kTextMargin));
}

SplashScreen::~SplashScreen() {
  // Only the video texture is deleted here; the picture texture comes from art_ and is not deleted
  // here.
  if (videoTexture_ >= 0) rt_.display.textures.DeleteTexture(videoTexture_);
}

void SplashScreen::setVideo(Size size) {
  video_ = true;
  placeContent(size);
}

void SplashScreen::setVideoFrame(const TBitmap32& frame) {
  // The previous frame's texture is deleted first, so at most one video texture exists at a time.
  if (videoTexture_ >= 0) rt_.display.textures.DeleteTexture(videoTexture_);
  videoTexture_ = rt_.display.textures.TextureFromImage(frame);
}

Rect SplashScreen::closeButton() const {
  return {area_.x + area_.width - kCloseButtonSize, area_.y, kCloseButtonSize, kCloseButtonSize};
}

void SplashScreen::draw() {
  // The caption and frame go first, so the area fill below leaves only their border and bar.
  if (!s_.inGameWindow && !s_.fullScreen && s_.border) DrawCaption(rt_, fonts_, area_, s_.caption);
  Fill(rt_, area_, s_.color);
  // A video's place is black until setVideoFrame supplies a first texture.
  if (video_) Fill(rt_, picture_, 0);
  for (const int texture : {texture_, videoTexture_}) {
    const RTexture* t = rt_.display.textures.Get(texture);
    // A texture that cannot be found or has no size is skipped; -1 marks one never set.
    if (!t || t->width <= 0 || t->height <= 0) continue;
    // Each texture is scaled to the picture rectangle by picture size over texture size, at full
    // opacity and without tint.
    rt_.display.draw.TextureExt(texture, 0, 0, picture_.x, picture_.y,
                                double(picture_.width) / t->width,
                                double(picture_.height) / t->height, 0, 0xFFFFFF, 1);
  }
  if (text_) {
    DrawRichText(rt_, fonts_, *text_, {area_.x + kTextMargin, area_.y + kTextMargin}, area_);
  }
  if (!s_.closeButton) return;
  // A grey button with a dark cross.
  const Rect b = closeButton();
  Fill(rt_, b, 0x404040);
  Fill(rt_, {b.x + 1, b.y + 1, b.width - 2, b.height - 2}, 0xC8C8C8);
  const std::uint32_t dark = VertexColor(0x202020, 1);
  // Each diagonal is drawn twice, one pixel apart, for a two-pixel cross from (7,7) to (17,17)
  // inside the 24-pixel button.
  for (int k = 0; k < 2; ++k) {
    rt_.display.draw.Line(b.x + 7 + k, b.y + 7, b.x + 17 + k, b.y + 17, dark, dark);
    rt_.display.draw.Line(b.x + 17 + k, b.y + 7, b.x + 7 + k, b.y + 17, dark, dark);
  }
}

bool SplashScreen::ends(const InputEvent& e, Point mouse) const {
  using Kind = InputEvent::Kind;
  switch (e.kind) {
    case Kind::Close:
      return true;
    // In the game window the key's release ends the splash, in a window of
    // its own its press.
    case Kind::KeyUp:
      return s_.stopKey && e.code == kVkEscape && s_.inGameWindow;
    case Kind::KeyDown:
      return s_.stopKey && e.code == kVkEscape && !s_.inGameWindow;
    case Kind::MouseDown:
      // The close button ends the splash even when mouse clicks elsewhere do not.
      if (s_.closeButton && Inside(closeButton(), mouse)) return true;
      return s_.stopMouse && Inside(area_, mouse);
    default:
      return false;
  }
}

bool ShowImageSplash(Runtime& rt, std::string_view file, int delayMillis) {
  if (!FileThere(file)) return false;
  // A new splash takes the place of one the game did not wait for.
  Dialogs(rt).splashWindow.reset();
  const SplashSettings s = Dialogs(rt).splash;
  // A picture that does not decode leaves the splash its colour alone.
  TBitmap32 picture;
  // Headless, the picture is not decoded at all.
  const bool decoded = !rt.platform.headless() && LoadPictureFile(picture, HostPath(file));
  if (rt.platform.headless()) {
    Print(rt, file);
  } else if (!Waits(s)) {
    OpenSplashWindow(rt, s, decoded ? &picture : nullptr, nullptr, delayMillis);
  } else if (rt.display.device.exists()) {
    WindowArt art(rt);
    SplashScreen screen(rt, art, s);
    if (decoded) screen.setPicture(picture);
    RunSplashScreen(rt, screen, s, delayMillis);
  }
  ClearInput(rt.input);
  // True once the file exists, even if the picture did not decode or nothing could be drawn.
  return true;
}

bool ShowTextSplash(Runtime& rt, std::string_view file, int delayMillis) {
  if (!FileThere(file)) return false;
  // A new splash takes the place of one the game did not wait for.
  Dialogs(rt).splashWindow.reset();
  const SplashSettings s = Dialogs(rt).splash;
  // An unreadable file gives empty text, which is still read into a document and shown.
  const RichDocument doc = ReadRichText(ReadShownText(file).value_or(""));
  if (rt.platform.headless()) {
    Print(rt, PlainText(doc));
  } else if (!Waits(s)) {
    OpenSplashWindow(rt, s, nullptr, &doc, delayMillis);
  } else if (rt.display.device.exists()) {
    WindowArt art(rt);
    SplashScreen screen(rt, art, s);
    screen.setText(doc);
    RunSplashScreen(rt, screen, s, delayMillis);
  }
  ClearInput(rt.input);
  return true;
}

bool ShowVideoSplash(Runtime& rt, std::string_view file, bool loop) {
  // A name at the length limit or longer is refused before the filesystem is touched.
  if (file.size() >= kMaxVideoName || !FileThere(file)) return false;
  // A new splash takes the place of one the game did not wait for.
  Dialogs(rt).splashWindow.reset();
  const SplashSettings s = Dialogs(rt).splash;
  // Headless a video counts as played at once; a video that cannot be
  // decoded is skipped.
  if (rt.platform.headless()) {
    Print(rt, file);
  } else if (Waits(s) && rt.display.device.exists()) {
    // If the file cannot be opened as a video, no splash is built and true is still returned.
    if (const std::unique_ptr<VideoFile> video = VideoFile::Open(HostPath(file))) {
      WindowArt art(rt);
      SplashScreen screen(rt, art, s);
      screen.setVideo(video->size());
      PlayVideoSplash(rt, screen, *video, loop, s);
    }
  }
  ClearInput(rt.input);
  return true;
}

bool ShowWebSplash(Runtime& rt, std::string_view url) {
  if (rt.platform.headless()) {
    Print(rt, url);
    return true;
  }
  // The address goes to xdg-open found on PATH; false when it is not found or does not start.
  const bool opened = !FindOnPath("xdg-open").empty() &&
                      rt.platform.startProgram({"xdg-open", std::string(url)}, false);
  ClearInput(rt.input);
  return opened;
}

std::string InformationText(Runtime& rt) {
  // Text loaded by LoadInformation takes precedence over the game's own information.
  if (const auto& loaded = Dialogs(rt).information) return *loaded;
  return rt.resources.gameInformation.text;
}

bool LoadInformation(Runtime& rt, std::string_view file) {
  if (!FileThere(file)) return false;
  std::optional<std::string> text = ReadShownText(file);
  // A failed read leaves any earlier loaded text in place.
  if (!text) return false;
  Dialogs(rt).information = std::move(*text);
  return true;
}

InformationFrame PlaceInformation(Runtime& rt, Size screen) {
  const GameInformation& gi = rt.resources.gameInformation;
  if (gi.showInGameWindow) return {{0, 0, screen.width, screen.height}, false};
  // Sizes are clamped to the screen and to at least 1; a negative left or top centres that axis.
  const int w = std::clamp(gi.width, 1, std::max(1, screen.width));
  const int h = std::clamp(gi.height, 1, std::max(1, screen.height));
  const int x = gi.left < 0 ? (screen.width - w) / 2 : gi.left;
  const int y = gi.top < 0 ? (screen.height - h) / 2 : gi.top;
  return {{x, y, w, h}, gi.showBorder};
}

int InformationTextWidth(const InformationFrame& frame) {
  return std::max(1, frame.window.width - 2 * kTextMargin);
}

void DrawInformation(Runtime& rt, RichFonts& fonts, const InformationFrame& frame,
                     const RichLayout& text, int scroll) {
  const Rect& w = frame.window;
  if (frame.caption) DrawCaption(rt, fonts, w, rt.resources.gameInformation.caption);
  // The background colour is masked to its low 24 bits before filling.
  Fill(rt, w, static_cast<std::uint32_t>(rt.resources.gameInformation.backgroundColor) & 0xFFFFFF);
  // Scrolling moves the text's origin up while the window rectangle stays the clip.
  DrawRichText(rt, fonts, text, {w.x + kTextMargin, w.y + kTextMargin - scroll}, w);
}

void RunInformationWindow(Runtime& rt, const RichDocument& doc) {
  if (!rt.display.device.exists()) return;
  WindowArt art(rt);
  RichFonts fonts(art);
  const InformationFrame frame = PlaceInformation(rt, rt.display.device.backBuffer());
  const RichLayout layout = LayoutRichText(fonts, doc, InformationTextWidth(frame));
  // The furthest scroll shows the text's end with its margins: text 1000 high in a 400 window
  // gives 1000 + 8 − 400 = 608.
  const int bottom = std::max(0, layout.height + 2 * kTextMargin - frame.window.height);
  const bool inGame = rt.resources.gameInformation.showInGameWindow;
  int scroll = 0;
  RunShown(
      rt, [&] { DrawInformation(rt, fonts, frame, layout, scroll); },
      [&](const InputEvent& e) {
        using Kind = InputEvent::Kind;
        if (e.kind == Kind::Close) return true;
        // In the game window the key's release closes it, in a window of
        // its own its press.
        if (e.code == kVkEscape && (e.kind == Kind::KeyUp || e.kind == Kind::KeyDown))
          return e.kind == (inGame ? Kind::KeyUp : Kind::KeyDown);
        // Any other event may scroll, clamped to 0..bottom, so keys past either end do nothing.
        scroll = std::clamp(scroll + ScrollBy(e, frame.window.height, scroll, bottom), 0, bottom);
        return false;
      },
      0);
  ClearInput(rt.input);
}

void ShowGameInformation(Runtime& rt) {
  const RichDocument doc = ReadRichText(InformationText(rt));
  if (rt.platform.headless()) {
    Print(rt, PlainText(doc));
  } else {
    RunInformationWindow(rt, doc);
  }
  // Also clears input headless, where no window ran.
  ClearInput(rt.input);
}

}  // namespace px
