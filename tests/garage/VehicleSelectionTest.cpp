// The garage: paging through the six cars, which buttons each car shows, buying with coins, unlocking
// through the ad notification, and the delayed scene changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/AdsManager.h"
#include "ads/GarageRewardedVideo.h"
#include "ads/RunningOrchestrator.h"
#include "garage/VehicleSelection.h"
#include "platform/ads/AdNetworkSimulator.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Text.h"
#include "progress/ProgressKeys.h"

namespace rv::garage::test {
namespace {

// Runs the garage in a simulated engine: tests seed coins and car counters, open the scene, press
// operations by name and read back the store, buttons and texts. Positions run from 1 to 6 but
// counters from 1 to 5, since position 1 needs none: position p uses counter p - 1 and buy button
// p - 2. A counter is full at 3, or at 6 for car5, and any count from 1 makes a car usable. Arrow
// presses judge the buttons by the full count, while the next frame judges them by usability, so
// running a frame before a check can change its result.
constexpr double kFrame = 1.0 / 64.0;

/// A "CarSelection" scene with every object the garage shows, an in-memory store, and the scenes
/// the garage leads to.
class VehicleSelectionTest : public ::testing::Test {
 protected:
  VehicleSelectionTest() {
    Log::SetStderr(false);
    PlayerPrefs::SetStore(&store);
    // This pointer is static and outlives a test, so each one starts by clearing it.
    ads::AdsManager::instance = nullptr;
    SceneManager& scenes = engine.scenes();
    for (const char* name : {"Menu", "Level"}) {
      scenes.Register(name, [name](World& world) { world.CreateObject(name); });
    }
    scenes.Register("CarSelection", [this](World& world) { BuildGarage(world); });
  }
  ~VehicleSelectionTest() override {
    // The body of a destructor runs before the members are destroyed, so the static pointers are
    // cleared while the engine and the store still exist.
    ads::AdsManager::instance = nullptr;
    VehicleSelection::Instance = nullptr;
    PlayerPrefs::SetStore(nullptr);
  }

  void BuildGarage(World& world) {
    auto make = [&world](const std::string& name) { return world.CreateObject(name); };
    next = make("NextCar");
    previous = make("PreviousCar");
    proceed = make("Continue");
    proceed->SetActive(false);
    loading = make("Loading");
    loading->SetActive(false);
    // The scene is rebuilt on each load; without clearing, the lists would still begin with
    // objects of the previous one.
    buy.clear();
    labels.clear();
    cars.clear();
    stats.clear();
    texts.clear();
    // Five entries for six cars: entry i belongs to position i + 2, as position 1 has nothing to
    // unlock.
    for (int i = 0; i < 5; ++i) {
      buy.push_back(make("Buy" + std::to_string(i)));
      GameObject* label = make("AdsLabel" + std::to_string(i));
      // The label's text sits on a child, as on a real button.
      GameObject* caption = make("AdsLabelText" + std::to_string(i));
      // The text is found from the label only by looking among its children, which is how the
      // tests read it too.
      caption->transform().SetParent(&label->transform());
      caption->AddComponent<Text>();
      labels.push_back(label);
      texts.push_back(make("CarText" + std::to_string(i))->AddComponent<Text>());
    }
    for (int p = 1; p <= 6; ++p) {
      cars.push_back(make("Car" + std::to_string(p)));
      stats.push_back(make("Stats" + std::to_string(p)));
    }
    garage = make("VehicleSelection")->AddComponent<VehicleSelection>();
    garage->NextCar = next;
    garage->PreviousCar = previous;
    garage->Continue = proceed;
    garage->Loading = loading;
    for (int i = 0; i < 5; ++i) {
      garage->BuyCars.emplace_back(buy[static_cast<std::size_t>(i)]);
      garage->adsWatchObjects.emplace_back(labels[static_cast<std::size_t>(i)]);
      garage->CarTexts.emplace_back(texts[static_cast<std::size_t>(i)]);
    }
    for (std::size_t i = 0; i < cars.size(); ++i) {
      // The same six objects fill both vehicle lists, so the two must agree on which car is
      // active.
      garage->Vehicles_Garage.emplace_back(cars[i]);
      garage->Cars.emplace_back(cars[i]);
      garage->CarStats.emplace_back(stats[i]);
    }
  }

  void OpenGarage() { ASSERT_TRUE(engine.LoadSceneNow("CarSelection")); }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      engine.Frame(kFrame);
    }
  }
  void Press(const std::string& operation, const OpArg& arg = {}) {
    // A failed assertion returns from this helper only; the calling test goes on.
    ASSERT_TRUE(garage->CallOperation(operation, arg));
  }
  /// Moves to garage position p from position 1 and runs no frame after the last arrow.
  void ArriveAt(int p) {
    for (int i = 1; i < p; ++i) {
      // Since no frame follows, the buttons are left as the arrow press judged them, before the
      // per-frame check can change them.
      Press("OnNextClick");
    }
  }
  /// The shown buy buttons as 0/1, entry 0 first.
  std::string ShownBuyButtons() const {
    std::string shown;
    for (GameObject* b : buy) {
      shown += b->ActiveSelf() ? '1' : '0';
    }
    return shown;
  }
  std::string ActiveScene() { return engine.scenes().GetActiveScene().name; }
  ads::AdsManager* MakeAdsManager() {
    GameObject* object = engine.world().CreateObject("AdsManager");
    // Lets the manager, and the handlers added to it, survive the scene loads that replace the
    // garage.
    engine.world().KeepAcrossLoads(object);
    ads::AdsManager* ads = object->AddComponent<ads::AdsManager>();
    ads::AdsManager::instance = ads;
    return ads;
  }

  // Declared before the engine, so it is destroyed after it.
  PreferenceStore store{""};
  Engine engine;
  VehicleSelection* garage = nullptr;
  GameObject* next = nullptr;
  GameObject* previous = nullptr;
  GameObject* proceed = nullptr;
  GameObject* loading = nullptr;
  std::vector<GameObject*> buy;
  std::vector<GameObject*> labels;
  std::vector<GameObject*> cars;
  std::vector<GameObject*> stats;
  std::vector<Text*> texts;
};

TEST_F(VehicleSelectionTest, FirstStartCreatesTheCounterKeysAndShowsWhatEachCarNeeds) {
  OpenGarage();
  EXPECT_EQ(VehicleSelection::Instance, garage);
  // The first car starts with its full count, which makes position 2 usable at once; the others
  // start at 0. The fallback of -7 rules out a key that is merely missing.
  EXPECT_EQ(progress::CarKey(1).Get(-7), 3);
  for (int n = 2; n <= 5; ++n) {
    EXPECT_TRUE(progress::CarKey(n).Exists()) << n;
    EXPECT_EQ(progress::CarKey(n).Get(-7), 0) << n;
  }
  Frames(1);
  EXPECT_TRUE(proceed->ActiveSelf());
  EXPECT_EQ(ShownBuyButtons(), "00000");

  Press("OnNextClick");  // position 2: usable from the start
  Frames(1);
  EXPECT_TRUE(proceed->ActiveSelf());
  EXPECT_EQ(ShownBuyButtons(), "00000");
  EXPECT_FALSE(labels[0]->ActiveSelf());

  const std::vector<std::string> expectedBuy = {"01000", "00100", "00010", "00001"};
  for (int p = 3; p <= 6; ++p) {
    // Position 3 is the first locked car: it shows buy button 1 and label 1, and each further step
    // moves both on by one.
    Press("OnNextClick");
    Frames(1);
    EXPECT_FALSE(proceed->ActiveSelf()) << p;
    EXPECT_EQ(ShownBuyButtons(), expectedBuy[static_cast<std::size_t>(p - 3)]) << p;
    EXPECT_EQ(Text::FindOn(*labels[static_cast<std::size_t>(p - 2)])->text, "Watch ad to unlock this car")
        << p;
    EXPECT_TRUE(labels[static_cast<std::size_t>(p - 2)]->ActiveSelf()) << p;
  }
}

TEST_F(VehicleSelectionTest, StartKeepsPresentCountersAndRestartsTime) {
  progress::CarKey(1).Set(0);
  progress::CarKey(4).Set(2);
  Time::SetTimeScale(0.0f);
  OpenGarage();
  EXPECT_EQ(Time::TimeScale(), 1.0f);
  // The stored 0 is not replaced by the usual 3, so it is the key's existence that counts and not
  // its value.
  EXPECT_EQ(progress::CarKey(1).Get(), 0);
  EXPECT_EQ(progress::CarKey(4).Get(), 2);
  EXPECT_EQ(progress::CarKey(5).Get(-7), 0);
  EXPECT_EQ(garage->CurrentCar, 1);
}

TEST_F(VehicleSelectionTest, EveryFrameShowsTheCountersAndOnlyTheCarOnDisplay) {
  progress::CarKey(2).Set(4);
  progress::CarKey(5).Set(6);
  OpenGarage();
  ArriveAt(3);
  Frames(1);
  // Counter 1 gets its starting 3 and counters 3 and 4 get 0. The 4 is shown as stored, even
  // though it is above that car's full count.
  const std::vector<std::string> expected = {"3", "4", "0", "0", "6"};
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(texts[i]->text, expected[i]) << i;
  }
  for (std::size_t i = 0; i < cars.size(); ++i) {
    // Index 2 is position 3.
    EXPECT_EQ(cars[i]->ActiveSelf(), i == 2) << i;
    EXPECT_EQ(stats[i]->ActiveSelf(), i == 2) << i;
  }
  progress::CarKey(3).Set(1);  // an ad paid out elsewhere shows on the next frame
  Frames(1);
  EXPECT_EQ(texts[2]->text, "1");
}

TEST_F(VehicleSelectionTest, ArrowsShowForEveryPosition) {
  OpenGarage();
  struct Case {
    int position;
    bool previousShown;
    bool nextShown;
  };
  for (const Case& c : {Case{1, false, true}, Case{2, true, true}, Case{3, true, true}, Case{4, true, true},
                        Case{5, true, true}, Case{6, true, false}}) {
    // Set directly without a press, so the arrows must be worked out from the position on every
    // frame.
    garage->CurrentCar = c.position;
    Frames(1);
    EXPECT_EQ(previous->ActiveSelf(), c.previousShown) << c.position;
    EXPECT_EQ(next->ActiveSelf(), c.nextShown) << c.position;
  }
}

TEST_F(VehicleSelectionTest, ArrowsStopAtBothEndsWithoutWritingTheSelection) {
  OpenGarage();
  Frames(1);
  Press("OnPreviousClick");
  EXPECT_EQ(garage->CurrentCar, 1);
  // A press that cannot move leaves the key uncreated.
  EXPECT_FALSE(progress::kSelectedPlayerCar.Exists());
  EXPECT_TRUE(proceed->ActiveSelf());  // re-evaluated: position 1 is always usable

  ArriveAt(6);
  EXPECT_EQ(progress::kSelectedPlayerCar.Get(), 6);
  // A value no position has, so any write by the next press would show.
  progress::kSelectedPlayerCar.Set(42);
  // Hidden on purpose: only a fresh evaluation by the press at the end can bring it back.
  buy[4]->SetActive(false);
  Press("OnNextClick");
  EXPECT_EQ(garage->CurrentCar, 6);
  EXPECT_EQ(progress::kSelectedPlayerCar.Get(), 42);
  EXPECT_EQ(ShownBuyButtons(), "00001");  // the buttons were evaluated again

  Press("OnPreviousClick");
  EXPECT_EQ(garage->CurrentCar, 5);
  EXPECT_EQ(progress::kSelectedPlayerCar.Get(), 5);
}

// On arrival the arrows judge against the full value; the every-frame check then gives a car that is
// usable but not full its proceed button.
TEST_F(VehicleSelectionTest, PartlyWatchedCarShowsItsBuyButtonOnArrivalAndProceedFromTheNextFrame) {
  struct Case {
    int position;
    int count;
    const char* buyOnArrival;
  };
  // These are counter 3 at 1 of 3, counter 5 at 5 of 6, and counter 2 at 2 of 3: all usable, none
  // full.
  for (const Case& c : {Case{4, 1, "00100"}, Case{6, 5, "00001"}, Case{3, 2, "01000"}}) {
    SCOPED_TRACE(c.position);
    progress::CarKey(c.position - 1).Set(c.count);
    OpenGarage();
    // This frame shows proceed for position 1, so finding it hidden on arrival proves that the
    // arrows turned it off.
    Frames(1);
    ArriveAt(c.position);
    EXPECT_EQ(ShownBuyButtons(), c.buyOnArrival);
    EXPECT_FALSE(proceed->ActiveSelf());
    Frames(1);
    EXPECT_EQ(ShownBuyButtons(), "00000");
    EXPECT_TRUE(proceed->ActiveSelf());
    EXPECT_FALSE(labels[static_cast<std::size_t>(c.position - 2)]->ActiveSelf());
  }
}

TEST_F(VehicleSelectionTest, FullCarShowsProceedOnArrival) {
  // Both counters are exactly full: 3 for position 4 and 6 for position 6.
  progress::CarKey(3).Set(3);
  progress::CarKey(5).Set(6);
  OpenGarage();
  Frames(1);
  ArriveAt(4);
  EXPECT_TRUE(proceed->ActiveSelf());
  EXPECT_EQ(ShownBuyButtons(), "00000");
  Press("OnNextClick");
  Press("OnNextClick");
  EXPECT_TRUE(proceed->ActiveSelf());
  EXPECT_EQ(ShownBuyButtons(), "00000");
}

TEST_F(VehicleSelectionTest, MissingCounterOnArrivalShowsNeitherButton) {
  OpenGarage();
  Frames(1);
  ArriveAt(3);
  // Deleted only now because opening the garage creates missing counters. The next press arrives
  // at position 4, which reads this key.
  progress::CarKey(3).Delete();
  Press("OnNextClick");
  EXPECT_FALSE(proceed->ActiveSelf());
  EXPECT_EQ(ShownBuyButtons(), "00000");
}

TEST_F(VehicleSelectionTest, BuyingWithEnoughCoinsTakesThePriceAndUnlocksFully) {
  progress::kCoins.Set(1200);
  OpenGarage();
  Frames(1);
  ArriveAt(3);
  ASSERT_EQ(ShownBuyButtons(), "01000");
  LogCapture log;
  // Index 1 buys car2, the car at position 3, for the first price: 1200 - 1000 leaves 200.
  Press("BuyCar", 1);
  EXPECT_EQ(progress::kCoins.Get(), 200);
  EXPECT_EQ(progress::CarKey(2).Get(), 3);
  EXPECT_TRUE(log.Contains(LogLevel::Log, "Car car2 purchased for 1000 coins!"));
  EXPECT_TRUE(log.Contains(LogLevel::Log, "Car 'car2' unlocked fully by setting ads watched to 3."));
  // Shown at once, without waiting for a frame.
  EXPECT_TRUE(proceed->ActiveSelf());
  EXPECT_EQ(ShownBuyButtons(), "00000");
  EXPECT_EQ(texts[1]->text, "3");
}

TEST_F(VehicleSelectionTest, BuyingTheLastCarWritesItsFullCount) {
  progress::kCoins.Set(2500);
  OpenGarage();
  // The garage still shows position 1, so the index alone picks the car. Coins equal to the price
  // are enough and leave 0.
  Press("BuyCar", 4);
  EXPECT_EQ(progress::kCoins.Get(), 0);
  EXPECT_EQ(progress::CarKey(5).Get(), 6);
}

TEST_F(VehicleSelectionTest, BuyingUsesThePricesTheSceneSets) {
  progress::kCoins.Set(100);
  OpenGarage();
  garage->carPrices = {10, 20, 30, 40, 50};
  // Index i pays price entry i - 1 and fills counter i + 1. Here entry 2 costs 30, so 100 becomes
  // 70 and counter 4 is filled.
  Press("BuyCar", 3);
  EXPECT_EQ(progress::kCoins.Get(), 70);
  EXPECT_EQ(progress::CarKey(4).Get(), 3);
}

TEST_F(VehicleSelectionTest, TooFewCoinsChangeNothing) {
  // One coin less than the price of car2.
  progress::kCoins.Set(999);
  OpenGarage();
  Frames(1);
  ArriveAt(3);
  LogCapture log;
  Press("BuyCar", 1);
  EXPECT_TRUE(log.Contains(LogLevel::Log, "Not enough coins to buy this car."));
  EXPECT_EQ(progress::kCoins.Get(), 999);
  EXPECT_EQ(progress::CarKey(2).Get(-7), 0);
  EXPECT_EQ(ShownBuyButtons(), "01000");
  EXPECT_FALSE(proceed->ActiveSelf());
}

TEST_F(VehicleSelectionTest, UsableCarIsNotBoughtAgain) {
  progress::kCoins.Set(5000);
  // One of three makes the car usable, and that is enough to refuse the purchase; the count is not
  // raised to full either.
  progress::CarKey(3).Set(1);
  OpenGarage();
  LogCapture log;
  Press("BuyCar", 2);
  EXPECT_TRUE(log.Contains(LogLevel::Log, "Car car3 already unlocked."));
  EXPECT_EQ(progress::kCoins.Get(), 5000);
  EXPECT_EQ(progress::CarKey(3).Get(), 1);
}

// Index 5 names no garage car; it must not take the fifth price for nothing.
TEST_F(VehicleSelectionTest, InvalidIndexOnlyWarns) {
  progress::kCoins.Set(10000);
  OpenGarage();
  for (int index : {-1, 0, 5, 6}) {
    // A new capture for each index, so that the line count below covers one press only.
    LogCapture log;
    Press("BuyCar", index);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Invalid car index for purchase.")) << index;
    EXPECT_EQ(log.Lines().size(), 1u) << index;
  }
  EXPECT_EQ(progress::kCoins.Get(), 10000);
  EXPECT_FALSE(progress::CarKey(6).Exists());
  for (int n = 1; n <= 5; ++n) {
    // The counters still hold what opening the garage gave them.
    EXPECT_EQ(progress::CarKey(n).Get(), n == 1 ? 3 : 0) << n;
  }
}

TEST_F(VehicleSelectionTest, UnlockCarWritesTheFullCountOrOneForAnUnknownId) {
  OpenGarage();
  progress::CarKey(2).Set(4);
  LogCapture log;
  Press("UnlockCar", std::string("car5"));
  Press("UnlockCar", std::string("car2"));
  EXPECT_EQ(progress::CarKey(5).Get(), 6);
  // The full count is assigned, not added or kept as a maximum, so 4 drops to 3.
  EXPECT_EQ(progress::CarKey(2).Get(), 3);  // written even over a higher count
  EXPECT_TRUE(log.Contains(LogLevel::Log, "Car 'car5' unlocked fully by setting ads watched to 6."));
  log.Clear();
  Press("UnlockCar", std::string("Car3"));  // ids match exactly
  // An unknown id is used as a key as it stands and gets 1, without a log line, while the real
  // car3 keeps its 0.
  EXPECT_EQ(progress::IntKey("Car3").Get(), 1);
  EXPECT_EQ(progress::CarKey(3).Get(), 0);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(VehicleSelectionTest, CarUnlockedNotificationWritesTheStoreEvenAfterTheGarageClosed) {
  // Created before the garage opens, so that the garage finds it and can subscribe.
  ads::AdsManager* ads = MakeAdsManager();
  OpenGarage();
  EXPECT_EQ(ads->OnCarUnlocked.Count(), 1u);
  ads->OnCarUnlocked.Invoke("car3");
  EXPECT_EQ(progress::CarKey(3).Get(), 3);

  ASSERT_TRUE(engine.LoadSceneNow("Menu"));
  EXPECT_EQ(VehicleSelection::Instance, nullptr);
  // No garage exists at this point, so the handler must not depend on one; it writes straight to
  // the store.
  ads->OnCarUnlocked.Invoke("car4");
  EXPECT_EQ(progress::CarKey(4).Get(), 3);

  // Coming back does not add a second handler.
  OpenGarage();
  OpenGarage();
  // Three openings in all, still one handler, since the manager was kept through the loads.
  EXPECT_EQ(ads->OnCarUnlocked.Count(), 1u);
}

TEST_F(VehicleSelectionTest, ANewOrchestratorGetsItsOwnSubscription) {
  ads::AdsManager* first = MakeAdsManager();
  OpenGarage();
  engine.world().Destroy(&first->gameObject());
  // Gives the destruction a frame to take effect before the second manager is made.
  Frames(1);
  ads::AdsManager* second = MakeAdsManager();
  OpenGarage();
  // Having subscribed once must not block a later manager: the garage has to tell the new one from
  // the old.
  EXPECT_EQ(second->OnCarUnlocked.Count(), 1u);
  second->OnCarUnlocked.Invoke("car5");
  EXPECT_EQ(progress::CarKey(5).Get(), 6);
}

TEST_F(VehicleSelectionTest, BuyCarsUnlockShowsTheCarVideoThatCreditsTheCarOnDisplay) {
  OpenGarage();
  Press("BuyCarsUnlock");  // no car video in this garage yet: nothing happens
  ads::test::RunningOrchestrator(engine, [this] { Frames(1); });
  GameObject* object = engine.world().CreateObject("Rewarded");
  // Kept inactive until the unit id is set, so the component does not start without it.
  object->SetActive(false);
  object->AddComponent<ads::GarageRewardedVideo>()->_androidAdUnitId = "CarVideo_Test";
  object->SetActive(true);
  Frames(2 * 64);  // its first load 1.5 s after the start, and the answer
  // Position 4 reads counter 3, which is the one the finished video must raise.
  ArriveAt(4);
  Frames(1);
  EXPECT_FALSE(proceed->ActiveSelf()) << "car 4 is locked";
  Press("BuyCarsUnlock");
  Frames(1);
  adnet::AdNetworkSimulator& networks = *adnet::AdNetworkSimulator::Instance();
  ASSERT_TRUE(networks.Showing());
  EXPECT_EQ(networks.ShowingUnit(), "CarVideo_Test");
  ASSERT_TRUE(networks.EndShowing(adnet::ShowEnd::Completed));
  // Leaves frames for the reward to reach the store and for the garage to judge the car again.
  Frames(2);
  // The video adds a single count, unlike buying, which fills the counter.
  EXPECT_EQ(progress::CarKey(3).Get(), 1);
  EXPECT_TRUE(proceed->ActiveSelf()) << "one video makes the car usable";
}

TEST_F(VehicleSelectionTest, WatchingAnAdWritesNothingItself) {
  OpenGarage();
  Press("WatchAdToUnlockCar", std::string("car2"));  // no orchestrator: nothing at all
  MakeAdsManager();
  Press("WatchAdToUnlockCar", std::string("car2"));
  // Still 0 after a request with a manager present: a count is not given for merely asking.
  EXPECT_EQ(progress::CarKey(2).Get(), 0);
}

TEST_F(VehicleSelectionTest, ProceedWritesTheSelectionAtOnceAndLoadsLevelAfterFourSeconds) {
  OpenGarage();
  Frames(1);
  ArriveAt(2);
  // The arrow already wrote 2; overwriting it shows that the press below writes the selection
  // itself.
  progress::kSelectedPlayerCar.Set(9);
  Press("OnLevelClick");
  EXPECT_EQ(progress::kSelectedPlayerCar.Get(), 2);
  EXPECT_TRUE(loading->ActiveSelf());
  // 3.9 seconds come to 249 whole frames, below the 256 that make four seconds; the 12 added later
  // bring the total to 261.
  Frames(static_cast<int>(3.9 / kFrame));
  EXPECT_EQ(ActiveScene(), "CarSelection");
  Frames(static_cast<int>(0.2 / kFrame));
  EXPECT_EQ(ActiveScene(), "Level");
}

TEST_F(VehicleSelectionTest, BackLoadsTheMenuAfterFourSecondsWithoutTouchingTheSelection) {
  OpenGarage();
  Frames(1);
  Press("OnBackMenu");
  EXPECT_TRUE(loading->ActiveSelf());
  // No arrow was pressed either, so nothing has created the key.
  EXPECT_FALSE(progress::kSelectedPlayerCar.Exists());
  Frames(static_cast<int>(3.9 / kFrame));
  EXPECT_EQ(ActiveScene(), "CarSelection");
  Frames(static_cast<int>(0.2 / kFrame));
  EXPECT_EQ(ActiveScene(), "Menu");
}

TEST_F(VehicleSelectionTest, ShortListIsReportedAndTriedAgainNextFrame) {
  OpenGarage();
  // Five stats for six cars, shortened after opening so that the per-frame update is what fails.
  garage->CarStats.pop_back();
  LogCapture log;
  Frames(1);
  EXPECT_GE(log.Count(LogLevel::Error), 1);
  // Once the list is complete again the next frame succeeds, so a failure must not switch the
  // update off for good.
  garage->CarStats.emplace_back(stats.back());
  log.Clear();
  Frames(1);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  EXPECT_TRUE(cars[0]->ActiveSelf());
}

}  // namespace
}  // namespace rv::garage::test
