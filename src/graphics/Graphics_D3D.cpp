/*
 * Keeps the device's render states and back-buffer size on top of a Renderer, and rebuilds the
 * renderer on creation and after a lost context. Every state setter stores its value in states_
 * and passes it to the renderer when one exists. Create and Reset then hand the whole set to a
 * freshly made renderer through ApplyAllStates, whose create starts from default states.
 * AfterCreate caches the capabilities that ApplyFog reads. The back buffer is made at the display
 * mode's size, and only its used width and height change.
 */
#include "graphics/Graphics_D3D.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/Rounding.h"
#include "graphics/Graphics_3D.h"

namespace px {

// Maps a blend mode number to source and destination factors: 1 is additive, 2 and 3 use the
// inverse source colour, and any other value gives ordinary alpha blending.
std::pair<int, int> BlendModeFactors(int mode) {
  switch (mode) {
    case 1:
      return {kBlendSrcAlpha, kBlendOne};
    case 2:
      return {kBlendSrcAlpha, kBlendInvSrcColor};
    case 3:
      return {kBlendZero, kBlendInvSrcColor};
    default:
      return {kBlendSrcAlpha, kBlendInvSrcAlpha};
  }
}

// Turns a 0xBBGGRR colour and an alpha from 0 to 1 into 0xAARRGGBB with alpha clamped to 0 to 255.
// For example, 0x0000FF with alpha 1 gives 0xFFFF0000.
std::uint32_t VertexColor(std::uint32_t bgr, double alpha) {
  const double a = std::clamp(RoundHalfEven(alpha * 255.0), 0.0, 255.0);
  const std::uint32_t r = bgr & 0xFF, g = (bgr >> 8) & 0xFF, b = (bgr >> 16) & 0xFF;
  return static_cast<std::uint32_t>(a) << 24 | r << 16 | g << 8 | b;
}

std::string ColorModeRequiredMessage(int bitsPerPixel) {
  std::string text = kMsgColorModeRequired;
  // Puts the bit depth in place of the first "%d" in the message.
  text.replace(text.find("%d"), 2, std::to_string(bitsPerPixel));
  return text;
}

bool Device::Create(GameWindow& window, int width, int height, bool synchronization,
                    const std::string& caption) {
  // Drops any earlier renderer and window first.
  Release();
  states_.synchronization = synchronization;
  const DisplayMode mode = platform_.displayMode();
  // The used part of the back buffer never exceeds the screen.
  backbufferWidth_ = std::min(width, mode.width);
  backbufferHeight_ = std::min(height, mode.height);
  // Every failure leaves no renderer and shows the message with the caller's caption.
  auto fail = [&](const std::string& text) {
    renderer_.reset();
    platform_.messageBox(text, caption, Buttons::Ok, MessageIcon::Error);
    return false;
  };
  if (mode.bitsPerPixel != 16 && mode.bitsPerPixel != 32)
    return fail(ColorModeRequiredMessage(mode.bitsPerPixel));
  if (!window.makeCurrent()) return fail(kMsgDirect3DFailed);
  window_ = &window;
  renderer_ = CreateOpenGLRenderer(window);
  // The back buffer has the screen's size, so region changes never need a
  // new one; a second try starts from a fresh context.
  if (!renderer_->create({mode.width, mode.height}, mode3D_) &&
      !(window.recreateContext() && renderer_->create({mode.width, mode.height}, mode3D_)))
    return fail(kMsgSurfacesFailed);
  window.setVSync(synchronization);
  AfterCreate();
  SetViewport(0, 0, backbufferWidth_, backbufferHeight_);
  SetProjection2D(0, 0, backbufferWidth_, backbufferHeight_, 0);
  // The new context holds no textures, so the listener rebuilds them.
  if (onTexturesLost) onTexturesLost();  // the texture table starts empty
  // The renderer starts with default states, so the stored ones are sent again.
  ApplyAllStates();
  return true;
}

void Device::AfterCreate() {
  // ApplyFog reads these capabilities, so they must be refreshed before ApplyAllStates runs.
  caps_ = renderer_->caps();
  sceneOpen_ = false;
  const Rect whole = viewport_;
  // Clears the whole screen-sized back buffer to opaque black, then restores the viewport that was
  // set.
  SetViewport(0, 0, platform_.displayMode().width, platform_.displayMode().height);
  renderer_->clear(0xFF000000);
  SetViewport(whole.x, whole.y, whole.width, whole.height);
}

bool Device::Reset() {
  if (!renderer_) return false;
  const DisplayMode mode = platform_.displayMode();
  // Lets surfaces be dropped before the renderer is rebuilt.
  if (onSurfacesLost) onSurfacesLost();
  const bool lost = renderer_->lost();
  // Read before create, which resets every transform.
  const D3DXMATRIX view = renderer_->transform(TransformKind::View);
  const D3DXMATRIX projection = renderer_->transform(TransformKind::Projection);
  if (lost) window_->recreateContext();
  if (!renderer_->create({mode.width, mode.height}, mode3D_) &&
      !(window_->recreateContext() && renderer_->create({mode.width, mode.height}, mode3D_)))
    return false;
  // Textures are remade only when the context was actually lost.
  if (lost && onTexturesLost) onTexturesLost();
  // A smaller display mode shrinks the used part of the back buffer.
  backbufferWidth_ = std::min(backbufferWidth_, mode.width);
  backbufferHeight_ = std::min(backbufferHeight_, mode.height);
  window_->setVSync(states_.synchronization);
  AfterCreate();
  // View and projection stay as they were, so drawing by scripts goes on
  // until the next room draw sets them again; the rebuilt device has the
  // identity world transform and no lights, as a new one has.
  renderer_->setTransform(TransformKind::View, view);
  renderer_->setTransform(TransformKind::Projection, projection);
  ApplyAllStates();
  return true;
}

void Device::Release() {
  renderer_.reset();
  window_ = nullptr;
  sceneOpen_ = false;
}

bool Device::BeginFrame() {
  if (!renderer_) return false;
  sceneOpen_ = true;
  return true;
}

bool Device::EndFramePresent(const Rect& dest, std::uint32_t bandColor) {
  if (!renderer_) return false;
  sceneOpen_ = false;
  // A failed present triggers a reset, and false is returned even when the reset succeeds, so the
  // frame is not shown.
  if (Present(dest, bandColor)) return true;
  Reset();
  return false;
}

bool Device::PresentOnly(const Rect& dest, std::uint32_t bandColor) {
  // Unlike EndFramePresent, this never resets on failure.
  return renderer_ && Present(dest, bandColor);
}

bool Device::Present(const Rect& dest, std::uint32_t bandColor) {
  // Shows the used top-left part of the back buffer, filtered when interpolation is on.
  return renderer_->present({0, 0, backbufferWidth_, backbufferHeight_}, dest, bandColor,
                            states_.interpolation);
}

void Device::ClearTarget(std::uint32_t bgr, double alpha) {
  if (renderer_) renderer_->clear(VertexColor(bgr, alpha));
}

void Device::ClearDepth() {
  // Only 3D mode creates a depth buffer, so elsewhere there is nothing to clear.
  if (renderer_ && mode3D_) renderer_->clearDepth();
}

void Device::SetViewport(int x, int y, int w, int h) {
  // Stored even without a renderer, so AfterCreate can restore it.
  viewport_ = {x, y, w, h};
  if (renderer_) renderer_->setViewport(viewport_);
}

void Device::SetProjection2D(double x, double y, double w, double h, double angle) {
  // Perspective applies only in 3D mode with the perspective state on.
  if (renderer_) SetRegionProjection(*renderer_, x, y, w, h, angle, mode3D_ && states_.perspective);
}

void Device::SetDepth(double d) {
  // Depth stays 0 outside 3D mode.
  depth_ = mode3D_ ? std::clamp(d, -16000.0, 16000.0) : 0.0;
}

std::optional<TBitmap32> Device::ReadBackBuffer(int x, int y, int w, int h) {
  if (!renderer_) return std::nullopt;
  x = std::max(x, 0);
  y = std::max(y, 0);
  // Trimmed at the back buffer's right and bottom edges, and an empty result gives nothing.
  w = std::min(w, backbufferWidth_ - x);
  h = std::min(h, backbufferHeight_ - y);
  if (w <= 0 || h <= 0) return std::nullopt;
  return renderer_->readPixels({x, y, w, h});
}

void Device::ResizeBackBuffer(int w, int h) {
  const DisplayMode mode = platform_.displayMode();
  w = std::min(w, mode.width);
  h = std::min(h, mode.height);
  // The back buffer is screen-sized, so a new size only changes the viewport and the 2D
  // projection, and an unchanged size does nothing.
  if (w == backbufferWidth_ && h == backbufferHeight_) return;
  backbufferWidth_ = w;
  backbufferHeight_ = h;
  SetViewport(0, 0, w, h);
  SetProjection2D(0, 0, w, h, 0);
}

void Device::SetInterpolation(bool on) {
  // Stored so that ApplyAllStates can resend it after the renderer is made again.
  states_.interpolation = on;
  if (renderer_) renderer_->setTextureFiltering(on);
}
void Device::SetTextureBlending(bool on) {
  states_.textureBlending = on;
  if (renderer_) renderer_->setTextureModulation(on);
}
void Device::SetTextureRepeat(bool on) {
  states_.textureRepeat = on;
  if (renderer_) renderer_->setTextureRepeat(on);
}
void Device::SetSynchronization(bool on) {
  states_.synchronization = on;
  // Vertical sync belongs to the window, not the renderer.
  if (window_) window_->setVSync(on);
}
void Device::SetHidden(bool on) {
  states_.hidden = on;
  ApplyHidden();
}
void Device::SetLighting(bool on) {
  states_.lighting = on;
  if (renderer_) renderer_->setLighting(on);
}
void Device::SetShading(bool smooth) {
  states_.shading = smooth;
  if (renderer_) renderer_->setSmoothShading(smooth);
}
void Device::SetFog(bool on, std::uint32_t bgr, float start, float end) {
  states_.fogEnabled = on;
  states_.fogColor = bgr;
  states_.fogStart = start;
  states_.fogEnd = end;
  ApplyFog();
}
void Device::SetCulling(bool on) {
  states_.culling = on;
  if (renderer_) renderer_->setCulling(on);
}
void Device::SetBlendFactors(int src, int dest) {
  states_.blendSrc = src;
  states_.blendDest = dest;
  if (renderer_) renderer_->setBlendFactors(src, dest);
}
void Device::SetBlendMode(int mode) {
  const auto [src, dest] = BlendModeFactors(mode);
  SetBlendFactors(src, dest);
}

// Hidden-surface removal needs the depth buffer of 3D mode.
void Device::ApplyHidden() {
  if (renderer_) renderer_->setHiddenSurfaceRemoval(states_.hidden && mode3D_);
}

// Per-pixel fog where the device has it, else per-vertex; neither: none.
void Device::ApplyFog() {
  if (!renderer_) return;
  FogMode mode = FogMode::Off;
  if (states_.fogEnabled) {
    // Per-pixel fog is chosen over vertex fog, and range-based vertex fog over plain vertex fog
    // when available.
    if (caps_.tableFog)
      mode = FogMode::Table;
    else if (caps_.vertexFog)
      mode = caps_.rangeFog ? FogMode::VertexRange : FogMode::Vertex;
  }
  renderer_->setFog(mode, states_.fogColor, states_.fogStart, states_.fogEnd);
}

void Device::ApplyAllStates() {
  if (!renderer_) return;
  renderer_->setCulling(states_.culling);
  renderer_->setBlendFactors(states_.blendSrc, states_.blendDest);
  renderer_->setLighting(states_.lighting);
  renderer_->setSmoothShading(states_.shading);
  ApplyHidden();
  ApplyFog();
  renderer_->setTextureFiltering(states_.interpolation);
  renderer_->setTextureModulation(states_.textureBlending);
  renderer_->setTextureRepeat(states_.textureRepeat);
}

void Device::Draw(PrimitiveType type, std::span<const ColorVertex> vertices) {
  // Nothing is drawn while there is no renderer.
  if (renderer_) renderer_->draw(type, vertices);
}

}  // namespace px
