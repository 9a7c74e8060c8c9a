#include "content/MenuScene.h"

#include <cstddef>
#include <string>

#include "content/ScreenLayout.h"
#include "menus/BlinkButton.h"
#include "menus/DailyRewards.h"
#include "menus/ExitConfirm.h"
#include "menus/LoopRotateButton.h"
#include "menus/MainMenu.h"
#include "menus/MusicPlayer.h"
#include "menus/NotificationHandler.h"
#include "menus/PanelSwing.h"
#include "menus/RewardPanel.h"
#include "menus/SettingsButtonRotator.h"
#include "content/SettingsCard.h"
#include "menus/ShareConfirmation.h"
#include "platform/core/Color.h"
#include "platform/core/Layers.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"

namespace rv::content {
namespace {

constexpr Color kCard{0.08f, 0.1f, 0.16f, 0.95f};
constexpr Color kGold{1.0f, 0.8f, 0.2f, 1.0f};
// Green also marks a switch that reads ON and red one that reads OFF, besides their use on the
// play, claim, exit, yes and close buttons.
constexpr Color kGreen{0.18f, 0.66f, 0.3f, 0.95f};
constexpr Color kRed{0.78f, 0.22f, 0.2f, 0.95f};

// A full-screen dimmer that takes every press missing the card on it, so nothing behind reacts.
GameObject* Overlay(World& world, const std::string& name, GameObject* parent, float alpha) {
  GameObject* o = Child(world, name, parent);
  o->SetLayer(Layers::kUI);
  Stretch(o);
  // The image keeps its default press handling, unlike the menu's backdrop, which turns
  // raycastTarget off. That is what lets the dimmer take presses.
  o->AddComponent<Image>()->color = {0.0f, 0.0f, 0.0f, alpha};
  return o;
}

// Every button of the menu ticks when pressed.
Button* Clicking(Button* button, menus::MusicPlayer& audio) {
  // The sound is added as a listener of its own beside the button's operation, and the button is
  // handed back so that the call can wrap a CaptionedButton and itself sit inside Tint.
  button->onClick.AddListener(audio, "playMusic_button");
  return button;
}

void Tint(Button* button, Color color) {
  // The Image is used unchecked, so the button must carry one on its own object, not on a child.
  button->GetComponent<Image>()->color = color;
}

}  // namespace

void BuildMenuScene(World& world) {
  GameObject* audioObject = world.CreateObject("AudioScript");
  auto* audio = audioObject->AddComponent<menus::MusicPlayer>();
  audio->volume = 0.5f;
  world.CreateObject("NotificationHandler")->AddComponent<menus::NotificationHandler>();

  GameObject* menuObject = world.CreateObject("Menu");
  auto* menu = menuObject->AddComponent<menus::MainMenu>();
  auto* rewards = menuObject->AddComponent<menus::DailyRewards>();
  auto* earned = world.CreateObject("RewardPanel")->AddComponent<menus::RewardPanel>();

  GameObject* canvas = world.CreateObject("MenuCanvas");
  canvas->SetLayer(Layers::kUI);
  // The whole layout shows on every shape of screen: a tall or wide one only adds room. Held upright,
  // a phone gets a layout of its own as wide as the landscape one is tall, rather than the landscape
  // one shrunk into a band across its middle.
  auto* scaling = canvas->AddComponent<Canvas>();
  scaling->scaleMode = Canvas::ScaleMode::Expand;
  scaling->portraitResolution = kPortraitReference;
  GameObject* backdrop = Child(world, "Background", canvas);
  backdrop->SetLayer(Layers::kUI);
  Stretch(backdrop);
  auto* backdropImage = backdrop->AddComponent<Image>();
  backdropImage->color = {0.06f, 0.09f, 0.17f, 1.0f};
  backdropImage->raycastTarget = false;

  Caption(world, "Title", canvas, "RUSHVALE", kTop, {0.0f, -60.0f}, {700.0f, 98.0f}, 88);
  Caption(world, "Subtitle", canvas, "ARCADE RACING", kTop, {0.0f, -160.0f}, {500.0f, 40.0f}, 28);
  // Upright, the title stands under the settings button and the coins, the width of the screen.
  Upright(world.FindByName("Title"), kTop, {0.0f, -190.0f}, {680.0f, 120.0f}, 96);
  Upright(world.FindByName("Subtitle"), kTop, {0.0f, -316.0f}, {600.0f, 48.0f}, 34);

  // --- top right: the coin balance ---
  GameObject* coinPlate =
      Plate(world, "CoinPanel", canvas, kTopRight, {-16.0f, -16.0f - kTopBannerRoom}, {250.0f, 64.0f});
  Picture(world, "CoinIcon", coinPlate, "circle", kGold, kLeft, {14.0f, 0.0f}, {40.0f, 40.0f});
  menu->CoinText = Caption(world, "CoinText", coinPlate, "0", kRight, {-16.0f, 0.0f}, {170.0f, 56.0f}, 34,
                           TextAnchor::MiddleRight);

  // --- top left: settings, with its icon given a half turn per press ---
  Button* settings = Clicking(ButtonFor(world, "OnSettingsCall", canvas, *menu, "OnSettingsCall"), *audio);
  Place(&settings->gameObject(), kTopLeft, {16.0f, -16.0f}, {64.0f, 64.0f});
  GameObject* settingsIcon = Picture(world, "SettingsIcon", &settings->gameObject(), "wheel",
                                     {1.0f, 1.0f, 1.0f, 0.95f}, kCentre, {0.0f, 0.0f}, {46.0f, 46.0f});
  auto* rotator = settings->gameObject().AddComponent<menus::SettingsButtonRotator>();
  rotator->settingsButton = settings;
  rotator->iconTransform = settingsIcon;

  // --- centre: the big play button, pulsing ---
  Button* play = Clicking(CaptionedButton(world, "OnPlayGame", canvas, *menu, "OnPlayGame", "PLAY", kCentre,
                                          {0.0f, -10.0f}, {380.0f, 130.0f}, 72),
                          *audio);
  Tint(play, kGreen);
  play->gameObject().AddComponent<menus::BlinkButton>()->targetButton = play;
  Upright(&play->gameObject(), kCentre, {0.0f, 20.0f}, {460.0f, 160.0f});
  Upright(world.FindByName("OnPlayGameText"), kCentre, {0.0f, 0.0f}, {460.0f, 160.0f}, 84);

  // --- bottom: free coins (with a ring turning round its badge), share, more games, exit ---
  Button* ad = Clicking(CaptionedButton(world, "WatchAdForCoins", canvas, *menu, "WatchAdForCoins",
                                        "FREE COINS", kBottomLeft, {24.0f, 24.0f}, {260.0f, 72.0f}, 28),
                        *audio);
  Tint(ad, {0.85f, 0.55f, 0.1f, 0.95f});
  GameObject* ring =
      Picture(world, "AdRing", canvas, "wheel", kGold, kBottomLeft, {294.0f, 28.0f}, {64.0f, 64.0f});
  // It turns about its centre, not about the corner it is pinned by.
  ring->GetComponent<RectTransform>()->pivot = kCentre;
  ring->GetComponent<RectTransform>()->anchoredPosition = {294.0f + 32.0f, 28.0f + 32.0f};
  ring->AddComponent<menus::LoopRotateButton>()->rotatingButton = ring->GetComponent<RectTransform>();
  Button* share = Clicking(CaptionedButton(world, "Share", canvas, *menu, "Share", "SHARE", kBottom,
                                           {-140.0f, 24.0f}, {240.0f, 72.0f}, 28),
                           *audio);
  Button* moreGames = Clicking(CaptionedButton(world, "MoreGames", canvas, *menu, "MoreGames", "MORE GAMES", kBottom,
                                          {140.0f, 24.0f}, {240.0f, 72.0f}, 28),
                          *audio);
  Button* quit = Clicking(CaptionedButton(world, "OnQuitCall", canvas, *menu, "OnQuitCall", "EXIT", kBottomRight,
                                          {-24.0f, 24.0f}, {200.0f, 72.0f}, 28),
                          *audio);
  Tint(quit, kRed);
  // Upright, the four share two rows: free coins (its ring beside it) and exit above share and more
  // games, each a thumb's size.
  Upright(&ad->gameObject(), kBottomLeft, {32.0f, 140.0f}, {300.0f, 92.0f});
  Upright(ring, kBottomLeft, {350.0f, 154.0f}, {64.0f, 64.0f})->upright.pivot = kCentre;
  ring->GetComponent<ShapePlacement>()->upright.anchoredPosition = {350.0f + 32.0f, 154.0f + 32.0f};
  ring->GetComponent<ShapePlacement>()->ApplyToScreen();
  Upright(&quit->gameObject(), kBottomRight, {-32.0f, 140.0f}, {240.0f, 92.0f});
  Upright(&share->gameObject(), kBottom, {-172.0f, 32.0f}, {312.0f, 92.0f});
  Upright(&moreGames->gameObject(), kBottom, {172.0f, 32.0f}, {312.0f, 92.0f});

  // --- the settings panel: the music and ghost switches and the way back ---
  GameObject* settingPanel = Overlay(world, "SettingPanel", canvas, 0.55f);
  GameObject* settingCard =
      Plate(world, "SettingCard", settingPanel, kCentre, {0.0f, 0.0f}, {480.0f, 500.0f}, kCard);
  Caption(world, "SettingTitle", settingCard, "SETTINGS", kTop, {0.0f, -20.0f}, {420.0f, 64.0f}, 44);
  Caption(world, "MusicCaption", settingCard, "MUSIC", kLeft, {40.0f, 90.0f}, {160.0f, 60.0f}, 32,
          TextAnchor::MiddleLeft);
  // Only one of each pair shows: the one that changes the current state.
  Button* musicOff = Clicking(CaptionedButton(world, "MusicOff", settingCard, *menu, "OnMusicOff", "ON",
                                              kRight, {-40.0f, 90.0f}, {180.0f, 64.0f}, 30),
                              *audio);
  Tint(musicOff, kGreen);
  Button* musicOn = Clicking(CaptionedButton(world, "MusicOn", settingCard, *menu, "OnMusicOn", "OFF", kRight,
                                             {-40.0f, 90.0f}, {180.0f, 64.0f}, 30),
                             *audio);
  Tint(musicOn, kRed);
  // The see-through car that drives a track's best lap in later races.
  Caption(world, "GhostsCaption", settingCard, "GHOST", kLeft, {40.0f, 6.0f}, {160.0f, 60.0f}, 32,
          TextAnchor::MiddleLeft);
  Button* ghostsOff = Clicking(CaptionedButton(world, "GhostsOff", settingCard, *menu, "OnGhostsOff", "ON",
                                               kRight, {-40.0f, 6.0f}, {180.0f, 64.0f}, 30),
                               *audio);
  Tint(ghostsOff, kGreen);
  Button* ghostsOn = Clicking(CaptionedButton(world, "GhostsOn", settingCard, *menu, "OnGhostsOn", "OFF",
                                              kRight, {-40.0f, 6.0f}, {180.0f, 64.0f}, 30),
                              *audio);
  Tint(ghostsOn, kRed);
  Clicking(CaptionedButton(world, "OnSettingBack", settingCard, *menu, "OnSettingBack", "BACK", kBottom,
                           {0.0f, 24.0f}, {260.0f, 64.0f}),
           *audio);
  settingPanel->SetActive(false);
  menu->SettingPanel = settingPanel;
  menu->MusicOff = &musicOff->gameObject();
  menu->MusicOn = &musicOn->gameObject();
  menu->GhostsOff = &ghostsOff->gameObject();
  menu->GhostsOn = &ghostsOn->gameObject();

  // --- the exit panel ---
  GameObject* exitPanel = Overlay(world, "ExitPanel", canvas, 0.55f);
  GameObject* exitCard = Plate(world, "ExitCard", exitPanel, kCentre, {0.0f, 0.0f}, {480.0f, 280.0f}, kCard);
  Caption(world, "ExitTitle", exitCard, "LEAVE THE GAME?", kTop, {0.0f, -30.0f}, {440.0f, 64.0f}, 40);
  auto* confirm = exitPanel->AddComponent<menus::ExitConfirm>();
  Tint(Clicking(CaptionedButton(world, "yes", exitCard, *confirm, "OnExitYes", "YES", kBottom,
                                {-110.0f, 30.0f}, {180.0f, 64.0f}, 30),
                *audio),
       kRed);
  Clicking(CaptionedButton(world, "no", exitCard, *menu, "OnExitNo", "NO", kBottom, {110.0f, 30.0f},
                           {180.0f, 64.0f}, 30),
           *audio);
  exitPanel->SetActive(false);
  menu->ExitPanel = exitPanel;

  // --- the daily reward calendar: seven days in a row, the one due glowing, the taken ones ticked ---
  GameObject* calendar = Overlay(world, "DailyRewardPanel", canvas, 0.6f);
  GameObject* calendarCard =
      Plate(world, "DailyRewardCard", calendar, kCentre, {0.0f, 0.0f}, {1100.0f, 500.0f}, kCard);
  // Upright, the week takes two rows on a card the width of the screen.
  Upright(calendarCard, kCentre, {0.0f, 0.0f}, {690.0f, 700.0f});
  Upright(&Caption(world, "DailyRewardTitle", calendarCard, "DAILY REWARD", kTop, {0.0f, -20.0f},
                   {600.0f, 70.0f}, 50)
               ->gameObject(),
          kTop, {0.0f, -20.0f}, {480.0f, 70.0f});
  rewards->bonusStatus =
      Caption(world, "bonusStatus", calendarCard, "", kTop, {0.0f, -92.0f}, {900.0f, 44.0f}, 28);
  Upright(&rewards->bonusStatus->gameObject(), kTop, {0.0f, -92.0f}, {650.0f, 44.0f});
  rewards->checkmarks.resize(menus::DailyRewards::kDays);
  rewards->glow.resize(menus::DailyRewards::kDays);
  constexpr float kTile = 140.0f;
  constexpr float kGap = 14.0f;
  for (std::size_t i = 0; i < menus::DailyRewards::kDays; ++i) {
    const float x = (static_cast<float>(i) - 3.0f) * (kTile + kGap);
    // Upright: four days, then three under them.
    const bool firstRow = i < 4;
    const glm::vec2 upright{(static_cast<float>(firstRow ? i : i - 4) - (firstRow ? 1.5f : 1.0f)) * (kTile + kGap),
                            firstRow ? 110.0f : -82.0f};
    GameObject* glow = Picture(world, Indexed("glow", i), calendarCard, "rounded", kGold, kCentre, {x, 10.0f},
                               {kTile + 12.0f, 182.0f});
    Upright(glow, kCentre, upright, {kTile + 12.0f, 182.0f});
    glow->SetActive(false);
    rewards->glow[i] = glow;
    GameObject* tile = Plate(world, Indexed("Day", i), calendarCard, kCentre, {x, 10.0f}, {kTile, 170.0f},
                             {0.14f, 0.2f, 0.34f, 1.0f});
    Upright(tile, kCentre, upright, {kTile, 170.0f});
    Caption(world, Indexed("DayName", i), tile, "DAY " + std::to_string(i + 1), kTop, {0.0f, -8.0f},
            {kTile, 36.0f}, 24);
    Picture(world, Indexed("DayCoin", i), tile, "circle", kGold, kCentre, {0.0f, 4.0f}, {48.0f, 48.0f});
    Caption(world, Indexed("DayAmount", i), tile,
            std::to_string(menus::DailyRewards::kCoinsPerDay * static_cast<int>(i + 1)), kBottom,
            {0.0f, 8.0f}, {kTile, 36.0f}, 26);
    // The tick sits over the tile's coin: a green badge with a white mark.
    GameObject* check = Picture(world, Indexed("checkmarks", i), tile, "circle", kGreen, kCentre,
                                {0.0f, 4.0f}, {70.0f, 70.0f});
    Picture(world, Indexed("checkmark", i), check, "tick", {1.0f, 1.0f, 1.0f, 1.0f}, kCentre, {0.0f, 0.0f},
            {40.0f, 40.0f});
    check->SetActive(false);
    rewards->checkmarks[i] = check;
  }
  Button* claim = Clicking(CaptionedButton(world, "claimButton", calendarCard, *rewards, "ClaimButton",
                                           "CLAIM", kBottom, {0.0f, 30.0f}, {300.0f, 76.0f}, 36),
                           *audio);
  Tint(claim, kGreen);
  rewards->claimButton = &claim->gameObject();
  Button* calendarClose = Clicking(CaptionedButton(world, "CalendarClose", calendarCard, *earned, "Setoff",
                                                   "X", kTopRight, {-16.0f, -16.0f}, {60.0f, 60.0f}, 32),
                                   *audio);
  Tint(calendarClose, kRed);
  calendar->SetActive(false);
  rewards->DailyRewardPanel = calendar;

  // --- the earned panel, over the calendar: closing it closes both ---
  GameObject* earnedPanel = Overlay(world, "Rewardpan", canvas, 0.4f);
  GameObject* earnedCard =
      Plate(world, "RewardCard", earnedPanel, kCentre, {0.0f, 0.0f}, {460.0f, 380.0f}, kCard);
  rewards->rewardTitle =
      Caption(world, "rewardTitle", earnedCard, "", kTop, {0.0f, -20.0f}, {420.0f, 60.0f}, 40);
  GameObject* rewardImage = Child(world, "rewardImg", earnedCard);
  rewardImage->SetLayer(Layers::kUI);
  Place(rewardImage, kCentre, {0.0f, 30.0f}, {110.0f, 110.0f});
  auto* rewardImg = rewardImage->AddComponent<Image>();
  rewardImg->color = kGold;
  rewardImg->raycastTarget = false;
  rewards->rewardImg = rewardImg;
  rewards->goldimg = "circle";
  rewards->rewardText =
      Caption(world, "rewardText", earnedCard, "", kCentre, {0.0f, -60.0f}, {420.0f, 56.0f}, 40);
  Clicking(CaptionedButton(world, "RewardClose", earnedCard, *earned, "Hide", "OK", kBottom, {0.0f, 24.0f},
                           {220.0f, 64.0f}, 32),
           *audio);
  earnedPanel->SetActive(false);
  earned->Rewardpan = earnedPanel;
  earned->DailyRewards = calendar;
  rewards->rewardPanel = earned;

  // --- everything else the player can set (the difficulty, the assists, the volumes), in front of
  // every panel: MORE on the settings card opens it ---
  menus::SettingsScreen* more = AddSettingsCard(world, canvas);
  Clicking(CaptionedButton(world, "OnSettingsOpen", settingCard, *more, "OnSettingsOpen", "MORE", kCentre,
                           {0.0f, -78.0f}, {400.0f, 64.0f}),
           *audio);

  // --- the loading overlay, in front of everything while a panel change or play waits ---
  GameObject* loading = Overlay(world, "Loading", canvas, 0.8f);
  Caption(world, "LoadingText", loading, "Loading...", kCentre, {0.0f, 0.0f}, {500.0f, 90.0f}, 48);
  loading->SetActive(false);
  menu->Loading = loading;

  // --- the share notice: the desktop has no share sheet, so the player is told where the text went ---
  GameObject* notice = Plate(world, "ShareNotice", canvas, kBottom, {0.0f, 110.0f}, {620.0f, 56.0f},
                             {0.05f, 0.07f, 0.12f, 0.9f});
  Upright(notice, kBottom, {0.0f, 252.0f}, {620.0f, 56.0f});
  Caption(world, "ShareNoticeText", notice, "Copied to the clipboard: paste it to share", kCentre,
          {0.0f, 0.0f}, {600.0f, 50.0f}, 24);
  world.CreateObject("ShareConfirmation")->AddComponent<menus::ShareConfirmation>()->notice = notice;
  // Where the share notice stands (the two never come from one press): why a press did nothing.
  menu->notice = Notice(world, canvas, kBottom, {0.0f, 110.0f});
  Upright(world.FindByNameIncludingInactive("Notice"), kBottom, {0.0f, 252.0f}, {640.0f, 60.0f});

  // The settings and exit cards swing open about their upright axis.
  auto* swing = menuObject->AddComponent<menus::PanelSwing>();
  swing->settingsPanel = settingCard->GetComponent<RectTransform>();
  swing->exitPanel = exitCard->GetComponent<RectTransform>();
  menu->panelAnimation = swing;
}

}  // namespace rv::content
