#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/BrowserSession.h"
#include "app/CommandLine.h"
#include "app/DataDirectory.h"
#include "app/DisplaySettings.h"
#include "app/FirstFrameReport.h"
#include "app/Game.h"
#include "app/GameView.h"
#include "app/QuickRace.h"
#include "app/ReplayPlayer.h"
#include "app/ReplayViewer.h"
#include "app/ScriptRunner.h"
#include "app/WindowedLoop.h"
#include "platform/audio/AudioCapture.h"
#include "platform/audio/SdlAudioOutput.h"
#include "platform/core/Log.h"
#include "platform/render/Renderer.h"
#include "platform/services/LinkOpener.h"
#include "platform/services/LocalNotifications.h"
#include "platform/window/Window.h"
#include "app/PlayerSettings.h"
#include "menus/SettingsScreen.h"
#include "progress/DrivingChoices.h"
#include <functional>
#include <nlohmann/json.hpp>
#include "race/RaceRecorder.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Ctrl+C or a polite kill ends the window loop normally, so progress is saved on the way out.
volatile std::sig_atomic_t stopRequested = 0;
extern "C" void RequestStop(int signal) {
  stopRequested = signal;
}

// How a shell reports a program ended by that signal.
constexpr int kExitSignalBase = 128;

std::optional<rv::GraphicsQuality::Preset> QualityOf(const rv::app::Options& options) {
  if (options.quality.empty()) {
    return std::nullopt;
  }
  return rv::GraphicsQuality::Parse(options.quality);
}

// One warning for each thing wrong with the file: the player can mend them one by one.
rv::app::DisplaySettings LoadSettings(const std::string& dir) {
  std::vector<std::string> warnings;
  rv::app::DisplaySettings settings = rv::app::DisplaySettings::Load(dir, &warnings);
  for (const std::string& w : warnings) {
    rv::Log::Warning(w);
  }
  return settings;
}

// The command line's choices win over the settings' for the run (and are never written).
void ApplyCommandLineChoices(const rv::app::Options& options) {
  rv::progress::DrivingChoices& choices = rv::progress::DrivingChoices::Current();
  if (!options.difficulty.empty()) {
    choices.difficulty =
        rv::progress::DifficultyFromName(options.difficulty).value_or(rv::progress::Difficulty::Normal);
  }
  choices.autoAccelerate = choices.autoAccelerate || options.autoAccelerate;
  choices.steeringAssist = choices.steeringAssist || options.steeringAssist;
}

// The settings screen's choices (difficulty, assists, volumes, controls) in force from the file, and
// each change the player makes there kept through `keep`. Only the keys the change moved are kept:
// what else is in force may be the command line's for this run (--auto-accelerate), never the
// player's to keep.
void UsePlayerSettings(rv::app::Game& game, const rv::app::DisplaySettings& settings, const rv::app::Options& options,
                       std::function<void(const std::string&, const nlohmann::ordered_json&)> keep) {
  std::vector<std::string> warnings;
  rv::app::player_settings::Apply(settings, game.session(), &warnings);
  for (const std::string& w : warnings) {
    rv::Log::Warning(w);
  }
  ApplyCommandLineChoices(options);
  rv::menus::SettingsScreen::Changed() = [&game, keep = std::move(keep),
                                          before = rv::app::player_settings::Now(game.session())]() mutable {
    auto now = rv::app::player_settings::Now(game.session());
    for (std::size_t i = 0; i < now.size(); ++i) {
      if (i >= before.size() || now[i] != before[i]) {
        keep(now[i].first, now[i].second);
      }
    }
    before = std::move(now);
  };
}

int RunHeadless(rv::app::Game& game, const rv::LogCapture& log, const rv::app::Options& options,
                const std::string& dataDir) {
  rv::app::ScriptRunner runner(game, log, std::cout, options.fps);
  // The player's settings too, so that a script sees what a bad settings.json comes to; with the
  // progress in memory only, they are never written.
  const std::string settingsDir = rv::app::ResolveSettingsDirectory(options.dataDir);
  const rv::app::DisplaySettings settings = LoadSettings(settingsDir);
  runner.UseSettings(settings, dataDir.empty() ? std::string() : settingsDir, QualityOf(options));
  UsePlayerSettings(game, settings, options, [&runner](const std::string& key, const nlohmann::ordered_json& value) {
    runner.ChangeSetting(key, value);
  });
  if (options.exitAfterFirstFrame) {
    const int status = runner.RunText("frames 1", "--exit-after-first-frame");
    if (status == 0) {
      std::cout << rv::app::FirstFrameReport::Json(game.engine().scenes().GetActiveScene().name, false) << '\n';
    } else {
      std::cerr << runner.Error() << '\n';
    }
    return status;
  }
  int status = runner.RunFile(options.script);
  if (status != 0) {
    std::cerr << runner.Error() << '\n';
  }
  return status;
}

int RunQuickRaceHeadless(rv::app::Game& game, const rv::app::Options& options) {
  // Half an hour of race time is far more than any level takes; a race that runs longer is stuck.
  constexpr double kLimitSeconds = 1800.0;
  std::optional<rv::app::GameView> view;
  if (!options.render.empty()) {
    // Drawn as fast as it goes: no vsync, and nothing remembered of this run's display.
    rv::app::GameView::Config config;
    config.display.width = options.width;
    config.display.height = options.height;
    config.display.vsync = false;
    config.offscreen = options.render == "offscreen";
    config.quality = QualityOf(options);
    view.emplace();
    if (std::string error = view->Open(config, game.engine()); !error.empty()) {
      std::cerr << "rushvale: " << error << '\n';
      return kExitFailure;
    }
  }
  // Set after the window opens: the window library puts in handlers of its own that only queue a
  // quit event, which a race drawn as fast as it goes never reads.
  std::signal(SIGINT, RequestStop);
  std::signal(SIGTERM, RequestStop);
  rv::app::QuickRaceResult result =
      rv::app::RunQuickRace(game, options.level, options.car, options.seed, options.autopilot, options.fps,
                            kLimitSeconds, view ? &*view : nullptr, options.render, &stopRequested, nullptr,
                            options.handDrive, options.laps);
  if (stopRequested != 0) {
    // Ended from outside: no result to print, and the caller is told which signal it was.
    std::cerr << "rushvale: the race was stopped by signal " << stopRequested << '\n';
    return kExitSignalBase + stopRequested;
  }
  std::cout << rv::app::QuickRaceJson(result) << '\n';
  if (!result.finished) {
    std::cerr << "rushvale: the race did not reach the completion screen within " << kLimitSeconds
              << " s of race time\n";
    return kExitFailure;
  }
  return 0;
}

// A recording is checked before anything runs: one this build cannot play exactly is refused.
int RunReplayHeadless(rv::app::Game& game, const rv::app::Options& options, const rv::ReplayFile& file) {
  std::signal(SIGINT, RequestStop);
  std::signal(SIGTERM, RequestStop);
  rv::app::ReplayOutcome outcome = rv::app::PlayReplay(game, file, nullptr, {}, &stopRequested);
  if (!outcome.refused.empty()) {
    std::cerr << "rushvale: " << options.replay << ": " << outcome.refused << '\n';
    return kExitUsage;
  }
  if (stopRequested != 0) {
    std::cerr << "rushvale: the playback was stopped by signal " << stopRequested << '\n';
    return kExitSignalBase + stopRequested;
  }
  std::cout << rv::app::QuickRaceJson(outcome.result) << '\n';
  if (!outcome.Matched()) {
    std::cerr << "rushvale: the playback differs from the recording";
    if (outcome.firstDifferentFrame >= 0) {
      std::cerr << " from frame " << outcome.firstDifferentFrame << " on";
    }
    std::cerr << " (" << outcome.difference << ")\n";
    return kExitFailure;
  }
  return 0;
}

// The window this run opens: the player's settings with the command line's choices over them.
rv::app::DisplaySettings DisplayFor(const rv::app::Options& options, rv::app::DisplaySettings display) {
  if (options.sizeGiven) {
    display.width = options.width;
    display.height = options.height;
  }
  display.fullscreen = display.fullscreen || options.fullscreen;
  display.vsync = display.vsync && !options.noVsync;
  return display;
}

int RunReplayWindowed(rv::app::Game& game, const rv::app::Options& options, const rv::ReplayFile& file) {
  rv::app::GameView view;
  rv::app::GameView::Config config;
  config.display = DisplayFor(options, LoadSettings(rv::app::ResolveSettingsDirectory(options.dataDir)));
  config.quality = QualityOf(options);
  if (options.fpsGiven) {
    config.frameCap = options.fps;
  }
  if (!file.frames.empty() && !options.sizeGiven) {
    // The interface is laid out for the screen the race was recorded on.
    config.display.width = file.frames.front().input.screenWidth;
    config.display.height = file.frames.front().input.screenHeight;
    config.display.fullscreen = false;
  }
  if (std::string error = view.Open(config, game.engine()); !error.empty()) {
    std::cerr << "rushvale: " << error << '\n';
    return kExitFailure;
  }
  rv::SdlAudioOutput audio;
  audio.Open();
  std::signal(SIGINT, RequestStop);
  std::signal(SIGTERM, RequestStop);
  rv::app::WatchReplay(game, view, audio, file, false, &stopRequested, options.fps);
  return 0;
}

// The settings screen's changes applied and kept by the view, as every other setting is.
std::function<void(const std::string&, const nlohmann::ordered_json&)> KeepingIn(rv::app::GameView& view) {
  return [&view](const std::string& key, const nlohmann::ordered_json& value) {
    if (std::string error = view.ChangeSetting(key, value); !error.empty()) {
      rv::Log::Warning("The setting " + key + " was not kept: " + error);
    }
  };
}

int RunWindowed(rv::app::Game& game, const rv::app::Options& options, const std::string& dataDir) {
  rv::app::GameView view;
  rv::app::GameView::Config config;
  // With progress in memory only, the player's window settings are still read but never written.
  const std::string settingsDir = rv::app::ResolveSettingsDirectory(options.dataDir);
  config.saved = LoadSettings(settingsDir);
  config.display = DisplayFor(options, *config.saved);
  config.dataDir = dataDir;
  config.settingsDir = dataDir.empty() ? std::string() : settingsDir;
  config.quality = QualityOf(options);
  config.offscreen = options.render == "offscreen";
  if (options.fpsGiven) {
    config.frameCap = options.fps;
  }
  rv::Engine& engine = game.engine();
  if (std::string error = view.Open(config, engine); !error.empty()) {
    std::cerr << "rushvale: " << error << '\n';
    return kExitFailure;
  }
  UsePlayerSettings(game, *config.saved, options, KeepingIn(view));
  // Sound is welcome but never required: without a device the game plays on in silence. What the
  // first frame plays is heard from the start, but the device is opened only once that frame is on
  // screen, and on a thread of its own: opening one takes milliseconds, and about 100 ms where there
  // is none to open (SDL waits for its device watcher to stop before trying the next driver).
  rv::SdlAudioOutput audio;
  audio.Start();
  // A quick race starts its engines and music as its scene wakes: with no sound output installed
  // yet they would play to nobody, so the race is entered only once it is.
  if (options.raceNow) {
    rv::app::PrepareQuickRace(game, options.level, options.car, options.autopilot, options.handDrive,
                              options.laps);
  }
  std::signal(SIGINT, RequestStop);
  std::signal(SIGTERM, RequestStop);
  rv::app::WindowedLoop loop(game, view, audio);
  bool soundTried = false;
  std::vector<double> frameEnds;
  while (stopRequested == 0) {
    if (!loop.Step()) {
      break;
    }
    if (options.exitAfterFirstFrame) {
      view.renderer().Finish();
      std::cout << rv::app::FirstFrameReport::Json(engine.scenes().GetActiveScene().name, true) << '\n';
      break;
    }
    if (options.exitAfterFrames > 0) {
      view.renderer().Finish();
      frameEnds.push_back(rv::app::FirstFrameReport::MillisecondsSinceMain());
      if (static_cast<int>(frameEnds.size()) == options.exitAfterFrames) {
        std::cout << rv::app::FirstFrameReport::FramesJson(engine.scenes().GetActiveScene().name, frameEnds) << '\n';
        break;
      }
    }
    // On a thread of its own: the next frames are not held up by the wait for a device.
    if (!soundTried) {
      soundTried = true;
      audio.OpenInBackground();
    } else {
      audio.Poll();
    }
    // The frame cap of the settings (or --fps) keeps a display without vsync from spinning a core.
    view.Pace();
  }
  return 0;
}

int Run(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  rv::app::ParseResult parsed = rv::app::ParseCommandLine(args);
  if (!parsed.error.empty()) {
    std::cerr << "rushvale: " << parsed.error << "\nTry 'rushvale --help'.\n";
    return kExitUsage;
  }
  const rv::app::Options& options = parsed.options;
  if (options.help) {
    std::cout << rv::app::HelpText();
    return 0;
  }
  if (options.version) {
    std::cout << "rushvale " << RV_VERSION << '\n';
    return 0;
  }
  if (!options.headless && options.render != "offscreen" && !rv::Window::DisplayAvailable()) {
    std::cerr
        << "rushvale: no display here (neither DISPLAY nor WAYLAND_DISPLAY is set), so there is no window"
           " to play in.\nRun a session script without a window instead:\n"
           "  build/rushvale --headless --script tests/scripts/first_scenes.rvs   (from the source tree)\n";
    return kExitFailure;
  }
  if (!options.logFile.empty() && !rv::Log::SetFile(options.logFile)) {
    std::cerr << "rushvale: cannot write the log file " << options.logFile << '\n';
    return kExitFailure;
  }

  // A quick race is a demo or a benchmark: without --data-dir it runs on progress kept in memory and
  // leaves the player's saved game (and its folder) as they were.
  // A playback never touches saved progress: the race it re-runs would store its times and places.
  const bool progressInMemory = (options.raceNow && options.dataDir.empty()) || !options.replay.empty();
  rv::ReplayFile replay;
  if (!options.replay.empty()) {
    if (std::string error = rv::app::ReadReplay(options.replay, replay); !error.empty()) {
      std::cerr << "rushvale: " << options.replay << ": " << error << '\n';
      return kExitUsage;
    }
  }
  std::string dataDir = progressInMemory ? std::string() : rv::app::ResolveDataDirectory(options.dataDir);
  if (!progressInMemory) {
    if (std::string error = rv::app::EnsureDirectory(dataDir); !error.empty()) {
      std::cerr << "rushvale: cannot use the data directory " << dataDir << ": " << error << '\n';
      return kExitFailure;
    }
    // Earlier versions kept the window settings beside the progress; they move once.
    const std::string settingsDir = rv::app::ResolveSettingsDirectory(options.dataDir);
    if (std::string error = rv::app::DisplaySettings::MoveFrom(dataDir, settingsDir); !error.empty()) {
      rv::Log::Warning("Display settings left where they were: " + error);
    }
  }

  // Capturing from before the game exists lets `expect log` see the first scene's start-up. Only
  // scripts read it back, so a long windowed session does not keep its whole log in memory.
  std::optional<rv::LogCapture> log;
  if (options.headless) {
    log.emplace();
  }
  rv::app::Game::Config config;
  config.dataDir = dataDir;
  config.seed = options.seed;
  config.parkedTestTrack = options.testTrack;
  // A quick race reads its own track only; the others are read if it goes on to them.
  config.onlyLevel = options.raceNow ? options.level : 0;
  if (!options.replay.empty()) {
    config.onlyLevel = rv::app::ReplayLevel(replay);
  }
  // On the heap: in a browser the game outlives main's stack (see RunInBrowser).
  auto owned = std::make_unique<rv::app::Game>(config);
  rv::app::Game& game = *owned;
  if (!options.difficulty.empty()) {
    rv::progress::DrivingChoices::Current().difficulty =
        rv::progress::DifficultyFromName(options.difficulty).value_or(rv::progress::Difficulty::Normal);
  }
  rv::progress::DrivingChoices::Current().autoAccelerate |= options.autoAccelerate;
  rv::progress::DrivingChoices::Current().steeringAssist |= options.steeringAssist;
  if (options.headless) {
    // A script sees a calendar that moves with its frames, starting from now, and lays its screens
    // out for the size its screenshots are taken at.
    game.engine().clock().Set(game.engine().clock().Now());
    game.engine().input().SetScreenSize(options.width, options.height);
    // Nothing leaves a headless run: links are logged, not opened, and reminders are only logged.
    rv::LinkOpener::SetHandler([](const std::string& url) {
      rv::Log::Info("Would open " + url);
      return true;
    });
    rv::LocalNotifications::Instance().SetDesktopNotifications(false);
  }
  if (!game.ContentError().empty()) {
    std::cerr << "rushvale: " << game.ContentError() << '\n';
    return kExitFailure;
  }
  // A headless run's sound, rendered after every frame for as long as the frame lasted, from the
  // first scene's start-up on.
  std::optional<rv::AudioCapture> sound;
  rv::SubscriptionId soundFrames = 0;
  if (!options.soundFile.empty()) {
    sound.emplace();
    sound->Start();
    rv::Engine& engine = game.engine();
    soundFrames =
        engine.frameEnded.Subscribe([&sound, &engine] { sound->Frame(engine.time().unscaledDeltaTime); });
  }
  if (!options.raceNow && options.replay.empty() && !game.Start(options.scene)) {
    std::cerr << "rushvale: there is no scene named '" << options.scene << "'\n";
    return kExitUsage;
  }
  int status = 0;
#ifdef __EMSCRIPTEN__
  if (!options.headless && options.replay.empty() && !options.raceNow) {
    // The page's canvas is the window; the browser runs the frames from here on.
    // The player's settings as on a desktop, kept in the data directory the page stores.
    const std::string settingsDir = rv::app::ResolveSettingsDirectory(options.dataDir);
    const rv::app::DisplaySettings settings = LoadSettings(settingsDir);
    return rv::app::RunInBrowser(std::move(owned), options, dataDir, settingsDir, settings,
                                 [options, settings](rv::app::Game& running, rv::app::GameView& view) {
                                   UsePlayerSettings(running, settings, options, KeepingIn(view));
                                 });
  }
#endif
  if (!options.replay.empty() && options.headless) {
    status = RunReplayHeadless(game, options, replay);
  } else if (!options.replay.empty()) {
    status = RunReplayWindowed(game, options, replay);
  } else if (options.raceNow && options.headless) {
    status = RunQuickRaceHeadless(game, options);
  } else if (options.raceNow) {
    status = RunWindowed(game, options, dataDir);
  } else {
    status = options.headless ? RunHeadless(game, *log, options, dataDir) : RunWindowed(game, options, dataDir);
  }
  if (sound) {
    game.engine().frameEnded.Withdraw(soundFrames);
    sound->Finish();
    if (std::string error = sound->WriteWav(options.soundFile); !error.empty()) {
      std::cerr << "rushvale: the sound was not written: " << error << '\n';
      status = status == 0 ? kExitFailure : status;
    }
  }
  game.Shutdown();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  rv::app::FirstFrameReport::MarkMain();
  const int status = Run(argc, argv);
#ifdef __EMSCRIPTEN__
  // A page that ran a command line (a headless replay check) learns how it ended; the game's own
  // session never gets here.
  EM_ASM({ Module.rvExitStatus = $0; }, status);
#endif
  return status;
}
