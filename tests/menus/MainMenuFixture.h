/*
 * Builds the complete menu scene in code and gives the menu tests a running engine around it. The
 * fixture's constructor installs the store, volume and clock and registers two scene builders, but
 * no object exists until a test calls OpenMenu. That load runs BuildMenu, which refills the menu
 * struct with pointers to the new objects. Tests then move time on through Frames, Seconds or Back
 * and read the outcome through those pointers. The preference store, listener volume and ads
 * pointer are process-wide, so the constructor sets them and the destructor resets them between
 * tests.
 */
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "ads/AdsManager.h"
#include "menus/DailyRewards.h"
#include "menus/ExitConfirm.h"
#include "menus/MainMenu.h"
#include "menus/RewardPanel.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "progress/ProgressKeys.h"

namespace rv::menus::test {

/// What the last "Menu" scene built holds; pointers are good until the next scene load.
struct MenuObjects {
  MainMenu* menu = nullptr;
  DailyRewards* rewards = nullptr;
  GameObject* loading = nullptr;
  GameObject* exitPanel = nullptr;
  GameObject* settingPanel = nullptr;
  GameObject* musicOn = nullptr;
  GameObject* musicOff = nullptr;
  Text* coinText = nullptr;
  GameObject* calendar = nullptr;
  Button* claim = nullptr;
  std::array<GameObject*, 7> checkmarks{};
  std::array<GameObject*, 7> glow{};
  RewardPanel* rewardPanel = nullptr;
  GameObject* earned = nullptr;
  Image* rewardImg = nullptr;
  Text* rewardText = nullptr;
  Text* bonusStatus = nullptr;
  Text* rewardTitle = nullptr;
  Button* exitYes = nullptr;
  Button* exitNo = nullptr;
};

/// An engine with the menu scene wired as the game wires it (the calendar panel holds the claim button,
/// the ticks and the glows), an in-memory store, and a calendar that starts at a fixed moment.
class MenuTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 64.0;  // exact in binary, so waits end on known frames
  // Must stay the reciprocal of kFrame, because Seconds uses it to turn a duration into a frame
  // count.
  static constexpr int kPerSecond = 64;
  // The first factor is 64-bit, so the whole product and later multiples of it are computed in 64
  // bits.
  static constexpr std::int64_t kDay = std::int64_t{24} * 60 * 60;
  static constexpr const char* kGold = "coin_gold";
  inline static const LocalDateTime kToday{2026, 12, 23, 10, 0, 0};

  MenuTest() {
    Log::SetStderr(false);
    PlayerPrefs::SetStore(&store);
    AudioListener::SetVolume(1.0f);
    ads::AdsManager::instance = nullptr;
    // The builder runs again on each load, so a second OpenMenu makes new objects and overwrites
    // menu.
    engine.scenes().Register("Menu", [this](World& world) { BuildMenu(world); });
    engine.scenes().Register("CarSelection", [](World& world) { world.CreateObject("CarSelection"); });
    engine.clock().Set(kToday);
  }
  // The body runs before the members are destroyed, so PlayerPrefs lets go of the store while it
  // still exists.
  ~MenuTest() override {
    ads::AdsManager::instance = nullptr;
    AudioListener::SetVolume(1.0f);
    PlayerPrefs::SetStore(nullptr);
  }

  /// Loads the menu as the game does and runs its start-up.
  void OpenMenu() { ASSERT_TRUE(engine.LoadSceneNow("Menu")); }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      engine.Frame(kFrame);
    }
  }
  // The cast drops the fraction of a frame: 2.9 seconds is 185.6 frames, so 185 run, which is
  // about 2.89 seconds. Tests near a deadline need a margin larger than one frame.
  void Seconds(double seconds) { Frames(static_cast<int>(seconds * kPerSecond)); }
  /// The back key goes down in one frame and up in the next.
  void Back() {
    engine.input().TapKey(Key::Escape);
    Frames(2);
  }
  std::string ActiveScene() { return engine.scenes().GetActiveScene().name; }
  LocalDateTime Now() { return engine.clock().Now(); }
  /// The calendar moved on by `seconds` from now.
  static LocalDateTime Shifted(const LocalDateTime& when, std::int64_t seconds) {
    // Going through a plain count of seconds lets a shift cross midnight or a month end without
    // special cases. A negative count moves back.
    return LocalDateTime::FromSecondsSinceEpoch(when.SecondsSinceEpoch() + seconds);
  }
  /// The glow entries that are shown, as a bit per entry (entry 0 lowest).
  int LitGlows() const {
    // With only entries 0 and 2 shown the result is 1 + 4 = 5; all seven give 127.
    int lit = 0;
    for (std::size_t i = 0; i < menu.glow.size(); ++i) {
      lit |= menu.glow[i]->ActiveSelf() ? 1 << i : 0;
    }
    return lit;
  }
  // Uses the same bit layout as LitGlows, so the two masks can be compared entry by entry.
  int ShownTicks() const {
    int shown = 0;
    for (std::size_t i = 0; i < menu.checkmarks.size(); ++i) {
      shown |= menu.checkmarks[i]->ActiveSelf() ? 1 << i : 0;
    }
    return shown;
  }

  // Declared before engine and therefore destroyed after it, so the store outlives the engine and
  // its scene.
  PreferenceStore store{""};
  MenuObjects menu;
  Engine engine;

 private:
  // A null parent makes a root object. The active flag is applied before the caller adds any
  // component.
  GameObject* Make(World& world, std::string name, GameObject* parent = nullptr, bool active = true) {
    GameObject* object =
        world.CreateObject(std::move(name), parent != nullptr ? &parent->transform() : nullptr);
    object->SetActive(active);
    return object;
  }
  Text* Label(World& world, std::string name, GameObject* parent = nullptr) {
    return Make(world, std::move(name), parent)->AddComponent<Text>();
  }

  // Widgets come first and the manager's components last, because the latter are handed pointers
  // to the former. All references are in place before the components' Start runs.
  void BuildMenu(World& world) {
    // Clears the pointers into the previous scene, so none of them survives a reload.
    menu = {};
    menu.loading = Make(world, "Loading", nullptr, false);
    menu.exitPanel = Make(world, "ExitPanel", nullptr, false);
    menu.settingPanel = Make(world, "SettingPanel", nullptr, false);
    menu.musicOn = Make(world, "MusicOn");
    menu.musicOff = Make(world, "MusicOff");
    menu.coinText = Label(world, "CoinText");
    // This placeholder is no number, so a label that start-up failed to write cannot pass for a
    // balance.
    menu.coinText->text = "coins";

    menu.calendar = Make(world, "DailyRewardPanel", nullptr, false);
    menu.bonusStatus = Label(world, "bonusStatus", menu.calendar);
    menu.bonusStatus->text = "status";
    for (std::size_t i = 0; i < 7; ++i) {
      // Ticks start hidden in the scene: the calendar only ever shows the ones taken.
      menu.checkmarks[i] = Make(world, "checkmarks[" + std::to_string(i) + "]", menu.calendar, false);
      menu.glow[i] = Make(world, "glow[" + std::to_string(i) + "]", menu.calendar);
    }
    menu.earned = Make(world, "Rewardpan", nullptr, false);
    menu.rewardImg = Make(world, "rewardImg", menu.earned)->AddComponent<Image>();
    menu.rewardText = Label(world, "rewardText", menu.earned);
    menu.rewardText->text = "amount";
    menu.rewardTitle = Label(world, "rewardTitle", menu.earned);
    menu.rewardTitle->text = "title";
    // Sits on a root object of its own, outside both panels it is given, so it is not a child of
    // anything it refers to.
    menu.rewardPanel = Make(world, "RewardPanel")->AddComponent<RewardPanel>();
    menu.rewardPanel->Rewardpan = menu.earned;
    menu.rewardPanel->DailyRewards = menu.calendar;

    GameObject* manager = Make(world, "MainManager");
    menu.menu = manager->AddComponent<MainMenu>();
    menu.menu->Loading = menu.loading;
    menu.menu->ExitPanel = menu.exitPanel;
    menu.menu->SettingPanel = menu.settingPanel;
    menu.menu->MusicOn = menu.musicOn;
    menu.menu->MusicOff = menu.musicOff;
    menu.menu->CoinText = menu.coinText;

    menu.rewards = manager->AddComponent<DailyRewards>();
    menu.rewards->DailyRewardPanel = menu.calendar;
    menu.claim = Make(world, "claimButton", menu.calendar)->AddComponent<Button>();
    // The operation is bound by name, so a renamed method is not caught by the compiler.
    menu.claim->onClick.AddListener(*menu.rewards, "ClaimButton");
    menu.rewards->claimButton = &menu.claim->gameObject();
    for (std::size_t i = 0; i < 7; ++i) {
      // Index i here is index i in menu, which keeps the bits of LitGlows and ShownTicks in step
      // with the calendar's own lists.
      menu.rewards->checkmarks.emplace_back(menu.checkmarks[i]);
      menu.rewards->glow.emplace_back(menu.glow[i]);
    }
    menu.rewards->rewardPanel = menu.rewardPanel;
    menu.rewards->rewardImg = menu.rewardImg;
    menu.rewards->rewardText = menu.rewardText;
    menu.rewards->goldimg = kGold;
    menu.rewards->bonusStatus = menu.bonusStatus;
    menu.rewards->rewardTitle = menu.rewardTitle;

    menu.exitYes = Make(world, "ExitYes", menu.exitPanel)->AddComponent<Button>();
    // Yes is handled by a component on the button itself, while No goes to the MainMenu on the
    // manager object.
    menu.exitYes->onClick.AddListener(*menu.exitYes->gameObject().AddComponent<ExitConfirm>(), "OnExitYes");
    menu.exitNo = Make(world, "ExitNo", menu.exitPanel)->AddComponent<Button>();
    menu.exitNo->onClick.AddListener(*menu.menu, "OnExitNo");
  }
};

}  // namespace rv::menus::test
