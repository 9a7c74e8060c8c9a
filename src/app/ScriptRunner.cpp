/*
 * Plays a session script against a running game, one command a line, and stops at the first line
 * that fails. RunText splits a line into words and Execute hands them to one handler, which
 * returns an empty string on success or the reason for the failure; RunText puts the file name,
 * line number and source line in front of that reason and keeps it in error_. Commands such as
 * key, tilt or focus leave input for later frames, while frames, wait, hold, tap, mouse and launch
 * run frames of a fixed length through RunFrames. Between lines the runner carries the log
 * position reached by `expect log`, the settings in force and the offscreen view made for
 * screenshots.
 */
#include "app/ScriptRunner.h"

#include "app/PlayerSettings.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <glm/gtc/quaternion.hpp>
#include <iomanip>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "app/GameView.h"
#include "app/ReplayPlayer.h"
#include "app/UiElements.h"
#include "content/RaceScene.h"
#include "platform/ads/AdNetworkSimulator.h"
#include "platform/core/Collider.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/LocalClock.h"
#include "platform/physics/CarController.h"
#include "platform/physics/Rigidbody.h"
#include "platform/racing/CarRescue.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"
#include "race/RaceRecorder.h"
#include "race/RaceSession.h"
#include "race/RaceStandings.h"
#include "race/RacerSlots.h"

namespace rv::app {

namespace {

// Guards against a typo such as `frames 6000000000` hanging a CI run for hours.
constexpr long kMaxFrames = 10'000'000;
// One day, 86400 s. At 60 frames a second that is 5,184,000 frames, so the longest wait stays
// below kMaxFrames at that rate.
constexpr double kMaxSeconds = 24.0 * 3600.0;

using Words = std::vector<ScriptToken>;

// The whole text has to be the number: for "12x" the parse stops at the x and ptr falls short of
// end. from_chars skips no spaces and takes no plus sign, so "+5" is refused too, and a value too
// large for long comes back as an error in ec.
bool ParseInt(std::string_view text, long& out) {
  if (text.empty()) {
    return false;
  }
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

// Takes what strtod takes, exponents included, as long as nothing is left over. `out` may have
// been written even when the result is false, so callers use it after a true result.
bool ParseNumber(std::string_view text, double& out) {
  if (text.empty()) {
    return false;
  }
  // strtod reads up to a terminating zero, which a string_view need not have, hence the copy.
  std::string copy(text);
  char* end = nullptr;
  out = std::strtod(copy.c_str(), &end);
  // "inf", "nan" and an overflowing "1e999" are read by strtod without leftovers; the finite test
  // is what refuses them, so range checks in the callers need not think of NaN.
  return end == copy.c_str() + copy.size() && std::isfinite(out);
}

std::string Quote(std::string_view text) {
  // Appended into one buffer: GCC 12 at -O3 misreads `"'" + std::string(text)` (inserting at the
  // front of a temporary) as an overlapping copy and warns with -Wrestrict.
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '\'';
  quoted += text;
  quoted += '\'';
  return quoted;
}

std::string FormatNumber(double value) {
  std::ostringstream s;
  s << std::setprecision(9) << value;
  return s.str();
}

std::string Expected(std::string_view expected, std::string_view found) {
  return "expected " + std::string(expected) + ", found " + std::string(found);
}

// The usage text is put between backticks here. A caller with two forms to offer therefore closes
// and reopens them inside its own text, as in "A` or `B".
std::string WrongArguments(std::string_view usage) {
  return "expected `" + std::string(usage) + "`";
}

std::string ObjectMissing(std::string_view name) {
  return Expected("an object named " + Quote(name), "none");
}

}  // namespace

ScriptRunner::ScriptRunner(Game& game, const LogCapture& log, std::ostream& out, int fps)
    : game_(game), out_(out), fps_(fps), log_(log) {
  LocalClock& clock = game_.engine().clock();
  // A clock that is simulated already keeps the date it was given; a clock still following the
  // machine is frozen at its present moment.
  if (!clock.IsSimulated()) {
    // From here on the calendar moves with the script's frames, not with the machine.
    clock.Set(clock.Now());
  }
}

// Returns kUnreadableScript when the file cannot be read, otherwise what RunText returns: 0 for a
// script that ran through, 1 for one that stopped at a failing line. In both failing cases error_
// holds the message.
int ScriptRunner::RunFile(const std::string& path) {
  // A directory opens as a stream that reads nothing, which would pass as an empty script.
  std::error_code ec;
  // The overload with an error code is used so that a missing path or a denied directory gives
  // false instead of an exception.
  if (!std::filesystem::is_regular_file(path, ec)) {
    error_ = path + ": cannot read the script: " +
             (std::filesystem::is_directory(path, ec) ? "it is a directory" : "it is not a readable file");
    return kUnreadableScript;
  }
  // Opened as binary, so the bytes arrive as they are in the file on each platform; RunText takes
  // off the carriage returns itself.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  if (in) {
    text << in.rdbuf();
  }
  // The input stream is tested, not `text`: copying an empty file sets the fail bit of the stream
  // written to, and an empty script is a valid one that does nothing.
  if (!in || in.bad()) {
    error_ = path + ": cannot read the script";
    return kUnreadableScript;
  }
  return RunText(text.str(), path);
}

// Lines before a failing one have had their effect on the game and are not undone; lines after it
// are not run.
int ScriptRunner::RunText(std::string_view text, const std::string& fileName) {
  error_.clear();
  int number = 0;
  std::size_t start = 0;
  // The comparison includes the end of the text, so an empty text counts as one empty line and
  // "a\n" as two, the second empty. Empty lines are harmless and keep the numbering in step with
  // the file.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    std::string_view line = text.substr(start, end - start);
    // Files with Windows line ends leave a carriage return before the newline, which would
    // otherwise become part of the last word.
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    ++number;
    start = end + 1;

    Words words;
    std::string problem;
    // When the split fails, `problem` already holds the reason, so both kinds of failure are
    // reported by the same code below. A blank line or one holding just a comment has no words and
    // must not reach Execute, which reads words[0] unchecked.
    if (SplitScriptLine(line, words, problem)) {
      problem = words.empty() ? std::string() : Execute(words);
    }
    if (!problem.empty()) {
      error_ = fileName + ":" + std::to_string(number) + ": " + std::string(line) + ": " + problem;
      return 1;
    }
    if (end == text.size()) {
      break;
    }
  }
  return 0;
}

// Needs at least one word. The handlers get the command word as well, so their first argument is
// words[1] and their size checks count the command.
std::string ScriptRunner::Execute(const Words& words) {
  const std::string& command = words[0].text;
  // Quotes mark a value, so "wait" in quotes at the start of a line is not taken for the command.
  if (words[0].quoted) {
    return "a line starts with a command, found the string " + Quote(command);
  }
  if (command == "scene") {
    return DoScene(words);
  }
  if (command == "frames") {
    return DoFrames(words);
  }
  if (command == "wait") {
    return DoWait(words);
  }
  if (command == "click") {
    return DoClick(words);
  }
  if (command == "call") {
    return DoCall(words);
  }
  if (command == "key") {
    return DoKey(words);
  }
  if (command == "hold") {
    return DoHold(words);
  }
  if (command == "trigger") {
    return DoTrigger(words);
  }
  if (command == "clock") {
    return DoClock(words);
  }
  if (command == "prefs") {
    return DoPrefs(words);
  }
  if (command == "expect") {
    return DoExpect(words);
  }
  if (command == "print") {
    return DoPrint(words);
  }
  if (command == "autopilot") {
    return DoAutopilot(words);
  }
  if (command == "handdrive") {
    return DoHandDrive(words);
  }
  if (command == "launch") {
    return DoLaunch(words);
  }
  if (command == "tilt") {
    return DoTilt(words);
  }
  if (command == "stick") {
    return DoStick(words);
  }
  if (command == "focus") {
    return DoFocus(words);
  }
  if (command == "screenshot") {
    return DoScreenshot(words);
  }
  // Two commands share one handler, which looks at words[0] again to tell a finger from the mouse.
  if (command == "tap" || command == "mouse") {
    return DoPointer(words);
  }
  if (command == "ads") {
    return DoAds(words);
  }
  if (command == "replay") {
    return DoReplay(words);
  }
  if (command == "settings") {
    return DoSettings(words);
  }
  return "unknown command " + Quote(command);
}

// A count of 0 runs nothing. fps_ must not be 0, since the frame length is its inverse.
void ScriptRunner::RunFrames(long count) {
  // The frame length comes from fps_ and not from a clock: at 60 the engine is told 1/60 s a frame
  // however long the machine needs, so a script takes the same steps on a slow machine as on a
  // fast one.
  const double frame = 1.0 / fps_;
  for (long i = 0; i < count; ++i) {
    game_.engine().Frame(frame);
    ++framesRun_;
  }
}

// Rounds up, so that at least the time asked for goes by: 0.01 s at 60 frames a second is 0.6 of a
// frame and gives 1. For 0 s the ceiling of -0.000001 is 0, and no frame is run.
long ScriptRunner::FramesFor(double seconds) const {
  // The small allowance keeps `wait 0.5` at 30 frames although 0.5 * 60 is not exact in binary.
  return static_cast<long>(std::ceil(seconds * fps_ - 1e-6));
}

std::string ScriptRunner::DoScene(const Words& words) {
  if (words.size() != 2) {
    return WrongArguments("scene NAME");
  }
  // A negative index means the build has no such scene. Asking first makes a misspelt name fail
  // here, with the present scene still loaded.
  if (game_.engine().scenes().BuildIndexOf(words[1].text) < 0) {
    return Expected("a scene named " + Quote(words[1].text), "none in the build");
  }
  game_.engine().LoadSceneNow(words[1].text);
  return {};
}

std::string ScriptRunner::DoFrames(const Words& words) {
  long count = 0;
  if (words.size() != 2 || !ParseInt(words[1].text, count)) {
    return WrongArguments("frames N");
  }
  // A number out of range gets a message of its own, apart from the usage text for something that
  // is not a whole number. 0 is accepted.
  if (count < 0 || count > kMaxFrames) {
    return Expected("from 0 to " + std::to_string(kMaxFrames) + " frames", words[1].text);
  }
  RunFrames(count);
  return {};
}

std::string ScriptRunner::DoWait(const Words& words) {
  double seconds = 0.0;
  if (words.size() != 2 || !ParseNumber(words[1].text, seconds)) {
    return WrongArguments("wait SECONDS");
  }
  // Tested before FramesFor turns the product into a long, because converting a double too large
  // for that type is undefined.
  if (seconds < 0.0 || seconds > kMaxSeconds) {
    return Expected("from 0 to " + FormatNumber(kMaxSeconds) + " seconds", words[1].text);
  }
  RunFrames(FramesFor(seconds));
  return {};
}

// Calls the button's Click directly instead of sending pointer input, and runs no frame. What the
// click sets going over time needs a `frames` or `wait` line after it; `tap` and `mouse click` are
// the commands that go through the input.
std::string ScriptRunner::DoClick(const Words& words) {
  if (words.size() != 2) {
    return WrongArguments("click NAME");
  }
  // Inactive objects are searched too, so that the message can tell an object that is hidden from
  // one that does not exist.
  GameObject* object = game_.engine().world().FindByNameIncludingInactive(words[1].text);
  if (object == nullptr) {
    return ObjectMissing(words[1].text);
  }
  if (!object->ActiveInHierarchy()) {
    return Expected(Quote(words[1].text) + " to be active", "it inactive");
  }
  Button* button = object->GetComponent<Button>();
  if (button == nullptr) {
    return Expected("a button on " + Quote(words[1].text), "none");
  }
  // A false result means the button did not take the click, which fails the line instead of
  // passing in silence.
  if (!button->Click()) {
    return Expected("the button " + Quote(words[1].text) + " to take the click", "it not interactable");
  }
  return {};
}

// Calls an operation of a component by name, as in `call TYPE.OPERATION 3`. It picks the
// component, looks up the operation, chooses a type for the argument from how it is written, and
// has ConvertArg fit it to what the operation takes.
std::string ScriptRunner::DoCall(const Words& words) {
  if (words.size() != 2 && words.size() != 3) {
    return WrongArguments("call TYPE.OPERATION [ARG]");
  }
  const std::string& target = words[1].text;
  // The first dot separates the two, so a further dot would belong to the operation's name. With
  // nothing before or after the dot the line is refused.
  std::size_t dot = target.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == target.size()) {
    return WrongArguments("call TYPE.OPERATION [ARG]");
  }
  std::string type = target.substr(0, dot);
  std::string operation = target.substr(dot + 1);

  // The live component the player would be using: an active one first, else any that still exists.
  Component* chosen = nullptr;
  // Goes through the objects in the world's order, so with several active components of the type
  // the first one found is used.
  for (GameObject* object : game_.engine().world().Objects()) {
    // Objects due to be destroyed are still in the list at this point; a call must not land on one
    // of them.
    if (object->DestroyPending()) {
      continue;
    }
    for (const auto& c : object->Components()) {
      if (c->Destroyed() || type != c->TypeName()) {
        continue;
      }
      // An active component wins at once, even over an inactive one remembered earlier.
      if (c->IsActiveAndEnabled()) {
        chosen = c.get();
        break;
      }
      // The first inactive match is the fallback; later inactive ones do not replace it.
      if (chosen == nullptr) {
        chosen = c.get();
      }
    }
    // The break above leaves the loop over one object's components; this one ends the search
    // through the objects. A fallback alone does not end it, as an active component may still
    // follow.
    if (chosen != nullptr && chosen->IsActiveAndEnabled()) {
      break;
    }
  }
  if (chosen == nullptr) {
    return Expected("a live " + type + " component", "none");
  }
  const OperationInfo* info = chosen->Operations().Find(operation);
  if (info == nullptr) {
    std::string names;
    // The message lists the operations the component has, so that a misspelt name can be put right
    // from the output.
    for (const OperationInfo& op : chosen->Operations().All()) {
      names += (names.empty() ? "" : ", ") + op.name;
    }
    return Expected("an operation " + Quote(operation) + " on " + type,
                    names.empty() ? "it has none" : "only " + names);
  }

  OpArg arg;
  if (words.size() == 3) {
    const ScriptToken& word = words[2];
    long asInt = 0;
    double asNumber = 0.0;
    // The spelling decides the type. A bare whole number within 32 bits becomes an int; a bare
    // number such as 0.5 becomes a float when the operation takes one; the rest stays text. So 5
    // is an int and "5" in quotes a string, and 0.5 for an operation taking no float is passed on
    // as text.
    if (!word.quoted && ParseInt(word.text, asInt) && asInt >= INT32_MIN && asInt <= INT32_MAX) {
      arg = static_cast<int>(asInt);
    } else if (!word.quoted && info->arg == OpArgKind::Float && ParseNumber(word.text, asNumber)) {
      arg = static_cast<float>(asNumber);
    } else {
      arg = word.text;
    }
  }
  OpArg converted;
  // Has the last word on whether the argument suits the operation. It also runs when no argument
  // was written: `arg` is then in its default state, and an operation that needs a value can be
  // refused here.
  if (!ConvertArg(arg, info->arg, converted)) {
    return Expected(
        type + "." + info->name + " to take " + (words.size() == 3 ? Quote(words[2].text) : "no argument"),
        std::string("it takes ") + OpArgKindName(info->arg));
  }
  if (!chosen->CallOperation(operation, converted)) {
    return Expected(type + "." + operation + " to run", "it failed (see the log)");
  }
  return {};
}

std::string ScriptRunner::DoKey(const Words& words) {
  if (words.size() != 2) {
    return WrongArguments("key KEY");
  }
  Key key = KeyFromName(words[1].text);
  if (key == Key::None) {
    return Expected("a key name such as Escape, Up, Space or A", Quote(words[1].text));
  }
  // No frame is run here, so the game meets the tap in the frames of a later command.
  game_.engine().input().TapKey(key);
  return {};
}

// Unlike `key`, this runs the frames itself and comes back with the key released.
std::string ScriptRunner::DoHold(const Words& words) {
  double seconds = 0.0;
  if (words.size() != 3 || !ParseNumber(words[2].text, seconds)) {
    return WrongArguments("hold KEY SECONDS");
  }
  Key key = KeyFromName(words[1].text);
  if (key == Key::None) {
    return Expected("a key name such as Escape, Up, Space or A", Quote(words[1].text));
  }
  if (seconds < 0.0 || seconds > kMaxSeconds) {
    return Expected("from 0 to " + FormatNumber(kMaxSeconds) + " seconds", words[2].text);
  }
  InputState& input = game_.engine().input();
  input.PressKey(key);
  // At least one frame, so that `hold Up 0` still has the key down for a frame; pressed and
  // released with none between, it would not be held in a frame at all.
  RunFrames(std::max(1L, FramesFor(seconds)));
  // The release comes after the last of these frames, so the game finds the key up in the next
  // frame that a later command runs.
  input.ReleaseKey(key);
  return {};
}

// Raises the trigger's enter event by hand between two existing colliders. Nothing is moved and no
// frame is run, so a checkpoint can be passed without driving there.
std::string ScriptRunner::DoTrigger(const Words& words) {
  if (words.size() != 3) {
    return WrongArguments("trigger NAME TAG");
  }
  World& world = game_.engine().world();
  GameObject* object = world.FindByNameIncludingInactive(words[1].text);
  if (object == nullptr) {
    return ObjectMissing(words[1].text);
  }
  if (!object->ActiveInHierarchy()) {
    return Expected("the trigger " + Quote(words[1].text) + " to be active", "it inactive");
  }
  Collider* trigger = nullptr;
  // An object may carry several colliders; the first enabled one marked as a trigger is taken.
  for (Collider* c : object->GetComponents<Collider>()) {
    if (c->isTrigger && c->Enabled()) {
      trigger = c;
      break;
    }
  }
  if (trigger == nullptr) {
    return Expected("a trigger collider on " + Quote(words[1].text), "none");
  }
  Collider* other = nullptr;
  // Among the objects with the tag, the first active one that has an enabled collider stands for
  // the one entering. Tagged objects without a usable collider are passed over, and it does not
  // matter whether the collider found is a trigger itself.
  for (GameObject* tagged : world.FindAllByTag(words[2].text)) {
    if (!tagged->ActiveInHierarchy()) {
      continue;
    }
    for (Collider* c : tagged->GetComponents<Collider>()) {
      if (c->Enabled()) {
        other = c;
        break;
      }
    }
    if (other != nullptr) {
      break;
    }
  }
  if (other == nullptr) {
    return Expected("an active object tagged " + Quote(words[2].text) + " with a collider", "none");
  }
  // The order of the arguments counts: first the trigger, then what enters it.
  world.RaiseTriggerEnter(*trigger, *other);
  return {};
}

std::string ScriptRunner::DoAutopilot(const Words& words) {
  if (words.size() != 2 || (words[1].text != "on" && words[1].text != "off")) {
    return WrongArguments("autopilot on|off");
  }
  // False here means there was no player's car to hand over, which happens outside a race.
  if (!content::SetAutopilot(game_.engine().world(), words[1].text == "on")) {
    return Expected("a player car racing", "none in this scene");
  }
  return {};
}

std::string ScriptRunner::DoHandDrive(const Words& words) {
  if (words.size() != 2 || (words[1].text != "on" && words[1].text != "off" && words[1].text != "steer")) {
    return WrongArguments("handdrive on|off|steer");
  }
  // The three words become two flags: `on` gives true and true, `steer` true and false, `off`
  // false and false.
  if (!content::SetHandDriver(game_.engine().world(), words[1].text != "off", words[1].text == "on")) {
    return Expected("a player car racing", "none in this scene");
  }
  return {};
}

// Plays a recording to its end inside this one command and fails when the race run again differs
// from the recorded one. The input and the scene from before are put back in either case.
std::string ScriptRunner::DoReplay(const Words& words) {
  if (words.size() != 2) {
    return WrongArguments("replay FILE|last");
  }
  // `last` is a keyword here with or without quotes, so a file of that name needs a path such as
  // ./last.
  const std::string path = words[1].text == "last" ? race::RaceRecorder::LastSaved() : words[1].text;
  if (path.empty()) {
    return Expected("a race kept as a recording in this run", "none");
  }
  ReplayFile file;
  // The file is read before the game is touched, so an unreadable recording leaves the scene and
  // the input as they were.
  if (std::string error = ReadReplay(path, file); !error.empty()) {
    return Quote(path) + ": " + error;
  }
  // The script's own keys and pointer come back once the recording has had the input.
  const InputFrame before = game_.engine().input().CaptureFrame();
  // The name is copied now, because the playback changes the active scene.
  const std::string screen = game_.engine().scenes().GetActiveScene().name;
  ReplayOutcome outcome = PlayReplay(game_, file);
  game_.engine().input().RestoreFrame(before);
  // The playback leaves nothing behind: the screen it was asked from is built again.
  if (!screen.empty()) {
    game_.engine().LoadSceneNow(screen);
  }
  // Looked at after the input and the screen are back, so a refused recording leaves the script
  // where it was, as a played one does.
  if (!outcome.refused.empty()) {
    return Quote(path) + ": " + outcome.refused;
  }
  // The result is written even when the races differ, so that the output shows what the second run
  // came to; the flush puts it out before a failure is reported.
  out_ << QuickRaceJson(outcome.result) << '\n' << std::flush;
  if (!outcome.Matched()) {
    return Expected("the race the recording holds", "a race differing from frame " +
                                                        std::to_string(outcome.firstDifferentFrame) + " (" +
                                                        outcome.difference + ")");
  }
  return {};
}

std::string ScriptRunner::DoTilt(const Words& words) {
  double x = 0.0;
  // The range is part of the same test as the form, and the square root below depends on it:
  // beyond 1 it would be taken of a negative number.
  if (words.size() != 2 || !ParseNumber(words[1].text, x) || x < -1.0 || x > 1.0) {
    return "expected `tilt X` with X from -1 (left) to 1 (right)";
  }
  // The device held flat in landscape and rolled: gravity moves from its -z axis into its x axis.
  const float sideways = static_cast<float>(x);
  // The second part is chosen to keep the vector at length 1, as gravity alone would be: a tilt of
  // 0.6 gives z = -0.8, 0 gives -1, and 1 in either direction gives 0.
  game_.engine().input().SetAcceleration({sideways, 0.0f, -std::sqrt(1.0f - sideways * sideways)});
  return {};
}

std::string ScriptRunner::DoStick(const Words& words) {
  double x = 0.0;
  if (words.size() != 2 || !ParseNumber(words[1].text, x) || x < -1.0 || x > 1.0) {
    return "expected `stick X` with X from -1 (full left) to 1 (full right)";
  }
  // Sets the axis and runs no frame, so the steering shows in the frames of later commands.
  game_.engine().input().SetGamepadAxis(GamepadAxis::LeftX, static_cast<float>(x));
  return {};
}

std::string ScriptRunner::DoFocus(const Words& words) {
  if (words.size() != 2 || (words[1].text != "lost" && words[1].text != "gained")) {
    return WrongArguments("focus lost|gained");
  }
  // As the window reports it: the next frame sees it.
  game_.engine().input().SetFocused(words[1].text == "gained");
  return {};
}

std::string ScriptRunner::DoScreenshot(const Words& words) {
  if (words.size() != 2 || words[1].text.empty()) {
    return WrongArguments("screenshot FILE");
  }
  // The view is kept after the first use, so later screenshots skip the setup. It also keeps the
  // size it was opened with.
  if (view_ == nullptr) {
    // Made at the first screenshot: a script that takes none needs no GL at all.
    const InputState& input = game_.engine().input();
    GameView::Config config;
    // The player's settings as the script has them, at the size the script lays its screens out
    // for; the view remembers nothing itself (the runner writes the file).
    config.display = settings_;
    // These follow the copy of settings_ and override it. The picture has the script's screen
    // size, no wait for a display, and no frame counter, whose digits would depend on the speed of
    // the machine.
    config.display.fullscreen = false;
    config.display.width = input.ScreenWidth();
    config.display.height = input.ScreenHeight();
    config.display.vsync = false;
    config.display.showFps = false;
    // A preset in force for this run goes in beside the player's own settings. After the view is
    // open, a change of quality reaches it through ChangeSetting.
    config.quality = quality_;
    config.offscreen = true;
    view_ = std::make_unique<GameView>();
    if (std::string error = view_->Open(config, game_.engine()); !error.empty()) {
      // A view that failed to open is dropped, so that the next screenshot tries again from the
      // beginning instead of drawing into it.
      view_.reset();
      return "cannot take a screenshot: " + error;
    }
  }
  if (std::string error = view_->Screenshot(words[1].text); !error.empty()) {
    return "cannot take a screenshot: " + error;
  }
  return {};
}

namespace {

// No value means the file could not be opened, which is kept apart from an empty file's empty
// string: ExpectSettings counts a file that came into being as a change.
std::optional<std::string> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/// A script's word as a settings value: a quoted string as it is, a bare word as JSON when it reads
/// as JSON (true, 30, 0.5) and as a string otherwise (low, none).
nlohmann::ordered_json SettingValue(const ScriptToken& word) {
  // Quotes keep a value as text: "30" stays a string where a bare 30 becomes a number.
  if (word.quoted) {
    return word.text;
  }
  // The false turns exceptions off, so text that is not JSON comes back as a discarded value and
  // is then used as a string.
  nlohmann::ordered_json v = nlohmann::ordered_json::parse(word.text, nullptr, false);
  return v.is_discarded() ? nlohmann::ordered_json(word.text) : v;
}

}  // namespace

// Has to be called before the script runs: the bytes read here are what `expect settings file`
// compares with later. An empty `dir` means that settings stay in memory and no file is read or
// written.
void ScriptRunner::UseSettings(const DisplaySettings& settings, const std::string& dir,
                               std::optional<GraphicsQuality::Preset> quality) {
  settings_ = settings;
  settingsDir_ = dir;
  quality_ = quality;
  settingsFileAtStart_ = dir.empty() ? std::nullopt : FileBytes(dir + "/" + DisplaySettings::kFileName);
}

std::string ScriptRunner::DoSettings(const Words& words) {
  // As the settings screen does it: one setting changed, applied and, when it differs, kept.
  if (words.size() != 3) {
    return WrongArguments("settings KEY VALUE");
  }
  return ChangeSetting(words[1].text, SettingValue(words[2]));
}

// Returns an empty string when the setting was taken or was in force already. The value goes
// through a copy first, so one that Set refuses leaves settings_, the race and the file untouched.
std::string ScriptRunner::ChangeSetting(const std::string& key, const nlohmann::ordered_json& value) {
  DisplaySettings changed = settings_;
  if (std::string error = changed.Set(key, value); !error.empty()) {
    return error;
  }
  // What the race and the mix run with follows at once, as it does in a window, even where the file
  // has the value already (a command line's choice in force over it); the rest stays as it is in
  // force, so that the command line's other choices last the run.
  if (player_settings::IsPlayerSetting(key)) {
    player_settings::Change(key, value, game_.session());
  }
  if (key == "quality") {
    // The player's quality replaces the run's own (--quality), in the next screenshot's view too.
    quality_.reset();
    if (view_ != nullptr) {
      // Only what shows in a screenshot matters to the offscreen view, which has no full screen to go
      // to and no display to wait for.
      view_->ChangeSetting(key, value);
    }
  }
  // Nothing differs, so nothing is written and the file keeps its bytes, which `expect settings
  // file unchanged` can then confirm.
  if (changed == settings_) {
    return {};
  }
  // In force before the save is tried, so a failed save still leaves the new value for the rest of
  // the run.
  settings_ = changed;
  if (!settingsDir_.empty()) {
    std::error_code ec;
    // The error code is there to avoid an exception, and its value is not looked at: without the
    // directory the save below fails and reports it.
    std::filesystem::create_directories(settingsDir_, ec);
    if (std::string error = settings_.Save(settingsDir_); !error.empty()) {
      return "the settings were not saved: " + error;
    }
  }
  return {};
}

std::string ScriptRunner::ExpectSettings(const Words& words) {
  // In quotes, "file" is taken as the name of a setting instead of choosing this form.
  if (words.size() == 4 && words[2].text == "file" && !words[2].quoted) {
    const std::string& want = words[3].text;
    if (want != "unchanged" && want != "changed") {
      return Expected("unchanged or changed", Quote(want));
    }
    const std::optional<std::string> now =
        settingsDir_.empty() ? std::nullopt : FileBytes(settingsDir_ + "/" + DisplaySettings::kFileName);
    // Two missing files compare equal, so with none at the start and none now the file counts as
    // unchanged. A file created or removed since then counts as changed.
    const bool same = now == settingsFileAtStart_;
    // Fails when the comparison and the wish disagree: different bytes with `changed` wanted give
    // false against false, and the line passes.
    if (same != (want == "unchanged")) {
      return Expected("settings.json " + want + " since the start",
                      same ? std::string("the same bytes") : std::string("other bytes"));
    }
    return {};
  }
  if (words.size() != 4) {
    return WrongArguments("expect settings KEY VALUE` or `expect settings file unchanged|changed");
  }
  const nlohmann::ordered_json found = settings_.Get(words[2].text);
  if (!DisplaySettings::IsSetting(words[2].text)) {
    return "'" + words[2].text + "' is not a setting";
  }
  const nlohmann::ordered_json want = SettingValue(words[3]);
  // Compared as JSON, so the type counts: the string "30" is not the number 30, though 30 and 30.0
  // are equal.
  if (found != want) {
    return Expected(want.dump(), found.dump());
  }
  return {};
}

std::string ScriptRunner::DoPointer(const Words& words) {
  // `tap X Y`: a finger down for one frame and up on the next; `mouse click X Y`: the same with the
  // mouse, which moves there first. Pixels from the bottom-left corner of the screen.
  const bool tap = words[0].text == "tap";
  // Where X stands among the words: 1 in `tap X Y`, 2 in `mouse click X Y`. Y follows it, so the
  // line has three or four words.
  const std::size_t at = tap ? 1 : 2;
  double x = 0.0;
  double y = 0.0;
  // The count is tested first, which makes the reads of words[1] and of both coordinates valid.
  if (words.size() != at + 2 || (!tap && words[1].text != "click") || !ParseNumber(words[at].text, x) ||
      !ParseNumber(words[at + 1].text, y)) {
    return WrongArguments(tap ? "tap X Y" : "mouse click X Y");
  }
  InputState& input = game_.engine().input();
  const glm::vec2 point{static_cast<float>(x), static_cast<float>(y)};
  if (tap) {
    input.BeginTouch(0, point);
    // The frame between down and up is what lets the game see the press; both changes before the
    // same frame would leave no frame with the finger down.
    RunFrames(1);
    input.EndTouch(0);
  } else {
    // Moved before the press, so that the press happens at the new point and not where the mouse
    // was before.
    input.SetMousePosition(point);
    input.PressMouse(0);
    RunFrames(1);
    input.ReleaseMouse(0);
  }
  // A second frame has the game deal with the release before the next command looks at the
  // outcome.
  RunFrames(1);
  return {};
}

std::string ScriptRunner::DoAds(const Words& words) {
  // `ads UNIT fill|nofill|error`: how the simulated networks answer the next loads of UNIT (a unit
  // id, a placement, "consent" or "all"); `ads show complete|skip|fail`: end the ad on screen.
  if (words.size() != 3) {
    return WrongArguments("ads UNIT fill|nofill|error  or  ads show complete|skip|fail");
  }
  adnet::AdNetworkSimulator* networks = adnet::AdNetworkSimulator::Instance();
  if (networks == nullptr) {
    return "the ad networks are not running";
  }
  const std::string& what = words[2].text;
  // In quotes, "show" is a unit's name, so a unit called that can still be given an outcome.
  if (words[1].text == "show" && !words[1].quoted) {
    adnet::ShowEnd how = adnet::ShowEnd::Completed;
    if (what == "complete") {
      how = adnet::ShowEnd::Completed;
    } else if (what == "skip") {
      how = adnet::ShowEnd::Skipped;
    } else if (what == "fail") {
      how = adnet::ShowEnd::Failed;
    } else {
      return Expected("complete, skip or fail", Quote(what));
    }
    // Fails without an ad to end, so a script that expected one does not run on unnoticed.
    if (!networks->EndShowing(how)) {
      return Expected("an ad on screen", "none");
    }
    return {};
  }
  adnet::LoadOutcome outcome = adnet::LoadOutcome::Fill;
  if (what == "fill") {
    outcome = adnet::LoadOutcome::Fill;
  } else if (what == "nofill") {
    outcome = adnet::LoadOutcome::NoFill;
  } else if (what == "error") {
    outcome = adnet::LoadOutcome::Error;
  } else {
    return Expected("fill, nofill or error", Quote(what));
  }
  // Concerns loads still to come, so the line belongs before the step that makes the game ask for
  // an ad.
  networks->SetOutcome(words[1].text, outcome);
  return {};
}

// Moves the calendar alone: no frames are run and the engine's own time stands still, so a day can
// pass between two frames.
std::string ScriptRunner::DoClock(const Words& words) {
  LocalClock& clock = game_.engine().clock();
  if (words.size() == 3 && words[1].text == "set") {
    auto when = LocalDateTime::ParseIso(words[2].text);
    if (!when) {
      return Expected("a date and time YYYY-MM-DDTHH:MM:SS", Quote(words[2].text));
    }
    clock.Set(*when);
    return {};
  }
  double seconds = 0.0;
  if (words.size() == 3 && words[1].text == "advance") {
    if (!ParseNumber(words[2].text, seconds)) {
      return Expected("a number of seconds", Quote(words[2].text));
    }
    // The calendar's dates have four-digit years; beyond them its arithmetic is meaningless.
    static const double kEarliest = static_cast<double>(LocalDateTime{0, 1, 1, 0, 0, 0}.SecondsSinceEpoch());
    static const double kLatest =
        static_cast<double>(LocalDateTime{9999, 12, 31, 23, 59, 59}.SecondsSinceEpoch());
    // Worked out in doubles before the clock is touched, so that a number like 1e300 is refused by
    // the comparison instead of overflowing the calendar's integers. Negative seconds are accepted
    // and take the clock back.
    const double target = static_cast<double>(clock.Now().SecondsSinceEpoch()) + seconds;
    if (target < kEarliest || target > kLatest) {
      return Expected("a number of seconds that keeps the clock within the years 0000 to 9999",
                      Quote(words[2].text));
    }
    clock.Advance(seconds);
    return {};
  }
  return WrongArguments("clock set YYYY-MM-DDTHH:MM:SS` or `clock advance SECONDS");
}

// Writes straight into the game's store. The type is named in the script because the store keeps
// it with the value, and ExpectPrefs compares by it.
std::string ScriptRunner::DoPrefs(const Words& words) {
  PreferenceStore& store = game_.store();
  if (words.size() == 3 && words[1].text == "delete") {
    store.DeleteKey(words[2].text);
    return {};
  }
  if (words.size() != 5 || words[1].text != "set") {
    return WrongArguments("prefs set KEY int|float|string VALUE` or `prefs delete KEY");
  }
  const std::string& key = words[2].text;
  const std::string& type = words[3].text;
  const std::string& value = words[4].text;
  if (type == "int") {
    long i = 0;
    // Read as a long and held to 32 bits before the cast, so that 3000000000 is refused and not
    // turned into another number.
    if (!ParseInt(value, i) || i < INT32_MIN || i > INT32_MAX) {
      return Expected("a 32-bit integer", Quote(value));
    }
    store.SetInt(key, static_cast<int>(i));
  } else if (type == "float") {
    double f = 0.0;
    if (!ParseNumber(value, f)) {
      return Expected("a number", Quote(value));
    }
    // Converting a double beyond the float range is undefined, so 1e39 stops here. A value too
    // small for a float passes and is rounded, possibly to 0.
    if (std::fabs(f) > static_cast<double>(std::numeric_limits<float>::max())) {
      return Expected("a number within the float range (up to about 3.4e38)", Quote(value));
    }
    store.SetFloat(key, static_cast<float>(f));
  } else if (type == "string") {
    store.SetString(key, value);
  } else {
    return Expected("int, float or string", Quote(type));
  }
  // One test after the three branches covers whichever write was made.
  if (store.LastWriteFailed()) {
    return Expected("the store to take the write", "it failed (see the log)");
  }
  return {};
}

// Checks the game as it stands and runs no frame, so the script has to let enough time pass first.
// A form whose word count does not fit matches none of the branches and ends at the usage text;
// prefs, log, settings and car count their words themselves.
std::string ScriptRunner::DoExpect(const Words& words) {
  if (words.size() < 2) {
    return WrongArguments("expect scene|active|text|prefs|timescale|log ...");
  }
  const std::string& what = words[1].text;
  Engine& engine = game_.engine();
  if (what == "scene" && words.size() == 3) {
    std::string active = engine.scenes().GetActiveScene().name;
    if (active != words[2].text) {
      return Expected("scene " + Quote(words[2].text),
                      active.empty() ? "no scene" : "scene " + Quote(active));
    }
    return {};
  }
  if (what == "active" && words.size() == 4) {
    const std::string& flag = words[3].text;
    if (flag != "true" && flag != "false") {
      return Expected("true or false", Quote(flag));
    }
    GameObject* object = engine.world().FindByNameIncludingInactive(words[2].text);
    if (object == nullptr) {
      return ObjectMissing(words[2].text);
    }
    bool active = object->ActiveInHierarchy();
    // One comparison serves both wishes: it fails when the state and the flag differ. The state
    // includes the parents', so an object switched on under a hidden parent is inactive here.
    if (active != (flag == "true")) {
      return Expected(Quote(words[2].text) + (flag == "true" ? " active" : " inactive"),
                      active ? "it active" : "it inactive");
    }
    return {};
  }
  // Just the bare word with a text after it asks for a part of the label. `expect text NAME
  // contains` has four words and compares the whole label with that word.
  const bool contains =
      what == "text" && words.size() == 5 && words[3].text == "contains" && !words[3].quoted;
  if (what == "text" && (words.size() == 4 || contains)) {
    GameObject* object = engine.world().FindByNameIncludingInactive(words[2].text);
    if (object == nullptr) {
      return ObjectMissing(words[2].text);
    }
    Text* text = Text::FindOn(*object);
    if (text == nullptr) {
      return Expected("a text label on " + Quote(words[2].text) + " or below it", "none");
    }
    // A label of several lines is checked a line at a time: a script's strings hold no line break.
    if (contains && text->text.find(words[4].text) == std::string::npos) {
      return Expected("a text holding \"" + words[4].text + "\"", "\"" + text->text + "\"");
    }
    if (!contains && text->text != words[3].text) {
      return Expected("\"" + words[3].text + "\"", "\"" + text->text + "\"");
    }
    return {};
  }
  if (what == "prefs") {
    return ExpectPrefs(words);
  }
  if (what == "timescale" && words.size() == 3) {
    double want = 0.0;
    if (!ParseNumber(words[2].text, want)) {
      return Expected("a number", Quote(words[2].text));
    }
    float scale = engine.time().timeScale;
    // The scale is a float and the wish a double: 0.1 as a float is off by about 0.0000000015,
    // which an exact comparison would reject and this allowance lets through.
    if (std::fabs(scale - want) > 1e-6) {
      return Expected("time scale " + FormatNumber(want), FormatNumber(scale));
    }
    return {};
  }
  if (what == "log") {
    return ExpectLog(words);
  }
  if (what == "settings") {
    return ExpectSettings(words);
  }
  if (what == "car") {
    return ExpectCar(words);
  }
  return WrongArguments(
      "expect scene NAME`, `expect active NAME true|false`, `expect text NAME \"TEXT\"`, `expect prefs KEY "
      "VALUE|absent`, `expect timescale VALUE`, `expect log [log|warning|error] \"TEXT\"`, `expect settings "
      "KEY VALUE|file unchanged|file changed` or `expect car near|facing|behind NAME ...");
}

// The player's tag is not enough by itself: the object must be active and have a CarController.
// Callers rely on that and use the controller without testing it; null means no such car is in the
// scene.
GameObject* ScriptRunner::RacingCar() {
  for (GameObject* candidate : game_.engine().world().FindAllByTag(race::RacerSlots::kPlayerTag)) {
    if (candidate->ActiveInHierarchy() && candidate->GetComponent<CarController>() != nullptr) {
      return candidate;
    }
  }
  return nullptr;
}

// Puts the player's car at a place on the level, turned by `heading` degrees and moving that way
// at the given speed. The next frames a script runs start from there, so a crash or a corner can
// be tried without driving up to it.
std::string ScriptRunner::DoLaunch(const Words& words) {
  double x = 0.0;
  double z = 0.0;
  double heading = 0.0;
  double kmh = 0.0;
  if (words.size() != 5 || !ParseNumber(words[1].text, x) || !ParseNumber(words[2].text, z) ||
      !ParseNumber(words[3].text, heading) || !ParseNumber(words[4].text, kmh)) {
    return WrongArguments("launch X Z HEADING KMH");
  }
  if (kmh < 0.0 || kmh > 400.0) {
    return Expected("from 0 to 400 km/h", words[4].text);
  }
  GameObject* car = RacingCar();
  // No car and a car without a body end in the same message.
  Rigidbody* body = car != nullptr ? car->GetComponent<Rigidbody>() : nullptr;
  if (body == nullptr) {
    return Expected("a player's car racing", "none");
  }
  const float yaw = glm::radians(static_cast<float>(heading));
  // The height is the car's present one, since the command gives a place on the level only.
  const glm::vec3 at(static_cast<float>(x), car->transform().Position().y, static_cast<float>(z));
  // The rotation is a turn about the vertical axis and nothing else, so a car that was tipped over
  // is put upright again.
  body->PlaceAtRest(at, glm::angleAxis(yaw, glm::vec3(0.0f, 1.0f, 0.0f)));
  // The placing is taken at the next step, at rest; the speed is given after it.
  RunFrames(1);
  // A heading of 0 points along +z and one of 90 along +x. `print car` measures the heading the
  // same way round.
  const glm::vec3 forward(std::sin(yaw), 0.0f, std::cos(yaw));
  // From km/h to m/s: 90 becomes 25. The vertical speed is set to 0 along with the rest.
  body->SetVelocity(forward * static_cast<float>(kmh / 3.6));
  // Clears a spin that the car may have picked up in the frame just run.
  body->SetAngularVelocity(glm::vec3(0.0f));
  return {};
}

// Compares the player's car with a named object, by distance, direction or side; speed and tilt
// need no object and go to ExpectCarMotion. The object may be inactive, as it serves merely as a
// mark.
std::string ScriptRunner::ExpectCar(const Words& words) {
  const std::string usage =
      "expect car near NAME METRES`, `expect car facing NAME DEGREES`, `expect car behind NAME`, "
      "`expect car speed MIN MAX` or `expect car upright DEGREES";
  if (words.size() < 4) {
    return WrongArguments(usage);
  }
  // Sent off before the checks below, which would read the fourth word as an object's name.
  if (words[2].text == "speed" || words[2].text == "upright") {
    return ExpectCarMotion(words, usage);
  }
  const std::string& how = words[2].text;
  const std::string& name = words[3].text;
  double limit = 0.0;
  // Just these two forms have a limit, and a negative one could not be met. `behind` leaves it at
  // 0 and does not read it.
  if ((how == "near" || how == "facing") &&
      (words.size() != 5 || !ParseNumber(words[4].text, limit) || limit < 0.0)) {
    return WrongArguments(usage);
  }
  if (how == "behind" && words.size() != 4) {
    return WrongArguments(usage);
  }
  if (how != "near" && how != "facing" && how != "behind") {
    return WrongArguments(usage);
  }
  Engine& engine = game_.engine();
  GameObject* car = RacingCar();
  if (car == nullptr) {
    return Expected("a player's car racing", "none");
  }
  GameObject* object = engine.world().FindByNameIncludingInactive(name);
  if (object == nullptr) {
    return ObjectMissing(name);
  }
  // Measured level: the track is flat and a car's height on its springs says nothing here.
  auto level = [](glm::vec3 v) {
    v.y = 0.0f;
    return v;
  };
  // Points from the object to the car, so its part along the object's forward direction is
  // positive once the car is past.
  const glm::vec3 gap = level(car->transform().Position() - object->transform().Position());
  const glm::vec3 along = level(object->transform().Forward());
  if (how == "near") {
    const float metres = glm::length(gap);
    // The unrounded distance is compared and a rounded one shown, so 5.04 m against a limit of 5
    // fails and reads "5 m".
    if (metres > limit) {
      return Expected("the car within " + FormatNumber(limit) + " m of " + Quote(name),
                      FormatNumber(std::round(static_cast<double>(metres) * 10.0) / 10.0) + " m");
    }
    return {};
  }
  if (how == "behind") {
    // How far the car is past the object, along the way the object faces. With the object at z =
    // 10 facing +z and the car at z = 7 this is -3, so the car is behind. An object facing
    // straight up or down has no level direction to normalize; the result is then 0 and the check
    // fails.
    const float ahead = glm::dot(gap, glm::length(along) > 0.0f ? glm::normalize(along) : along);
    if (ahead >= 0.0f) {
      return Expected("the car behind " + Quote(name),
                      FormatNumber(std::round(static_cast<double>(ahead) * 10.0) / 10.0) + " m past it");
    }
    return {};
  }
  const glm::vec3 heading = level(car->transform().Forward());
  // The largest angle there is, kept when either direction is too close to vertical to compare, so
  // that such a case counts as facing away.
  float degrees = 180.0f;
  if (glm::length(heading) > 1e-4f && glm::length(along) > 1e-4f) {
    // Rounding can carry the product of two unit vectors just past 1, where acos gives NaN; that
    // would compare false with the limit and pass. The clamp prevents it. The angle runs from 0 to
    // 180 and does not tell left from right.
    degrees = glm::degrees(
        std::acos(std::clamp(glm::dot(glm::normalize(heading), glm::normalize(along)), -1.0f, 1.0f)));
  }
  if (degrees > limit) {
    return Expected("the car facing within " + FormatNumber(limit) + " degrees of " + Quote(name),
                    FormatNumber(std::round(static_cast<double>(degrees))) + " degrees off");
  }
  return {};
}

// `usage` comes from ExpectCar, so a wrong line gets the same text from both. The first number is
// the lower speed for `speed` and the largest tilt for `upright`.
std::string ScriptRunner::ExpectCarMotion(const Words& words, const std::string& usage) {
  const bool speed = words[2].text == "speed";
  double low = 0.0;
  double high = 0.0;
  if (words.size() != (speed ? 5u : 4u) || !ParseNumber(words[3].text, low) ||
      (speed && !ParseNumber(words[4].text, high))) {
    return WrongArguments(usage);
  }
  GameObject* car = RacingCar();
  if (car == nullptr) {
    return Expected("a player's car racing", "none");
  }
  const CarController* controller = car->GetComponent<CarController>();
  if (speed) {
    // The controller's speed is in m/s and the script's in km/h: 25 becomes 90. Both ends of the
    // range are allowed.
    const double kmh = static_cast<double>(controller->Speed()) * 3.6;
    if (kmh < low || kmh > high) {
      return Expected("the car at " + FormatNumber(low) + " to " + FormatNumber(high) + " km/h",
                      FormatNumber(std::round(kmh)) + " km/h");
    }
    return {};
  }
  // The height of the car's unit up vector is the cosine of its tilt: 1 is upright, 0 is 90
  // degrees on its side, -1 is 180 degrees on its roof. Clamped for acos, as rounding may go
  // slightly beyond.
  const double tilt =
      glm::degrees(std::acos(std::clamp(static_cast<double>(car->transform().Up().y), -1.0, 1.0)));
  if (tilt > low) {
    return Expected("the car within " + FormatNumber(low) + " degrees of upright",
                    FormatNumber(std::round(tilt)) + " degrees");
  }
  return {};
}

// The type the store holds decides how the wanted word is read; the script does not name it here.
std::string ScriptRunner::ExpectPrefs(const Words& words) {
  if (words.size() != 4) {
    return WrongArguments("expect prefs KEY VALUE|absent");
  }
  const std::string& key = words[2].text;
  const ScriptToken& want = words[3];
  // In quotes, "absent" is a value to compare with, so a string of that content can be checked.
  const bool wantAbsent = !want.quoted && want.text == "absent";
  const PreferenceStore& store = game_.store();
  // Settles the case of a missing key, so that the search below finds an entry and the switch can
  // use it without a test.
  if (!store.HasKey(key)) {
    return wantAbsent ? std::string() : Expected(Quote(key) + " = " + want.text, Quote(key) + " absent");
  }

  std::optional<PreferenceStore::Entry> entry;
  for (PreferenceStore::Entry& e : store.Entries()) {
    if (e.key == key) {
      entry = std::move(e);
      break;
    }
  }
  std::string found;
  bool held = false;
  double number = 0.0;
  switch (entry->type) {
    case PreferenceStore::Entry::Type::Int:
      found = std::to_string(entry->i) + " (int)";
      // Compared as numbers, so 3.0 matches a stored 3 while 3.5 does not.
      held = !wantAbsent && ParseNumber(want.text, number) && number == entry->i;
      break;
    case PreferenceStore::Entry::Type::Float:
      found = FormatNumber(entry->f) + " (float)";
      // A float key compares as the float the game would have written for that number.
      held = !wantAbsent && ParseNumber(want.text, number) &&
             std::fabs(number) <= static_cast<double>(std::numeric_limits<float>::max()) &&
             static_cast<float>(number) == entry->f;
      break;
    case PreferenceStore::Entry::Type::String:
      found = "\"" + entry->s + "\" (string)";
      held = !wantAbsent && want.text == entry->s;
      break;
  }
  // For `absent`, `held` has stayed false in each branch, so a key that exists fails here and its
  // value is shown.
  if (!held) {
    return Expected(Quote(key) + (wantAbsent ? " absent" : " = " + want.text), Quote(key) + " = " + found);
  }
  return {};
}

// Looks for a line with exactly this text among those logged since the last successful `expect
// log`. A failed search leaves the starting point where it was.
std::string ScriptRunner::ExpectLog(const Words& words) {
  // Without a level in the script this stays empty and a line of whatever level will do.
  std::optional<LogLevel> level;
  std::size_t textAt = 2;
  if (words.size() == 4 && !words[2].quoted) {
    const std::string& name = words[2].text;
    if (name == "log") {
      level = LogLevel::Log;
    } else if (name == "warning") {
      level = LogLevel::Warning;
    } else if (name == "error") {
      level = LogLevel::Error;
    } else {
      return Expected("log, warning or error", Quote(name));
    }
    textAt = 3;
  } else if (words.size() != 3) {
    return WrongArguments("expect log [log|warning|error] \"TEXT\"");
  }
  const std::string& want = words[textAt].text;
  const std::vector<LogLine>& lines = log_.Lines();
  for (std::size_t i = logCursor_; i < lines.size(); ++i) {
    if (lines[i].text == want && (!level || lines[i].level == *level)) {
      logCursor_ = lines.size();
      return {};
    }
  }
  std::string levelName = level ? std::string(LogLevelName(*level)) + " " : std::string();
  std::size_t since = lines.size() - logCursor_;
  std::string found = std::to_string(since) + " other line" + (since == 1 ? "" : "s");
  // The last new line goes into the message, since it is often the nearest clue. With no new lines
  // the log may be empty, and back() would then have nothing to return.
  if (since > 0) {
    const LogLine& last = lines.back();
    found += ", the last " + std::string(LogLevelName(last.level)) + " \"" + last.text + "\"";
  }
  return Expected("a " + levelName + "log line \"" + want + "\"", found);
}

// Writes the state asked for as one JSON object on a line of its own, so that another program can
// read the output line by line. Nothing in the game is changed.
std::string ScriptRunner::DoPrint(const Words& words) {
  if (words.size() != 2) {
    return WrongArguments("print prefs|settings|scene|log|clock|race|car|ui");
  }
  using nlohmann::ordered_json;
  Engine& engine = game_.engine();
  const std::string& what = words[1].text;
  ordered_json j;
  if (what == "settings") {
    j["settings"] = settings_.ToJson();
  } else if (what == "prefs") {
    // Started as an empty object, so that a store without keys prints {} and not null.
    ordered_json prefs = ordered_json::object();
    for (const PreferenceStore::Entry& e : game_.store().Entries()) {
      switch (e.type) {
        case PreferenceStore::Entry::Type::Int:
          prefs[e.key] = e.i;
          break;
        case PreferenceStore::Entry::Type::Float:
          prefs[e.key] = e.f;
          break;
        case PreferenceStore::Entry::Type::String:
          prefs[e.key] = e.s;
          break;
      }
    }
    j["prefs"] = std::move(prefs);
  } else if (what == "scene") {
    SceneManager::Scene scene = engine.scenes().GetActiveScene();
    j["scene"] = scene.name;
    j["buildIndex"] = scene.buildIndex;
    ordered_json objects = ordered_json::array();
    for (const GameObject* object : engine.world().Objects()) {
      if (object->DestroyPending()) {
        continue;
      }
      ordered_json o;
      o["name"] = object->Name();
      const Transform* parent = object->transform().Parent();
      // Both sides are wrapped as JSON because a conditional needs one type; an object at the top
      // of the scene gets null.
      o["parent"] = parent != nullptr ? ordered_json(parent->gameObject().Name()) : ordered_json(nullptr);
      o["active"] = object->ActiveInHierarchy();
      o["activeSelf"] = object->ActiveSelf();
      o["tag"] = object->Tag();
      o["layer"] = object->Layer();
      o["kept"] = object->KeptAcrossLoads();
      ordered_json components = ordered_json::array();
      for (const auto& c : object->Components()) {
        if (!c->Destroyed()) {
          components.push_back(c->TypeName());
        }
      }
      o["components"] = std::move(components);
      objects.push_back(std::move(o));
    }
    j["objects"] = std::move(objects);
  } else if (what == "log") {
    ordered_json lines = ordered_json::array();
    for (const LogLine& line : log_.Lines()) {
      lines.push_back({{"level", LogLevelName(line.level)}, {"text", line.text}});
    }
    j["log"] = std::move(lines);
  } else if (what == "race") {
    ordered_json racers = ordered_json::array();
    // Outside a race there is nothing counted: every slot shows 0.
    const race::RaceSession* session = race::RaceSession::Find(game_.engine().world());
    for (int slot = 0; slot < race::RacerSlots::kCount; ++slot) {
      racers.push_back({{"slot", slot},
                        {"tag", race::RacerSlots::kTags[static_cast<std::size_t>(slot)]},
                        {"laps", session != nullptr ? session->LapsOf(slot) : 0},
                        {"checkpoint", session != nullptr ? session->CheckpointOf(slot) : 0}});
    }
    j["race"] = std::move(racers);
  } else if (what == "car") {
    GameObject* car = RacingCar();
    if (car == nullptr) {
      return Expected("a player's car racing", "none");
    }
    const glm::vec3 p = car->transform().Position();
    const glm::vec3 f = car->transform().Forward();
    // One decimal is enough to read and hides tiny differences between runs.
    auto tenth = [](float v) { return std::round(static_cast<double>(v) * 10.0) / 10.0; };
    j["car"] = car->Name();
    j["position"] = {tenth(p.x), tenth(p.y), tenth(p.z)};
    // From -180 to 180, with 0 along +z and 90 along +x. A car launched at 270 therefore reads
    // -90.
    j["heading"] = tenth(glm::degrees(std::atan2(f.x, f.z)));
    // Left in m/s as the controller has it, whereas `expect car speed` takes km/h: 25 here is 90
    // there.
    j["speed"] = tenth(car->GetComponent<CarController>()->Speed());
    j["tilt"] = static_cast<int>(
        std::lround(glm::degrees(std::acos(std::clamp(car->transform().Up().y, -1.0f, 1.0f)))));
    // The two counts appear just for a car that has the component, so a reader of the output must
    // allow for their absence.
    if (auto* rescue = car->GetComponent<CarRescue>()) {
      j["rescues"] = rescue->Rescues();
      j["rightings"] = rescue->Rightings();
    }
  } else if (what == "clock") {
    const TimeState& t = engine.time();
    j["clock"] = engine.clock().Now().ToIso();
    j["timescale"] = t.timeScale;
    j["time"] = t.time;
    j["realtime"] = t.unscaledTime;
    j["frame"] = t.frameCount;
  } else if (what == "ui") {
    // Returns early because WriteUiElements writes to the stream itself; `j` is still empty and
    // must not be printed after it.
    return PrintUi();
  } else {
    return Expected("prefs, scene, log, clock, race, car or ui", Quote(what));
  }
  // Invalid UTF-8 in a name or a log line must not end the run; it is replaced in the output.
  out_ << j.dump(-1, ' ', false, ordered_json::error_handler_t::replace) << '\n' << std::flush;
  return {};
}

std::string ScriptRunner::PrintUi() {
  WriteUiElements(game_.engine(), out_);
  return {};
}

}  // namespace rv::app
