// The consent service: the update, the dialog, its answers and errors.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "AdsFixture.h"
#include "platform/ads/ConsentService.h"
#include "platform/core/Input.h"
#include "platform/ui/Button.h"

namespace rv::adnet::test {
namespace {

class ConsentServiceTest : public AdsTest {
 protected:
  // Configure() takes a whole settings object, so this starts from the current one to keep the
  // fixture's delays. Call it before Update(), which is when the service learns the status.
  void Required(bool staysRequired = false) {
    AdSimulationSettings s = sim->Settings();
    s.consentStatusAtStart = ConsentStatus::Required;
    s.consentStaysRequired = staysRequired;
    sim->Configure(s);
  }
  // Makes a callback that notes `what` followed by " ok" or " error". The text is captured by
  // value, so the callback can be told long after this returns.
  ConsentService::Done Noting(const std::string& what) {
    return [this, what](std::optional<FormError> e) { Note(what + (e ? " error" : " ok")); };
  }
  // Runs an update through its full delay. It leaves a note in the journal, which a test must take
  // before comparing later ones.
  void Update() {
    ConsentService::Update({}, Noting("update"));
    RunFor(0.5);
  }
};

TEST_F(ConsentServiceTest, UpdateLearnsTheStatusAfterTheDelay) {
  EXPECT_EQ(ConsentService::Status(), ConsentStatus::Unknown);
  EXPECT_FALSE(ConsentService::IsConsentFormAvailable());
  ConsentService::Update({}, Noting("update"));
  Frames(1);
  EXPECT_TRUE(Take().empty());
  RunFor(0.5);
  EXPECT_EQ(Take(), std::vector<std::string>{"update ok"});
  EXPECT_EQ(ConsentService::Status(), ConsentStatus::NotRequired);
  EXPECT_TRUE(ConsentService::IsConsentFormAvailable());
  // No form needed: dismissed at once, on the next frame, with nothing on screen.
  ConsentService::LoadAndShowConsentFormIfRequired(Noting("form"));
  // The callback is still told when no form is needed, so a game waiting for it can go on.
  EXPECT_FALSE(sim->ConsentDialogShowing());
  Frames(1);
  EXPECT_EQ(Take(), std::vector<std::string>{"form ok"});
}

TEST_F(ConsentServiceTest, ErrorOutcomeFailsTheUpdateAndTheFormLoad) {
  for (const char* unit : {"consent", "all"}) {
    // Setting "all" clears the outcomes of single units, so the second round does not pass because
    // of the first round's "consent" error.
    sim->SetOutcome("all", LoadOutcome::Fill);
    sim->SetOutcome(unit, LoadOutcome::Error);
    ConsentService::Reset();
    Update();
    EXPECT_EQ(Take(), std::vector<std::string>{"update error"}) << unit;
    EXPECT_EQ(ConsentService::Status(), ConsentStatus::Unknown);
    std::optional<FormError> error;
    // Starts as true so that the check below fails if the callback never runs.
    bool form = true;
    ConsentService::LoadConsentForm([&](std::shared_ptr<ConsentForm> f, std::optional<FormError> e) {
      form = f != nullptr;
      error = e;
    });
    RunFor(0.5);
    EXPECT_FALSE(form) << unit;
    EXPECT_TRUE(error.has_value()) << unit;
  }
}

TEST_F(ConsentServiceTest, ARequiredStatusShowsTheDialogAndEitherAnswerObtainsConsent) {
  Required();
  // By key, by a click from a script, or by a finger on the accept button (its centre on 1280x720).
  enum class By { Key, Click, Touch };
  struct Case {
    By by;
    Key key;
    const char* button;
  };
  // Escape and the decline button count as answers too: all five ways must end in Obtained, since
  // the status records that the user answered, not what was chosen.
  for (const Case& c : {Case{By::Key, Key::Return, ""}, Case{By::Key, Key::Escape, ""},
                        Case{By::Click, Key::None, "ConsentDecline"},
                        Case{By::Click, Key::None, "ConsentAccept"}, Case{By::Touch, Key::None, ""}}) {
    ConsentService::Reset();
    Update();
    ASSERT_EQ(ConsentService::Status(), ConsentStatus::Required);
    Take();
    ConsentService::LoadAndShowConsentFormIfRequired(Noting("form"));
    // With the status Required, the dialog is up and input is withheld as soon as the call
    // returns, before another frame runs.
    ASSERT_TRUE(sim->ConsentDialogShowing());
    EXPECT_NE(Find("ConsentDialog"), nullptr);
    EXPECT_TRUE(engine.input().Withheld());
    Frames(1);
    if (c.by == By::Key) {
      engine.input().TapKey(c.key);
    } else if (c.by == By::Click) {
      ASSERT_TRUE(Find(c.button)->GetComponent<Button>()->Click());
    } else {
      engine.input().BeginTouch(0, {470.0f, 242.0f});
      // A frame with the finger down must not answer; lifting it does.
      Frames(1);
      EXPECT_TRUE(sim->ConsentDialogShowing()) << "answered before the finger came up";
      engine.input().EndTouch(0);
    }
    // Leaves time for the input to be read and for the dismissal, which is told on a later frame.
    Frames(2);
    EXPECT_FALSE(sim->ConsentDialogShowing());
    EXPECT_FALSE(engine.input().Withheld());
    EXPECT_EQ(Take(), std::vector<std::string>{"form ok"});
    EXPECT_EQ(ConsentService::Status(), ConsentStatus::Obtained);
    // A later update keeps the answer.
    Update();
    EXPECT_EQ(ConsentService::Status(), ConsentStatus::Obtained);
    Take();
  }
}

TEST_F(ConsentServiceTest, AnsweringWhereConsentStaysRequiredLeavesItRequired) {
  Required(true);
  Update();
  std::shared_ptr<ConsentForm> form;
  // Loads the form without showing it, so the test can hold it and call Show() itself.
  ConsentService::LoadConsentForm(
      [&](std::shared_ptr<ConsentForm> f, std::optional<FormError>) { form = f; });
  RunFor(0.5);
  ASSERT_NE(form, nullptr);
  Take();
  form->Show(Noting("dismissed"));
  ASSERT_TRUE(sim->AnswerConsentDialog(true));
  // The first answer took the dialog down, so a second finds nothing to answer and returns false.
  EXPECT_FALSE(sim->AnswerConsentDialog(true));
  Frames(1);
  EXPECT_EQ(Take(), std::vector<std::string>{"dismissed ok"});
  EXPECT_EQ(ConsentService::Status(), ConsentStatus::Required);
}

TEST_F(ConsentServiceTest, ResetForgetsTheStatus) {
  Update();
  ConsentService::Reset();
  EXPECT_EQ(ConsentService::Status(), ConsentStatus::Unknown);
  // The form's availability goes with the status, so a new update is needed before either is known
  // again.
  EXPECT_FALSE(ConsentService::IsConsentFormAvailable());
}

}  // namespace
}  // namespace rv::adnet::test
