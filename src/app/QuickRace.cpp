#include "app/QuickRace.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <nlohmann/json.hpp>
#include <vector>

#include "app/GameView.h"
#include "content/RaceScene.h"
#include "content/RaceSetup.h"
#include "platform/core/Engine.h"
#include "platform/racing/CarRescue.h"
#include "platform/racing/RaceTracker.h"
#include "platform/render/ProgramWarmUp.h"
#include "platform/render/Renderer.h"
#include "platform/window/Window.h"
#include "progress/DrivingChoices.h"
#include "progress/ProgressKeys.h"
#include "race/RaceRecorder.h"
#include "race/RaceSession.h"
#include "race/RaceStandings.h"
#include "race/RacerSlots.h"
#include "race/RacerStatistics.h"

namespace rv::app {

namespace {

// What the finished race leaves behind is read before the completion screen's frame, while the
// race's objects are still there to be asked.
void ReadRacers(Engine& engine, QuickRaceResult& result) {
  result.racers.clear();
  auto* standings = engine.world().FindObjectOfType<race::RaceStandings>();
  auto* tracker = engine.world().FindObjectOfType<RaceTracker>();
  const race::RaceSession* session = race::RaceSession::Find(engine.world());
  if (standings == nullptr || session == nullptr) {
    return;
  }
  result.laps = session->laps - 1;
  for (int slot = 0; slot < race::RacerSlots::kCount; ++slot) {
    QuickRaceResult::Racer r;
    r.slot = slot;
    r.tag = std::string(race::RacerSlots::kTags[static_cast<std::size_t>(slot)]);
    GameObject* car = nullptr;
    if (slot == 0) {
      std::size_t k = static_cast<std::size_t>(result.car - 1);
      car = k < standings->VehiclePlayers.size() ? standings->VehiclePlayers[k].Get() : nullptr;
    } else if (static_cast<std::size_t>(slot - 1) < standings->VehicleEnemies.size()) {
      car = standings->VehicleEnemies[static_cast<std::size_t>(slot - 1)].Get();
    }
    if (car != nullptr) {
      if (auto* stats = car->GetComponent<race::RacerStatistics>()) {
        r.name = stats->racerName;
      }
      if (tracker != nullptr) {
        RaceTracker::Progress p = tracker->ProgressOf(car);
        r.checkpointsPassed = p.checkpointsPassed;
        r.checkpointsOutOfOrder = p.outOfOrder;
      }
      if (auto* rescue = car->GetComponent<CarRescue>()) {
        r.rescues = rescue->Rescues();
        r.rightings = rescue->Rightings();
        r.rolledSeconds = rescue->RolledSeconds();
        r.courseMetres = rescue->CourseMetres();
        if (slot == 0 && rescue->line != nullptr) {
          // From the grid, behind the line, to the line, then the laps after the first crossing.
          const float length = rescue->line->Length();
          const float toLine = length - rescue->line->NearestDistance(rescue->GridPosition());
          result.courseLength = toLine + length * static_cast<float>(session->laps - 1);
        }
      }
    }
    // The race's result once it has ended; a race cut short by the time limit, as it stands.
    const race::RaceSession::Racer& racer = session->Of(slot);
    if (const auto& ended = session->Result()) {
      const progress::RaceResult::Racer& done = ended->racers[static_cast<std::size_t>(slot)];
      r.laps = done.laps;
      r.finishTime = done.time;
      r.estimated = done.estimated;
    } else {
      r.laps = racer.laps;
      r.finishTime = racer.finishTime;
      r.estimated = slot != 0 && racer.laps < session->laps;
    }
    r.courseLeft = racer.courseLeft;
    result.racers.push_back(std::move(r));
  }
}

}  // namespace

bool PrepareQuickRace(Game& game, int level, int car, bool autopilot, bool handDrive, int laps) {
  // The race is entered as the level screen enters it: the car and level chosen (and saved, as the
  // garage and the level screen save them), the race asked for, then the scene.
  progress::kSelectedPlayerCar.Set(car);
  progress::kLevelNumber.Set(level);
  game.session().ChooseCar(car);
  // The grid stands just behind the line, so its first crossing starts the first lap: a race of N
  // laps round the track ends at the N + 1st counted crossing.
  game.session().RequestRace({level, car, laps > 0 ? laps + 1 : 0});
  if (!game.engine().LoadSceneNow(content::RaceSceneName(level))) {
    return false;
  }
  if (handDrive) {
    return content::SetHandDriver(game.engine().world(), true);
  }
  return !autopilot || content::SetAutopilot(game.engine().world(), true);
}

namespace {

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) {
    return 0.0;
  }
  const auto k = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
  return values[k];
}

/// CPU time, in milliseconds, of the calling thread or of the whole process (with the rasteriser's
/// threads): unlike the wall clock, it does not count waits for the driver or for a busy core.
double CpuMilliseconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

}  // namespace

QuickRaceResult RunQuickRace(Game& game, int level, int car, std::uint64_t seed, bool autopilot, int fps,
                             double limitSeconds, GameView* view, const std::string& viewMode,
                             const volatile std::sig_atomic_t* stop, const QuickRaceSource* source,
                             bool handDrive, int laps) {
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  // A player's race follows its loading screen, which warms the programs up a share a frame: that
  // is done here first, share by share, so that the race's frames are timed as a player meets them.
  double warmUpMs = 0.0;
  double warmUpStepMs = 0.0;
  if (view != nullptr) {
    int width = 0;
    int height = 0;
    view->window().DrawableSize(width, height);
    const double budget = ProgramWarmUp{}.budgetMs;
    for (bool done = false; !done;) {
      const auto stepStart = Clock::now();
      done = view->renderer().WarmUpStep(width, height, budget);
      view->renderer().Finish();
      const double step = ms(Clock::now() - stepStart);
      warmUpMs += step;
      warmUpStepMs = std::max(warmUpStepMs, step);
    }
  }
  const auto started = Clock::now();
  QuickRaceResult result;
  result.level = level;
  result.car = car;
  result.seed = seed;

  Engine& engine = game.engine();
  const std::string scene = content::RaceSceneName(level);
  race::RaceRecorder::ForgetLastSaved();
  if (source != nullptr ? !source->prepare() : !PrepareQuickRace(game, level, car, autopilot, handDrive, laps)) {
    return result;
  }
  result.difficulty = progress::DifficultyName(progress::DrivingChoices::Current().difficulty);
  // Nothing looks at a race that is not drawn: the cars leave their wheel models where they are.
  engine.SetFramesDrawn(view != nullptr);
  const double frame = 1.0 / fps;
  const long maxFrames = static_cast<long>(limitSeconds * fps);
  // The race's objects are gone once the completion screen is built: they are read on the way out,
  // or at the end when the race never finished.
  SubscriptionId beforeUnload = engine.sceneUnloading.Subscribe([&] {
    if (engine.scenes().GetActiveScene().name == scene) {
      ReadRacers(engine, result);
    }
  });
  Ref<GameObject> wrongWay;
  Ref<GameObject> wrongWayImage;
  if (auto* standings = engine.world().FindObjectOfType<race::RaceStandings>()) {
    wrongWay = standings->WrongwayIndicator;
    wrongWayImage = standings->WrongWayImage;
  }
  std::vector<double> frameMs;
  std::vector<double> gameMs;
  std::vector<double> drawMs;
  std::vector<double> prepareMs;
  std::vector<double> uiMs;
  std::vector<double> cpuMs;
  std::vector<double> processCpuMs;
  std::vector<double> triangles;
  std::vector<double> drawCalls;
  std::vector<double> viewWidths;
  std::vector<double> viewHeights;
  for (long i = 0; i < maxFrames && (stop == nullptr || *stop == 0); ++i) {
    double seconds = frame;
    if (source != nullptr && !source->nextFrame(i, seconds)) {
      break;
    }
    const auto frameStart = Clock::now();
    const double processCpuStart = view != nullptr ? CpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID) : 0.0;
    const double cpuStart = view != nullptr ? CpuMilliseconds(CLOCK_THREAD_CPUTIME_ID) : 0.0;
    engine.Frame(seconds);
    result.simulatedSeconds += seconds;
    if (wrongWay && wrongWay->ActiveInHierarchy()) {
      ++result.wrongWayFrames;
    }
    if (wrongWayImage && wrongWayImage->ActiveInHierarchy()) {
      ++result.wrongWayImageFrames;
    }
    if (view != nullptr) {
      const auto drawStart = Clock::now();
      view->Draw();
      // Frames are measured whole: a software rasteriser would otherwise queue them and charge
      // several to one.
      view->renderer().Finish();
      // Nested intervals (wall, then process, then thread), so that no frame's thread time can
      // exceed its process time, nor either its wall time.
      cpuMs.push_back(CpuMilliseconds(CLOCK_THREAD_CPUTIME_ID) - cpuStart);
      processCpuMs.push_back(CpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID) - processCpuStart);
      const auto drawEnd = Clock::now();
      frameMs.push_back(ms(drawEnd - frameStart));
      gameMs.push_back(ms(drawStart - frameStart));
      drawMs.push_back(ms(drawEnd - drawStart));
      const RenderStats& stats = view->renderer().Stats();
      prepareMs.push_back(stats.prepareMs);
      uiMs.push_back(view->renderer().UiMilliseconds());
      triangles.push_back(stats.triangles);
      drawCalls.push_back(stats.drawCalls);
      viewWidths.push_back(stats.viewWidth);
      viewHeights.push_back(stats.viewHeight);
    }
    if (engine.scenes().GetActiveScene().name == "Complete") {
      result.finished = true;
      break;
    }
  }
  engine.sceneUnloading.Withdraw(beforeUnload);
  if (!result.finished) {
    ReadRacers(engine, result);
  }

  for (QuickRaceResult::Racer& r : result.racers) {
    if (r.slot == 0) {
      result.raceTime = r.finishTime;
      r.estimated = !result.finished;
    }
  }
  if (result.finished && progress::kPlayerPosition.Exists()) {
    result.place = progress::kPlayerPosition.Get() + 1;
  }
  result.replay = race::RaceRecorder::LastSaved();
  result.wallSeconds = std::chrono::duration<double>(Clock::now() - started).count();
  if (view != nullptr) {
    QuickRaceResult::Drawing d;
    d.mode = viewMode;
    view->window().DrawableSize(d.width, d.height);
    d.quality = GraphicsQuality::Name(view->QualityPreset());
    d.viewWidth = static_cast<int>(Percentile(viewWidths, 0.5));
    d.viewHeight = static_cast<int>(Percentile(viewHeights, 0.5));
    d.frames = static_cast<long>(frameMs.size());
    d.frameMs = Percentile(frameMs, 0.5);
    double sum = 0.0;
    for (double f : frameMs) {
      sum += f;
    }
    d.meanFrameMs = frameMs.empty() ? 0.0 : sum / static_cast<double>(frameMs.size());
    d.slowestFrameMs = frameMs.empty() ? 0.0 : *std::max_element(frameMs.begin(), frameMs.end());
    d.framesPerSecond = d.frameMs > 0.0 ? 1000.0 / d.frameMs : 0.0;
    d.worstFrameMs = Percentile(frameMs, 0.95);
    d.gameMs = Percentile(gameMs, 0.5);
    d.drawMs = Percentile(drawMs, 0.5);
    d.prepareMs = Percentile(prepareMs, 0.5);
    d.uiMs = Percentile(uiMs, 0.5);
    d.cpuMs = Percentile(cpuMs, 0.5);
    d.processCpuMs = Percentile(processCpuMs, 0.5);
    d.triangles = static_cast<int>(Percentile(triangles, 0.5));
    d.drawCalls = static_cast<int>(Percentile(drawCalls, 0.5));
    d.warmUpMs = warmUpMs;
    d.warmUpStepMs = warmUpStepMs;
    d.firstFramesMs.assign(frameMs.begin(),
                           frameMs.begin() + static_cast<std::ptrdiff_t>(
                                                 std::min(frameMs.size(), QuickRaceResult::Drawing::kFirstFrames)));
    result.drawing = d;
  }
  return result;
}

std::string QuickRaceJson(const QuickRaceResult& r) {
  using nlohmann::ordered_json;
  ordered_json j;
  j["finished"] = r.finished;
  j["level"] = r.level;
  j["car"] = r.car;
  j["difficulty"] = r.difficulty;
  j["seed"] = r.seed;
  j["place"] = r.place;
  j["laps"] = r.laps;
  j["raceTime"] = r.raceTime;
  ordered_json racers = ordered_json::array();
  for (const QuickRaceResult::Racer& x : r.racers) {
    racers.push_back({{"slot", x.slot},
                      {"tag", x.tag},
                      {"name", x.name},
                      {"finishTime", x.finishTime},
                      {"estimated", x.estimated},
                      {"laps", x.laps},
                      {"checkpointsPassed", x.checkpointsPassed},
                      {"checkpointsOutOfOrder", x.checkpointsOutOfOrder},
                      {"rescues", x.rescues},
                      {"rightings", x.rightings},
                      {"rolledSeconds", x.rolledSeconds},
                      {"courseMetres", x.courseMetres},
                      {"courseLeft", x.courseLeft}});
  }
  j["racers"] = std::move(racers);
  j["courseLength"] = r.courseLength;
  j["wrongWayFrames"] = r.wrongWayFrames;
  j["wrongWayImageFrames"] = r.wrongWayImageFrames;
  j["simulatedSeconds"] = r.simulatedSeconds;
  j["wallSeconds"] = r.wallSeconds;
  j["replay"] = r.replay.empty() ? ordered_json() : ordered_json(r.replay);
  if (r.drawing) {
    const QuickRaceResult::Drawing& d = *r.drawing;
    j["drawing"] = {{"mode", d.mode},
                    {"width", d.width},
                    {"height", d.height},
                    {"quality", d.quality},
                    {"viewWidth", d.viewWidth},
                    {"viewHeight", d.viewHeight},
                    {"frames", d.frames},
                    {"framesPerSecond", d.framesPerSecond},
                    {"frameMs", d.frameMs},
                    {"worstFrameMs", d.worstFrameMs},
                    {"meanFrameMs", d.meanFrameMs},
                    {"slowestFrameMs", d.slowestFrameMs},
                    {"gameMs", d.gameMs},
                    {"drawMs", d.drawMs},
                    {"prepareMs", d.prepareMs},
                    {"uiMs", d.uiMs},
                    {"cpuMs", d.cpuMs},
                    {"processCpuMs", d.processCpuMs},
                    {"triangles", d.triangles},
                    {"drawCalls", d.drawCalls},
                    {"warmUpMs", d.warmUpMs},
                    {"warmUpStepMs", d.warmUpStepMs},
                    {"firstFramesMs", d.firstFramesMs}};
  }
  return j.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

}  // namespace rv::app
