#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "app/DisplaySettings.h"
#include "app/Game.h"
#include "app/GameView.h"

namespace rv::app {

/// The game in a browser page (the WebAssembly build only): the window is the page's canvas, and the
/// browser calls one frame at a time, since a page may never block. Takes the game over for the rest
/// of the page's life and returns at once; 1 when the canvas could not be drawn on. `settings` are
/// the player's as read from `settingsDir`: the view keeps them there as a desktop's does (the page
/// stores the file with the saves), and `useSettings` puts the player's own in force once it is open.
/// What the file says of the window's size, full screen and vsync is kept as it is: the page has its
/// own.
int RunInBrowser(std::unique_ptr<Game> game, const Options& options, const std::string& dataDir,
                 const std::string& settingsDir, const DisplaySettings& settings,
                 const std::function<void(Game&, GameView&)>& useSettings);

}  // namespace rv::app
