/*
 * Drives LinkOpener with a recording handler in place of the system's, to pin down which addresses
 * reach it and which are refused with a warning. The handler appends to the fixture's list and
 * answers with handlerResult, so a test can see what was passed on and also play a failing system.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/services/LinkOpener.h"

namespace rv {
namespace {

class LinkOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetStderr(false);
    LinkOpener::SetHandler([this](const std::string& url) {
      opened.push_back(url);
      return handlerResult;
    });
  }
  void TearDown() override {
    // The handler captured this fixture, so it must be gone before the fixture is destroyed.
    LinkOpener::SetHandler(nullptr);
    Log::SetStderr(true);
  }

  std::vector<std::string> opened;
  bool handlerResult = true;
  LogCapture log;
};

TEST_F(LinkOpenerTest, OpensWellFormedHttpsAddresses) {
  const std::vector<std::string> good = {
      "https://example.org",
      "https://play.example.com/store/apps/details?id=com.rushvale.game",
      "https://example.org:8443/privacy#top",
      "https://a-b.example.org/path/with%20escape",
  };
  for (const auto& url : good) {
    EXPECT_TRUE(LinkOpener::Open(url)) << url;
    EXPECT_EQ(LinkOpener::LastRequested(), url);
  }
  EXPECT_EQ(opened, good);
}

TEST_F(LinkOpenerTest, RefusesAnythingElseAndLogsIt) {
  // The entry with an explicit length has 20 visible characters, a zero byte and an x, 22 in all;
  // without the length it would end at the zero byte and become a good address.
  const std::vector<std::string> bad = {
      "",
      "https://",
      "http://example.org",
      "HTTPS://example.org",
      "file:///etc/passwd",
      "javascript:alert(1)",
      "https://example.org/a b",
      "https://example.org/\n--flag",
      std::string("https://example.org/\0x", 22),
      "https://example.org/\x7f",
      "https://exa\xc3\xa9mple.org",
      "https://user@example.org",
      "https://example.org:",
      "https://example.org:80a",
      "https://.example.org",
      "https://example..org",
      "https://-example.org",
      "https:///path",
      " https://example.org",
      "https://example.org;rm -rf",
  };
  for (const auto& url : bad) {
    // Emptied each round so that the count below belongs to this address alone.
    log.Clear();
    EXPECT_FALSE(LinkOpener::Open(url)) << url;
    // The last request is remembered even when it is refused.
    EXPECT_EQ(LinkOpener::LastRequested(), url);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1) << url;
  }
  EXPECT_TRUE(opened.empty());
}

TEST_F(LinkOpenerTest, RefusalLogMasksControlCharacters) {
  EXPECT_FALSE(LinkOpener::Open("https://example.org/\nforged line"));
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].text.find('\n'), std::string::npos);
}

TEST_F(LinkOpenerTest, ReportsWhenTheSystemCannotOpen) {
  handlerResult = false;
  EXPECT_FALSE(LinkOpener::Open("https://example.org"));
  // The address did reach the handler once, so the false result comes from the handler and not
  // from the address check.
  EXPECT_EQ(opened.size(), 1u);
}

}  // namespace
}  // namespace rv
