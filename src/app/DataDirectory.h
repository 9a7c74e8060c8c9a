#pragma once

#include <string>

namespace rv::app {

/// Where saved progress lives: the --data-dir value, else $RUSHVALE_DATA_DIR, else
/// $XDG_DATA_HOME/rushvale, else $HOME/.local/share/rushvale.
std::string ResolveDataDirectory(const std::string& fromCommandLine);

/// Creates the directory and its parents. Returns an empty string on success, else what went wrong.
std::string EnsureDirectory(const std::string& path);

}  // namespace rv::app
