// The secondary network: starting, loading and showing placements, and listeners that go away.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AdsFixture.h"
#include "platform/ads/SecondaryAdNetwork.h"

namespace rv::adnet::test {
namespace {

// Writes every report to a journal; a scene component, so that it can be destroyed under a request.
class Listener : public Component,
                 public SecondaryInitializationListener,
                 public SecondaryLoadListener,
                 public SecondaryShowListener {
  RV_COMPONENT(Listener)

 public:
  Listener() = default;
  // Copying is ruled out because `out` points at the object's own `lines`: a copy would go on
  // writing into the original's list.
  Listener(const Listener&) = delete;
  std::vector<std::string> lines;
  /// Where the reports go: its own lines unless pointed elsewhere (to outlive the listener).
  std::vector<std::string>* out = &lines;

  void OnInitializationComplete() override { out->push_back("init complete"); }
  void OnInitializationFailed(SecondaryInitializationError e, const std::string&) override {
    out->push_back(std::string("init failed ") + ErrorName(e));
  }
  void OnAdLoaded(const std::string& p) override { out->push_back("loaded " + p); }
  void OnAdFailedToLoad(const std::string& p, SecondaryLoadError e, const std::string&) override {
    out->push_back("load failed " + p + " " + ErrorName(e));
  }
  void OnShowFailure(const std::string& p, SecondaryShowError e, const std::string&) override {
    out->push_back("show failed " + p + " " + ErrorName(e));
  }
  void OnShowStart(const std::string& p) override { out->push_back("start " + p); }
  void OnShowClick(const std::string& p) override { out->push_back("click " + p); }
  void OnShowComplete(const std::string& p, SecondaryShowCompletionState s) override {
    out->push_back("complete " + p + " " + StateName(s));
  }
  // Empties the list as it hands it over, so each expectation sees only the reports since the last
  // call. It reads `lines`, so once `out` points elsewhere new reports no longer show up here.
  std::vector<std::string> Take() { return std::exchange(lines, {}); }
};

// The world owns the listener through its "Ads" object; the fixture keeps a bare pointer, which is
// good only until a test destroys that object.
class SecondaryAdNetworkTest : public AdsTest {
 protected:
  SecondaryAdNetworkTest() { listener = engine.world().CreateObject("Ads")->AddComponent<Listener>(); }
  // Half a second is enough for the start to be answered. The "init complete" line stays in the
  // listener, so tests that compare whole lists call Take() afterwards.
  void Start(const std::string& gameId = "1234") {
    SecondaryAdNetwork::Initialize(gameId, true, listener);
    RunFor(0.5);
  }
  // Needs a started network, since a load before Initialize fails. The answer is left in the
  // listener, as with Start.
  void LoadPlacement(const std::string& placement) {
    SecondaryAdNetwork::Load(placement, listener);
    RunFor(0.5);
  }
  Listener* listener = nullptr;
};

TEST_F(SecondaryAdNetworkTest, InitializeCompletesOrFails) {
  struct Case {
    std::string gameId;
    bool errorOutcome;
    std::string expected;
  };
  const Case cases[] = {{"1234", false, "init complete"},
                        {"1234", true, "init failed INTERNAL_ERROR"},
                        {"", false, "init failed INVALID_ARGUMENT"}};
  for (const Case& c : cases) {
    // Each case begins with a network that has not started. With the first case's state left in
    // place, the next Initialize would be a second start, which only reports completion.
    sim->Secondary() = {};
    sim->SetOutcome("all", LoadOutcome::Fill);
    if (c.errorOutcome) {
      sim->SetOutcome(c.gameId, LoadOutcome::Error);
    }
    SecondaryAdNetwork::Initialize(c.gameId, false, listener);
    Frames(1);
    // An empty game id is left out of this check, because its refusal does not have to wait for
    // the delay.
    if (!c.gameId.empty()) {
      EXPECT_TRUE(listener->lines.empty()) << "answered before the load delay";
    }
    RunFor(0.5);
    EXPECT_EQ(listener->Take(), std::vector<std::string>{c.expected}) << "game id '" << c.gameId << "'";
    // The flag must agree with the report: true after "init complete", false after both kinds of
    // failure.
    EXPECT_EQ(SecondaryAdNetwork::IsInitialized(), c.expected == "init complete");
  }
}

TEST_F(SecondaryAdNetworkTest, ASecondStartOnlyReportsCompletion) {
  Start();
  listener->Take();
  SecondaryAdNetwork::Initialize("1234", true, listener);
  // One frame is enough here, while the first start had to wait out its delay.
  Frames(1);
  EXPECT_EQ(listener->Take(), std::vector<std::string>{"init complete"});
}

TEST_F(SecondaryAdNetworkTest, LoadsBeforeTheStartFailAndLoadsDuringItWaitForIt) {
  SecondaryAdNetwork::Load("Interstitial", listener);
  Frames(1);
  // The early load is dropped, not kept for later: only the second Load below leads to a "loaded"
  // line.
  EXPECT_EQ(listener->Take(), std::vector<std::string>{"load failed Interstitial INITIALIZE_FAILED"});

  SecondaryAdNetwork::Initialize("1234", true, listener);
  RunFor(0.25);
  // Called halfway through the start. If its delay counted from this call, the answer would be due
  // by 0.75 s, well inside the wait that ends at 1.0 s with nothing reported.
  SecondaryAdNetwork::Load("Interstitial", listener);
  RunFor(0.25);
  EXPECT_EQ(listener->Take(), std::vector<std::string>{"init complete"});
  // The load's own delay starts once the network has started (seen on the frame after its answer).
  RunFor(0.5);
  EXPECT_TRUE(listener->lines.empty());
  Frames(1);
  EXPECT_EQ(listener->Take(), std::vector<std::string>{"loaded Interstitial"});
  EXPECT_EQ(sim->Secondary().loaded, std::vector<std::string>{"Interstitial"});
}

TEST_F(SecondaryAdNetworkTest, LoadsAnswerPerPlacementOutcome) {
  Start();
  listener->Take();
  sim->SetOutcome("empty", LoadOutcome::NoFill);
  sim->SetOutcome("broken", LoadOutcome::Error);
  // Both loads are under way together, and their answers are expected in the order of the calls.
  SecondaryAdNetwork::Load("empty", listener);
  SecondaryAdNetwork::Load("broken", listener);
  RunFor(0.5);
  EXPECT_EQ(listener->Take(),
            (std::vector<std::string>{"load failed empty NO_FILL", "load failed broken INTERNAL_ERROR"}));
  // Neither kind of failure may leave a placement that could then be shown.
  EXPECT_TRUE(sim->Secondary().loaded.empty());
}

TEST_F(SecondaryAdNetworkTest, ShowingAPlacementUsesItUpAndReportsHowItEnded) {
  Start();
  LoadPlacement("Rewarded");
  listener->Take();
  SecondaryAdNetwork::Show("Rewarded", listener);
  // Checked before a frame has run: Show itself puts the ad on screen and takes the placement off
  // the loaded list, while the listener's report is read a frame later.
  EXPECT_TRUE(sim->Showing());
  EXPECT_TRUE(sim->Secondary().loaded.empty());
  Frames(1);
  EXPECT_EQ(listener->Take(), std::vector<std::string>{"start Rewarded"});
  // Stands in for the player finishing the ad; until then the network reports only the start.
  sim->EndShowing(ShowEnd::Completed);
  Frames(1);
  EXPECT_EQ(listener->Take(), std::vector<std::string>{"complete Rewarded COMPLETED"});

  // Shown once: not loaded any more.
  SecondaryAdNetwork::Show("Rewarded", listener);
  Frames(1);
  EXPECT_EQ(listener->Take(), std::vector<std::string>{"show failed Rewarded NOT_READY"});

  struct Case {
    ShowEnd how;
    std::string expected;
  };
  for (const Case& c : {Case{ShowEnd::Skipped, "complete Video SKIPPED"},
                        Case{ShowEnd::Failed, "show failed Video VIDEO_PLAYER_ERROR"}}) {
    // Loaded anew for each case, because the show before has used the placement up.
    LoadPlacement("Video");
    SecondaryAdNetwork::Show("Video", listener);
    Frames(1);
    // Drops the "loaded" and "start" lines, so that only the way the ad ended is compared. A
    // failure during the ad arrives through OnShowFailure, with no completion line.
    listener->Take();
    sim->EndShowing(c.how);
    Frames(1);
    EXPECT_EQ(listener->Take(), std::vector<std::string>{c.expected});
  }
}

TEST_F(SecondaryAdNetworkTest, AShowWhileAnotherAdIsOnScreenFailsAndKeepsThePlacement) {
  Start();
  LoadPlacement("A");
  LoadPlacement("B");
  listener->Take();
  SecondaryAdNetwork::Show("A", listener);
  // No frame runs between the two shows, so A must count as on screen from the moment its Show
  // returns.
  SecondaryAdNetwork::Show("B", listener);
  Frames(1);
  EXPECT_EQ(listener->Take(), (std::vector<std::string>{"start A", "show failed B ALREADY_SHOWING"}));
  // The refused show does not use B up; it is still loaded and can be shown later.
  EXPECT_EQ(sim->Secondary().loaded, std::vector<std::string>{"B"});
}

TEST_F(SecondaryAdNetworkTest, AListenerDestroyedBeforeItsAnswerIsNotTold) {
  Start();
  listener->Take();
  // The listener's own lines are destroyed with it, so its reports are sent to the fixture's
  // journal, which can still be read at the end.
  listener->out = &journal;
  SecondaryAdNetwork::Load("Interstitial", listener);
  // The load is already under way when its listener goes. From here on the test must not touch
  // `listener`.
  engine.world().Destroy(&listener->gameObject());
  Frames(1);
  RunFor(0.5);
  // The load went through all the same; only the gone listener heard nothing (and nothing crashed).
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(sim->Secondary().loaded, std::vector<std::string>{"Interstitial"});
}

}  // namespace
}  // namespace rv::adnet::test
