/*
 * Runs the garage: the arrows move CurrentCar, and each frame Update redraws the cars, labels and
 * buttons from that position and the preference store. Since the store is read afresh every frame,
 * an unlock written by a purchase or a rewarded ad reaches the screen without any message to this
 * object. Buttons are decided twice: ShowButtonsOnArrival sets them when an arrow is pressed, and
 * UpdateCarUnlockUI later only opens the way on, never closes it. Leaving shows the overlay and
 * schedules the next scene by operation name.
 */
#include "garage/VehicleSelection.h"

#include <stdexcept>

#include "ads/AdsManager.h"
#include "ads/GarageRewardedVideo.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Require.h"
#include "platform/core/Time.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/ui/Image.h"
#include "progress/GameSession.h"
#include "progress/ProgressKeys.h"

namespace rv::garage {
namespace {

// Positions count from 1 and the first car has no lock, so position p uses car key p - 1 and entry
// p - 2 of the per-car lists: position 3 uses key 2 and entry 1.
constexpr int kFirstPosition = 1;
constexpr int kLastPosition = 6;
constexpr int kLockableCars = kLastPosition - 1;
// Unlocking writes these; the arrows treat a car as unlocked on arrival from them on.
constexpr int kFullCount = 3;
constexpr int kLastCarFullCount = 6;
// "car1" is usable from the first start, the others start locked.
constexpr int kFirstCarStartCount = 3;
constexpr float kSceneWaitSeconds = 4.0f;

int FullCount(int carKeyNumber) {
  return carKeyNumber == progress::kLastCarKey ? kLastCarFullCount : kFullCount;
}

// The orchestrator the store-only unlock is subscribed to. The orchestrator lives across scene loads
// and the garage does not, so the subscription is made once per orchestrator rather than once per
// visit; a Ref notices when that orchestrator is gone and a new one needs its own subscription.
Ref<ads::AdsManager>& SubscribedAds() {
  static Ref<ads::AdsManager> subscribed;
  return subscribed;
}

// A missing or empty entry means the scene is wired wrongly, so this throws with the list's name
// and the index. Callers can therefore use the reference without a null test.
GameObject& Entry(const std::vector<Ref<GameObject>>& list, int index, const char* what) {
  if (index < 0 || static_cast<std::size_t>(index) >= list.size() ||
      list[static_cast<std::size_t>(index)].Get() == nullptr) {
    throw std::runtime_error(std::string("VehicleSelection has no ") + what + " entry " +
                             std::to_string(index));
  }
  return *list[static_cast<std::size_t>(index)].Get();
}

}  // namespace

// The store names of the lockable cars in ascending key order.
std::vector<std::string> VehicleSelection::FixedCarKeys() {
  std::vector<std::string> keys;
  for (int n = progress::kFirstCarKey; n <= progress::kLastCarKey; ++n) {
    keys.push_back(progress::CarKey(n).Name());
  }
  return keys;
}

void VehicleSelection::DescribeOperations(Ops<VehicleSelection>& ops) {
  ops.Add("OnNextClick", &VehicleSelection::OnNextClick);
  ops.Add("OnPreviousClick", &VehicleSelection::OnPreviousClick);
  ops.Add("BuyCar", &VehicleSelection::BuyCar);
  ops.Add("BuyCarsUnlock", &VehicleSelection::BuyCarsUnlock);
  ops.Add("WatchAdToUnlockCar", &VehicleSelection::WatchAdToUnlockCar);
  ops.Add("OnLevelClick", &VehicleSelection::OnLevelClick);
  ops.Add("OnBackMenu", &VehicleSelection::OnBackMenu);
  // This name and "CallMenu" are the strings handed to Invoke below, so renaming either means
  // changing both places.
  ops.Add("OnLevelCall", &VehicleSelection::OnLevelCall);
  ops.Add("CallMenu", &VehicleSelection::CallMenu);
  ops.Add("UnlockCar", &VehicleSelection::UnlockCar);
}

void VehicleSelection::DescribeRequired(Required<VehicleSelection>& required) {
  required.Add("NextCar", &VehicleSelection::NextCar);
  required.Add("PreviousCar", &VehicleSelection::PreviousCar);
  required.Add("Continue", &VehicleSelection::Continue);
}

void VehicleSelection::Start() {
  Instance = this;
  ads::CarOnDisplay::garage = this;
  // A race left paused may have stopped time; the garage's waits need it running.
  Time::SetTimeScale(1.0f);
  // Only the first position is settled here, as its car has no lock to look up. For another
  // starting position the per-frame unlock check supplies the proceed button.
  if (CurrentCar == kFirstPosition) {
    Require(Continue, kTypeName, "Continue").SetActive(true);
    HideAllBuyButtons();
  }
  InitializeCarPrefs();
  if (ads::AdsManager* ads = ads::AdsManager::instance) {
    ads->ShowSmallBanner();
    SubscribeToCarUnlocks(*ads);
  }
}

void VehicleSelection::OnDestroy() {
  // Each pointer is cleared only while it still names this object, so a garage that has started in
  // the meantime keeps its own registration.
  if (Instance == this) {
    Instance = nullptr;
  }
  if (ads::CarOnDisplay::garage == this) {
    ads::CarOnDisplay::garage = nullptr;
  }
}

void VehicleSelection::Update() {
  UpdateCarUI();
  UpdateCarAdStatus();
  UpdateCarUnlockUI();
  ShowAffordability();
  GameObject& previous = Require(PreviousCar, kTypeName, "PreviousCar");
  GameObject& next = Require(NextCar, kTypeName, "NextCar");
  previous.SetActive(CurrentCar != kFirstPosition);
  next.SetActive(CurrentCar != kLastPosition);
}

void VehicleSelection::InitializeCarPrefs() {
  // Only absent keys are written, so progress from earlier visits survives.
  const progress::IntKey first = progress::CarKey(progress::kFirstCarKey);
  if (!first.Exists()) {
    first.Set(kFirstCarStartCount);
  }
  for (int n = progress::kFirstCarKey + 1; n <= progress::kLastCarKey; ++n) {
    const progress::IntKey key = progress::CarKey(n);
    if (!key.Exists()) {
      key.Set(0);
    }
  }
}

void VehicleSelection::UpdateCarUI() {
  for (std::size_t i = 0; i < CarTexts.size(); ++i) {
    Text* label = CarTexts[i].Get();
    if (label == nullptr) {
      throw std::runtime_error("VehicleSelection has no CarTexts entry " + std::to_string(i));
    }
    // Label i shows the stored count of car key i + 1, so the first label belongs to key 1.
    label->text = std::to_string(progress::CarKey(static_cast<int>(i) + 1).Get());
  }
  // Checked up front because the loop below uses one index for both lists.
  if (CarStats.size() < Cars.size()) {
    throw std::runtime_error("VehicleSelection needs a CarStats entry for every Cars entry");
  }
  for (std::size_t i = 0; i < Cars.size(); ++i) {
    const bool onDisplay = static_cast<int>(i) + 1 == CurrentCar;
    Entry(Cars, static_cast<int>(i), "Cars").SetActive(onDisplay);
    Entry(CarStats, static_cast<int>(i), "CarStats").SetActive(onDisplay);
  }
}

void VehicleSelection::UpdateCarAdStatus() {
  // Position 1 gives -1 and returns, since that car needs no unlocking; position 2 gives entry 0.
  // Only carKeys bounds the index, so adsRequired must be at least as long.
  const int j = CurrentCar - 2;
  if (j < 0 || static_cast<std::size_t>(j) >= carKeys.size()) {
    return;
  }
  const int count = progress::IntKey(carKeys[static_cast<std::size_t>(j)]).Get();
  GameObject& label = Entry(adsWatchObjects, j, "adsWatchObjects");
  if (count < adsRequired[static_cast<std::size_t>(j)]) {
    Text* text = Text::FindOn(label);
    if (text == nullptr) {
      throw std::runtime_error("VehicleSelection's adsWatchObjects entry " + std::to_string(j) +
                               " has no text label");
    }
    text->text = "Watch ad to unlock this car";
  } else {
    // Once usable the label stays hidden for this visit; nothing here shows it again.
    label.SetActive(false);
  }
}

void VehicleSelection::UpdateCarUnlockUI() {
  const int j = CurrentCar - 2;
  if (j < 0 || static_cast<std::size_t>(j) >= carKeys.size()) {
    return;
  }
  const int count = progress::IntKey(carKeys[static_cast<std::size_t>(j)]).Get();
  // The threshold here is the car's adsRequired value, not FullCount, and it is tested every
  // frame. A car whose count reaches it while on display becomes usable without another press of
  // an arrow.
  if (count >= adsRequired[static_cast<std::size_t>(j)]) {
    Require(Continue, kTypeName, "Continue").SetActive(true);
    HideAllBuyButtons();
  }
}

void VehicleSelection::ShowAffordability() {
  const int coins = progress::kCoins.Get();
  // The original colours are taken once, before the first tint, so that a button can get its own
  // colour back when the coins suffice. An entry without an image stores white to keep the indexes
  // in step with BuyCars.
  if (buyColors_.empty()) {
    for (const Ref<GameObject>& entry : BuyCars) {
      const Image* image = entry ? entry->GetComponent<Image>() : nullptr;
      buyColors_.push_back(image != nullptr ? image->color : Color::White());
    }
  }
  // Entry 0 has no price and is left alone. Button i is paired with carPrices[i - 1], the same
  // price BuyCar(i) charges, so button 1 is tinted while the coins are below carPrices[0].
  for (std::size_t i = 1; i < BuyCars.size() && i < buyColors_.size() && i - 1 < carPrices.size(); ++i) {
    if (Image* image = BuyCars[i] ? BuyCars[i]->GetComponent<Image>() : nullptr) {
      image->color = coins >= carPrices[i - 1] ? buyColors_[i] : unaffordableColor;
    }
  }
}

void VehicleSelection::HideAllBuyButtons() {
  // Needs all five entries of BuyCars to be filled, because Entry throws on the first one missing.
  for (int i = 0; i < kLockableCars; ++i) {
    Entry(BuyCars, i, "BuyCars").SetActive(false);
  }
}

void VehicleSelection::OnNextClick() {
  if (CurrentCar < kLastPosition) {
    ++CurrentCar;
    // Saved only when the position really changes; at the last car a press just refreshes the
    // buttons.
    progress::kSelectedPlayerCar.Set(CurrentCar);
  }
  ShowButtonsOnArrival();
}

void VehicleSelection::OnPreviousClick() {
  if (CurrentCar > kFirstPosition) {
    --CurrentCar;
    progress::kSelectedPlayerCar.Set(CurrentCar);
  }
  ShowButtonsOnArrival();
}

void VehicleSelection::ShowButtonsOnArrival() {
  // Starts from everything hidden, because the frame checks never take a button away for a locked
  // car, and the previous car's proceed button would otherwise stay up.
  HideAllBuyButtons();
  GameObject& proceed = Require(Continue, kTypeName, "Continue");
  proceed.SetActive(false);
  if (CurrentCar == kFirstPosition) {
    proceed.SetActive(true);
    return;
  }
  if (CurrentCar < kFirstPosition || CurrentCar > kLastPosition) {
    return;
  }
  // Arrival judges against the full value; a partly watched car gets its proceed button from the
  // next frame's unlock check instead.
  const int count = progress::CarKey(CurrentCar - 1).Get(progress::kCarPagingDefault);
  // With a full value of 3, a count of 2 at position 3 shows BuyCars entry 1, and a count of 3
  // shows the proceed button. A negative count matches neither branch and leaves both hidden.
  const int full = FullCount(CurrentCar - 1);
  if (count >= 0 && count < full) {
    Entry(BuyCars, CurrentCar - 2, "BuyCars").SetActive(true);
  } else if (count >= full) {
    proceed.SetActive(true);
  }
}

void VehicleSelection::BuyCar(int carIndex) {
  // Index 5 would name a sixth lockable car that the garage does not have, and 0 the car that is
  // usable from the start; neither can be bought.
  if (carIndex < 1 || carIndex >= kLockableCars) {
    Log::Warning("Invalid car index for purchase.");
    return;
  }
  const auto entry = static_cast<std::size_t>(carIndex - 1);
  if (entry >= carPrices.size()) {
    Log::Error("VehicleSelection has no price for car index " + std::to_string(carIndex));
    return;
  }
  const int coins = progress::kCoins.Get();
  const int price = carPrices[entry];
  // The index is one behind the key number: index 1 buys car key 2 at carPrices[0], and index 4,
  // the highest accepted, buys key 5.
  const progress::IntKey key = progress::CarKey(carIndex + 1);
  const int current = key.Get();
  // Comes before the coin test, so a car that is already unlocked is never charged for again.
  if (current >= adsRequired[entry]) {
    Log::Info("Car " + key.Name() + " already unlocked.");
    return;
  }
  if (coins < price) {
    Log::Info("Not enough coins to buy this car.");
    if (NoticeLine* line = notice.Get()) {
      line->Show(kNotEnoughCoinsNotice);
    }
    return;
  }
  // The coins and the car's count are both set before the one save, so the payment and what it
  // bought are written out together.
  progress::kCoins.Set(coins - price);
  key.Set(adsRequired[entry]);
  PlayerPrefs::Save();
  Log::Info("Car " + key.Name() + " purchased for " + std::to_string(price) + " coins!");
  // Raises the count just stored to the car's full value, which is what ShowButtonsOnArrival asks
  // for on a later visit to this position.
  UnlockCar(key.Name());
  // Redraws at once instead of waiting for the next Update.
  UpdateCarUI();
  UpdateCarAdStatus();
  UpdateCarUnlockUI();
}

void VehicleSelection::UnlockCar(const std::string& carId) {
  UnlockCarInStore(carId);
}

void VehicleSelection::UnlockCarInStore(const std::string& carId) {
  // A known car gets its full count, 6 for the last key and 3 for the others, whatever was stored
  // before.
  for (int n = progress::kFirstCarKey; n <= progress::kLastCarKey; ++n) {
    const progress::IntKey key = progress::CarKey(n);
    if (key.Name() == carId) {
      const int full = FullCount(n);
      key.Set(full);
      PlayerPrefs::Save();
      Log::Info("Car '" + carId + "' unlocked fully by setting ads watched to " + std::to_string(full) + ".");
      return;
    }
  }
  // An id that matches none of the car keys is stored under its own name with a plain 1.
  progress::IntKey(carId).Set(1);
  PlayerPrefs::Save();
}

void VehicleSelection::SubscribeToCarUnlocks(ads::AdsManager& ads) {
  Ref<ads::AdsManager>& subscribed = SubscribedAds();
  if (subscribed.Get() == &ads) {
    return;
  }
  // Touches only the store, never this garage, so it is safe to hear after the garage has closed.
  ads.OnCarUnlocked.Subscribe([](std::string carId) { UnlockCarInStore(carId); });
  subscribed = &ads;
}

void VehicleSelection::WatchAdToUnlockCar(const std::string& carId) {
  ads::AdsManager* ads = ads::AdsManager::instance;
  // The null test comes first, so ShowAd is called only on a live manager; no manager and a
  // refused ad end in the same notice. Nothing is unlocked here: the store changes when
  // OnCarUnlocked reaches the handler subscribed in Start.
  if (ads == nullptr || !ads->ShowAd(ads::RewardType::UnlockCar, carId)) {
    if (NoticeLine* line = notice.Get()) {
      line->Show(ads::AdsManager::kNoVideoNotice);
    }
  }
}

void VehicleSelection::BuyCarsUnlock() {
  if (ads::GarageRewardedVideo* rewarded = ads::GarageRewardedVideo::instance) {
    rewarded->ShowAd();
  }
}

void VehicleSelection::OnLevelClick() {
  // The arrows save the position only when it moves, so a player who proceeds without paging gets
  // the choice recorded here.
  progress::kSelectedPlayerCar.Set(CurrentCar);
  if (progress::GameSession* session = progress::GameSession::Current()) {
    session->ChooseCar(CurrentCar);
  }
  if (GameObject* loading = Loading.Get()) {
    loading->SetActive(true);
  } else {
    Log::Error("VehicleSelection has no Loading overlay to show");
  }
  // The overlay is optional and only its absence is logged; the scene change is scheduled either
  // way.
  Invoke("OnLevelCall", kSceneWaitSeconds);
  if (ads::AdsManager* ads = ads::AdsManager::instance) {
    ads->ShowInterstitialAd();
  }
}

void VehicleSelection::OnBackMenu() {
  if (GameObject* loading = Loading.Get()) {
    loading->SetActive(true);
  } else {
    Log::Error("VehicleSelection has no Loading overlay to show");
  }
  // Unlike OnLevelClick, going back records no car and shows no ad.
  Invoke("CallMenu", kSceneWaitSeconds);
}

void VehicleSelection::OnLevelCall() {
  LoadScene("Level");
}

void VehicleSelection::CallMenu() {
  LoadScene("Menu");
}

}  // namespace rv::garage
