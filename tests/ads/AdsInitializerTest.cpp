/*
 * Checks which game identifier the start-up component picks for each platform, and how it starts
 * the secondary network and logs the result. The fixture only registers a "Start" scene; a test
 * opens it, which creates the component, and then settles so that the network's answer can arrive.
 */
#include <gtest/gtest.h>

#include <string>

#include "StartupAdsFixture.h"
#include "ads/AdsInitializer.h"
#include "platform/ads/SecondaryAdNetwork.h"

namespace rv::ads {
namespace {

class AdsInitializerTest : public test::StartupAdsTest {
 protected:
  AdsInitializerTest() {
    // The builder runs when the scene is opened, not here, so it reads androidId as it stands
    // then. A test that wants another identifier must set it before Open.
    Scene("Start", [this](World& world) {
      initializer = world.CreateObject("AdsInitializer")->AddComponent<AdsInitializer>();
      initializer->_androidGameId = androidId;
      initializer->_iOSGameId = "other-5551";
    });
  }

  std::string androidId = "android-5550";
  AdsInitializer* initializer = nullptr;
};

TEST(AdsInitializerGameId, OnlyTheOtherMobilePlatformUsesItsOwnIdentifier) {
  struct Case {
    GamePlatform platform;
    const char* expected;
  };
  const Case cases[] = {
      {GamePlatform::Android, "a"}, {GamePlatform::OtherMobile, "i"}, {GamePlatform::Desktop, "a"}};
  for (const Case& c : cases) {
    EXPECT_EQ(AdsInitializer::GameIdFor(c.platform, "a", "i"), c.expected) << static_cast<int>(c.platform);
  }
  // The test run itself counts as Desktop, which is why the scene tests expect the Android
  // identifier.
  EXPECT_EQ(AdsInitializer::RunningPlatform(), GamePlatform::Desktop);
}

TEST_F(AdsInitializerTest, StartsTheNetworkWhenCreatedWithTheAndroidIdentifierInTestMode) {
  Open("Start");
  EXPECT_EQ(initializer->_gameId, "android-5550") << "chosen as the component is created, before any frame";
  Settle();
  EXPECT_TRUE(adnet::SecondaryAdNetwork::IsInitialized());
  EXPECT_EQ(Simulator().Secondary().gameId, "android-5550");
  EXPECT_TRUE(Simulator().Secondary().testMode);
  EXPECT_TRUE(log.Contains(LogLevel::Log, "Secondary ad network initialization complete."));
  EXPECT_TRUE(LinesStartingWith("Secondary ad network initialization failed").empty());
}

TEST_F(AdsInitializerTest, FailureIsLoggedWithTheErrorNameAndTheNetworksMessage) {
  androidId = "";
  Open("Start");
  Settle();
  EXPECT_FALSE(adnet::SecondaryAdNetwork::IsInitialized());
  const std::vector<std::string> lines =
      LinesStartingWith("Secondary ad network initialization failed: INVALID_ARGUMENT - ");
  ASSERT_EQ(lines.size(), 1u);
  // A line longer than the prefix shows that the network's own message follows it, without fixing
  // its wording.
  EXPECT_GT(lines[0].size(),
            std::string("Secondary ad network initialization failed: INVALID_ARGUMENT - ").size());
  EXPECT_FALSE(log.Contains("Secondary ad network initialization complete."));
}

TEST_F(AdsInitializerTest, ReportsAfterTheComponentIsGoneAreNotDelivered) {
  Open("Start");
  // Destroyed after creation has asked the network to start but before the answer is in, so the
  // report finds its listener gone.
  Destroy(&initializer->gameObject());
  Settle();
  EXPECT_TRUE(adnet::SecondaryAdNetwork::IsInitialized()) << "the network still starts";
  EXPECT_FALSE(log.Contains("Secondary ad network initialization complete."));
}

}  // namespace
}  // namespace rv::ads
