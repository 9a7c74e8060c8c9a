/*
 * Gives the player's saved values typed access by name on top of PlayerPrefs. A key carries its
 * name, and its type picks the PlayerPrefs call; fixed keys are made by Declare, which also lists
 * them, while numbered and per-car keys are put together on demand. Coins and the bonus day are
 * read through a range check, so a damaged stored value reaches callers as a usable one. The
 * catalogue at the end describes the stored keys in words and is not consulted by the reads and
 * writes here.
 */
#include "progress/ProgressKeys.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <type_traits>
#include <utility>

#include "platform/core/Log.h"
#include "platform/prefs/PlayerPrefs.h"

namespace rv::progress {

// `if constexpr` drops the branches that do not match T, which has to happen because a string
// default could not be passed to GetInt. The last branch takes whatever is neither int nor float.
template <typename T>
T TypedKey<T>::Get(const T& def) const {
  if constexpr (std::is_same_v<T, int>) {
    return PlayerPrefs::GetInt(name_, def);
  } else if constexpr (std::is_same_v<T, float>) {
    return PlayerPrefs::GetFloat(name_, def);
  } else {
    return PlayerPrefs::GetString(name_, def);
  }
}

template <typename T>
void TypedKey<T>::Set(const T& value) const {
  if constexpr (std::is_same_v<T, int>) {
    PlayerPrefs::SetInt(name_, value);
  } else if constexpr (std::is_same_v<T, float>) {
    PlayerPrefs::SetFloat(name_, value);
  } else {
    PlayerPrefs::SetString(name_, value);
  }
}

template <typename T>
bool TypedKey<T>::Exists() const {
  return PlayerPrefs::HasKey(name_);
}

template <typename T>
void TypedKey<T>::Delete() const {
  PlayerPrefs::DeleteKey(name_);
}

// The member bodies live in this source file, so other files can link only against the types
// instantiated here. A key of another type needs its own line, and its own branch in Get and Set.
template class TypedKey<int>;
template class TypedKey<float>;
template class TypedKey<std::string>;

namespace {

// Filled while the constants are made, before main; a function's static, so that it exists whichever
// file's constants are made first.
std::vector<DeclaredKey>& Declared() {
  static std::vector<DeclaredKey> keys;
  return keys;
}

}  // namespace

// This is the live list, not a copy: a later Declare may reallocate it, so do not hold iterators
// across one. Declaring a name twice lists it twice.
const std::vector<DeclaredKey>& DeclaredKeys() {
  return Declared();
}

template <typename T>
TypedKey<T> Declare(std::string name) {
  using Type = PreferenceStore::Entry::Type;
  const Type type = std::is_same_v<T, int> ? Type::Int : std::is_same_v<T, float> ? Type::Float : Type::String;
  // The name is copied into the list first, because the next line moves it away.
  Declared().push_back({name, type});
  return TypedKey<T>(std::move(name));
}

template IntKey Declare<int>(std::string name);
template FloatKey Declare<float>(std::string name);
template StringKey Declare<std::string>(std::string name);

// The number is not checked. By the catalogue it is the garage position minus 1, so CarKey(1) is
// "car1", the car at position 2. The spelling is how a stored value is found: change it and
// players' existing values are no longer read.
IntKey CarKey(int n) {
  return IntKey("car" + std::to_string(n));
}

IntKey LevelUnlockedKey(int n) {
  return IntKey("Level" + std::to_string(n) + "Unlocked");
}

IntKey DisplayLevelUnlockedTagKey(int n) {
  return IntKey("displayLevel" + std::to_string(n) + "UnlockedTag");
}

// By the catalogue, n is the race scene's build index minus 2, so the scene with index 3 uses
// "player_timer_track1".
FloatKey PlayerTimerTrackKey(int n) {
  return FloatKey("player_timer_track" + std::to_string(n));
}

// An empty id falls back to the default car's, so cars without an identifier share one colour. The
// string is built first because a string_view cannot simply be joined to a suffix with +.
FloatKey ColorKey(std::string_view carId, ColorChannel channel) {
  const char* suffix = channel == ColorChannel::R   ? "_Color_R"
                       : channel == ColorChannel::G ? "_Color_G"
                                                    : "_Color_B";
  return FloatKey(std::string(carId.empty() ? kDefaultCarId : carId) + suffix);
}

// The order is red, green, blue, and callers picking a key by index depend on it.
std::array<FloatKey, 3> ColorKeys(std::string_view carId) {
  return {ColorKey(carId, ColorChannel::R), ColorKey(carId, ColorChannel::G),
          ColorKey(carId, ColorChannel::B)};
}

namespace {

// A stored value the reader cannot use is told once, not on every read; once the key holds a usable
// value again, a later bad one is told again. Main thread only, as every reader of the store.
int ReadWithin(const IntKey& key, int low, int high, int readAs) {
  // Holds the last bad value warned about for each key, for as long as the program runs.
  static std::map<std::string, int, std::less<>> warned;
  const int stored = key.Get();
  if (stored >= low && stored <= high) {
    warned.erase(key.Name());
    return stored;
  }
  // try_emplace leaves an existing entry alone, so it->second is still the previous bad value.
  // With a range of 0 to 6, a stored 9 is logged on the first read and not on the next; if it
  // turns into 12 that is logged too. The store itself is not corrected here.
  auto [it, fresh] = warned.try_emplace(key.Name(), stored);
  if (fresh || it->second != stored) {
    it->second = stored;
    Log::Warning("\"" + key.Name() + "\" holds " + std::to_string(stored) + ", outside " +
                 std::to_string(low) + " to " + std::to_string(high) + "; read as " + std::to_string(readAs));
  }
  return readAs;
}

}  // namespace

// The sum is made in 64 bits, where two ints cannot overflow, then clamped: adding 1 to the
// largest int gives the largest int instead of wrapping to a negative balance.
int SaturatingAdd(int a, int b) {
  const std::int64_t sum = std::int64_t{a} + b;
  return static_cast<int>(
      std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// A negative stored balance reads as 0, with a warning.
int CoinBalance() {
  return ReadWithin(kCoins, 0, std::numeric_limits<int>::max(), 0);
}

// A negative amount spends, and the result stops at 0: a balance of 50 with -80 becomes 0, and the
// missing 30 is not reported. A caller that must refuse an unaffordable purchase has to compare
// with CoinBalance first. A stored -20 counts as 0, so adding 30 stores 30.
int AddCoins(int amount) {
  const int balance = std::max(0, SaturatingAdd(CoinBalance(), amount));
  kCoins.Set(balance);
  return balance;
}

// Anything outside the cycle reads as day 0, so the result stays between 0 and kLastBonusDay.
int BonusDayOfCycle() {
  return ReadWithin(kBonusDay, 0, kLastBonusDay, 0);
}

// Each entry gives the key's name, with {n} or {carId} where a number or car id goes, then its
// type, its default, where readers or creators depart from that default, and its meaning. The
// table is built on the first call. No code ties it to the key functions above, so a change to a
// key's spelling or range must be made here by hand as well.
const std::vector<KeyInfo>& Catalogue() {
  using Type = PreferenceStore::Entry::Type;
  static const std::vector<KeyInfo> catalogue = {
      {"Coins", Type::Int, 0, "", "Coin balance; the game's own writes never make it negative."},
      {"SelectedPlayerCar", Type::Int, 0, "",
       "Garage position (1 to 6) of the car raced with; races index their car lists with it minus 1."},
      {"car{n}", Type::Int, 0,
       "the garage creates car1 = 3 and car2 to car5 = 0 when it starts and they are absent; its paging "
       "reads "
       "with -1",
       "n = 1 to 5: ad views credited to the car at garage position n + 1; 0 locked, 1 or more usable, "
       "full at 3 (car1 to car4) or 6 (car5). Buying with n = 5 writes car6, which nothing reads."},
      {"Level{n}Unlocked", Type::Int, 0,
       "the level screen creates Level2Unlocked to Level9Unlocked as 0 when absent, never Level10Unlocked",
       "n = 2 to 10: 1 = level n may be started; level 1 has no key and is always open."},
      {"LevelNumer", Type::Int, 0, "",
       "Number (1 to 10) of the level most recently started from a level screen."},
      {"plrPosition", Type::Int, 0, "", "Finishing place in the last race minus 1: 0 = first ... 5 = sixth."},
      {"displayLevel{n}UnlockedTag", Type::Int, 0, "the first completion screen creates each absent tag as 1",
       "n = 2 to 10: 1 when the first completion screen opened; 0 once level n was unlocked and a "
       "completion screen closed. Nothing shows it."},
      {"player_timer_track{n}", Type::Float, 0.0f, "never read",
       "n = 1 to 4: race clock in whole seconds times 1000 at the latest finish-line crossing on the race "
       "scene with build index n + 2."},
      {"{carId}_Color_R", Type::Float, 0.0f, "the car's colour loader reads with -1",
       "Red (0 to 1) of the body colour chosen for car carId (\"DefaultCar\" when it has no identifier)."},
      {"{carId}_Color_G", Type::Float, 0.0f, "the car's colour loader reads with -1",
       "Green (0 to 1) of the body colour chosen for car carId."},
      {"{carId}_Color_B", Type::Float, 0.0f, "the car's colour loader reads with -1",
       "Blue (0 to 1) of the body colour chosen for car carId."},
      {"CarColor_R", Type::Float, 0.0f, "never read", "Never written; the colour reset deletes it."},
      {"CarColor_G", Type::Float, 0.0f, "never read", "Never written; the colour reset deletes it."},
      {"CarColor_B", Type::Float, 0.0f, "never read", "Never written; the colour reset deletes it."},
      {"sounds", Type::Int, 0, "", "1 = sound off (listener volume 0); 0 = sound on."},
      {"DailyBonus", Type::String, std::string(), "readers test that the key exists first",
       "Local date and time of the last daily-reward claim, as \"3/14/2023 3:50:00 PM\" (the first-run "
       "seed)."},
      {"firstbonus", Type::Int, 0, "", "1 once DailyBonus was seeded."},
      {"BonusDay", Type::Int, 0, "", "0 to 6: the day of the seven-day reward cycle offered next."},
      {"bonustaken", Type::Int, 0, "", "0 to 6: rewards claimed in the current cycle; moves with BonusDay."},
      {"policy", Type::Int, 0, "", "Non-zero = the privacy notice was accepted."},
      {"watched", Type::Int, 0, "",
       "Never written; its value goes into the log after a completed rewarded ad."},
      {"adConsent", Type::Int, 0, "the ad orchestrator tests that the key exists",
       "1 once the ad consent dialog was answered and consent obtained; absent until then and again "
       "after the consent service is reset."},
      {"ghostOff", Type::Int, 0, "", "1 = no ghost car in races; absent or 0 = the track's best lap drives as a ghost."},
  };
  return catalogue;
}

}  // namespace rv::progress
