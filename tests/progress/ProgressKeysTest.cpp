/*
 * Checks the names, types and defaults of the saved progress keys, and the helpers that read the
 * coin and bonus counters through them. The fixture puts its own PreferenceStore behind
 * PlayerPrefs, so a test can write through a typed key and look at the store directly. The
 * catalogue test gathers keys from the declared constants and from the builders, then matches them
 * with the catalogue's patterns in both directions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "progress/ProgressKeys.h"

namespace rv::progress {
namespace {

using Type = PreferenceStore::Entry::Type;

class ProgressKeysTest : public ::testing::Test {
 protected:
  void SetUp() override { PlayerPrefs::SetStore(&store_); }
  // store_ dies with the fixture, so PlayerPrefs must let go of the pointer before that.
  void TearDown() override { PlayerPrefs::SetStore(nullptr); }

  PreferenceStore store_{""};
};

TEST(ProgressKeyTextTest, KeysHaveTheTextsSavedDataUses) {
  struct Case {
    std::string built;
    const char* expected;
  };
  // The expected texts are literals because saved data is found by these exact names; a changed
  // name would make an existing value read as missing. An empty car id gives the DefaultCar names,
  // and ColorKeys returns the channels in the order R, G, B.
  const Case cases[] = {
      {CarKey(1).Name(), "car1"},
      {CarKey(6).Name(), "car6"},
      {CarKey(10).Name(), "car10"},
      {LevelUnlockedKey(2).Name(), "Level2Unlocked"},
      {LevelUnlockedKey(10).Name(), "Level10Unlocked"},
      {DisplayLevelUnlockedTagKey(9).Name(), "displayLevel9UnlockedTag"},
      {PlayerTimerTrackKey(4).Name(), "player_timer_track4"},
      {ColorKey("", ColorChannel::R).Name(), "DefaultCar_Color_R"},
      {ColorKey("Car3", ColorChannel::G).Name(), "Car3_Color_G"},
      {ColorKey("Car3", ColorChannel::B).Name(), "Car3_Color_B"},
      {ColorKeys("")[1].Name(), "DefaultCar_Color_G"},
      {ColorKeys("Car3")[0].Name(), "Car3_Color_R"},
      {ColorKeys("Car3")[2].Name(), "Car3_Color_B"},
      // Spellings that look like slips but are what saved data holds.
      {kLevelNumber.Name(), "LevelNumer"},
      {kPlayerPosition.Name(), "plrPosition"},
      {kSoundOff.Name(), "sounds"},
      {kBonusSeeded.Name(), "firstbonus"},
      {kBonusTaken.Name(), "bonustaken"},
      {kPolicyAccepted.Name(), "policy"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.built, c.expected);
  }
}

TEST_F(ProgressKeysTest, TypedKeysReadAndWriteThroughPlayerPrefs) {
  const IntKey car1 = CarKey(1);
  EXPECT_FALSE(car1.Exists());
  EXPECT_EQ(car1.Get(), 0);
  EXPECT_EQ(car1.Get(-1), -1);
  car1.Set(3);
  EXPECT_EQ(store_.GetInt("car1"), 3);
  EXPECT_TRUE(car1.Exists());
  car1.Delete();
  EXPECT_FALSE(store_.HasKey("car1"));

  const FloatKey red = ColorKey("", ColorChannel::R);
  EXPECT_EQ(red.Get(-1.0f), -1.0f);
  red.Set(0.75f);
  EXPECT_EQ(store_.GetFloat("DefaultCar_Color_R"), 0.75f);
  EXPECT_EQ(red.Get(), 0.75f);

  EXPECT_EQ(kDailyBonus.Get(), "");
  kDailyBonus.Set("3/14/2023 3:50:00 PM");
  EXPECT_EQ(store_.GetString("DailyBonus"), "3/14/2023 3:50:00 PM");
  // The key holds a value now, so the fallback is ignored; it counts only while the key is absent,
  // as with -1 for car1 above.
  EXPECT_EQ(kDailyBonus.Get("x"), "3/14/2023 3:50:00 PM");
}

// A key whose text fits the catalogue entry: the part in braces stands for a decimal number ({n}) or
// any non-empty identifier ({carId}).
bool Matches(const std::string& pattern, const std::string& key) {
  size_t open = pattern.find('{');
  if (open == std::string::npos) {
    return pattern == key;
  }
  // Only the first pair of braces is a placeholder, and a '{' must have its '}' after it, because
  // the suffix is taken from just behind it.
  size_t close = pattern.find('}', open);
  std::string prefix = pattern.substr(0, open);
  std::string suffix = pattern.substr(close + 1);
  // The size check comes first: it makes sure the placeholder stands for at least one character
  // and that prefix and suffix do not overlap, and it keeps the subtraction in the last compare
  // from wrapping. With the pattern "car{n}" the key "car" fails here, as 3 <= 3 + 0.
  if (key.size() <= prefix.size() + suffix.size() || key.compare(0, prefix.size(), prefix) != 0 ||
      key.compare(key.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return false;
  }
  std::string middle = key.substr(prefix.size(), key.size() - prefix.size() - suffix.size());
  // Only {n} asks for digits. With "Level{n}Unlocked" and "Level10Unlocked" the middle is 15 - 5 -
  // 8 = 2 characters, "10", and passes.
  return pattern.compare(open, close - open + 1, "{n}") != 0 ||
         middle.find_first_not_of("0123456789") == std::string::npos;
}

// The keys the game can write, from the key constants themselves (each declared constant enters
// DeclaredKeys() as it is made) and from every key builder over the numbers it is used with.
std::vector<DeclaredKey> EveryKeyTheGameUses() {
  std::vector<DeclaredKey> keys = DeclaredKeys();
  // The garage's BuyCar with argument 5 writes "car6", one past the ad counters.
  for (int n = kFirstCarKey; n <= kLastCarKey + 1; ++n) {
    keys.push_back({CarKey(n).Name(), Type::Int});
  }
  for (int n = kFirstLockedLevel; n <= kLastLevel; ++n) {
    keys.push_back({LevelUnlockedKey(n).Name(), Type::Int});
    keys.push_back({DisplayLevelUnlockedTagKey(n).Name(), Type::Int});
  }
  for (int n = kFirstTimerTrack; n <= kLastTimerTrack; ++n) {
    keys.push_back({PlayerTimerTrackKey(n).Name(), Type::Float});
  }
  // One empty and one named car id are enough to reach both forms of the colour names.
  for (const char* car : {"", "Car2"}) {
    for (const FloatKey& key : ColorKeys(car)) {
      keys.push_back({key.Name(), Type::Float});
    }
  }
  return keys;
}

// The index follows the order of the variant's alternatives, so reordering them means changing
// this too.
Type TypeOfDefault(const std::variant<int, float, std::string>& def) {
  return def.index() == 0 ? Type::Int : def.index() == 1 ? Type::Float : Type::String;
}

TEST(ProgressCatalogueTest, EveryKeyTheGameUsesHasOneEntryOfItsTypeAndEveryEntryAKey) {
  const std::vector<DeclaredKey> keys = EveryKeyTheGameUses();
  // The constants did enter themselves (a constant made some other way would be missed).
  for (const std::string& name : {kCoins.Name(), kAdConsent.Name(), kGhostOff.Name(), kCarColorB.Name()}) {
    EXPECT_TRUE(std::any_of(keys.begin(), keys.end(), [&](const DeclaredKey& k) { return k.name == name; }))
        << name;
  }
  // Holds catalogue patterns, not key names: several numbered keys may lead to the same entry, and
  // the last loop only asks whether each entry was reached.
  std::set<std::string> matched;
  for (const DeclaredKey& key : keys) {
    SCOPED_TRACE(key.name);
    std::vector<const KeyInfo*> hits;
    for (const KeyInfo& info : Catalogue()) {
      if (Matches(info.key, key.name)) {
        hits.push_back(&info);
      }
    }
    // An ASSERT, because the lines below read hits[0]. No hit means a key without an entry, two
    // mean overlapping patterns.
    ASSERT_EQ(hits.size(), 1u) << "each key has exactly one catalogue entry";
    EXPECT_EQ(hits[0]->type, key.type);
    EXPECT_EQ(TypeOfDefault(hits[0]->defaultAsRead), key.type);
    EXPECT_FALSE(hits[0]->meaning.empty());
    matched.insert(hits[0]->key);
  }
  // And nothing is catalogued that no constant or builder produces.
  for (const KeyInfo& info : Catalogue()) {
    EXPECT_EQ(matched.count(info.key), 1u) << info.key << " is catalogued but no key makes it";
  }
}

TEST(SaturatingAddTest, StopsAtTheEndsOfTheIntRange) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  struct Case {
    int a, b, sum;
  };
  // Both ends are tried just past the limit and far past it. 2147483600 is 47 below the maximum,
  // so adding 100 has to stop there, while kMax + kMin is -1 and needs no clamping.
  const Case cases[] = {
      {2, 3, 5},          {kMax - 50, 100, kMax}, {kMax, 1, kMax}, {kMax, kMax, kMax},      {kMin, -1, kMin},
      {kMin, kMin, kMin}, {kMax, kMin, -1},       {-5, 3, -2},     {2147483600, 100, kMax},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SaturatingAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;
  }
}

TEST_F(ProgressKeysTest, CountersOutsideTheirRangeReadAsTheNearestUsableValueWithOneWarning) {
  constexpr int kMax = std::numeric_limits<int>::max();
  LogCapture log;
  kCoins.Set(-20);
  EXPECT_EQ(CoinBalance(), 0);
  EXPECT_EQ(CoinBalance(), 0);
  EXPECT_EQ(AddCoins(-10), 0) << "a balance never goes below 0";
  EXPECT_EQ(kCoins.Get(), 0);
  // From 0 the balance goes to the maximum, has no room for one more, and comes back to exactly 0
  // when kMax is taken away.
  EXPECT_EQ(AddCoins(kMax), kMax);
  EXPECT_EQ(AddCoins(1), kMax);
  EXPECT_EQ(AddCoins(-kMax), 0);
  kBonusDay.Set(7);
  EXPECT_EQ(BonusDayOfCycle(), 0);
  EXPECT_EQ(BonusDayOfCycle(), 0);
  EXPECT_EQ(log.Count(LogLevel::Warning), 2) << "one for the coins, one for the day";
  // The good 6 in between is what lets the next 7 warn again and take the count from 2 to 3;
  // repeated reads of one bad value stay quiet.
  kBonusDay.Set(6);
  EXPECT_EQ(BonusDayOfCycle(), 6);
  kBonusDay.Set(7);
  EXPECT_EQ(BonusDayOfCycle(), 0);
  EXPECT_EQ(log.Count(LogLevel::Warning), 3) << "a bad value after a good one is told again";
}

}  // namespace
}  // namespace rv::progress
