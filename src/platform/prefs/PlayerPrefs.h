#pragma once

#include <string>
#include <string_view>

#include "platform/prefs/PreferenceStore.h"

namespace rv {

/// The saved-progress calls the game's components make. The engine points it at the store it opened;
/// with none set, reads give their defaults and writes log an error and change nothing, so a component
/// run outside the engine (a test, a tool) never crashes on it.
class PlayerPrefs {
 public:
  /// nullptr clears it. The store must outlive its use here.
  static void SetStore(PreferenceStore* store);
  static PreferenceStore* Store();

  static int GetInt(std::string_view key, int def = 0);
  static float GetFloat(std::string_view key, float def = 0.0f);
  static std::string GetString(std::string_view key, const std::string& def = "");
  static bool HasKey(std::string_view key);

  static void SetInt(std::string_view key, int value);
  static void SetFloat(std::string_view key, float value);
  static void SetString(std::string_view key, std::string_view value);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  static void Save();
};

}  // namespace rv
