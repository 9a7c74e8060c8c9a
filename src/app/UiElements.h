#pragma once

#include <ostream>

namespace rv {
class Engine;
}

namespace rv::app {

/// One JSON object a line for each interface element drawn this frame, in drawing order, laid out
/// exactly as the renderer lays it out: name, x, y, width, height (pixels from the bottom-left
/// corner), presses (whether it takes presses) and its text if any. Scripts print it (`print ui`)
/// and the browser test finds the buttons it taps with it.
void WriteUiElements(Engine& engine, std::ostream& out);

}  // namespace rv::app
