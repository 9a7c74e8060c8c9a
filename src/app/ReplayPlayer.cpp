/*
 * Runs a recorded race again through the quick-race loop and compares what the new run records
 * with the recording. The set-up fields are checked as text first, so a recording that cannot be
 * read is turned down before the session or the progress store changes. PlayReplay then stacks
 * guard objects that put progress, session, choices and key bindings back in reverse order when it
 * returns. Between them, ReplayRun::Enter restores the settings, random state and clocks before
 * building the scene, and Next moves a frame index that the input subscription reads to swap in
 * the recorded input.
 */
#include "app/ReplayPlayer.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include "content/RaceScene.h"
#include "content/RaceSetup.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/CarControllerSettings.h"
#include "platform/prefs/PlayerPrefs.h"
#include "progress/ProgressKeys.h"
#include "race/RaceRecorder.h"
#include "race/RaceSession.h"

#ifndef RV_VERSION
#define RV_VERSION "0"
#endif
#ifndef RV_BUILD_ID
#define RV_BUILD_ID "unknown"
#endif

namespace rv::app {

namespace {

// On failure `out` keeps its value, which callers use to give a default by setting it beforehand.
// Empty text and numbers too big for int make std::stoi throw, and come back as false.
bool ParseInt(const std::string& text, int min, int max, int& out) {
  try {
    std::size_t used = 0;
    const int v = std::stoi(text, &used);
    // std::stoi stops at the first character that is not part of the number, so "12x" uses 2 of 3
    // characters and is refused here.
    if (used != text.size() || v < min || v > max) {
      return false;
    }
    out = v;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// The recording's paint: "none", or the car's id and its three channels.
bool ApplyPaint(const std::string& paint) {
  // With "none" the colour keys of the current store stay as they are.
  if (paint == "none") {
    return true;
  }
  std::istringstream in(paint);
  std::string id;
  std::string channel[3];
  in >> id >> channel[0] >> channel[1] >> channel[2];
  if (in.fail()) {
    return false;
  }
  auto keys = progress::ColorKeys(id);
  // Each channel is stored as soon as it is parsed, so a bad third one leaves the first two
  // written; PlayReplay tries the paint on a throwaway store for that reason. The array holds
  // three channels, so ColorKeys must not give more than three keys.
  for (std::size_t i = 0; i < keys.size(); ++i) {
    double v = 0.0;
    if (!race::RaceRecorder::ParseBits(channel[i], v)) {
      return false;
    }
    keys[i].Set(static_cast<float>(v));
  }
  return true;
}

// "FRAME BINDINGS|FRAME BINDINGS": the rebindings of the race, each from a later frame than the one
// before; nothing when that is not what the field holds. Read with the fields alone, before the frames.
std::optional<std::vector<std::pair<long, progress::ControlBindings>>> BindingsChanges(
    const ReplayFile& file) {
  std::vector<std::pair<long, progress::ControlBindings>> changes;
  const std::string text = file.Field("bindingsChanges");
  std::size_t at = 0;
  while (at < text.size()) {
    // For the last change find gives npos, and the minimum turns that into the end of the text.
    const std::size_t end = std::min(text.find('|', at), text.size());
    const std::string change = text.substr(at, end - at);
    const std::size_t space = change.find(' ');
    int frame = 0;
    // Starting from -1 lets the first change take effect at frame 0. After that frames must rise:
    // "0 A|40 B" passes this test, while "40 A|40 B" fails it at the second change.
    const long after = changes.empty() ? -1 : changes.back().first;
    const std::optional<progress::ControlBindings> bindings =
        space == std::string::npos ? std::nullopt
                                   : progress::ControlBindings::FromText(change.substr(space + 1));
    // The bindings are tested first: without a space they are empty, and the frame number is not
    // parsed at all.
    if (!bindings || !ParseInt(change.substr(0, space), 0, INT_MAX, frame) || frame <= after) {
      return std::nullopt;
    }
    changes.emplace_back(frame, *bindings);
    // A '|' that ends the text leaves a change to read that is not there.
    if (end + 1 == text.size()) {
      return std::nullopt;
    }
    // After the last change this is one past the text's size, which ends the loop. An empty field
    // skips the loop and gives an empty list, which is valid.
    at = end + 1;
  }
  return changes;
}

}  // namespace

// Compared as a whole string, so a recording plays only where both parts match. A build that
// defines neither macro calls itself "0+unknown".
std::string GameVersion() {
  return std::string(RV_VERSION) + "+" + RV_BUILD_ID;
}

// Gives 0 when the field is missing, not a number or out of range; callers test for 0.
int ReplayLevel(const ReplayFile& file) {
  int level = 0;
  return ParseInt(file.Field("level"), 1, progress::kLastLevel, level) ? level : 0;
}

// Checks run in order and the first failure is the answer, so the other fields are judged only
// once the version matches. The parsed values are thrown away, and Enter parses them again. Paint
// is left out because reading it writes to the progress store.
std::string ReplaySetUpError(const ReplayFile& file) {
  const std::string version = file.Field("version");
  if (version != GameVersion()) {
    return "this recording was made by Rushvale " +
           (version.empty() ? std::string("(no version)") : PrintableText(version)) + " and this is Rushvale " +
           GameVersion() + "; another build may race differently, so it is not played";
  }
  int value = 0;
  TimeState clock;
  if (ReplayLevel(file) == 0) {
    return "the recording names no level from 1 to 10";
  }
  // "absent" is a valid value: the store held no car when the race was recorded, and Enter deletes
  // the key to match.
  if (file.Field("car") != "absent" && !ParseInt(file.Field("car"), INT_MIN, INT_MAX, value)) {
    return "the recording's car is not readable";
  }
  if (!ParseInt(file.Field("control"), 0, 3, value)) {
    return "the recording's control mode is not readable";
  }
  if (!progress::DifficultyFromName(file.Field("difficulty"))) {
    return "the recording's difficulty is not readable";
  }
  // The length is tested first, so the two characters are indexed only when they exist.
  if (const std::string a = file.Field("assists"); a.size() != 2 || (a[0] != '0' && a[0] != '1') ||
                                                    (a[1] != '0' && a[1] != '1')) {
    return "the recording's assists are not readable";
  }
  if (!progress::ControlTunings::FromText(file.Field("tunings"))) {
    return "the recording's steering tunings are not readable";
  }
  if (!progress::ControlBindings::FromText(file.Field("bindings")) || !BindingsChanges(file)) {
    return "the recording's key bindings are not readable";
  }
  if (!race::RaceRecorder::ParseClock(file.Field("clock"), clock)) {
    return "the recording's clocks are not readable";
  }
  if (file.Field("starts") != "before-frames" && file.Field("starts") != "in-first-frame") {
    return "the recording does not say how its race started";
  }
  // Loaded into a temporary generator, so the game's own random state is untouched by the check.
  if (!Random().LoadState(race::RaceRecorder::UnpackChance(file.Field("chance")))) {
    return "the recording's chance is not readable";
  }
  return {};
}

std::string ReadReplay(const std::string& path, ReplayFile& out) {
  ReplayReadOptions options;
  options.vet = ReplaySetUpError;
  return ReplayFile::Read(path, out, options);
}

// Copies entry by entry with each type kept; with no store set, the copy starts empty.
ProgressInMemory::ProgressInMemory() : saved_(PlayerPrefs::Store()) {
  if (saved_ != nullptr) {
    for (const PreferenceStore::Entry& e : saved_->Entries()) {
      switch (e.type) {
        case PreferenceStore::Entry::Type::Int:
          copy_.SetInt(e.key, e.i);
          break;
        case PreferenceStore::Entry::Type::Float:
          copy_.SetFloat(e.key, e.f);
          break;
        case PreferenceStore::Entry::Type::String:
          copy_.SetString(e.key, e.s);
          break;
      }
    }
  }
  // From here PlayerPrefs points into this object, so the destructor has to switch it back before
  // the copy goes.
  PlayerPrefs::SetStore(&copy_);
}

// Puts back the store found at construction, so nested instances must end in reverse order.
ProgressInMemory::~ProgressInMemory() {
  PlayerPrefs::SetStore(saved_);
}

// Must be made before ReplayRun::Enter, which replaces the session's request; what is captured
// here is what the destructor puts back.
PlaybackLeftovers::PlaybackLeftovers(Game& game, bool unloadScene)
    : game_(game),
      unloadScene_(unloadScene),
      request_(game.session().Request()),
      result_(game.session().LastResult()),
      latest_(game.session().recordings().latest) {}

// The scene is unloaded first, so that whatever it writes to the session while closing is
// overwritten by the values restored below.
PlaybackLeftovers::~PlaybackLeftovers() {
  if (unloadScene_) {
    game_.engine().world().UnloadScene();
  }
  if (result_) {
    game_.session().Finish(*result_);
  } else {
    game_.session().ForgetResult();
  }
  game_.session().recordings().latest = latest_;
  // RETRY after a playback races what the player asked for, not what the recording set up.
  if (request_) {
    game_.session().RequestRace(*request_);
  } else {
    game_.session().ForgetRequest();
  }
}

// Only a reference to the recording is kept, so `file` must outlive the run. The player's choices
// and bindings are copied now, before Enter overwrites them.
ReplayRun::ReplayRun(Game& game, const ReplayFile& file)
    : game_(game),
      file_(file),
      choices_(progress::DrivingChoices::Current()),
      bindings_(game.session().bindings) {
  changes_ = BindingsChanges(file).value_or(std::vector<std::pair<long, progress::ControlBindings>>{});
  // Subscribed before the race scene exists, so the recorded input is in place before the race's
  // recorder takes its copy of the frame.
  restore_ = game_.engine().inputRead.Subscribe([this](double) {
    // Before the first Next the index is -1, and input read then is left as it is.
    if (current_ < 0 || current_ >= Length()) {
      return;
    }
    InputState& input = game_.engine().input();
    // A copy, so keys merged in below do not alter the recording.
    InputFrame frame = file_.frames[static_cast<std::size_t>(current_)].input;
    // The live keys must be read before RestoreFrame replaces them. They are or-ed in, so a key
    // held in the recording stays held.
    for (Key key : passThrough) {
      const auto k = static_cast<std::size_t>(key);
      frame.held[k] = frame.held[k] || input.GetKey(key);
      frame.down[k] = frame.down[k] || input.GetKeyDown(key);
      frame.up[k] = frame.up[k] || input.GetKeyUp(key);
    }
    input.RestoreFrame(frame);
  });
}

ReplayRun::~ReplayRun() {
  progress::DrivingChoices::Current() = choices_;
  game_.session().bindings = bindings_;
  // The subscription captures `this`, so it must not outlast the run.
  game_.engine().inputRead.Withdraw(restore_);
}

// Writes the car, level and paint through PlayerPrefs, so a ProgressInMemory must be alive or they
// would land in the saved game.
bool ReplayRun::Enter() {
  Engine& engine = game_.engine();
  const int level = ReplayLevel(file_);
  int car = 1;
  int control = 0;
  ParseInt(file_.Field("control"), 0, 3, control);
  if (file_.Field("car") == "absent") {
    progress::kSelectedPlayerCar.Delete();
  } else {
    ParseInt(file_.Field("car"), INT_MIN, INT_MAX, car);
    progress::kSelectedPlayerCar.Set(car);
  }
  progress::kLevelNumber.Set(level);
  // The race as it was asked for: its car as the store held it, and its laps (a recording made before
  // races had a lap count raced the level's own).
  int laps = 0;
  // A missing or unreadable count leaves 0, which asks for the level's own laps.
  ParseInt(file_.Field("lapCount"), progress::RaceRequest::kFewestLaps, progress::RaceRequest::kMostLaps, laps);
  game_.session().RequestRace({level, 0, laps});
  ApplyPaint(file_.Field("paint"));
  CarControllerSettings::Instance().mobileController = static_cast<MobileControllerType>(control);
  progress::DrivingChoices& choices = progress::DrivingChoices::Current();
  // The race as it was set: its field and the assists that drove with the recorded input.
  choices.difficulty = progress::DifficultyFromName(file_.Field("difficulty")).value_or(progress::Difficulty::Normal);
  // The first character is automatic acceleration and the second the steering assist: "10" turns
  // on the first alone.
  const std::string assists = file_.Field("assists");
  choices.autoAccelerate = assists.size() == 2 && assists[0] == '1';
  choices.steeringAssist = assists.size() == 2 && assists[1] == '1';
  choices.tunings =
      progress::ControlTunings::FromText(file_.Field("tunings")).value_or(progress::ControlTunings{});
  // And its keys did what they did then, whatever they do now.
  game_.session().bindings = progress::ControlBindings::FromText(file_.Field("bindings"))
                                 .value_or(progress::ControlBindings::Defaults());
  // Rewinds for a repeated call: the next Next readies frame 0, and the autopilot counts as off
  // for the newly built scene.
  current_ = -1;
  autopilot_ = false;
  TimeState clock;
  race::RaceRecorder::ParseClock(file_.Field("clock"), clock);
  // Random state and clocks are set last before the scene is built, so the build starts from the
  // recorded values.
  engine.random().LoadState(race::RaceRecorder::UnpackChance(file_.Field("chance")));
  engine.time() = clock;
  const std::string scene = content::RaceSceneName(level);
  return file_.Field("starts") == "before-frames" ? engine.LoadSceneNow(scene) : engine.BuildSceneNow(scene);
}

bool ReplayRun::Next(double& seconds) {
  // The index stays on the last frame when the recording runs out, so Frames() does not grow past
  // Length().
  if (current_ + 1 >= Length()) {
    return false;
  }
  ++current_;
  // Next moves one frame at a time and the change frames strictly rise, so equality catches each
  // change once.
  for (const auto& [from, bindings] : changes_) {
    if (from == current_) {
      game_.session().bindings = bindings;
    }
  }
  const ReplayFrame& f = file_.frames[static_cast<std::size_t>(current_)];
  const bool wanted = (f.marks & race::RaceRecorder::kAutopilotMark) != 0;
  // The flag follows only a switch that succeeded; a failed one is tried again on the next frame.
  if (wanted != autopilot_ && content::SetAutopilot(game_.engine().world(), wanted)) {
    autopilot_ = wanted;
  }
  seconds = f.realSeconds;
  return true;
}

ReplayOutcome PlayReplay(Game& game, const ReplayFile& file, GameView* view, const std::string& viewMode,
                         const volatile std::sig_atomic_t* stop) {
  ReplayOutcome outcome;
  outcome.refused = ReplaySetUpError(file);
  if (!outcome.refused.empty()) {
    return outcome;
  }
  {
    // This trial copy is gone at the end of the block, before the one the race runs on is made.
    const ProgressInMemory check;
    if (!ApplyPaint(file.Field("paint"))) {
      outcome.refused = "the recording's paint is not readable";
      return outcome;
    }
  }
  const int level = ReplayLevel(file);
  int car = 1;
  // This value is only passed to RunQuickRace and stays 1 for "absent" or a number outside 1 to 6;
  // Enter reads the field itself.
  ParseInt(file.Field("car"), 1, 6, car);
  // The race run again is not a new race of the player's: it is kept neither as a recording nor as
  // a ghost lap.
  std::string& keptIn = race::RaceRecorder::Settings().directory;
  // `keptIn` refers to the setting itself, so the path has to be copied before it is cleared.
  const std::string directory = keptIn;
  keptIn.clear();
  // The order of these three matters, as they are destroyed in reverse: the run withdraws its
  // input, then the scene is unloaded and the session restored, and only then does the saved store
  // return.
  const ProgressInMemory scratch;
  const PlaybackLeftovers leftovers(game, true);
  ReplayRun run(game, file);
  QuickRaceSource source;
  source.prepare = [&] { return run.Enter(); };
  source.nextFrame = [&](long, double& seconds) { return run.Next(seconds); };
  // Longer than the recording can be: the recording's own end stops the run.
  const double limit = static_cast<double>(file.frames.size()) + 1.0;
  outcome.result = RunQuickRace(game, level, car, 0, false, 1, limit, view, viewMode, stop, &source);
  keptIn = directory;
  // The run was started with seed 0 because Enter loads the random state directly; the result
  // reports the recorded seed, or 0 if it is unreadable.
  outcome.result.seed = 0;
  try {
    outcome.result.seed = std::stoull(file.Field("seed"));
  } catch (const std::exception&) {
  }
  outcome.result.replay.clear();

  std::shared_ptr<const ReplayFile> latest = race::RaceRecorder::Latest();
  if (latest == nullptr) {
    outcome.difference = "the race recorded nothing";
    return outcome;
  }
  // Copied because the recorder's own is const and WriteResult may have to add the result fields.
  auto replayed = std::make_shared<ReplayFile>(*latest);
  if (!replayed->HasField("finished")) {
    // Still racing (a recording cut short): the result as it stands now.
    if (const race::RaceSession* session = race::RaceSession::Find(game.engine().world())) {
      race::RaceRecorder::WriteResult(*replayed, *session);
    }
  }
  // The last frame's checksum, then the longer block checksums (a short checksum can agree by chance).
  const std::size_t frames = std::min(replayed->frames.size(), file.frames.size());
  if (outcome.firstDifferentFrame < 0) {
    for (std::size_t k = 0; k < frames; ++k) {
      if (replayed->frames[k].check != file.frames[k].check) {
        outcome.firstDifferentFrame = static_cast<long>(k);
        break;
      }
    }
  }
  if (outcome.firstDifferentFrame < 0) {
    // A mismatch here is reported as the first frame of its block, so the true difference may lie
    // later in that block. A block the new run lacks counts as different.
    for (std::size_t b = 0; b < file.blockChecks.size(); ++b) {
      if (b >= replayed->blockChecks.size() || replayed->blockChecks[b] != file.blockChecks[b]) {
        outcome.firstDifferentFrame = static_cast<long>(b * race::RaceRecorder::kBlockFrames);
        break;
      }
    }
  }
  if (outcome.firstDifferentFrame < 0 && replayed->frames.size() != file.frames.size()) {
    // With 500 recorded frames and 480 replayed, this gives 480, the first frame that only one of
    // them has.
    outcome.firstDifferentFrame = static_cast<long>(frames);
  }
  // Differences are joined into one text, such as "place 2 against the recorded 1; laps 3 against
  // the recorded 2".
  for (const char* field : {"finished", "place", "times", "laps"}) {
    if (replayed->Field(field) != file.Field(field)) {
      outcome.difference += std::string(outcome.difference.empty() ? "" : "; ") + field + " " +
                            replayed->Field(field) + " against the recorded " + file.Field(field);
    }
  }
  // Matched() looks at the text and not the frame number, so a difference found only in checksums
  // or length needs words too.
  if (outcome.firstDifferentFrame >= 0 && outcome.difference.empty()) {
    outcome.difference = "the cars' state";
  }
  return outcome;
}

}  // namespace rv::app
