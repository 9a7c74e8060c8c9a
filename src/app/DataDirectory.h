#pragma once

#include <string>

namespace rv::app {

/// Where saved progress lives: the --data-dir value, else $RUSHVALE_DATA_DIR, else
/// $XDG_DATA_HOME/rushvale, else $HOME/.local/share/rushvale.
std::string ResolveDataDirectory(const std::string& fromCommandLine);

/// Where settings.json lives: a data directory chosen by --data-dir or $RUSHVALE_DATA_DIR keeps its
/// settings inside it (a game folder of its own, which also keeps every test out of the player's
/// home); otherwise $XDG_CONFIG_HOME/rushvale, else $HOME/.config/rushvale.
std::string ResolveSettingsDirectory(const std::string& fromCommandLine);

/// Creates the directory and its parents. Returns an empty string on success, else what went wrong.
std::string EnsureDirectory(const std::string& path);

}  // namespace rv::app
