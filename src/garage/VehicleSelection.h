#pragma once

#include <string>
#include <vector>

#include "ads/CarOnDisplay.h"
#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/NoticeLine.h"
#include "platform/ui/Text.h"

namespace rv::ads {
class AdsManager;
}

namespace rv::garage {

/// The garage scene's component: one of six cars on display at a time, stepped through with arrows,
/// unlocked with coins or ads, and handed to the race through "SelectedPlayerCar".
///
/// A lockable car (positions 2 to 6) keeps an ad counter under "car1" to "car5": 0 is locked, 1 or
/// more is usable, and unlocking writes the car's full value (3, or 6 for the last car). Everything
/// the screen shows follows the store every frame, so an unlock that arrives from an ad shows at once.
/// Fields keep the order in which the garage declares them.
class VehicleSelection : public Component, public ads::CarOnDisplay {
  RV_COMPONENT(VehicleSelection)

 public:
  static void DescribeOperations(Ops<VehicleSelection>& ops);
  static void DescribeRequired(Required<VehicleSelection>& required);

  /// The garage component while the garage is loaded: set when it starts, cleared when it is
  /// destroyed, so that nothing reads a garage that is gone.
  inline static VehicleSelection* Instance = nullptr;

  /// Garage position on display, 1 to 6.
  int CurrentCar = 1;
  /// The six garage cars, entry p - 1 for position p.
  std::vector<Ref<GameObject>> Vehicles_Garage;
  /// The arrows.
  Ref<GameObject> NextCar;
  Ref<GameObject> PreviousCar;
  /// The proceed button: shown only while the car on display may be used.
  Ref<GameObject> Continue;
  /// The buy buttons, entry p - 2 for position p (five entries).
  std::vector<Ref<GameObject>> BuyCars;
  /// Shown while a scene change waits.
  Ref<GameObject> Loading;
  /// One display object per position, entry p - 1.
  std::vector<Ref<GameObject>> Cars;
  /// One statistics panel per position, entry p - 1; at least as many as Cars.
  std::vector<Ref<GameObject>> CarStats;
  /// Entry i shows the ad counter under "car" followed by i + 1.
  std::vector<Ref<Text>> CarTexts;
  /// The ad label per lockable car, entry p - 2 (five entries, each with a text label on it or below).
  std::vector<Ref<GameObject>> adsWatchObjects;
  /// The counter keys of positions 2 to 6; fixed, never a scene value.
  const std::vector<std::string> carKeys = FixedCarKeys();
  /// The counter from which each lockable car counts as usable; fixed.
  const std::vector<int> adsRequired{1, 1, 1, 1, 1};
  /// Coin prices; the scene may override them.
  std::vector<int> carPrices{1000, 1500, 2000, 2500, 3000};
  /// Optional: the screen's notice line (not enough coins, no video).
  Ref<NoticeLine> notice;
  /// What a BUY button that the coins do not reach looks like; an affordable one keeps the colour
  /// it had when the garage started.
  Color unaffordableColor{0.34f, 0.36f, 0.4f, 0.8f};
  static constexpr const char* kNotEnoughCoinsNotice = "NOT ENOUGH COINS";

  // Buttons.
  void OnNextClick();
  void OnPreviousClick();
  /// Buys the car at garage position carIndex + 2 with coins.
  void BuyCar(int carIndex);
  /// Asks for a rewarded ad; the car-unlocked notification then unlocks carId.
  void WatchAdToUnlockCar(const std::string& carId);
  /// Shows the garage's rewarded car video (GarageRewardedVideo), whose completion credits the car on
  /// display.
  void BuyCarsUnlock();
  /// Proceed: the car on display races; "Level" loads 4 seconds later.
  void OnLevelClick();
  /// Back: "Menu" loads 4 seconds later.
  void OnBackMenu();

  // Run by the delayed calls.
  void OnLevelCall();
  void CallMenu();

  /// Writes the full counter of carId ("car1" to "car5"), or 1 for any other id, and saves the store.
  /// Also what the ad orchestrator's car-unlocked notification runs, even after the garage has closed.
  void UnlockCar(const std::string& carId);

  int GaragePositionOnDisplay() const override { return CurrentCar; }

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void InitializeCarPrefs();
  void UpdateCarUI();
  void UpdateCarAdStatus();
  void UpdateCarUnlockUI();
  /// What both arrows do after moving (or not): the buttons for the car now on display.
  void ShowButtonsOnArrival();
  void HideAllBuyButtons();
  /// Greys the BUY buttons the coins do not reach (they still take a press, to say why).
  void ShowAffordability();
  /// Subscribes the store-only unlock to the orchestrator once, however often the garage opens.
  static void SubscribeToCarUnlocks(ads::AdsManager& ads);
  static void UnlockCarInStore(const std::string& carId);
  /// "car1" to "car5", from the key catalogue.
  static std::vector<std::string> FixedCarKeys();

  std::vector<Color> buyColors_;  // each BUY button's own colour, taken at start
};

}  // namespace rv::garage
