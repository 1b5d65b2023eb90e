/*
 * Script functions for splash screens and the game information window. Setters write fields of the
 * shared SplashSettings held in Dialogs(rt). The show functions display a video, image, text or
 * web page, which reads those settings. Each display attempt reports a missing file as a runtime
 * error and then clears input, whether it succeeded or not. Action functions reuse the same
 * helpers with fixed delays, or decode several settings from one action call.
 */
#include "library/Function_Splash.h"

#include <string>

#include "code/Support_Format.h"
#include "library/Function_Program.h"
#include "library/Function_Support.h"
#include "run/Dialog_Splash.h"
#include "run/Dialog_State.h"
#include "run/IO_Main.h"
#include "run/Run_Error.h"
#include "run/Runtime.h"

namespace px {
namespace {

using Args = const FunctionArgs&;

#define PX_SPLASH_FN(name)                                                              \
  void name([[maybe_unused]] Runtime& rt, CInstanceBase*, CInstanceBase*, std::int32_t, \
            [[maybe_unused]] RValue& result, [[maybe_unused]] Args a)

std::string Text(const RValue& v) {
  // A real becomes text through RealToText, so a number can stand in for a file name or caption.
  return v.isString() ? v.str() : RealToText(v.real);
}

SplashSettings& Splash(Runtime& rt) {
  return Dialogs(rt).splash;
}

// ---- Settings ----

// The settings that are on or off.
template <bool SplashSettings::*Field>
PX_SPLASH_FN(SetFlag) {
  // One instance per bool field of SplashSettings; e.g. splash_set_top writes stayOnTop.
  Splash(rt).*Field = FlagArg(a[0]);
}

PX_SPLASH_FN(SetCaption) {
  Splash(rt).caption = Text(a[0]);
}
PX_SPLASH_FN(SetFullscreen) {
  // On only when the argument converts to 1 or more, so 0 and negatives turn it off.
  Splash(rt).fullScreen = RealToInt(a[0].real) >= 1;
}
PX_SPLASH_FN(SetSize) {
  Splash(rt).width = IntArg(a[0]);
  Splash(rt).height = IntArg(a[1]);
}
PX_SPLASH_FN(SetPosition) {
  Splash(rt).x = IntArg(a[0]);
  Splash(rt).y = IntArg(a[1]);
}
PX_SPLASH_FN(SetColor) {
  // Only the low 24 bits are kept; show_text applies the same mask to its third argument.
  Splash(rt).color = static_cast<std::uint32_t>(RealToInt(a[0].real)) & 0xFFFFFF;
}
PX_SPLASH_FN(SetScale) {
  Splash(rt).scale = a[0].real;
}

// ---- Splashes ----

void Video(Runtime& rt, const RValue& file, const RValue& loop) {
  // A failure raises a runtime error, but input is cleared on both paths.
  if (!ShowVideoSplash(rt, Text(file), FlagArg(loop)))
    RuntimeError(rt, "Video file not found (or name too long).");
  ClearInput(rt.input);
}
void Image(Runtime& rt, const RValue& file, int delay) {
  if (!ShowImageSplash(rt, Text(file), delay)) RuntimeError(rt, "Image file not found.");
  ClearInput(rt.input);
}
void TextSplash(Runtime& rt, const RValue& file, int delay) {
  if (!ShowTextSplash(rt, Text(file), delay)) RuntimeError(rt, "Text file not found.");
  ClearInput(rt.input);
}
void Web(Runtime& rt, const RValue& url) {
  // A failed web page is reported in a message box with the application title, not as a runtime
  // error.
  if (!ShowWebSplash(rt, Text(url)))
    rt.platform.messageBox("Failed to display the webpage", rt.applicationTitle, Buttons::Ok,
                           MessageIcon::Error);
  ClearInput(rt.input);
}

// Where the next splash goes: full screen, or in the game window.
void SetFull(Runtime& rt, const RValue& full) {
  // The two fields always end up opposite here; any nonzero real chooses full screen.
  const bool on = full.real != 0;
  Splash(rt).fullScreen = on;
  Splash(rt).inGameWindow = !on;
}

// Opens the address with the desktop's opener (headless: prints the
// command), refused in secure mode.
void OpenWebPage(Runtime& rt, const std::string& url) {
  if (rt.files.secureMode) {
    RuntimeError(rt, "In secure mode you cannot open webpages.");
    return;
  }
  std::optional<std::vector<std::string>> command = ShellCommand(url);
  // When headless, a non-empty address always uses xdg-open, replacing ShellCommand's answer; an
  // empty one keeps that answer.
  if (rt.platform.headless() && !url.empty()) command = std::vector<std::string>{"xdg-open", url};
  // A missing command and a failed start give the same runtime error.
  if (!command || !rt.platform.startProgram(*command, false))
    RuntimeError(rt, "Failed to open the webpage.");
}

PX_SPLASH_FN(SplashShowVideo) {
  Video(rt, a[0], a[1]);
}
PX_SPLASH_FN(SplashShowImage) {
  Image(rt, a[0], IntArg(a[1]));
}
PX_SPLASH_FN(SplashShowText) {
  TextSplash(rt, a[0], IntArg(a[1]));
}
PX_SPLASH_FN(SplashShowWeb) {
  Web(rt, a[0]);
}
PX_SPLASH_FN(ShowImage) {
  SetFull(rt, a[1]);
  Image(rt, a[0], IntArg(a[2]));
}
PX_SPLASH_FN(ShowVideo) {
  SetFull(rt, a[1]);
  Video(rt, a[0], a[2]);
}
PX_SPLASH_FN(ShowText) {
  SetFull(rt, a[1]);
  // The colour is stored before the splash is shown, so the text splash uses it.
  Splash(rt).color = static_cast<std::uint32_t>(RealToInt(a[2].real)) & 0xFFFFFF;
  TextSplash(rt, a[0], IntArg(a[3]));
}
PX_SPLASH_FN(ShowInfo) {
  ShowGameInformation(rt);
}
PX_SPLASH_FN(LoadInfo) {
  result.setReal(Truth(LoadInformation(rt, Text(a[0]))));
}

// ---- Actions ----

PX_SPLASH_FN(ActionSplashVideo) {
  Video(rt, a[0], a[1]);
}
PX_SPLASH_FN(ActionSplashImage) {
  // Action forms pass delay 0 where the splash_show forms take it from args[1].
  Image(rt, a[0], 0);
}
PX_SPLASH_FN(ActionSplashText) {
  TextSplash(rt, a[0], 0);
}
PX_SPLASH_FN(ActionSplashWeb) {
  // Below 0.5 the page is shown as a splash; anything else opens it outside the game, subject to
  // the secure-mode refusal.
  if (a[1].real < 0.5) {
    Web(rt, a[0]);
  } else {
    OpenWebPage(rt, Text(a[0]));
  }
}
PX_SPLASH_FN(ActionWebpage) {
  OpenWebPage(rt, Text(a[0]));
}
PX_SPLASH_FN(ActionSplashSettings) {
  SplashSettings& s = Splash(rt);
  s.caption = Text(a[0]);
  const std::int32_t where = RealToInt(a[1].real);
  // where 2 means full screen and 0 the game window; any other value, e.g. 1, leaves both false.
  // The three stop settings are on only when their argument is 0.
  s.fullScreen = where == 2;
  s.inGameWindow = where == 0;
  s.closeButton = RealToInt(a[2].real) == 0;
  s.stopKey = RealToInt(a[3].real) == 0;
  s.stopMouse = RealToInt(a[4].real) == 0;
}

#undef PX_SPLASH_FN

constexpr FunctionDef kSplashFunctions[] = {
    {"splash_set_caption", SetCaption},
    {"splash_set_fullscreen", SetFullscreen},
    {"splash_set_border", SetFlag<&SplashSettings::border>},
    {"splash_set_size", SetSize},
    {"splash_set_position", SetPosition},
    {"splash_set_adapt", SetFlag<&SplashSettings::adapt>},
    {"splash_set_top", SetFlag<&SplashSettings::stayOnTop>},
    {"splash_set_color", SetColor},
    {"splash_set_main", SetFlag<&SplashSettings::inGameWindow>},
    {"splash_set_scale", SetScale},
    {"splash_set_cursor", SetFlag<&SplashSettings::cursor>},
    {"splash_set_interrupt", SetFlag<&SplashSettings::interrupt>},
    {"splash_set_stop_key", SetFlag<&SplashSettings::stopKey>},
    {"splash_set_stop_mouse", SetFlag<&SplashSettings::stopMouse>},
    {"splash_set_close_button", SetFlag<&SplashSettings::closeButton>},
    {"splash_show_video", SplashShowVideo},
    {"splash_show_image", SplashShowImage},
    {"splash_show_text", SplashShowText},
    {"splash_show_web", SplashShowWeb},
    {"show_image", ShowImage},
    {"show_video", ShowVideo},
    {"show_text", ShowText},
    {"show_info", ShowInfo},
    {"load_info", LoadInfo},
    {"action_show_info", ShowInfo},
    {"action_show_video", ShowVideo},
    {"action_splash_video", ActionSplashVideo},
    {"action_splash_image", ActionSplashImage},
    {"action_splash_text", ActionSplashText},
    {"action_splash_web", ActionSplashWeb},
    {"action_splash_settings", ActionSplashSettings},
    {"action_webpage", ActionWebpage},
};

}  // namespace

std::span<const FunctionDef> SplashFunctions() {
  return kSplashFunctions;
}

}  // namespace px
