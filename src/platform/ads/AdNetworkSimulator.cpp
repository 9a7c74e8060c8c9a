/*
 * Runs simulated full-screen ads, banners and a consent dialog on the game's own UI, and answers
 * callers through a queue of delayed callbacks. Presenting an ad or dialog fills one shared slot,
 * so a second is refused, and withholds the game's input; an ad also suspends the app. Ending
 * either empties the slot and posts the result. `Run` drives it all, from `Update` or from the
 * engine's suspended frames: it delivers the answers that are due, then handles the ad, the dialog
 * and banner presses. Timing follows the device clock, and input returns only when the screen is
 * clear and the frame is over.
 */
#include "platform/ads/AdNetworkSimulator.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <utility>

#include "platform/ads/SimulatorLookup.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace rv::adnet {
namespace {

// Banners sit over every screen, the full-screen ad over them, the consent dialog over everything
// the networks draw (it is asked before any ad), and the frame counter over all of it.
constexpr int kBannerOrder = 9000;
constexpr int kFullScreenOrder = 9500;
constexpr int kConsentOrder = 9600;
constexpr int kMouse = EventSystem::kMouse;

// The simulator of the engine now running; it goes with that engine's objects.
Ref<AdNetworkSimulator>& Current() {
  static Ref<AdNetworkSimulator> current;
  return current;
}

const char* PositionName(AdPosition position) {
  switch (position) {
    case AdPosition::Top:
      return "Top";
    case AdPosition::Bottom:
      return "Bottom";
    case AdPosition::TopLeft:
      return "TopLeft";
    case AdPosition::TopRight:
      return "TopRight";
    case AdPosition::BottomLeft:
      return "BottomLeft";
    case AdPosition::BottomRight:
      return "BottomRight";
    case AdPosition::Center:
      return "Center";
  }
  // A value outside the enumerators counts as Bottom, as it does in `PositionAnchor`, so a
  // banner's name and its place agree.
  return "Bottom";
}

// The point of the screen a banner is pinned to, as anchor and pivot.
glm::vec2 PositionAnchor(AdPosition position) {
  switch (position) {
    case AdPosition::Top:
      return {0.5f, 1.0f};
    case AdPosition::Bottom:
      return {0.5f, 0.0f};
    case AdPosition::TopLeft:
      return {0.0f, 1.0f};
    case AdPosition::TopRight:
      return {1.0f, 1.0f};
    case AdPosition::BottomLeft:
      return {0.0f, 0.0f};
    case AdPosition::BottomRight:
      return {1.0f, 0.0f};
    case AdPosition::Center:
      return {0.5f, 0.5f};
  }
  return {0.5f, 0.0f};
}

const char* EndName(ShowEnd how) {
  switch (how) {
    case ShowEnd::Completed:
      return "completed";
    case ShowEnd::Skipped:
      return "skipped";
    case ShowEnd::Failed:
      return "failed";
  }
  return "ended";
}

// Makes a root canvas that survives scene loads; `order` alone decides which of the simulator's
// canvases lies above the others.
GameObject* MakeCanvas(World& world, const std::string& name, int order) {
  GameObject* object = world.CreateObject(name);
  object->SetLayer(Layers::kUI);
  auto* canvas = object->AddComponent<Canvas>();
  canvas->sortingOrder = order;
  canvas->referenceResolution = {1280.0f, 720.0f};
  canvas->matchWidthOrHeight = 0.5f;
  // Scaled as the menus are, so that the banner's corner is the room the screens keep free for it,
  // and a full-screen ad's lines fit a portrait screen.
  canvas->scaleMode = Canvas::ScaleMode::Expand;
  world.KeepAcrossLoads(object);
  return object;
}

// An element pinned by `anchor` (also its pivot) of its parent, `size` canvas units large.
GameObject* MakeElement(World& world, GameObject& parent, const std::string& name, glm::vec2 anchor,
                        glm::vec2 position, glm::vec2 size) {
  GameObject* object = world.CreateObject(name, &parent.transform());
  object->SetLayer(Layers::kUI);
  auto* rect = object->AddComponent<RectTransform>();
  // With both anchors and the pivot equal, `position` is the offset between matching points of
  // element and parent. The close button, anchored at {1, 1} with position {-20, -20}, has its top
  // right corner 20 units in from the parent's top right corner.
  rect->anchorMin = rect->anchorMax = rect->pivot = anchor;
  rect->anchoredPosition = position;
  rect->sizeDelta = size;
  return object;
}

GameObject* MakeStretched(World& world, GameObject& parent, const std::string& name) {
  GameObject* object = world.CreateObject(name, &parent.transform());
  object->SetLayer(Layers::kUI);
  object->AddComponent<RectTransform>()->StretchToParent();
  return object;
}

Text* AddText(GameObject& object, std::string text, int fontSize, Color color, bool bold = false,
              TextAnchor alignment = TextAnchor::MiddleCenter) {
  auto* label = object.AddComponent<Text>();
  label->text = std::move(text);
  label->fontSize = fontSize;
  label->color = color;
  label->bold = bold;
  label->alignment = alignment;
  return label;
}

Button* MakeButton(World& world, GameObject& parent, const std::string& name, const std::string& caption,
                   glm::vec2 anchor, glm::vec2 position, glm::vec2 size, Color color) {
  GameObject* object = MakeElement(world, parent, name, anchor, position, size);
  object->AddComponent<Image>()->color = color;
  auto* button = object->AddComponent<Button>();
  GameObject* label = MakeStretched(world, *object, name + "Text");
  AddText(*label, caption, 22, Color::White(), true);
  return button;
}

// The device's clock and frames, which go on while a full-screen ad holds the app suspended: the
// networks and their ads run on them, never on the app's own clocks.
double DeviceNow() {
  Engine* e = Engine::Current();
  return e != nullptr ? e->DeviceTime() : 0.0;
}
std::uint64_t DeviceFrame() {
  Engine* e = Engine::Current();
  // Without an engine the frame stays 0, so a posted answer never becomes due: `Run` wants its
  // posting frame to be below the current one.
  return e != nullptr ? e->DeviceFrames() : 0;
}

void Hide(const Ref<GameObject>& object) {
  if (GameObject* o = object.Get()) {
    o->SetActive(false);
  }
}

void Discard(const Ref<GameObject>& object) {
  // The pending check keeps an object from being queued for destruction twice, and a reference
  // that is already empty is passed over.
  if (GameObject* o = object.Get(); o != nullptr && !o->DestroyPending()) {
    // Off at once (no longer drawn or hit), gone at the end of the frame.
    o->SetActive(false);
    o->world().Destroy(o);
  }
}

}  // namespace

// Holds what is on screen and who has to be told about it. `ad` and `dialog` are never both set,
// since both ways of presenting refuse while `Busy()`.
struct AdNetworkSimulator::Screen {
  struct FullScreen {
    Presentation presentation;
    double startReal = 0.0;
    // The device frame in which the ad opened; `UpdateAd` takes no input until a later one.
    std::uint64_t presentedFrame = 0;
  };
  struct Dialog {
    std::function<void(bool)> answered;
    std::uint64_t presentedFrame = 0;
  };
  // The views are made once and kept (inactive while unused), so that scripts and tests always find
  // them by name.
  struct AdView {
    Ref<GameObject> root;
    Ref<Text> label;
    Ref<Text> network;
    Ref<Text> title;
    Ref<Text> body;
    Ref<Text> countdown;
    Ref<GameObject> close;
    Ref<Button> closeButton;
  };
  struct Banner {
    int id = 0;
    std::string unit;
    AdSize size;
    AdPosition position = AdPosition::Bottom;
    bool testAd = false;
    // A banner shows only while both `loaded` and `visible` are set, so a new one stays hidden
    // until `SetBannerLoaded` is called for it.
    bool loaded = false;
    bool visible = true;
    Ref<GameObject> object;
    std::function<void()> clicked;
  };
  struct Press {
    int pointer = kMouse;
    Ref<Button> button;
  };

  explicit Screen(AdNetworkSimulator& owner) : sim(owner), engine(Engine::Current()) {
    if (engine != nullptr) {
      frameEndedId = engine->frameEnded.Subscribe([this] { FrameEnded(); });
      // The simulator is the device above the app: it runs on while the app is suspended.
      suspendedFrameId = engine->suspendedFrame.Subscribe([this] { sim.Run(); });
    }
  }
  ~Screen() {
    if (engine != nullptr) {
      // Both handlers capture `this`, so they must be withdrawn before the object goes.
      engine->frameEnded.Withdraw(frameEndedId);
      engine->suspendedFrame.Withdraw(suspendedFrameId);
    }
    Unsuspend();
  }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // Makes the state on first use, with both views built but hidden. Calls that present or change
  // something go through here; the queries test `screen_` instead, so that asking creates nothing.
  static Screen& Of(AdNetworkSimulator& s) {
    if (s.screen_ == nullptr) {
      s.screen_ = std::make_shared<Screen>(s);
      s.screen_->AdViewNow();
      s.screen_->DialogViewNow();
    }
    return *s.screen_;
  }

  World& world() const { return sim.world(); }
  bool Busy() const { return ad.has_value() || dialog.has_value(); }

  // --- the app beneath a full-screen ad ---

  void SuspendApp() {
    // `suspending` records that the suspension is the simulator's own. It pairs each `Suspend`
    // with one `Resume`, although `Unsuspend` is called from the end of an ad, from `Teardown` and
    // from the destructor.
    if (engine != nullptr && !suspending) {
      engine->Suspend();
      suspending = true;
    }
  }
  void Unsuspend() {
    if (engine != nullptr && suspending) {
      engine->Resume();
    }
    suspending = false;
  }

  // --- input ---

  void Withhold() {
    if (engine != nullptr) {
      engine->input().SetWithheld(true);
      withholding = true;
    }
    // Presses begun before this screen opened are forgotten, so letting go of one cannot click a
    // button here.
    presses.clear();
  }
  // The press that closes an ad must not reach the game in the same frame (Escape would open the
  // pause menu under it), so within a frame the input comes back only once the frame is over.
  void ReleaseWhenClear() {
    if (Busy() || engine == nullptr) {
      return;
    }
    // Once `FrameEnded` has run for the current frame the input is released at once; otherwise
    // that is left to `FrameEnded`. With the frame count at 42 and `lastFrameEnded` at 41 the
    // frame is still running, so the input stays withheld; with both at 42 it comes back here.
    if (engine->DeviceFrames() <= lastFrameEnded) {
      Release();
    }
  }
  void Release() {
    // Only a withholding set by `Withhold` is lifted, so calling this twice does no harm.
    if (withholding && engine != nullptr) {
      engine->input().SetWithheld(false);
    }
    withholding = false;
  }
  void FrameEnded() {
    lastFrameEnded = engine->DeviceFrames();
    // Something may have been presented after the last screen closed in the same frame; the input
    // then stays withheld for it.
    if (!Busy()) {
      Release();
    }
  }

  // Presses on the simulator's own screens, read from the engine's input itself (the game's is
  // withheld): a button is clicked when the pointer that went down on it comes up over it.
  template <class Down>
  void Pointers(const InputState& input, Down down) {
    World& w = world();
    auto hit = [&](glm::vec2 p) {
      return EventSystem::ButtonAt(w, p, input.ScreenWidth(), input.ScreenHeight());
    };
    auto press = [&](int pointer, glm::vec2 p) {
      // A pointer that goes down again replaces its earlier press, so one whose release was never
      // seen leaves no stale entry.
      std::erase_if(presses, [&](const Press& x) { return x.pointer == pointer; });
      Button* button = hit(p);
      presses.push_back({pointer, Ref<Button>(button)});
      down(button);
    };
    auto release = [&](int pointer, glm::vec2 p, bool click) {
      auto it =
          std::find_if(presses.begin(), presses.end(), [&](const Press& x) { return x.pointer == pointer; });
      if (it == presses.end()) {
        return;
      }
      Ref<Button> button = it->button;
      // The entry is removed before the click, so nothing a click handler does to `presses` can
      // leave `it` dangling.
      presses.erase(it);
      // Sliding off the button before letting go cancels the click, and so does the button's
      // destruction in between, because the reference is then empty.
      if (click && button && hit(p) == button.Get()) {
        button->Click();
      }
    };
    if (input.GetMouseButtonDown(0)) {
      press(kMouse, input.MousePosition());
    }
    if (input.GetMouseButtonUp(0)) {
      release(kMouse, input.MousePosition(), true);
    }
    for (const Touch& touch : input.Touches()) {
      if (touch.phase == TouchPhase::Began) {
        press(touch.fingerId, touch.position);
      } else if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) {
        // A cancelled touch ends its press without clicking.
        release(touch.fingerId, touch.position, touch.phase == TouchPhase::Ended);
      }
    }
  }

  // --- the full-screen ad ---

  AdView& AdViewNow() {
    if (adView.root && !adView.root->DestroyPending()) {
      return adView;
    }
    World& w = world();
    adView = {};
    GameObject* root = MakeCanvas(w, "FullScreenAd", kFullScreenOrder);
    adView.root = root;
    MakeStretched(w, *root, "AdBackdrop")->AddComponent<Image>()->color = {0.04f, 0.05f, 0.08f, 1.0f};
    const Color accent{1.0f, 0.85f, 0.2f, 1.0f};
    adView.label = AddText(*MakeElement(w, *root, "AdLabel", {0.0f, 1.0f}, {24.0f, -20.0f}, {280.0f, 40.0f}),
                           "", 28, accent, true, TextAnchor::UpperLeft);
    adView.network =
        AddText(*MakeElement(w, *root, "AdNetwork", {0.5f, 1.0f}, {0.0f, -24.0f}, {640.0f, 32.0f}), "", 20,
                Color{0.8f, 0.82f, 0.88f, 1.0f});
    adView.title = AddText(*MakeElement(w, *root, "AdTitle", {0.5f, 0.5f}, {0.0f, 60.0f}, {1000.0f, 80.0f}),
                           "", 48, Color::White(), true);
    adView.body = AddText(*MakeElement(w, *root, "AdText", {0.5f, 0.5f}, {0.0f, -30.0f}, {1000.0f, 80.0f}),
                          "", 24, Color{0.85f, 0.87f, 0.92f, 1.0f});
    adView.countdown = AddText(
        *MakeElement(w, *root, "AdCountdown", {0.5f, 0.0f}, {0.0f, 40.0f}, {400.0f, 36.0f}), "", 24, accent);
    Button* close = MakeButton(w, *root, "AdCloseButton", "X", {1.0f, 1.0f}, {-20.0f, -20.0f}, {64.0f, 64.0f},
                               Color{0.25f, 0.27f, 0.32f, 1.0f});
    // The listener holds a reference and not a bare pointer, because the button belongs to a
    // separate canvas object and can outlast the simulator.
    Ref<AdNetworkSimulator> self(&sim);
    close->onClick.AddListener([self] {
      if (self) {
        self->EndShowing(ShowEnd::Skipped);
      }
    });
    adView.closeButton = close;
    adView.close = &close->gameObject();
    root->SetActive(false);
    return adView;
  }

  void ShowAdView(const Presentation& p) {
    AdView& v = AdViewNow();
    const AdSimulationSettings& s = sim.settings_;
    v.label->text = p.testAd ? "TEST AD" : "HOUSE AD";
    v.network->text = p.network + " \xC2\xB7 " + p.kind;
    v.title->text = s.houseAdTitle;
    v.body->text = s.houseAdText;
    v.countdown->text = CountdownText(p.rewarded, s.adLengthSeconds);
    // A rewarded ad can be closed from the start, at the price of the reward; another ad only
    // after its delay. `UpdateAd` applies the same rule on later frames.
    v.close->SetActive(p.rewarded || s.closeButtonAfterSeconds <= 0.0f);
    v.root->SetActive(true);
  }

  static std::string CountdownText(bool rewarded, double secondsLeft) {
    // Rounds up, so 4.2 seconds left reads 5 and the count reaches 0 only at the end. The small
    // subtraction keeps rounding noise from adding a second: 3.0000005 reads 3, not 4. Time
    // already past reads 0.
    const int left = std::max(0, static_cast<int>(std::ceil(secondsLeft - 1e-6)));
    return std::string(rewarded ? "Reward in " : "Ends in ") + std::to_string(left);
  }

  void UpdateAd() {
    if (!ad) {
      return;
    }
    const AdSimulationSettings& s = sim.settings_;
    const double elapsed = DeviceNow() - ad->startReal;
    // The time limit is tested before any input, so an ad whose time is up counts as completed
    // even if Escape is pressed in that same frame. The tiny tolerance accepts an elapsed time
    // that falls just short through rounding.
    if (elapsed >= s.adLengthSeconds - 1e-9) {
      sim.EndShowing(ShowEnd::Completed);
      return;
    }
    const bool closeShown = ad->presentation.rewarded || elapsed >= s.closeButtonAfterSeconds - 1e-9;
    if (GameObject* close = adView.close.Get(); close != nullptr && close->ActiveSelf() != closeShown) {
      close->SetActive(closeShown);
    }
    if (Text* countdown = adView.countdown.Get()) {
      countdown->text = CountdownText(ad->presentation.rewarded, s.adLengthSeconds - elapsed);
    }
    // What was pressed to show the ad must not also close it.
    if (engine == nullptr || DeviceFrame() <= ad->presentedFrame) {
      return;
    }
    const InputState& input = engine->input();
    Pointers(input, [this](Button* button) {
      // A press anywhere but on the close button counts as a click on the ad. `ad` is tested again
      // because an earlier release in the same pass may have closed it.
      if (ad && (button == nullptr || button != adView.closeButton.Get())) {
        Log::Info("[ads] " + ad->presentation.unit + ": clicked");
        if (ad->presentation.clicked) {
          // The handler is copied, not moved, since one ad can be pressed several times and each
          // press posts it again.
          sim.Post(ad->presentation.clicked, 0.0f);
        }
      }
    });
    // The pass above may have ended the ad through its close button, hence the new test of `ad`.
    // The keys obey the close button's delay.
    if (ad && closeShown && (input.GetKeyDown(Key::Escape) || input.GetKeyDown(Key::Return))) {
      sim.EndShowing(ShowEnd::Skipped);
    }
  }

  // --- the consent dialog ---

  GameObject& DialogViewNow() {
    if (dialogRoot && !dialogRoot->DestroyPending()) {
      return *dialogRoot;
    }
    World& w = world();
    GameObject* root = MakeCanvas(w, "ConsentDialog", kConsentOrder);
    dialogRoot = root;
    MakeStretched(w, *root, "ConsentBackdrop")->AddComponent<Image>()->color = {0.0f, 0.0f, 0.0f, 0.7f};
    GameObject* panel = MakeElement(w, *root, "ConsentPanel", {0.5f, 0.5f}, {0.0f, 0.0f}, {720.0f, 360.0f});
    panel->AddComponent<Image>()->color = {0.12f, 0.13f, 0.17f, 1.0f};
    AddText(*MakeElement(w, *panel, "ConsentTitle", {0.5f, 1.0f}, {0.0f, -24.0f}, {660.0f, 48.0f}),
            "Your privacy", 34, Color::White(), true);
    // Labels do not wrap, so the question is set line by line.
    const char* lines[] = {"May the ads in this game be chosen for you?",
                           "They are the game's own house ads:", "nothing is sent anywhere either way."};
    for (int i = 0; i < 3; ++i) {
      // The lines are 34 units apart, at heights 70, 36 and 2, and are named ConsentText,
      // ConsentText1 and ConsentText2.
      AddText(*MakeElement(w, *panel, i == 0 ? "ConsentText" : "ConsentText" + std::to_string(i),
                           {0.5f, 0.5f}, {0.0f, 70.0f - 34.0f * static_cast<float>(i)}, {660.0f, 32.0f}),
              lines[i], 22, Color{0.85f, 0.87f, 0.92f, 1.0f});
    }
    Ref<AdNetworkSimulator> self(&sim);
    // The two buttons are 300 wide and centred at -170 and 170, so they span -320 to -20 and 20 to
    // 320: a gap of 40 between them, inside the panel's half width of 360.
    Button* accept = MakeButton(w, *panel, "ConsentAccept", "CONSENT", {0.5f, 0.0f}, {-170.0f, 30.0f},
                                {300.0f, 64.0f}, Color{0.15f, 0.5f, 0.3f, 1.0f});
    accept->onClick.AddListener([self] {
      if (self) {
        self->AnswerConsentDialog(true);
      }
    });
    Button* decline = MakeButton(w, *panel, "ConsentDecline", "DO NOT CONSENT", {0.5f, 0.0f}, {170.0f, 30.0f},
                                 {300.0f, 64.0f}, Color{0.3f, 0.32f, 0.38f, 1.0f});
    decline->onClick.AddListener([self] {
      if (self) {
        self->AnswerConsentDialog(false);
      }
    });
    root->SetActive(false);
    return *root;
  }

  void UpdateDialog() {
    if (!dialog || engine == nullptr || DeviceFrame() <= dialog->presentedFrame) {
      return;
    }
    const InputState& input = engine->input();
    // Nothing needs doing on the press itself; the answer comes from the buttons' click listeners.
    Pointers(input, [](Button*) {});
    // A click just handled may have answered the dialog, and a key in the same frame must not
    // answer it again.
    if (!dialog) {
      return;
    }
    if (input.GetKeyDown(Key::Return)) {
      sim.AnswerConsentDialog(true);
    } else if (input.GetKeyDown(Key::Escape)) {
      sim.AnswerConsentDialog(false);
    }
  }

  // --- banners ---

  Banner* FindBanner(int id) {
    auto it = std::find_if(banners.begin(), banners.end(), [id](const Banner& b) { return b.id == id; });
    return it != banners.end() ? &*it : nullptr;
  }

  GameObject& BannerCanvas() {
    if (!bannerCanvas || bannerCanvas->DestroyPending()) {
      bannerCanvas = MakeCanvas(world(), "AdBanners", kBannerOrder);
    }
    return *bannerCanvas;
  }

  void BuildBanner(Banner& banner) {
    World& w = world();
    const glm::vec2 anchor = PositionAnchor(banner.position);
    GameObject* object = MakeElement(
        w, BannerCanvas(), std::string("Banner-") + PositionName(banner.position), anchor, {0.0f, 0.0f},
        {static_cast<float>(banner.size.width), static_cast<float>(banner.size.height)});
    // It catches presses, so that a press on it never reaches a button below.
    object->AddComponent<Image>()->color = {0.1f, 0.2f, 0.4f, 0.95f};
    const std::string label =
        std::string(banner.testAd ? "TEST AD" : "HOUSE AD") + " \xC2\xB7 " + sim.settings_.houseAdTitle;
    // Small enough for the label to fit the slot's width (a bold glyph is about 0.6 of its size).
    const int fit = static_cast<int>(static_cast<float>(banner.size.width) /
                                     (0.62f * static_cast<float>(std::max<std::size_t>(label.size(), 1))));
    AddText(*MakeStretched(w, *object, "BannerLabel"), label, std::clamp(fit, 10, 18), Color::White(), true);
    banner.object = object;
    // Applies the loaded and visible flags to the new object. `banner.object` must be set first,
    // or `RefreshBanner` would find none and build again.
    RefreshBanner(banner);
  }

  // Brings the banner's object into line with its fields; the setters change a field and then call
  // this. Size and label are fixed when the object is built and are not renewed here.
  void RefreshBanner(Banner& banner) {
    GameObject* object = banner.object.Get();
    if (object == nullptr || object->DestroyPending()) {
      // A banner is the simulator's: nothing but the simulator removes it; this only restores it
      // after the world was cleared under it.
      BuildBanner(banner);
      return;
    }
    // The name carries the position, so a moved banner has to be renamed as well.
    object->SetName(std::string("Banner-") + PositionName(banner.position));
    if (auto* rect = object->GetComponent<RectTransform>()) {
      rect->anchorMin = rect->anchorMax = rect->pivot = PositionAnchor(banner.position);
    }
    const bool on = banner.visible && banner.loaded;
    if (object->ActiveSelf() != on) {
      object->SetActive(on);
    }
  }

  // Finds banner clicks by comparing press positions with the banners' rectangles. Unlike a
  // button, a banner is clicked as soon as the pointer goes down, without waiting for its release.
  // Nothing is taken while an ad or the dialog is up.
  void UpdateBannerPresses() {
    if (Busy() || banners.empty() || engine == nullptr || !bannerCanvas) {
      return;
    }
    const InputState& input = engine->input();
    std::vector<glm::vec2> points;
    if (input.GetMouseButtonDown(0)) {
      points.push_back(input.MousePosition());
    }
    for (const Touch& touch : input.Touches()) {
      if (touch.phase == TouchPhase::Began) {
        points.push_back(touch.position);
      }
    }
    if (points.empty()) {
      return;
    }
    auto* canvas = bannerCanvas->GetComponent<Canvas>();
    if (canvas == nullptr) {
      return;
    }
    const int width = input.ScreenWidth();
    const int height = input.ScreenHeight();
    const float scale = canvas->ScaleFactor(width, height);
    const RectTransform::Rect root = canvas->RootRect(width, height);
    for (glm::vec2 point : points) {
      // Brings the press from screen pixels into canvas units, in which the banners' rectangles
      // are given: at a scale of 1.5 a press at (960, 30) becomes (640, 20).
      const glm::vec2 p = point / scale;
      // The banner added last is drawn on top.
      for (auto it = banners.rbegin(); it != banners.rend(); ++it) {
        GameObject* object = it->object.Get();
        auto* rect = object != nullptr ? object->GetComponent<RectTransform>() : nullptr;
        // A hidden banner is passed over, so the press can reach one lying under it.
        if (rect == nullptr || !object->ActiveInHierarchy()) {
          continue;
        }
        const RectTransform::Rect r = rect->ScreenRect(root);
        if (p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height) {
          Log::Info("[ads] banner " + it->unit + ": clicked");
          if (it->clicked) {
            sim.Post(it->clicked, 0.0f);
          }
          // Only the topmost banner under the point gets the press.
          break;
        }
      }
    }
  }

  // Takes everything down without telling anyone: an ad or dialog still open ends with no
  // callback. The app is resumed and its input given back, so neither stays blocked once the
  // simulator is gone.
  void Teardown() {
    ad.reset();
    Unsuspend();
    dialog.reset();
    Discard(adView.root);
    Discard(dialogRoot);
    for (Banner& b : banners) {
      Discard(b.object);
    }
    banners.clear();
    Discard(bannerCanvas);
    Release();
  }

  AdNetworkSimulator& sim;
  Engine* engine = nullptr;
  SubscriptionId frameEndedId = 0;
  SubscriptionId suspendedFrameId = 0;
  bool suspending = false;
  std::uint64_t lastFrameEnded = 0;
  bool withholding = false;
  std::optional<FullScreen> ad;
  std::optional<Dialog> dialog;
  AdView adView;
  Ref<GameObject> dialogRoot;
  std::vector<Press> presses;
  std::vector<Banner> banners;
  // Counts up and is not wound back on removal, so an old id does not come to mean a newer banner.
  int nextBannerId = 1;
  Ref<GameObject> bannerCanvas;
};

// Finds the simulator without creating one. Comparing worlds rules out one left from an earlier
// engine, whose world is not the current one.
AdNetworkSimulator* detail::ExistingSimulator() {
  Engine* engine = Engine::Current();
  AdNetworkSimulator* sim = Current().Get();
  return engine != nullptr && sim != nullptr && !sim->Destroyed() && &sim->world() == &engine->world()
             ? sim
             : nullptr;
}

// Returns the running engine's simulator, creating it when there is none or when the known one is
// destroyed or belongs to another world. Null means that no engine is running.
AdNetworkSimulator* AdNetworkSimulator::Instance() {
  Engine* engine = Engine::Current();
  if (engine == nullptr) {
    return nullptr;
  }
  AdNetworkSimulator* sim = Current().Get();
  if (sim != nullptr && !sim->Destroyed() && &sim->world() == &engine->world()) {
    return sim;
  }
  GameObject* object = engine->world().CreateObject("AdNetworkSimulator");
  engine->world().KeepAcrossLoads(object);
  sim = object->AddComponent<AdNetworkSimulator>();
  Screen::Of(*sim);
  Current().Reset(sim);
  return sim;
}

void AdNetworkSimulator::SetOutcome(const std::string& unit, LoadOutcome outcome) {
  // Setting "all" also wipes the outcomes set per unit, so order matters: a unit set before it
  // falls back to the common outcome, while one set afterwards keeps its own.
  if (unit == "all") {
    allOutcome_ = outcome;
    outcomes_.clear();
  } else {
    outcomes_[unit] = outcome;
  }
}

LoadOutcome AdNetworkSimulator::OutcomeFor(const std::string& unit) const {
  auto it = outcomes_.find(unit);
  return it != outcomes_.end() ? it->second : allOutcome_;
}

bool AdNetworkSimulator::Showing() const {
  return screen_ != nullptr && screen_->ad.has_value();
}

std::string AdNetworkSimulator::ShowingUnit() const {
  return Showing() ? screen_->ad->presentation.unit : std::string();
}

// Closes the ad and posts its results; false means none was showing. The handlers do not run
// inside this call but from `Run` in a later frame, after the app has been resumed.
bool AdNetworkSimulator::EndShowing(ShowEnd how) {
  if (!Showing()) {
    return false;
  }
  Screen& s = *screen_;
  Screen::FullScreen shown = std::move(*s.ad);
  // The slot is emptied first, so a second call finds nothing showing and the ad cannot be ended
  // twice.
  s.ad.reset();
  s.Unsuspend();
  Hide(s.adView.root);
  Presentation& p = shown.presentation;
  Log::Info("[ads] " + p.unit + ": " + EndName(how));
  // Only a rewarded ad played to its end earns the reward. It is posted before `ended`, and `Run`
  // keeps that order, so the game knows of the reward when it hears that the ad is over.
  if (how == ShowEnd::Completed && p.rewarded && p.rewardEarned) {
    Post(std::move(p.rewardEarned), 0.0f);
  }
  if (p.ended) {
    AdError error;
    if (how == ShowEnd::Failed) {
      error = AdError{1, "The ad could not be played."};
    }
    Post([ended = std::move(p.ended), how, error] { ended(how, error); }, 0.0f);
  }
  s.ReleaseWhenClear();
  return true;
}

bool AdNetworkSimulator::ConsentDialogShowing() const {
  return screen_ != nullptr && screen_->dialog.has_value();
}

// Closes the dialog and posts the answer, in the same way as `EndShowing`. There is nothing to
// resume, because the dialog does not suspend the app.
bool AdNetworkSimulator::AnswerConsentDialog(bool consent) {
  if (!ConsentDialogShowing()) {
    return false;
  }
  Screen& s = *screen_;
  Screen::Dialog shown = std::move(*s.dialog);
  s.dialog.reset();
  Hide(s.dialogRoot);
  Log::Info(std::string("[ads] consent dialog: ") + (consent ? "consent" : "no consent"));
  if (shown.answered) {
    Post([answered = std::move(shown.answered), consent] { answered(consent); }, 0.0f);
  }
  s.ReleaseWhenClear();
  return true;
}

// Queues `answer` for `Run`. Even with no delay it waits for a later device frame, so a caller
// never gets its callback before its own call has returned. A negative delay counts as 0, and an
// empty function is dropped.
void AdNetworkSimulator::Post(std::function<void()> answer, float delaySeconds) {
  if (!answer) {
    return;
  }
  Pending p;
  p.dueRealTime = DeviceNow() + std::max(0.0, static_cast<double>(delaySeconds));
  p.postedFrame = DeviceFrame();
  p.order = nextOrder_++;
  p.answer = std::move(answer);
  pending_.push_back(std::move(p));
}

// Puts a full-screen ad up. When it is refused the result is false and none of the presentation's
// callbacks run.
bool AdNetworkSimulator::Present(Presentation presentation) {
  Screen& s = Screen::Of(*this);
  if (s.Busy()) {
    Log::Info("[ads] show " + presentation.unit + ": refused, something else is on screen");
    return false;
  }
  Log::Info("[ads] show " + presentation.unit + ": " + presentation.network + " " + presentation.kind);
  // From a value: clang settles the optional's default construction while Screen is incomplete.
  s.ad.emplace(Screen::FullScreen{});
  s.ad->presentation = std::move(presentation);
  s.ad->startReal = DeviceNow();
  s.ad->presentedFrame = DeviceFrame();
  s.ShowAdView(s.ad->presentation);
  s.Withhold();
  s.SuspendApp();
  if (s.ad->presentation.opened) {
    // This is posted although the app is now suspended: it is delivered by the run on the engine's
    // suspended frames.
    Post(s.ad->presentation.opened, 0.0f);
  }
  return true;
}

bool AdNetworkSimulator::PresentConsentDialog(std::function<void(bool consent)> answered) {
  Screen& s = Screen::Of(*this);
  if (s.Busy()) {
    Log::Info("[ads] consent dialog: refused, something else is on screen");
    return false;
  }
  Log::Info("[ads] consent dialog: shown");
  s.dialog.emplace(Screen::Dialog{});
  s.dialog->answered = std::move(answered);
  s.dialog->presentedFrame = DeviceFrame();
  s.DialogViewNow().SetActive(true);
  // The input is withheld as under an ad, but the app beneath keeps running.
  s.Withhold();
  return true;
}

int AdNetworkSimulator::AddBanner(const std::string& unit, AdSize size, AdPosition position, bool testAd) {
  Screen& s = Screen::Of(*this);
  Screen::Banner banner;
  banner.id = s.nextBannerId++;
  banner.unit = unit;
  banner.size = size;
  banner.position = position;
  banner.testAd = testAd;
  s.banners.push_back(std::move(banner));
  s.BuildBanner(s.banners.back());
  Log::Info("[ads] banner " + unit + ": added " + std::to_string(size.width) + "x" +
            std::to_string(size.height) + " at " + PositionName(position));
  return s.banners.back().id;
}

// Like the other banner setters, ignores an id that is not in the list.
void AdNetworkSimulator::SetBannerLoaded(int id, bool loaded) {
  if (Screen::Banner* b = Screen::Of(*this).FindBanner(id)) {
    b->loaded = loaded;
    screen_->RefreshBanner(*b);
  }
}

void AdNetworkSimulator::SetBannerVisible(int id, bool visible) {
  if (Screen::Banner* b = Screen::Of(*this).FindBanner(id)) {
    b->visible = visible;
    screen_->RefreshBanner(*b);
  }
}

void AdNetworkSimulator::SetBannerPosition(int id, AdPosition position) {
  if (Screen::Banner* b = Screen::Of(*this).FindBanner(id)) {
    b->position = position;
    screen_->RefreshBanner(*b);
  }
}

void AdNetworkSimulator::RemoveBanner(int id) {
  Screen& s = Screen::Of(*this);
  if (Screen::Banner* b = s.FindBanner(id)) {
    // Logging and discarding come before the erase, which would leave `b` pointing at a removed
    // entry.
    Log::Info("[ads] banner " + b->unit + ": removed");
    Discard(b->object);
    std::erase_if(s.banners, [id](const Screen::Banner& x) { return x.id == id; });
  }
}

void AdNetworkSimulator::SetBannerClickHandler(int id, std::function<void()> clicked) {
  if (Screen::Banner* b = Screen::Of(*this).FindBanner(id)) {
    b->clicked = std::move(clicked);
  }
}

// Tells what the flags say, not what can be seen: a banner covered by a full-screen ad still
// counts as on screen.
bool AdNetworkSimulator::BannerOnScreen(int id) const {
  if (screen_ == nullptr) {
    return false;
  }
  for (const Screen::Banner& b : screen_->banners) {
    if (b.id == id) {
      return b.visible && b.loaded;
    }
  }
  return false;
}

void AdNetworkSimulator::Update() {
  Run();
}

void AdNetworkSimulator::Run() {
  const double now = DeviceNow();
  const std::uint64_t frame = DeviceFrame();
  // Answers due now, taken out first: an answer may post more, which wait for a later frame.
  std::vector<Pending> due;
  for (auto it = pending_.begin(); it != pending_.end();) {
    // The frame test holds back answers posted in this frame, even those already due by the clock.
    if (it->postedFrame < frame && it->dueRealTime <= now + 1e-9) {
      due.push_back(std::move(*it));
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  // Answers run by due time, not by when they were posted: one posted at 10.0 with a delay of 0.5
  // comes after one posted at 10.2 with none. At equal times the posting order decides.
  std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
    return a.dueRealTime != b.dueRealTime ? a.dueRealTime < b.dueRealTime : a.order < b.order;
  });
  for (Pending& p : due) {
    // One broken handler of the game must not swallow the answers after it.
    try {
      p.answer();
    } catch (const std::exception& e) {
      Log::Error(std::string("[ads] an answer's handler failed: ") + e.what());
    } catch (...) {
      Log::Error("[ads] an answer's handler failed");
    }
    // A handler may have destroyed the simulator. The remaining answers are then dropped, and
    // stopping here keeps `Screen::Of` from building a new screen for it.
    if (Destroyed()) {
      return;
    }
  }
  // This comes after the answers, so an ad or dialog that one of them opens is handled in the same
  // run; its `presentedFrame` keeps it from reacting to this frame's input.
  Screen& s = Screen::Of(*this);
  s.UpdateAd();
  s.UpdateDialog();
  s.UpdateBannerPresses();
}

void AdNetworkSimulator::OnDestroy() {
  // Answers still waiting are dropped, so the game gets no callback from a simulator that is gone.
  pending_.clear();
  if (screen_ != nullptr) {
    screen_->Teardown();
    screen_.reset();
  }
}

}  // namespace rv::adnet
