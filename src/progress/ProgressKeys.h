#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/prefs/PreferenceStore.h"

// Every key of saved progress, so that no component spells one by hand. The key texts are what players'
// saved data already holds, odd spellings included ("LevelNumer"); never correct them.
namespace rv::progress {

/// One key of a fixed type, read and written through PlayerPrefs.
template <typename T>
class TypedKey {
 public:
  explicit TypedKey(std::string name) : name_(std::move(name)) {}

  const std::string& Name() const { return name_; }
  /// Absent (or stored as another type): 0, 0.0 or "".
  T Get() const { return Get(T{}); }
  T Get(const T& def) const;
  void Set(const T& value) const;
  bool Exists() const;
  void Delete() const;

 private:
  std::string name_;
};

extern template class TypedKey<int>;
extern template class TypedKey<float>;
extern template class TypedKey<std::string>;

using IntKey = TypedKey<int>;
using FloatKey = TypedKey<float>;
using StringKey = TypedKey<std::string>;

/// A fixed key as the constants below declare it.
struct DeclaredKey {
  std::string name;
  PreferenceStore::Entry::Type type;
};
/// Every fixed key constant of this file, in no particular order: each one enters itself here as it is
/// made, so the catalogue's test sees a key the moment it is declared.
const std::vector<DeclaredKey>& DeclaredKeys();
/// The key `name`, entered in DeclaredKeys(): how every constant below is made.
template <typename T>
TypedKey<T> Declare(std::string name);
extern template IntKey Declare<int>(std::string name);
extern template FloatKey Declare<float>(std::string name);
extern template StringKey Declare<std::string>(std::string name);

inline const IntKey kCoins = Declare<int>("Coins");
/// Garage position 1 to 6; readers index their car lists with the value minus 1.
inline const IntKey kSelectedPlayerCar = Declare<int>("SelectedPlayerCar");
inline const IntKey kLevelNumber = Declare<int>("LevelNumer");
/// Finishing place in the last race minus 1 (0 = first).
inline const IntKey kPlayerPosition = Declare<int>("plrPosition");
/// 1 = sound off.
inline const IntKey kSoundOff = Declare<int>("sounds");
/// Local date and time of the last daily-reward claim.
inline const StringKey kDailyBonus = Declare<std::string>("DailyBonus");
/// 1 once kDailyBonus was seeded on the first run.
inline const IntKey kBonusSeeded = Declare<int>("firstbonus");
inline const IntKey kBonusDay = Declare<int>("BonusDay");
inline const IntKey kBonusTaken = Declare<int>("bonustaken");
inline const IntKey kPolicyAccepted = Declare<int>("policy");
/// 1 once the ad consent dialog has been answered, kept across launches so that it is not asked
/// again; absent until then, and again after the consent service is reset.
inline const IntKey kAdConsent = Declare<int>("adConsent");
inline const IntKey kWatched = Declare<int>("watched");
/// 1 = no ghost car in races; absent or 0 = the track's best lap drives as a ghost.
inline const IntKey kGhostOff = Declare<int>("ghostOff");
/// Only ever deleted (by the colour reset).
inline const FloatKey kCarColorR = Declare<float>("CarColor_R");
inline const FloatKey kCarColorG = Declare<float>("CarColor_G");
inline const FloatKey kCarColorB = Declare<float>("CarColor_B");

/// The identifier colour keys use for a car that has none.
inline constexpr std::string_view kDefaultCarId = "DefaultCar";

/// The numbers the key families are used with: "car1" to "car5" (the garage's positions 2 to 6),
/// "Level2Unlocked" to "Level10Unlocked" and their display tags (level 1 is always open), and
/// "player_timer_track1" to "player_timer_track4".
inline constexpr int kFirstCarKey = 1;
inline constexpr int kLastCarKey = 5;
inline constexpr int kFirstLockedLevel = 2;
inline constexpr int kLastLevel = 10;
inline constexpr int kFirstTimerTrack = 1;
inline constexpr int kLastTimerTrack = 4;

/// The defaults a few readers pass instead of the type's zero: the garage's paging reads the car keys
/// with -1, and the car's colour loader reads the colour keys with -1 (any channel below 0 = no saved
/// colour).
inline constexpr int kCarPagingDefault = -1;
inline constexpr float kNoSavedColor = -1.0f;

enum class ColorChannel { R, G, B };

/// "car{n}": the ad counter of the car at garage position n + 1.
IntKey CarKey(int n);
/// "Level{n}Unlocked".
IntKey LevelUnlockedKey(int n);
/// "displayLevel{n}UnlockedTag".
IntKey DisplayLevelUnlockedTagKey(int n);
/// "player_timer_track{n}".
FloatKey PlayerTimerTrackKey(int n);
/// carId + "_Color_R" / "_Color_G" / "_Color_B"; an empty carId stands for kDefaultCarId.
FloatKey ColorKey(std::string_view carId, ColorChannel channel);
/// The red, green and blue keys of one car, in that order.
std::array<FloatKey, 3> ColorKeys(std::string_view carId);

/// a + b held to the int range: a counter stops at the top (or bottom) instead of wrapping round.
int SaturatingAdd(int a, int b);

/// The highest "BonusDay": the cycle's seventh day.
inline constexpr int kLastBonusDay = 6;

/// "Coins" as a balance. A value below 0 (a damaged store; the game never writes one) reads as 0, with
/// one warning while it stays.
int CoinBalance();
/// Adds `amount` (a reward; a negative one takes coins away) to the balance, held to 0 ... INT_MAX,
/// writes it to "Coins" and returns it.
int AddCoins(int amount);
/// "BonusDay" as a day of the cycle. A value outside 0 to kLastBonusDay (a damaged store) reads as 0,
/// with one warning while it stays, so the cycle starts over instead of paying nothing for ever.
int BonusDayOfCycle();

struct KeyInfo {
  /// The key text; a family shows its variable part as {n} or {carId}.
  std::string key;
  PreferenceStore::Entry::Type type;
  /// The default its readers pass (the type's zero for a key no component reads).
  std::variant<int, float, std::string> defaultAsRead;
  /// Readers that pass another default or none, values created when absent; "" when there are none.
  std::string otherReads;
  std::string meaning;
};

/// Every key and key family, in a fixed order.
const std::vector<KeyInfo>& Catalogue();

}  // namespace rv::progress
