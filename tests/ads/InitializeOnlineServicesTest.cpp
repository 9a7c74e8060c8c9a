/*
 * Checks that a component starts the online services core when its scene opens, that the scene can
 * choose the environment, and that a failed start leaves the engine running. The scene's builder
 * runs inside Open and reads the fixture's `environment` then, so a test sets that member first.
 * The core is reached through static calls, so the fixture resets it before and after each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "StartupAdsFixture.h"
#include "ads/InitializeOnlineServices.h"
#include "platform/services/OnlineServices.h"

namespace rv::ads {
namespace {

class InitializeOnlineServicesTest : public test::StartupAdsTest {
 protected:
  InitializeOnlineServicesTest() {
    OnlineServices::Reset();
    Scene("Start", [this](World& world) {
      auto* component = world.CreateObject("Services")->AddComponent<InitializeOnlineServices>();
      // Null leaves the component's own value untouched, which is how the default test comes to
      // see "production".
      if (environment != nullptr) {
        component->environment = environment;
      }
    });
  }
  ~InitializeOnlineServicesTest() override { OnlineServices::Reset(); }

  const char* environment = nullptr;  // the component's own default
};

TEST_F(InitializeOnlineServicesTest, StartsTheCoreInProductionByDefaultOnALaterFrame) {
  Open("Start");  // its start-up asks, outside any frame
  EXPECT_EQ(OnlineServices::GetState(), OnlineServices::State::Initializing);
  EXPECT_FALSE(log.Contains("[services] online services started (environment: production)"));
  Frames(1);
  EXPECT_EQ(OnlineServices::GetState(), OnlineServices::State::Initialized);
  EXPECT_EQ(OnlineServices::Environment(), "production");
  EXPECT_TRUE(log.Contains(LogLevel::Log, "[services] online services started (environment: production)"));
}

TEST_F(InitializeOnlineServicesTest, SceneEnvironmentIsPassedOn) {
  environment = "staging";
  Open("Start");
  Frames(3);
  EXPECT_EQ(OnlineServices::Environment(), "staging");
  EXPECT_TRUE(log.Contains("[services] online services started (environment: staging)"));
}

TEST_F(InitializeOnlineServicesTest, FailureIsIgnoredAndTheGameGoesOn) {
  environment = "";
  Open("Start");
  Frames(3);
  EXPECT_EQ(OnlineServices::GetState(), OnlineServices::State::Uninitialized);
  EXPECT_TRUE(LinesStartingWith("[services] online services started").empty());
  EXPECT_EQ(log.Count(LogLevel::Error), 0) << "nothing reached the engine as a failed call";
  // Unscaled time that still moves on after the failure shows that the engine keeps running its
  // frames.
  const double before = Time::UnscaledTime();
  Frames(2);
  EXPECT_GT(Time::UnscaledTime(), before);
}

}  // namespace
}  // namespace rv::ads
