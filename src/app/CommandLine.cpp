/*
 * Turns the program's arguments into an Options value and holds the text that --help shows.
 * ParseCommandLine walks the arguments once; two local helpers fetch an option's value and pass
 * numbers to ParseNumber, which checks syntax and range. Only when every argument has been
 * accepted are the options checked against each other, so their order on the command line does not
 * matter. The first problem found ends the parse and comes back as a sentence in the result's
 * error, beside whatever options were already filled in. HelpText is a separate, handwritten text,
 * so a change to an option or a range has to be made in both places.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <limits>

#include "progress/DrivingChoices.h"
#include "platform/render/GraphicsQuality.h"

namespace rv::app {
namespace {

// Accepts text only if the whole of it is one number from min to max, both included. T is deduced
// from out, min and max together, so the three must have exactly the same type or the call does
// not compile.
template <class T>
bool ParseNumber(const std::string& text, T& out, T min, T max) {
  // Parsed into a local first, so that out keeps its earlier value when the text is refused.
  T value{};
  const char* end = text.data() + text.size();
  // from_chars ignores the locale and skips no leading blanks, so " 5" and "+5" both fail. A minus
  // sign is read for signed types only: "-1" parses as an int and then meets the range check, but
  // is an error for the unsigned seed.
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // Empty text and a number too large for T both set ec. The ptr test catches trailing characters:
  // "60x" parses as 60 but stops at the x, before end, and is refused.
  if (ec != std::errc() || ptr != end || value < min || value > max) {
    return false;
  }
  out = value;
  return true;
}

}  // namespace

// Expects the arguments without the program's name, since args[0] is already read as an option. A
// caller should look at the error before using the options, because a failed parse returns them
// half filled. When an option is repeated, the last value wins; a switch simply stays on.
ParseResult ParseCommandLine(const std::vector<std::string>& args) {
  ParseResult r;
  Options& o = r.options;
  // An index rather than a range-based loop, because the value helper below moves i on past the
  // argument it takes.
  for (std::size_t i = 0; i < args.size(); ++i) {
    // This reference stays on the option's own name after i has moved to its value, so the error
    // messages below still name the option.
    const std::string& a = args[i];
    // Takes the argument after the option as its value and reports a missing one itself. Whatever
    // follows is taken, even if it looks like an option: in "--log-file --headless" the log file
    // is named "--headless" and no headless switch is seen.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        r.error = a + " needs a value";
        return false;
      }
      // The step happens before the read, so the loop's own ++i then lands on the argument after
      // the value.
      out = args[++i];
      return true;
    };
    // Fetches a value and parses it into out. The what text completes the error sentence: "--laps
    // 12" parses as 12, is above 9, and gives "--laps takes a number of laps from 1 to 9, not
    // '12'".
    auto number = [&](auto& out, auto min, auto max, const char* what) {
      std::string text;
      // No message is set here, as the value helper has already written "needs a value".
      if (!value(text)) {
        return false;
      }
      if (!ParseNumber(text, out, min, max)) {
        r.error = a + " takes " + what + ", not '" + text + "'";
        return false;
      }
      return true;
    };
    // Plain switches leave this true; only options that take a value, and the unknown-option
    // branch, can clear it.
    bool ok = true;
    if (a == "--help" || a == "-h") {
      // Parsing goes on after --help, so a bad option later on the line still ends in an error
      // with this flag set.
      o.help = true;
    } else if (a == "--version" || a == "-V") {
      o.version = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--script") {
      // An empty value is accepted here and then counts as no script at all, since the checks
      // after the loop test for an empty string.
      ok = value(o.script);
    } else if (a == "--data-dir") {
      ok = value(o.dataDir);
      // The value helper lets an empty string through, so options that need real text have to
      // refuse it themselves.
      if (ok && o.dataDir.empty()) {
        r.error = "--data-dir needs a directory";
        ok = false;
      }
    } else if (a == "--scene") {
      ok = value(o.scene);
    } else if (a == "--log-file") {
      ok = value(o.logFile);
    } else if (a == "--seed") {
      // The bounds are spelled as std::uint64_t because a plain 0 would be an int and clash with
      // the upper limit's type in ParseNumber. The full range is allowed, so only malformed or
      // overflowing text is refused.
      ok = number(o.seed, std::uint64_t{0}, std::numeric_limits<std::uint64_t>::max(), "a whole number");
    } else if (a == "--fps") {
      ok = number(o.fps, 1, 1000, "a whole number from 1 to 1000");
      // Keeps an explicit "--fps 60" distinct from the default of 60, as in a window only a given
      // rate replaces the frame cap from the settings. It is also set when the number was bad, but
      // then the parse ends with an error anyway.
      o.fpsGiven = true;
    } else if (a == "--race-now") {
      o.raceNow = true;
    } else if (a == "--autopilot") {
      o.autopilot = true;
    } else if (a == "--hand-drive") {
      o.handDrive = true;
    } else if (a == "--level") {
      // Neither the level nor the car and lap numbers are tied to --race-now by the checks below,
      // so they are accepted without it.
      ok = number(o.level, 1, 10, "a level from 1 to 10");
    } else if (a == "--car") {
      ok = number(o.car, 1, 6, "a garage position from 1 to 6");
    } else if (a == "--difficulty") {
      ok = value(o.difficulty);
      // Only checks that the name is known. The options keep the text, so whoever uses it has to
      // convert it again.
      if (ok && !progress::DifficultyFromName(o.difficulty)) {
        r.error = "--difficulty takes easy, normal or hard, not '" + o.difficulty + "'";
        ok = false;
      }
    } else if (a == "--auto-accelerate") {
      o.autoAccelerate = true;
    } else if (a == "--steering-assist") {
      o.steeringAssist = true;
    } else if (a == "--laps") {
      ok = number(o.laps, 1, 9, "a number of laps from 1 to 9");
    } else if (a == "--test-track") {
      o.testTrack = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--width") {
      ok = number(o.width, 320, 16384, "a width in pixels from 320 to 16384");
      // Width and height share this flag, so giving just one of them already marks the size as
      // given.
      o.sizeGiven = true;
    } else if (a == "--height") {
      ok = number(o.height, 240, 16384, "a height in pixels from 240 to 16384");
      o.sizeGiven = true;
    } else if (a == "--no-vsync") {
      o.noVsync = true;
    } else if (a == "--render") {
      ok = value(o.render);
      // An empty value fails this test too, which leaves an empty o.render to mean that the option
      // was not used.
      if (ok && o.render != "offscreen" && o.render != "window") {
        r.error = "--render takes offscreen or window, not '" + o.render + "'";
        ok = false;
      }
    } else if (a == "--quality") {
      ok = value(o.quality);
      // As with the difficulty, the parsed result is dropped and the name itself is kept.
      if (ok && !GraphicsQuality::Parse(o.quality)) {
        r.error = "--quality takes low, medium or high, not '" + o.quality + "'";
        ok = false;
      }
    } else if (a == "--replay") {
      ok = value(o.replay);
    } else if (a == "--exit-after-first-frame") {
      o.exitAfterFirstFrame = true;
    } else if (a == "--exit-after-frames") {
      // The lower limit of 1 keeps 0 free to mean "not given", which the checks after the loop
      // rely on.
      ok = number(o.exitAfterFrames, 1, 100000, "a number of frames from 1 to 100000");
    } else if (a == "--sound-file") {
      ok = value(o.soundFile);
      // An empty name would look like an absent option to the --headless check below and slip past
      // it.
      if (ok && o.soundFile.empty()) {
        r.error = "--sound-file needs a file name";
        ok = false;
      }
    } else {
      // Names are compared whole and there are no positional arguments, so "--fps=30" and a bare
      // file name both end up here.
      r.error = "unknown option '" + a + "'";
      ok = false;
    }
    // Stopping at the first failure keeps its message from being overwritten by a later one.
    if (!ok) {
      return r;
    }
  }
  // From here on the options are checked as a set. The chain reports one conflict at most, and its
  // order matters: later branches count on combinations that earlier ones have refused.
  if (!o.script.empty() && !o.headless) {
    r.error = "--script runs only with --headless";
  } else if (!o.replay.empty() && (o.raceNow || !o.script.empty())) {
    // A recording may be played in a window or headless, so --headless is not part of this
    // conflict.
    r.error = "--replay plays a recording on its own, without --race-now or --script";
  } else if (o.exitAfterFirstFrame && (o.raceNow || !o.replay.empty() || !o.script.empty())) {
    // Unlike --exit-after-frames below, this mode allows --headless; the frame is then run but not
    // drawn.
    r.error = "--exit-after-first-frame starts the game as a player does, without --race-now, --replay or --script";
  } else if (o.exitAfterFrames > 0 && (o.raceNow || !o.replay.empty() || !o.script.empty() || o.headless ||
                                       o.exitAfterFirstFrame)) {
    // Headless is refused because this mode measures drawn frames. That is also why the next
    // branch need not list --exit-after-frames among the things a headless run can do.
    r.error = "--exit-after-frames starts the game as a player does, drawn, without --headless, --race-now, "
              "--replay, --script or --exit-after-first-frame";
  } else if (o.headless && o.script.empty() && !o.raceNow && o.replay.empty() && !o.exitAfterFirstFrame) {
    // Without a window a run needs something to do that ends by itself. --replay and
    // --exit-after-first-frame satisfy this check as well, though the message names only the two
    // usual choices.
    r.error = "--headless needs --script FILE (or --race-now)";
  } else if (o.handDrive && (!o.raceNow || o.autopilot)) {
    // The two drivers exclude each other because both would steer the same player's car.
    r.error = "--hand-drive runs only with --race-now, and not with --autopilot";
  } else if (!o.render.empty() && !(o.raceNow && o.headless) && !(o.exitAfterFirstFrame && !o.headless) &&
             o.exitAfterFrames == 0) {
    // Three uses pass: a headless --race-now, --exit-after-first-frame without --headless, and
    // --exit-after-frames. With "--exit-after-first-frame --headless --render offscreen" none of
    // them holds, as that run draws nothing, so it is refused.
    r.error = "--render runs only with --race-now --headless, or with --exit-after-first-frame or --exit-after-frames";
  } else if (!o.soundFile.empty() && !o.headless) {
    r.error = "--sound-file runs only with --headless (a window plays its sound to the sound device)";
  }
  // After a full parse without conflicts the error has not been written to, which is how a caller
  // recognises success.
  return r;
}

std::string HelpText() {
  return R"(Usage:
  rushvale [options]                        play in a window
  rushvale --headless --script FILE         run a session script with no window, sound device or wall clock
  rushvale --race-now --level N --car K [--laps L] [--autopilot|--hand-drive] [--headless]
                                            straight into level N with garage car K; headless, it runs
                                            the race to the completion screen and prints the result as
                                            one JSON object; --autopilot lets the player's car drive itself,
                                            --hand-drive has a model of a person at the keyboard drive it
                                            with the arrow keys and R (tools/hand_drive.sh races it).
                                            --laps races L laps round the track (1 to 9) instead of
                                            the level's own 2 (the grid's first crossing of the line
                                            starts lap 1); the JSON's "laps" says how many.
                                            Without --data-dir its progress is kept in memory only, and
                                            SIGTERM or Ctrl+C end it with status 128 + the signal.
                                            Its JSON's "replay" is the recording it was kept as, or
                                            null without --data-dir (nothing is kept then)
  rushvale --replay FILE [--headless]       play a recording (a data directory's replays/*.rvr) back:
                                            in a window with the race's cameras (C switches them,
                                            Space pauses, Left/Right step 5 s back or on); headless,
                                            it re-runs the race, prints the same JSON as --race-now
                                            and exits 1 naming the first frame that differs from the
                                            recording. A recording of another build exits 2, unplayed.
                                            It runs on progress in memory: saved progress is untouched

Options:
  --data-dir DIR   where saved progress (and then settings.json) lives (default: $RUSHVALE_DATA_DIR,
                   else $XDG_DATA_HOME/rushvale, else ~/.local/share/rushvale)
  --seed N         seed for everything left to chance (default 1), so a run repeats exactly
  --fps N          frames per second; in headless runs each frame advances 1/N s (default 60); in
                   a window at most N a second, in place of the frame cap of settings.json
  --scene NAME     begin at scene NAME instead of the first scene
  --log-file F     also append the log to file F
  --test-track     every race on a small test loop with the opponents parked on the grid, for
                   scripts that move every car themselves with `trigger`
  --fullscreen, --width W, --height H, --no-vsync
                   window settings for this run (default: the last ones, kept in settings.json in
                   $XDG_CONFIG_HOME/rushvale, else ~/.config/rushvale, or in the data directory
                   given by --data-dir or $RUSHVALE_DATA_DIR; 1280x720 the first time). Headless,
                   W x H is the size of screenshots and of the screen the interface is laid out for
  --difficulty easy|normal|hard
                   the field the races of this run meet (default normal: each level's own; easy
                   and hard move its best car down and up the pace ladder of data/cars.json on
                   every level); a quick race's JSON says it as "difficulty"
  --auto-accelerate, --steering-assist
                   the driving assists on for this run's races: full throttle unless the player
                   brakes; steering away from a barrier the car is about to meet
  --render offscreen|window
                   with --race-now --headless: draw every frame as fast as it goes, offscreen or
                   into a window, and add what drawing cost to the JSON (frames per second, and
                   "firstFramesMs": each of the first 30 frames' milliseconds, the countdown's).
                   Before the race the renderer's programs are warmed up as the loading screen
                   before a race does it, a share at a time ("warmUpMs": all of it, "warmUpStepMs":
                   the slowest share); with --exit-after-first-frame: where that frame is drawn
  --exit-after-first-frame [--headless | --render offscreen|window]
                   start as usual (at --scene, with a window unless --headless), run one frame,
                   draw it and wait until it is drawn (not headless), print one JSON line and
                   exit: {"firstFrame": {"scene", "drawn", "monotonicNs" (CLOCK_MONOTONIC at the
                   end of the frame), "mainNs" (the same clock as main began), "cpuMs" (the
                   process's CPU time so far, every thread)}}. tools/start_time.sh times exec to
                   the first frame with it; --render offscreen needs no display
  --exit-after-frames N [--render offscreen|window]
                   start as usual (at --scene), run and draw N frames as a player's run does
                   (paced, sound opened after the first), waiting until each is drawn, print one
                   JSON line and exit: {"frames": {"scene" (the one at the end), "frameMs" (each
                   frame's time from the end of the one before; the first's from main)}}. Shows
                   whether the menu's second frame is late, or how the level loading screen
                   (--scene loadingScene) and the race's countdown after it run
  --sound-file F   with --headless: render the run's sound (music, engines heard from the camera,
                   knocks, cues) frame by frame on the simulated clock, with no sound device, and
                   write it to F as a WAVE file (48 kHz stereo, 32-bit float) when the run ends. The
                   same run gives the same file, so it can be listened to and measured
  --quality low|medium|high
                   the graphics preset of this run, in place of the one in settings.json (which
                   stays as it is): low draws the 3D view at half the window's resolution in each
                   direction, without shadows, sparks or tyre marks and with a third of the
                   scenery; medium at full resolution with two thirds of the scenery; high all of
                   it. The interface is always drawn at full resolution
In a window: F11 full screen, F3 frame counter, F12 screenshot (into the data directory's
screenshots folder).
  -h, --help       this text
  -V, --version    the version

Environment:
  RUSHVALE_DATA_DIR      the saved-progress folder when --data-dir is not given
  XDG_DATA_HOME, HOME    the default saved-progress folder ($XDG_DATA_HOME/rushvale, else
                         ~/.local/share/rushvale)
  XDG_CONFIG_HOME        the default settings folder ($XDG_CONFIG_HOME/rushvale, else
                         ~/.config/rushvale)
  RUSHVALE_GAME_DATA     the game's own data (the folder holding tracks/), when set. Otherwise it is
                         looked for in <program's folder>/data, <program's folder>/../data (a build
                         tree) and <program's folder>/../share/rushvale (an installed game)
  DISPLAY, WAYLAND_DISPLAY   whether there is a display to open a window on
  LP_NUM_THREADS         drawing threads of Mesa's software rasteriser; when unset, the game sets
                         it to the number of cores it may run on
  PATH                   where notify-send is looked for to show reminders on the desktop

Session scripts: one command a line, '#' starts a comment, strings in double quotes (\" and \\ escape).
  scene NAME                     load NAME now and run its start-up
  frames N | wait SECONDS        run N frames | run frames for SECONDS of simulated real time
  click NAME                     press the button on the active object NAME
  call TYPE.OPERATION [ARG]      run an operation of the live component of type TYPE (ARG: int or string)
  key KEY | hold KEY SECONDS     tap a key on the next frame | hold it while frames run
  trigger NAME TAG               the active object tagged TAG (with a collider) enters the trigger NAME
  clock set YYYY-MM-DDTHH:MM:SS | clock advance SECONDS    the local date and time the game sees
  prefs set KEY int|float|string VALUE | prefs delete KEY
  expect scene NAME | expect active NAME true|false | expect text NAME "TEXT"
  expect text NAME contains "TEXT"   the label holds TEXT (a line of a label of several lines)
  expect prefs KEY VALUE|absent | expect timescale VALUE | expect log [log|warning|error] "TEXT"
  expect car near NAME METRES | expect car facing NAME DEGREES | expect car behind NAME
                                 where the racing player car stands against object NAME (a
                                 checkpoint "1", "FinishLiner"): its distance, how far its heading
                                 is off NAME's forward, or on the near side of NAME
  expect car speed MIN MAX | expect car upright DEGREES
                                 the racing player car's speed in km/h, or its tilt from upright
                                 at most DEGREES
  launch X Z HEADING KMH         the racing player car set down at X, Z, facing HEADING degrees
                                 (0 along +z, 90 along +x), rolling forward at KMH
  tilt X                         the tilt sensor rolled sideways, X from -1 (left) to 1 (right)
  stick X                        the gamepad's left stick pushed sideways, X from -1 (full left)
                                 to 1 (full right); 0 lets it go
  focus lost|gained              the window loses or regains the focus (or the page is hidden or
                                 shown) from the next frame: a race opens its pause card, and the
                                 game stands still until the focus is back
  print prefs|scene|log|clock|race|car    one JSON object a line on standard output (race: each
                                 racer slot's counted laps and last numbered checkpoint; car: the
                                 racing player car's position, heading, speed, tilt and rescues)
  print ui                       one JSON object a line for each interface element drawn this
                                 frame: name, x, y, width, height (pixels from the bottom-left
                                 corner), presses (whether it takes presses) and its text if any
  autopilot on|off               the racing player car drives itself, or is the player's again
  handdrive on|off|steer         a model of a person at the keyboard drives the racing player car
                                 (as --hand-drive), or stops; steer: it presses only Left and
                                 Right, and logs each press and let-go with the frame that sees it
  tap X Y | mouse click X Y      a finger or the mouse pressed and let go at X, Y (pixels from the
                                 bottom-left corner of the screen) over the next two frames
  screenshot FILE                draw the current frame (offscreen, at --width x --height) into a PNG
  ads UNIT fill|nofill|error     how the simulated ad networks answer the next loads of UNIT (a
                                 unit id or placement from data/ads.json, a test unit such as
                                 test/rewarded, "consent" for the consent service, or "all")
  ads show complete|skip|fail    end the full-screen ad on screen: watched, closed early or broken
  settings KEY VALUE             change one of the player's settings as the settings screen does (a
                                 settings.json key of the README; VALUE as JSON, a bare word as a
                                 string); the file is written when the value differs
  expect settings KEY VALUE | expect settings file unchanged|changed
                                 a setting's value now, or whether settings.json holds the bytes it
                                 held when the run started
  print settings                 every setting, as settings.json holds them
  replay FILE|last               race a recording (or the last one this run kept) again, print its
                                 JSON line as --replay does, and fail when it differs from the
                                 recording; it is kept neither as a recording nor as a ghost lap,
                                 and it runs on a copy of the progress: nothing saved changes
Exit status: 0 when every line held, 1 when a line failed, 2 for a bad command line or a script
that is not a readable file.
)";
}

}  // namespace rv::app
