#pragma once

#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "app/Game.h"

namespace rv::app {

/// The game in a browser page (the WebAssembly build only): the window is the page's canvas, and the
/// browser calls one frame at a time, since a page may never block. Takes the game over for the rest
/// of the page's life and returns at once; 1 when the canvas could not be drawn on.
int RunInBrowser(std::unique_ptr<Game> game, const Options& options, const std::string& dataDir,
                 const std::string& settingsDir);

}  // namespace rv::app
