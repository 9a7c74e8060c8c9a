/*
 * Checks how LoadAdsSettings reads a JSON file into an AdsSettings: it returns an empty string on
 * success and the path followed by the fault otherwise. The fixture keeps a scratch folder for the
 * length of a test, and Write turns JSON text into a file there whose path goes to the loader. The
 * loader works on settings the caller has already filled, so the tests preset fields to tell a
 * value read from the file from one that was there before.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "content/AdsSettings.h"

namespace rv::content {
namespace {

class AdsSettingsTest : public ::testing::Test {
 protected:
  AdsSettingsTest() {
    // The process id keeps test programs that run at the same time out of each other's folder.
    dir_ = std::filesystem::temp_directory_path() / ("rv-ads-settings-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  ~AdsSettingsTest() override { std::filesystem::remove_all(dir_); }

  std::string Write(const std::string& text) {
    const std::string path = (dir_ / "ads.json").string();
    // The stream is a temporary, destroyed at the end of this statement, so the text is flushed
    // and the file closed before the loader opens it.
    std::ofstream(path) << text;
    return path;
  }

  std::filesystem::path dir_;
};

TEST_F(AdsSettingsTest, TheShippedFileRunsEverythingInTestMode) {
  const char* source = std::getenv("RUSHVALE_SOURCE_DIR");
  // Must stop the test here, since building a std::string from a null pointer is undefined.
  ASSERT_NE(source, nullptr);
  AdsSettings settings;
  // Set to false first, so that true afterwards can only have come from the file.
  settings.testMode = false;
  ASSERT_EQ(LoadAdsSettings(std::string(source) + "/data/ads.json", settings), "");
  EXPECT_TRUE(settings.testMode);
  EXPECT_TRUE(settings.appOpenTestMode);
  EXPECT_TRUE(settings.secondaryTestMode);
  EXPECT_NE(settings.rewardedPlacement, settings.carVideoPlacement)
      << "the orchestrator's fallback and the garage's car video must not use up each other's video";
  EXPECT_EQ(settings.simulation.consentStatusAtStart, adnet::ConsentStatus::NotRequired);
}

TEST_F(AdsSettingsTest, FieldsLeftOutKeepTheirDefaultsAndGivenOnesAreRead) {
  AdsSettings settings;
  ASSERT_EQ(LoadAdsSettings(Write(R"({"primary": {"testMode": false, "rewardedId": "unit/r"},
      "simulation": {"loadDelaySeconds": 2, "consent": {"statusAtStart": "required", "staysRequired": true}}})"),
                            settings),
            "");
  EXPECT_FALSE(settings.testMode);
  EXPECT_EQ(settings.rewardedId, "unit/r");
  // Compared with a fresh AdsSettings instead of a literal, so changing a default does not break
  // this test.
  EXPECT_EQ(settings.interstitialId, AdsSettings{}.interstitialId);
  EXPECT_FLOAT_EQ(settings.simulation.loadDelaySeconds, 2.0f);
  EXPECT_EQ(settings.simulation.consentStatusAtStart, adnet::ConsentStatus::Required);
  EXPECT_TRUE(settings.simulation.consentStaysRequired);
  EXPECT_FLOAT_EQ(settings.simulation.adLengthSeconds, AdsSettings{}.simulation.adLengthSeconds);
}

TEST_F(AdsSettingsTest, ABadFieldNamesTheFileAndTheFieldAndChangesNothing) {
  struct Case {
    std::string json;
    std::string error;
  };
  const std::vector<Case> cases = {
      {R"({"primary": {"testMode": "yes"}})", "primary.testMode: must be true or false"},
      {R"({"primary": {"interstitialId": ""}})", "primary.interstitialId: must not be empty"},
      {R"({"secondary": {"gameId": 5}})", "secondary.gameId: must be a string"},
      {R"({"simulation": {"loadDelaySeconds": -1}})", "simulation.loadDelaySeconds: must be from 0 to 60"},
      {R"({"simulation": {"consent": {"statusAtStart": "maybe"}}})",
       "simulation.consent.statusAtStart: must be unknown, notRequired, required or obtained"},
      {R"({"simulation": []})", "simulation: must be an object"},
      {R"([1, 2])", "must hold an object"},
      {R"({"primary": )", "is not valid JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    AdsSettings settings;
    // No case gives a rewardedId, so the value survives only if a failed load also refrains from
    // resetting the settings to their defaults.
    settings.rewardedId = "kept";
    const std::string path = Write(c.json);
    EXPECT_EQ(LoadAdsSettings(path, settings), path + ": " + c.error);
    EXPECT_EQ(settings.rewardedId, "kept");
  }
  AdsSettings settings;
  EXPECT_EQ(LoadAdsSettings((dir_ / "missing.json").string(), settings),
            (dir_ / "missing.json").string() + ": cannot be read");
}

}  // namespace
}  // namespace rv::content
