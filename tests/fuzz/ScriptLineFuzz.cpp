// One line of a session script, split into its words as the script runner does.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/ScriptLine.h"
#include "fuzz/FuzzScratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  rv::fuzz::Quiet();
  std::vector<rv::app::ScriptToken> tokens;
  std::string error;
  rv::app::SplitScriptLine(std::string_view(reinterpret_cast<const char*>(data), size), tokens, error);
  return 0;
}
