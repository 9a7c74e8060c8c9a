/*
 * Opens the window and renderer for an engine, draws its world into them each frame, and turns
 * display keys and setting changes into window, renderer and file updates. Open must come first,
 * since the key handling and the frame counter use the engine it stores; a loop then calls
 * HandleKeys, Draw and Pace for each frame. Two copies of the settings run side by side: config_
 * is what this run shows with, saved_ is what Remember writes. A player's change goes into both,
 * while a choice made for this run alone stays in config_ and so never reaches the file.
 */
#include "app/GameView.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <iomanip>
#include <sstream>
#include <thread>

#include "platform/core/Engine.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screenshot.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/window/Window.h"

namespace rv::app {

namespace {

// Steady time, so setting the system clock cannot stretch a sleep in Pace or distort the frame
// rate; only differences between two calls mean anything.
double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Local time to the second, so two screenshots within the same second get the same name.
std::string ScreenshotName() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::ostringstream name;
  name << "rushvale-" << std::put_time(&local, "%Y%m%d-%H%M%S") << ".png";
  return name.str();
}

}  // namespace

// Defined here because the header only forward-declares Window and Renderer, and unique_ptr needs
// the complete types to destroy them.
GameView::GameView() = default;

GameView::~GameView() {
  // Full screen, offscreen and page surfaces have sizes the player did not choose by dragging a
  // window, so those are never remembered.
  if (window_ != nullptr && window_->IsOpen() && !config_.offscreen && !config_.page && !config_.display.fullscreen) {
    // The window's last size, when the player gave it one, is the one to open with next time; a
    // size the command line gave this run alone is not.
    int w = 0;
    int h = 0;
    window_->DrawableSize(w, h);
    if (w >= DisplaySettings::kMinWidth && h >= DisplaySettings::kMinHeight &&
        (w != config_.display.width || h != config_.display.height)) {
      config_.display.width = saved_.width = w;
      config_.display.height = saved_.height = h;
      Remember();
    }
  }
  // The renderer's buffers belong to the window's context: they go first.
  renderer_.reset();
  window_.reset();
}

// Copies the config but keeps only a pointer to the engine, which must outlive the calls that use
// it. The window is opened before the renderer, which draws through its context.
std::string GameView::Open(const Config& config, Engine& engine) {
  config_ = config;
  // Without a separate `saved`, what is shown and what the file holds start out the same.
  saved_ = config.saved.value_or(config.display);
  engine_ = &engine;
  Window::Settings settings;
  settings.width = config.display.width;
  settings.height = config.display.height;
  settings.fullscreen = config.display.fullscreen;
  settings.vsync = config.display.vsync;
  settings.offscreen = config.offscreen;
  window_ = std::make_unique<Window>();
  if (std::string error = window_->Open(settings); !error.empty()) {
    return error;
  }
  renderer_ = std::make_unique<Renderer>();
  std::string error;
  if (!renderer_->Init(&error)) {
    return "cannot draw: " + error;
  }
  int w = 0;
  int h = 0;
  window_->DrawableSize(w, h);
  engine.input().SetScreenSize(w, h);
  // The value equals the one already in config_, so this builds the counter if wanted but writes
  // no file.
  SetShowFps(config.display.showFps);
  ApplyQuality();
  return {};
}

void GameView::ApplyQuality() {
  if (renderer_ != nullptr) {
    renderer_->SetQuality(GraphicsQuality::For(QualityPreset()));
  }
}

// This run's override wins until ChangeSetting clears it; ApplyQuality reads the preset through
// here, so it follows whichever is in force.
GraphicsQuality::Preset GameView::QualityPreset() const {
  return config_.quality.value_or(config_.display.quality);
}

// A cap of 50 gives 1.0 / 50 = 0.02 seconds.
double GameView::FrameBudgetSeconds() const {
  const int cap = config_.frameCap.value_or(config_.display.frameCap);
  return cap <= DisplaySettings::kNoFrameCap ? 0.0 : 1.0 / cap;
}

void GameView::Pace() {
  // Vsync usually paces the loop already; the cap keeps a display without it (or a player who
  // wants fewer frames, to spare a battery or a fan) from drawing more.
  const double budget = FrameBudgetSeconds();
  // With a budget of 0.020 s and 0.012 s spent since the last call, the thread sleeps for 0.008 s.
  // A frame that overran does not sleep at all.
  const double spent = Seconds() - frameStartedAt_;
  if (budget > 0.0 && spent < budget) {
    std::this_thread::sleep_for(std::chrono::duration<double>(budget - spent));
  }
  // Read again after the sleep, so the next budget starts from the real wake-up time and a late
  // frame is not made up for by a shorter one.
  frameStartedAt_ = Seconds();
}

namespace {

// What a page's canvas decides for itself.
bool IsPageKey(const std::string& key) {
  return key == "fullscreen" || key == "width" || key == "height" || key == "vsync";
}

}  // namespace

std::string GameView::ChangeSetting(const std::string& key, const nlohmann::ordered_json& value) {
  if (config_.page && IsPageKey(key)) {
    return "'" + key + "' is the page's own in a browser";
  }
  // The change is tried on copies, so a refused value leaves both sets of settings untouched.
  DisplaySettings changed = config_.display;
  if (std::string error = changed.Set(key, value); !error.empty()) {
    return error;
  }
  DisplaySettings kept = saved_;
  kept.Set(key, value);
  // Picking the quality the settings already hold is still a change while an override is active:
  // with High stored and Low forced for this run, choosing High must go on to clear the override.
  if (changed == config_.display && kept == saved_ && (key != "quality" || !config_.quality)) {
    return {};
  }
  // The switch to or from full screen can fail and refuse the change, so it comes before anything
  // is stored.
  if (changed.fullscreen != config_.display.fullscreen) {
    if (window_ == nullptr || !window_->SetFullscreen(changed.fullscreen)) {
      return std::string("the display did not switch ") + (changed.fullscreen ? "to full screen" : "to a window");
    }
  }
  if (changed.vsync != config_.display.vsync && window_ != nullptr) {
    // Where the display cannot wait for its refresh the choice is still kept for one that can.
    window_->SetVsync(changed.vsync);
  }
  // A new width and height are the size the window opens with next time; the open one keeps its own.
  const bool showFps = changed.showFps;
  // SetShowFps acts on a difference from the stored value, so the old one is put back here and the
  // new one handed to it below. Storing the new value first would make it look unchanged.
  changed.showFps = config_.display.showFps;
  kept.showFps = saved_.showFps;
  if (key == "quality") {
    // A quality picked by the player replaces the one this run was started with.
    config_.quality.reset();
  }
  config_.display = changed;
  saved_ = kept;
  ApplyQuality();
  if (showFps != config_.display.showFps) {
    SetShowFps(showFps);  // remembers too
  } else {
    Remember();
  }
  return {};
}

void GameView::HandleKeys() {
  const InputState& input = engine_->input();
  if (input.GetKeyDown(Key::F11)) {
    SetFullscreen(!config_.display.fullscreen);
  }
  if (input.GetKeyDown(Key::F3)) {
    SetShowFps(!config_.display.showFps);
  }
  // Only a request: the picture is taken by the next Draw, once a frame has been rendered.
  if (input.GetKeyDown(Key::F12)) {
    screenshotAsked_ = true;
  }
}

// The stored state changes only after the window has switched, so a failed F11 leaves the next
// press asking for the same switch again. On a page the new state is tracked but not saved.
void GameView::SetFullscreen(bool fullscreen) {
  if (window_ == nullptr || !window_->SetFullscreen(fullscreen)) {
    Log::Warning(std::string("The display did not switch ") +
                 (fullscreen ? "to full screen" : "to a window"));
    return;
  }
  config_.display.fullscreen = fullscreen;
  if (!config_.page) {
    saved_.fullscreen = fullscreen;
    Remember();
  }
}

void GameView::SetShowFps(bool show) {
  if (show != config_.display.showFps) {
    config_.display.showFps = saved_.showFps = show;
    Remember();
  }
  if (!show) {
    if (fpsText_) {
      // Destroys the canvas, the label's parent, so that no empty canvas is left behind when only
      // the text is referenced.
      engine_->world().Destroy(&fpsText_->gameObject().transform().Parent()->gameObject());
    }
    fpsText_ = nullptr;
    return;
  }
  if (fpsText_) {
    return;
  }
  // Its own canvas, drawn over every screen and kept across scene loads.
  World& world = engine_->world();
  GameObject* canvas = world.CreateObject("FrameCounter");
  canvas->SetLayer(Layers::kUI);
  canvas->AddComponent<Canvas>()->sortingOrder = 10000;
  world.KeepAcrossLoads(canvas);
  GameObject* label = world.CreateObject("FrameCounterText", &canvas->transform());
  label->SetLayer(Layers::kUI);
  auto* rect = label->AddComponent<RectTransform>();
  // Anchors and pivot share one corner, so the offset below is the margin from that corner and
  // holds at any window size.
  rect->anchorMin = rect->anchorMax = rect->pivot = {1.0f, 0.0f};
  rect->anchoredPosition = {-8.0f, 6.0f};
  rect->sizeDelta = {260.0f, 28.0f};
  Text* text = label->AddComponent<Text>();
  text->fontSize = 18;
  text->alignment = TextAnchor::LowerRight;
  text->shadow = true;
  text->color = {1.0f, 1.0f, 0.6f, 1.0f};
  fpsText_ = text;
  fpsWindowStart_ = Seconds();
  fpsFrames_ = 0;
}

// Averages over windows of at least half a second so the figures stay readable: 30 frames in 0.5 s
// show as 60 fps. Draw calls it before rendering, so the renderer's statistics are those of the
// frame before.
void GameView::UpdateFpsCounter() {
  if (!fpsText_) {
    return;
  }
  ++fpsFrames_;
  const double now = Seconds();
  const double span = now - fpsWindowStart_;
  if (span < 0.5) {
    return;
  }
  const RenderStats& stats = renderer_->Stats();
  std::ostringstream text;
  text << std::fixed << std::setprecision(0) << static_cast<double>(fpsFrames_) / span << " fps  "
       << std::setprecision(2) << stats.prepareMs << " ms cpu  " << stats.triangles / 1000 << "k tris";
  fpsText_->text = text.str();
  fpsWindowStart_ = now;
  fpsFrames_ = 0;
}

void GameView::Draw(bool show) {
  if (renderer_ == nullptr) {
    return;
  }
  int w = 0;
  int h = 0;
  window_->DrawableSize(w, h);
  UpdateFpsCounter();
  renderer_->RenderFrame(engine_->world(), w, h);
  // Read back before SwapBuffers, because the back buffer's contents are not guaranteed after a
  // swap. The flag is cleared first, so a failed save is logged once and not retried every frame.
  if (screenshotAsked_) {
    screenshotAsked_ = false;
    const std::string folder = config_.dataDir.empty() ? std::string(".") : config_.dataDir + "/screenshots";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string path = folder + "/" + ScreenshotName();
    std::string error;
    if (Screenshot::SavePng(path, w, h, &error)) {
      Log::Info("Screenshot saved to " + path);
    } else {
      Log::Warning("Screenshot not saved: " + error);
    }
  }
  if (show) {
    window_->SwapBuffers();
  }
}

std::string GameView::Screenshot(const std::string& path) {
  if (renderer_ == nullptr) {
    return "nothing to draw with";
  }
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // A bare file name has an empty parent, and there is no folder to make for it.
  if (!parent.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec) {
      return "cannot make the folder " + parent.string() + ": " + ec.message();
    }
  }
  // Renders a fresh frame without showing it, so the file holds the scene as it stands now. A
  // pending F12 request is served by this draw too.
  Draw(false);
  int w = 0;
  int h = 0;
  window_->DrawableSize(w, h);
  std::string error;
  // Before `::` only types and namespaces are looked up, so this names the platform's Screenshot
  // class and not this method.
  if (!Screenshot::SavePng(path, w, h, &error)) {
    return error;
  }
  return {};
}

// Writes saved_, never config_.display. A failure is only logged: the change stays in force for
// this run.
void GameView::Remember() {
  if (config_.settingsDir.empty()) {
    return;
  }
  std::error_code ec;
  std::filesystem::create_directories(config_.settingsDir, ec);
  if (std::string error = saved_.Save(config_.settingsDir); !error.empty()) {
    Log::Warning("Display settings not saved: " + error);
  }
}

}  // namespace rv::app
