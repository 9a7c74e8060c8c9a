#include "app/BrowserSession.h"

#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <iostream>
#include <sstream>
#include <utility>

#include "app/GameView.h"
#include "app/UiElements.h"
#include "app/WindowedLoop.h"
#include "content/RaceScene.h"
#include "platform/audio/SdlAudioOutput.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"

namespace rv::app {

namespace {

// Everything the page's frames use lives here, on the heap: main's own stack is given back to the
// browser once the frame loop is set up.
struct Session {
  std::unique_ptr<Game> game;
  GameView view;
  SdlAudioOutput audio;
  std::unique_ptr<WindowedLoop> loop;
  bool over = false;
};

Session* session = nullptr;

void Frame() {
  if (session == nullptr || session->over) {
    return;
  }
  if (!session->loop->Step()) {
    session->over = true;
    session->game->Shutdown();
    emscripten_cancel_main_loop();
    // The page says so rather than freezing on the last frame.
    EM_ASM(if (Module.rvGameOver) Module.rvGameOver(););
  }
}

}  // namespace

int RunInBrowser(std::unique_ptr<Game> game, const Options& options, const std::string& dataDir,
                 const std::string& settingsDir, const DisplaySettings& settings,
                 const std::function<void(Game&, GameView&)>& useSettings) {
  session = new Session();
  session->game = std::move(game);
  GameView::Config config;
  config.saved = settings;
  config.display = settings;
  config.page = true;
  config.display.width = options.width;
  config.display.height = options.height;
  config.display.fullscreen = false;
  // The browser paces the frames at the display's rate.
  config.display.vsync = true;
  config.dataDir = dataDir;
  config.settingsDir = settingsDir;
  if (std::string error = session->view.Open(config, session->game->engine()); !error.empty()) {
    std::cerr << "rushvale: " << error << '\n';
    return 1;
  }
  useSettings(*session->game, session->view);
  // Browsers start sound only after the player touched the page; SDL resumes it then.
  session->audio.Open();
  session->loop = std::make_unique<WindowedLoop>(*session->game, session->view, session->audio);
  // 0: at the display's refresh (requestAnimationFrame); true: main does not return to its caller.
  emscripten_set_main_loop(Frame, 0, true);
  return 0;
}

}  // namespace rv::app

// What the page asks of the running game: the scene's name for its title and orientation lock, the
// tilt from the device's motion events, the end of the page's life; and for the browser test, the
// interface's elements (to tap them) and the autopilot.
extern "C" {

EMSCRIPTEN_KEEPALIVE const char* rv_web_scene() {
  static std::string name;
  name = rv::app::session != nullptr ? rv::app::session->game->engine().scenes().GetActiveScene().name : "";
  return name.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* rv_web_ui() {
  static std::string text;
  std::ostringstream out;
  if (rv::app::session != nullptr) {
    rv::app::WriteUiElements(rv::app::session->game->engine(), out);
  }
  text = out.str();
  return text.c_str();
}

EMSCRIPTEN_KEEPALIVE int rv_web_autopilot(int on) {
  return rv::app::session != nullptr && rv::content::SetAutopilot(rv::app::session->game->engine().world(), on != 0)
             ? 1
             : 0;
}

// Gravity in g along the screen's axes as the player holds it: (0, 0, -1) lying flat.
EMSCRIPTEN_KEEPALIVE void rv_web_acceleration(float x, float y, float z) {
  if (rv::app::session != nullptr) {
    rv::app::session->game->engine().input().SetAcceleration({x, y, z});
  }
}

// The page is being hidden or closed: what is saved goes to the file system now, for the page to
// keep in the browser's storage.
EMSCRIPTEN_KEEPALIVE void rv_web_hidden() {
  if (rv::app::session != nullptr && !rv::app::session->over) {
    rv::app::session->game->store().Save();
  }
}

}  // extern "C"

#endif
