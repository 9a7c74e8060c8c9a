// Race health: whole autopilot races over a grid of levels x cars x seeds, run as separate game
// processes in parallel, read back from the JSON each prints, and summed up as a table and a list of
// checks that the car and AI tuning should keep true. A tuning change that rolls cars, strands the
// opponents or lets a weaker garage car win more shows up here in a few seconds, not after a
// play-through.
//
// Each race is its own process with its own throwaway data directory: a race that crashes or hangs
// takes nothing else down, and no saved progress (unlocked levels, bought cars) leaks between races.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <iostream>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Handed to posix_spawn, so each game process inherits this program's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Distinct from 1, which the reports return for failed races or checks.
constexpr int kExitUsage = 2;
// The shell's convention of 128 plus the signal number, 2 for SIGINT; SIGTERM ends with the same
// status.
constexpr int kExitInterrupted = 130;

// Thresholds of the checks. A car on its roof for two seconds is a car the player has lost.
constexpr double kMaxRolledSeconds = 2.0;
// A limit on the average over the good races, not on each one: a race with 4 rescues passes if
// nine others bring the total to 5, an average of 0.50.
constexpr double kMaxRescuesPerRace = 1.0;
// Counted laps of the slowest opponent; one race below this fails check (c).
constexpr int kMinOpponentLaps = 2;
// Relative to the winner's time: after a win in 200 s, an opponent may take up to 250 s.
constexpr double kMaxBehindWinnerPercent = 25.0;

// The defaults and limits in this text are typed out, not taken from the constants or from main,
// so a change to either has to be made here as well.
const char* const kUsage = R"(Usage: race_health [options]
Runs whole races with the autopilot driving the player's car against the five AI opponents, one
game process per race (each with its own temporary --data-dir, removed afterwards), several at once,
and prints per level and car how the races went, win shares per car and per level, and the checks.

Options:
  --levels LIST    levels to race, e.g. 1-10 or 1,3,5-7 (default 1-10)
  --cars LIST      garage cars the player drives (default 1-6)
  --seeds LIST     seeds of each level and car (default 1-3)
  --jobs N         races run at once (default: the number of hardware threads)
  --game PATH      the game to run (default: rushvale in the directory above this program's)
  --timeout S      wall-clock seconds a race may take before it is killed (default 120)
  --difficulty D   the field the races meet: easy, normal or hard, a list of them (easy,hard) or
                   all (default normal). With more than one, a report for each, then the win
                   shares side by side and check (j)
  --json FILE      also write every race's JSON line, as the game printed it, into FILE (one line
                   per race that printed one, in level, car, seed order)
  --check          exit 1 when any check fails
  --help           this text

Checks: (a) no racer spends more than 2 s rolled past 60 degrees; (b) at most 1 rescue per race
over all racers; (c) every opponent has at least 2 counted laps when the player finishes; (d) no
opponent finishes more than 25 % behind the winner (an unfinished racer's time is estimated from
the share of the course it covered); (e) on each level a car higher in the garage wins at least as
often as the one before it; (f) normal: car 1 wins at least once on each of levels 1-3; easy: on
each of levels 1-5; hard: car 6 loses at least once on each of levels 8-10; (g) the WRONG WAY
text and image are never shown; (h) every race ran and finished; (i) every time the game estimates
for an unfinished opponent is behind every finished time, and the estimated opponents' times rise
with the course they had left; (j) with more than one difficulty: on every level every car wins
at least as often on an easier one as on a harder one. Fields the game does not print
are read as 0, and the report says which were missing.

Exit status: 0; 1 when a race failed to run (crashed, timed out, printed no JSON) or, with
--check, when any check fails; 2 for a bad command line; 130 when interrupted.
)";

// The handler's only link to the rest: the workers, the progress loop and main poll it. A handler
// may write an object of this type, and volatile makes each poll read it afresh.
volatile std::sig_atomic_t interrupted = 0;
// Sets the flag and nothing more, since killing games, joining threads and printing do not belong
// in a signal handler.
extern "C" void OnInterrupt(int /*signal*/) {
  interrupted = 1;
}

// main fills this from its defaults and the command line. RunAll works through all the
// difficulties at once; afterwards main makes a copy for each report with that report's difficulty
// set.
struct Options {
  std::vector<int> levels;
  std::vector<int> cars;
  std::vector<std::uint64_t> seeds;
  unsigned jobs = 0;
  std::string game;
  double timeoutSeconds = 120.0;
  std::string jsonFile;
  bool check = false;
  /// Easiest first.
  std::vector<std::string> difficulties{"normal"};
  /// The one a report is about.
  std::string difficulty = "normal";
};

// The order is meaningful: main sorts the requested difficulties by it, and check (j) compares
// each with the one before.
const char* const kDifficulties[] = {"easy", "normal", "hard"};

// "5,1-3" -> 1 2 3 5: sorted, so that garage order and table order are the same, repeats dropped.
template <typename T>
std::optional<std::vector<T>> ParseList(const std::string& text) {
  // Each comma-separated part is one number or a from-to range. One bad part rejects the whole
  // text, and a returned list is never empty, which main relies on.
  std::vector<T> out;
  std::stringstream parts(text);
  std::string part;
  while (std::getline(parts, part, ',')) {
    unsigned long long from = 0;
    unsigned long long to = 0;
    char dash = 0;
    char rest = 0;
    std::istringstream in(part);
    // A leading minus is refused by hand, because reading "-1" into an unsigned number would wrap
    // it to a huge value instead of failing. An empty part, as in "1,,2", is refused too.
    if (part.empty() || part[0] == '-' || !(in >> from)) {
      return std::nullopt;
    }
    // A lone number is a range of one, so "5" runs the loop below once.
    to = from;
    if (in >> dash) {
      // The test to < from comes before the subtraction, which would otherwise wrap. The limit of
      // 100000 stops a mistyped range from filling memory, and also catches "1--3", whose second
      // number wraps to a huge one.
      if (dash != '-' || !(in >> to) || to < from || to - from > 100000) {
        return std::nullopt;
      }
    }
    // Anything after a complete number or range is an error, such as the x in "1-3x".
    if (in >> rest) {
      return std::nullopt;
    }
    for (unsigned long long v = from; v <= to; ++v) {
      // Overlapping parts such as "1-3,2" must not make the same race run and count twice.
      if (std::find(out.begin(), out.end(), static_cast<T>(v)) == out.end()) {
        out.push_back(static_cast<T>(v));
      }
    }
  }
  if (out.empty()) {
    return std::nullopt;
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Next to the game, in <build>/bench/race_health: the game is <build>/rushvale.
std::string DefaultGame() {
  // The link gives the program's real path whatever the current directory is. Without it the bare
  // name is returned, which access and posix_spawn look for in the current directory, not along
  // PATH.
  std::error_code error;
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) {
    return "rushvale";
  }
  return (self.parent_path().parent_path() / "rushvale").string();
}

// Returns the exit status, so that main can report a bad command line and leave in one statement.
int Usage(const std::string& message) {
  std::cerr << "race_health: " << message << "\n(race_health --help shows the options)\n";
  return kExitUsage;
}

// One racer's line of the JSON. Slot 0 is the player and every other slot an opponent. The spread
// and check (d) use time, while check (i) judges the game's own finishTime.
struct Racer {
  int slot = 0;
  std::string name;
  double finishTime = 0.0;
  bool estimated = false;
  int laps = 0;
  int rescues = 0;
  double rolledSeconds = 0.0;
  double courseMetres = 0.0;
  double courseLeft = 0.0;  // what an unfinished racer still had to drive when the game estimated it
  double time = 0.0;  // finishing time, estimated from the course covered when it had not finished
  // Marks a time worked out here instead of taken from finishTime; check (d) says how many there
  // were.
  bool timeFromCourse = false;
};

// kNotFinished is a race that reported properly but ran into the game's time limit; kFailed is one
// whose process or output was wrong. Only kFailed makes the exit status 1 without --check, and
// only kGood races enter the figures.
enum class Outcome { kGood, kNotFinished, kFailed };

// main sets difficulty, level, car and seed, and the one worker that draws the race fills in the
// rest. The outcome starts as kFailed, so leaving RunRace early needs only a failure text.
struct Race {
  std::string difficulty = "normal";
  int level = 0;
  int car = 0;
  std::uint64_t seed = 0;
  Outcome outcome = Outcome::kFailed;
  std::string failure;  // why it is not a good race, for the list of failures
  // Kept whenever a JSON object was found, even if the race is then judged failed, so --json
  // includes such races.
  std::string line;     // the game's JSON line, as printed
  int place = 0;
  double raceTime = 0.0;
  double simulatedSeconds = 0.0;
  double courseLength = 0.0;
  long wrongWayFrames = 0;
  long wrongWayImageFrames = 0;
  std::vector<Racer> racers;
};

// In how many races each of the fields still being added to the game's output was there ("races":
// how many were read), so that a check passed on zeros read in their place is not taken for a
// healthy race.
using FieldCounts = std::map<std::string, int>;

// The attribute has the compiler check the arguments against the format, as it does for printf.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  // vsnprintf cuts the text at 511 characters, so parts of unknown length, such as paths and racer
  // names, are joined on with + by the callers.
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

// Used on the game's stderr: the last line that is not empty is added to the reason for a failure.
// Empty when there is none.
std::string LastLine(const std::string& text) {
  std::string last;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    if (!l.empty()) {
      last = l;
    }
  }
  return last;
}

// A file that cannot be opened gives an empty string, which FindJson then treats as output without
// JSON.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The last line of the output that is a JSON object: the game prints only that, but a stray log
// line on stdout should not cost the race.
std::optional<json> FindJson(const std::string& output, std::string* line) {
  // Each later match replaces the earlier one along with its text in line. When nothing matches,
  // line is left as it was.
  std::optional<json> found;
  std::istringstream in(output);
  for (std::string l; std::getline(in, l);) {
    if (l.empty() || l[0] != '{') {
      continue;
    }
    // The false turns exceptions off: a broken line comes back as a discarded value and is passed
    // over.
    json j = json::parse(l, nullptr, false);
    if (!j.is_discarded() && j.is_object()) {
      found = std::move(j);
      *line = l;
    }
  }
  return found;
}

// Accepts whole numbers as well, so 90 reads as 90.0. On a missing key or another type out is
// untouched, which leaves the field's default of 0 in place.
bool Number(const json& j, const char* key, double* out) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_number()) {
    return false;
  }
  *out = it->get<double>();
  return true;
}

// Stricter than Number: a value written as 3.0 is refused. It leaves out untouched in the same
// way.
bool Integer(const json& j, const char* key, long* out) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_number_integer()) {
    return false;
  }
  *out = it->get<long>();
  return true;
}

// Fills the race from the game's JSON; returns what was missing or wrong, empty when it is usable.
// The fields still being added to the game's output are noted in `seen` when they were there.
std::string ReadRace(const json& j, Race& race, FieldCounts& seen) {
  // Required fields end the reading with a message, while the newer ones are only noted in
  // present. The race must already hold the level, car and seed it was started with, as these are
  // compared below.
  auto finished = j.find("finished");
  if (finished == j.end() || !finished->is_boolean()) {
    return "no 'finished' in the JSON";
  }
  long level = 0;
  long car = 0;
  long place = 0;
  auto seed = j.find("seed");
  // The library stores a non-negative whole number as unsigned, so this test accepts every 64-bit
  // seed and refuses negative or fractional ones.
  if (!Integer(j, "level", &level) || !Integer(j, "car", &car) || seed == j.end() ||
      !seed->is_number_unsigned()) {
    return "no level, car or seed in the JSON";
  }
  // Proves that the game understood its arguments; otherwise the result would be counted under the
  // wrong level or car.
  if (level != race.level || car != race.car || seed->get<std::uint64_t>() != race.seed) {
    return "the JSON is of another race (level " + std::to_string(level) + ", car " + std::to_string(car) +
           ")";
  }
  if (!Integer(j, "place", &place) || !Number(j, "raceTime", &race.raceTime) ||
      !Number(j, "simulatedSeconds", &race.simulatedSeconds)) {
    return "no place, raceTime or simulatedSeconds in the JSON";
  }
  race.place = static_cast<int>(place);
  // For the racers' fields it is enough that one racer has them. A field no racer has gets no
  // entry here, and Report's count takes that as 0.
  std::map<std::string, bool> present;
  present["courseLength"] = Number(j, "courseLength", &race.courseLength);
  present["wrongWayFrames"] = Integer(j, "wrongWayFrames", &race.wrongWayFrames);
  present["wrongWayImageFrames"] = Integer(j, "wrongWayImageFrames", &race.wrongWayImageFrames);
  auto racers = j.find("racers");
  // An empty list is refused because Winner reads the first racer without asking.
  if (racers == j.end() || !racers->is_array() || racers->empty()) {
    return "no racers in the JSON";
  }
  for (const json& x : *racers) {
    Racer r;
    long slot = 0;
    long laps = 0;
    long rescues = 0;
    if (!x.is_object()) {
      return "a racer that is not an object in the JSON";
    }
    auto name = x.find("name");
    auto estimated = x.find("estimated");
    if (!Integer(x, "slot", &slot) || name == x.end() || !name->is_string() ||
        !Number(x, "finishTime", &r.finishTime) || estimated == x.end() || !estimated->is_boolean() ||
        !Integer(x, "laps", &laps)) {
      return "a racer without slot, name, finishTime, estimated or laps in the JSON";
    }
    r.slot = static_cast<int>(slot);
    r.name = name->get<std::string>();
    r.estimated = estimated->get<bool>();
    r.laps = static_cast<int>(laps);
    if (Integer(x, "rescues", &rescues)) {
      r.rescues = static_cast<int>(rescues);
      present["rescues"] = true;
    }
    if (Number(x, "rolledSeconds", &r.rolledSeconds)) {
      present["rolledSeconds"] = true;
    }
    if (Number(x, "courseMetres", &r.courseMetres)) {
      present["courseMetres"] = true;
    }
    if (Number(x, "courseLeft", &r.courseLeft)) {
      present["courseLeft"] = true;
    }
    r.time = r.finishTime;
    // Assumes the racer would have kept its average pace: with 2500 of 3000 m covered when the
    // race time was 180 s, the estimate is 180 * 3000 / 2500 = 216 s. Without both lengths the
    // game's finishTime stands, and nothing is divided by zero.
    if (r.estimated && race.courseLength > 0.0 && r.courseMetres > 0.0) {
      r.time = race.raceTime * race.courseLength / r.courseMetres;
      r.timeFromCourse = true;
    }
    race.racers.push_back(std::move(r));
  }
  // Reached only when the whole JSON was usable, so a refused race does not count as one with
  // missing fields.
  ++seen["races"];
  for (const auto& [field, there] : present) {
    seen[field] += there ? 1 : 0;
  }
  // An unfinished race still returns an empty message; RunRace tells it apart by the outcome.
  race.outcome = finished->get<bool>() ? Outcome::kGood : Outcome::kNotFinished;
  return "";
}

// sigabbrev_np gives the name without its prefix, "SEGV" for SIGSEGV, and null for a number it
// does not know.
std::string Signal(int number) {
  const char* name = sigabbrev_np(number);
  return name != nullptr ? std::string("SIG") + name : "signal " + std::to_string(number);
}

// One race in its own process; waits for it (or kills it at the wall limit) and reads its output.
void RunRace(const Options& options, Race& race, FieldCounts& seen) {
  // An array and not a pointer to the literal, because mkdtemp writes the finished name into it.
  char pattern[] = "/tmp/race_health.XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    race.failure = std::string("cannot make a temporary directory: ") + std::strerror(errno);
    return;
  }
  const fs::path dir = pattern;
  const fs::path data = dir / "data";
  const fs::path out = dir / "stdout";
  const fs::path err = dir / "stderr";
  // A directory of its own inside the temporary one, so the game does not find the two output
  // files among its data.
  fs::create_directory(data);
  const std::string level = std::to_string(race.level);
  const std::string car = std::to_string(race.car);
  const std::string seed = std::to_string(race.seed);
  const std::string dataDir = data.string();
  // The pointers refer to options, race and the strings above, which all outlive the spawn. The
  // closing nullptr marks the end of the list.
  std::vector<const char*> argv = {
      options.game.c_str(), "--race-now",    "--level",    level.c_str(), "--car",
      car.c_str(),          "--autopilot",   "--headless", "--seed",      seed.c_str(),
      "--data-dir",         dataDir.c_str(), "--difficulty", race.difficulty.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // Files instead of pipes: the game can print any amount without blocking, and nobody has to read
  // while it runs.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // In a process group of its own, so that a race killed at the wall limit takes anything it
  // started with it; Ctrl+C reaches this program only, which then stops every race itself.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // 0 makes the child the leader of a new group, whose number is then the child's own pid; the
  // kill below depends on that.
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, options.game.c_str(), &actions, &attributes,
                                  const_cast<char* const*>(argv.data()), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself, so strerror is given that and not errno.
  if (spawned != 0) {
    race.failure = "cannot start " + options.game + ": " + std::strerror(spawned);
    fs::remove_all(dir);
    return;
  }

  using Clock = std::chrono::steady_clock;
  // Counted from this race's own start, so time spent waiting for a free worker does not use it
  // up.
  const auto deadline = Clock::now() + std::chrono::duration<double>(options.timeoutSeconds);
  int status = 0;
  bool timedOut = false;
  // With WNOHANG the call returns 0 while the game runs. Once it has ended the call collects it
  // and fills status, and the loop stops.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (interrupted != 0 || Clock::now() > deadline) {
      // A race stopped by an interrupt did not time out, even if its deadline has passed as well.
      timedOut = interrupted == 0;
      // The negative pid addresses the whole process group.
      kill(-pid, SIGKILL);
      // Waits for the killed game to be gone, so that no zombie is left and its files are not
      // written any more when they are read.
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  // Both files have to be read before the directory is removed with them.
  const std::string output = ReadFile(out);
  const std::string lastError = LastLine(ReadFile(err));
  fs::remove_all(dir);
  std::optional<json> j = FindJson(output, &race.line);
  // A race that did not end by itself is not a good race, whatever it printed before. The game
  // exits 1 when its own race time limit ran out, and says so in the JSON: that race did not finish.
  if (timedOut) {
    // This case and the interrupted one are tested before the signal, since the SIGKILL sent above
    // would otherwise be reported as a crash.
    race.failure = "timed out after " + Format("%.0f", options.timeoutSeconds) + " s";
  } else if (interrupted != 0) {
    race.failure = "interrupted";
  } else if (WIFSIGNALED(status)) {
    race.failure = "crashed (" + Signal(WTERMSIG(status)) + ")";
  } else if (!j) {
    // WEXITSTATUS has a meaning only for a process that exited, which the branch before has
    // settled.
    race.failure = "printed no JSON (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
  } else if (std::string problem = ReadRace(*j, race, seen); !problem.empty()) {
    race.failure = problem;
  } else if (race.outcome == Outcome::kNotFinished) {
    race.failure = "did not finish (the game's race time limit ran out)";
  } else if (WEXITSTATUS(status) != 0) {
    // ReadRace has already marked this race good; the block below takes that back.
    race.failure = "exit status " + std::to_string(WEXITSTATUS(status)) + " after a finished race";
  }
  // An unfinished race keeps its own outcome, as it is reported with a dash and does not count as
  // failed to run.
  if (!race.failure.empty() && race.outcome != Outcome::kNotFinished) {
    race.outcome = Outcome::kFailed;
    if (!lastError.empty()) {
      race.failure += ": " + lastError;
    }
  }
}

// The workers draw races from a shared counter while this thread shows the progress. The vector
// must not change size meanwhile, because they hold references into it. All workers are joined
// before the field counts are added up.
void RunAll(const Options& options, std::vector<Race>& races, FieldCounts& seen) {
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> done{0};
  // One map for each worker, so that counting needs no lock.
  std::vector<FieldCounts> seenBy(options.jobs);
  std::vector<std::thread> workers;
  const bool tty = isatty(STDERR_FILENO) != 0;
  for (unsigned w = 0; w < options.jobs; ++w) {
    // w is captured by value because the loop goes on changing it; the rest is captured by
    // reference and outlives the threads, which are joined below.
    workers.emplace_back([&, w] {
      // Each next++ hands out an index once, so no two workers touch the same race, and a long
      // race holds up only its own worker. After an interrupt no new race is started.
      for (std::size_t i = next++; i < races.size() && interrupted == 0; i = next++) {
        RunRace(options, races[i], seenBy[w]);
        ++done;
      }
    });
  }
  // Ends early on an interrupt; the join below then waits until the workers have killed and
  // collected their games.
  while (done < races.size() && interrupted == 0) {
    if (tty) {
      std::fprintf(stderr, "\r%zu/%zu races", done.load(), races.size());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  for (std::thread& t : workers) {
    t.join();
  }
  if (tty) {
    // Overwrites the progress with 30 spaces and returns to the line's start, so that the report
    // begins on a clean line.
    std::fprintf(stderr, "\r%30s\r", "");
  }
  for (const auto& m : seenBy) {
    for (const auto& [field, n] : m) {
      seen[field] += n;
    }
  }
}

// The usual difficulty goes unnamed: "L3 car 2 seed 1" for normal, "hard L3 car 2 seed 1" for
// hard.
std::string Where(const Race& r) {
  return Format("%sL%d car %d seed %llu", r.difficulty == "normal" ? "" : (r.difficulty + " ").c_str(), r.level,
                r.car, static_cast<unsigned long long>(r.seed));
}

// The smallest time of all racers, the player included, whether driven or estimated. Needs at
// least one racer, which ReadRace guarantees for a good race.
double Winner(const Race& r) {
  double best = r.racers.front().time;
  for (const Racer& x : r.racers) {
    best = std::min(best, x.time);
  }
  return best;
}

// 240 s against a winner's 200 s gives 20. A winner's time of 0 gives 0 instead of a division by
// zero.
double BehindPercent(const Race& r, double time) {
  const double winner = Winner(r);
  return winner > 0.0 ? (time - winner) / winner * 100.0 : 0.0;
}

// Returns -1 when the race had no opponents, which the callers tell apart from 0 laps.
int MinOpponentLaps(const Race& r) {
  int laps = -1;
  for (const Racer& x : r.racers) {
    if (x.slot != 0) {
      laps = laps < 0 ? x.laps : std::min(laps, x.laps);
    }
  }
  return laps;
}

// Average ranks for ties, so that equal win counts do not pretend to an order.
std::vector<double> Ranks(const std::vector<double>& v) {
  // Sorts indexes instead of values, so each rank can be written back to its value's place. For
  // 0.5, 0, 0.5 the ranks are 2.5, 1, 2.5: the equal pair fills places 2 and 3 and shares their
  // average.
  std::vector<std::size_t> order(v.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    order[i] = i;
  }
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return v[a] < v[b]; });
  std::vector<double> ranks(v.size());
  for (std::size_t i = 0; i < order.size();) {
    std::size_t j = i;
    // Moves j to the last of the values equal to the one at i.
    while (j + 1 < order.size() && v[order[j + 1]] == v[order[i]]) {
      ++j;
    }
    for (std::size_t k = i; k <= j; ++k) {
      // i and j count from 0 and ranks from 1, hence the 1 added to the middle of the run.
      ranks[order[k]] = (static_cast<double>(i + j) / 2.0) + 1.0;
    }
    i = j + 1;
  }
  return ranks;
}

// None when either side is all one value: there is no order to correlate, and rounding would
// otherwise turn that into a small figure that means nothing.
std::optional<double> Spearman(const std::vector<double>& x, const std::vector<double>& y) {
  // The ordinary correlation, taken over ranks. Positions 1, 2, 3 with win shares 0, 0.5, 0.5 have
  // ranks 1, 2, 3 and 1, 2.5, 2.5, which gives 1.5 / sqrt(2 * 1.5), about +0.87.
  const auto constant = [](const std::vector<double>& v) {
    return std::all_of(v.begin(), v.end(), [&](double e) { return e == v.front(); });
  };
  if (x.size() < 2 || constant(x) || constant(y)) {
    return std::nullopt;
  }
  const std::vector<double> rx = Ranks(x);
  const std::vector<double> ry = Ranks(y);
  const double n = static_cast<double>(x.size());
  double mx = 0.0;
  double my = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    mx += rx[i];
    my += ry[i];
  }
  mx /= n;
  my /= n;
  double sxy = 0.0;
  double sxx = 0.0;
  double syy = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    sxy += (rx[i] - mx) * (ry[i] - my);
    sxx += (rx[i] - mx) * (rx[i] - mx);
    syy += (ry[i] - my) * (ry[i] - my);
  }
  // Neither sum of squares can be 0 here, because lists of one repeated value were turned away
  // above.
  return sxy / std::sqrt(sxx * syy);
}

struct Tally {
  int races = 0;  // good races
  int wins = 0;
  // 0 without races looks like a car that lost them all, so code comparing shares tests races
  // first.
  double Share() const { return races > 0 ? static_cast<double>(wins) / races : 0.0; }
};

// One line of the summary. A check without a verdict prints SKIP and does not fail the run.
struct Check {
  std::string name;
  std::optional<bool> pass;  // none: the grid did not include what it needs
  std::string figure;
};

// Reports on the races of one difficulty. The table loop fills the tallies that the win orders and
// checks (e) and (f) read, so it has to come first. seen, however, covers the races of all
// difficulties together.
int Report(const Options& options, const std::vector<Race>& races, const FieldCounts& seen) {
  // Pointers into races, which stays unchanged for the whole report.
  std::vector<const Race*> good;
  std::vector<const Race*> bad;
  int failedToRun = 0;
  for (const Race& r : races) {
    if (r.outcome == Outcome::kGood) {
      good.push_back(&r);
    } else {
      bad.push_back(&r);
      failedToRun += r.outcome == Outcome::kFailed ? 1 : 0;
    }
  }

  std::printf("Race health, difficulty %s: %zu races (%zu levels x %zu cars x %zu seeds), %s\n\n",
              options.difficulty.c_str(), races.size(), options.levels.size(), options.cars.size(),
              options.seeds.size(), options.game.c_str());
  std::printf("%-5s %-3s  %-14s %-5s %8s %5s %6s %7s %6s %9s %7s\n", "level", "car", "places", "wins",
              "spread%", "resc", "resc/r", "rolled", "oplaps", "wrongway", "time");
  std::printf("%-5s %-3s  %-14s %-5s %8s %5s %6s %7s %6s %9s %7s\n", "", "", "(per seed)", "", "max", "sum",
              "", "max s", "min", "text/img", "mean s");
  std::map<int, std::map<int, Tally>> byLevelCar;
  std::map<int, Tally> byCar;
  for (int level : options.levels) {
    for (int car : options.cars) {
      std::string places;
      // Creates the entry even when no race turns out good, so later lookups find a tally of
      // zeros. References into a map stay valid as it grows.
      Tally& t = byLevelCar[level][car];
      double spread = 0.0;
      int rescues = 0;
      double rolled = 0.0;
      int opLaps = -1;
      long wrongWay = 0;
      long wrongWayImage = 0;
      double time = 0.0;
      for (const Race& r : races) {
        if (r.level != level || r.car != car) {
          continue;
        }
        // One entry for each seed, in seed order: "1 3 x" is a win, a third place and a race that
        // failed to run.
        places += places.empty() ? "" : " ";
        if (r.outcome != Outcome::kGood) {
          places += r.outcome == Outcome::kFailed ? "x" : "-";
          continue;
        }
        places += std::to_string(r.place);
        ++t.races;
        t.wins += r.place == 1 ? 1 : 0;
        for (const Racer& x : r.racers) {
          // The player is included here, unlike in check (d), which looks at the opponents alone.
          spread = std::max(spread, BehindPercent(r, x.time));
          rescues += x.rescues;
          rolled = std::max(rolled, x.rolledSeconds);
        }
        const int laps = MinOpponentLaps(r);
        opLaps = opLaps < 0 ? laps : std::min(opLaps, laps);
        wrongWay += r.wrongWayFrames;
        wrongWayImage += r.wrongWayImageFrames;
        time += r.raceTime;
      }
      // Added before the jump below, so the totals per car take in every level.
      byCar[car].races += t.races;
      byCar[car].wins += t.wins;
      if (t.races == 0) {
        std::printf("%-5d %-3d  %-14s %-5s  no good race\n", level, car, places.c_str(), "-");
        continue;
      }
      std::printf("%-5d %-3d  %-14s %-5s %8.1f %5d %6.2f %7.2f %6s %9s %7.1f\n", level, car, places.c_str(),
                  Format("%d/%d", t.wins, t.races).c_str(), spread, rescues,
                  static_cast<double>(rescues) / t.races, rolled,
                  opLaps < 0 ? "-" : std::to_string(opLaps).c_str(),
                  Format("%ld/%ld", wrongWay, wrongWayImage).c_str(), time / t.races);
    }
  }
  std::printf(
      "places: x failed to run, - did not finish. spread: the last racer behind the winner. oplaps: "
      "the slowest\nopponent's counted laps when the player finished.\n");

  std::printf("\nWins per car (all levels)\n");
  for (int car : options.cars) {
    const Tally& t = byCar[car];
    std::printf("  car %d  %3d/%-3d %5.1f %%\n", car, t.wins, t.races, 100.0 * t.Share());
  }

  // Win order per level: is a car higher in the garage at least as likely to win? Cars without a
  // good race on a level are left out of its order.
  std::printf("\nWins per level by car\n%-6s", "level");
  for (int car : options.cars) {
    std::printf(" %6s", Format("car %d", car).c_str());
  }
  std::printf("  %5s  %s\n", "rho", "pairs in order");
  std::vector<std::string> breaks;
  std::vector<double> rhos;
  int levelsOrdered = 0;
  int levelsJudged = 0;
  for (int level : options.levels) {
    // These three lists run in step: entry k of each belongs to the same car, and cars without a
    // good race are in none of them.
    std::vector<int> cars;
    std::vector<double> position;
    std::vector<double> share;
    std::printf("%-6s", Format("L%d", level).c_str());
    for (int car : options.cars) {
      const Tally& t = byLevelCar[level][car];
      std::printf(" %6s", t.races > 0 ? Format("%d/%d", t.wins, t.races).c_str() : "-");
      if (t.races > 0) {
        cars.push_back(car);
        position.push_back(car);
        share.push_back(t.Share());
      }
    }
    bool ordered = true;
    // Compares each car with the next lower one that has a good race; equal shares are in order.
    // With 2/3, 1/3 and 2/3 wins for cars 1 to 3 there is one break, car 2 below car 1.
    for (std::size_t k = 0; k + 1 < cars.size(); ++k) {
      if (share[k + 1] < share[k]) {
        ordered = false;
        const Tally& lo = byLevelCar[level][cars[k]];
        const Tally& hi = byLevelCar[level][cars[k + 1]];
        breaks.push_back(Format("L%d: car %d wins %d/%d, fewer than car %d's %d/%d", level, cars[k + 1],
                                hi.wins, hi.races, cars[k], lo.wins, lo.races));
      }
    }
    // The looser figure: of all pairs of cars, how many have the higher one winning at least as often.
    int inOrder = 0;
    // In that same example two of the three pairs are in order: 1 with 3 and 2 with 3.
    int pairs = 0;
    for (std::size_t i = 0; i < cars.size(); ++i) {
      for (std::size_t k = i + 1; k < cars.size(); ++k) {
        ++pairs;
        inOrder += share[k] >= share[i] ? 1 : 0;
      }
    }
    std::optional<double> rho = Spearman(position, share);
    if (rho) {
      rhos.push_back(*rho);
    }
    // One car has no order to judge, so such a level counts neither for nor against check (e).
    if (cars.size() >= 2) {
      ++levelsJudged;
      levelsOrdered += ordered ? 1 : 0;
    }
    std::printf("  %5s  %d/%d%s\n", rho ? Format("%+.2f", *rho).c_str() : "n/a", inOrder, pairs,
                ordered || cars.size() < 2 ? "" : "  falls");
  }
  std::printf(
      "rho: Spearman rank correlation of win share with garage position (n/a when every car won as "
      "often).\n");

  // The checks, over the good races only; the failed ones are counted by the last.
  std::vector<Check> checks;
  {
    // Exactly 2 s still passes. Here and in the checks after it, where names the race behind the
    // worst figure and stays empty while that figure is 0.
    double worst = 0.0;
    std::string where;
    int racesOver = 0;
    for (const Race* r : good) {
      bool over = false;
      for (const Racer& x : r->racers) {
        if (x.rolledSeconds > worst) {
          worst = x.rolledSeconds;
          where = Where(*r) + " " + x.name;
        }
        over = over || x.rolledSeconds > kMaxRolledSeconds;
      }
      racesOver += over ? 1 : 0;
    }
    checks.push_back({Format("(a) no racer rolled over more than %.0f s", kMaxRolledSeconds),
                      worst <= kMaxRolledSeconds,
                      Format("max %.2f s", worst) + (where.empty() ? "" : " (" + where + ")") +
                          Format(", %d races over", racesOver)});
  }
  {
    int rescues = 0;
    int worst = 0;
    std::string where;
    for (const Race* r : good) {
      int inRace = 0;
      for (const Racer& x : r->racers) {
        inRace += x.rescues;
      }
      rescues += inRace;
      if (inRace > worst) {
        worst = inRace;
        where = Where(*r);
      }
    }
    // Without a good race the average is taken as 0; check (h) is then the one that fails.
    const double perRace =
        good.empty() ? 0.0 : static_cast<double>(rescues) / static_cast<double>(good.size());
    checks.push_back(
        {Format("(b) at most %.0f rescue per race", kMaxRescuesPerRace), perRace <= kMaxRescuesPerRace,
         Format("%.2f per race (%d in %zu races; most %d, ", perRace, rescues, good.size(), worst) +
             (where.empty() ? "none" : where) + ")"});
  }
  {
    // -1 until an opponent has been seen, so that a fewest of 0 laps is still a real figure.
    int worst = -1;
    std::string where;
    int racesUnder = 0;
    for (const Race* r : good) {
      const int laps = MinOpponentLaps(*r);
      if (laps >= 0 && (worst < 0 || laps < worst)) {
        worst = laps;
        where = Where(*r);
      }
      racesUnder += laps >= 0 && laps < kMinOpponentLaps ? 1 : 0;
    }
    checks.push_back({Format("(c) every opponent has %d+ laps when the player finishes", kMinOpponentLaps),
                      racesUnder == 0,
                      worst < 0 ? "no opponents seen"
                      : worst < kMinOpponentLaps
                          ? Format("fewest %d (", worst) + where + Format("), %d races short", racesUnder)
                          : Format("fewest %d, 0 races short", worst)});
  }
  {
    double worst = 0.0;
    std::string where;
    int racesOver = 0;
    int estimatedFromCourse = 0;
    for (const Race* r : good) {
      bool over = false;
      for (const Racer& x : r->racers) {
        // The player is left out, but the winner that the others are measured against may well be
        // the player.
        if (x.slot == 0) {
          continue;
        }
        const double behind = BehindPercent(*r, x.time);
        if (behind > worst) {
          worst = behind;
          where = Where(*r) + " " + x.name;
        }
        over = over || behind > kMaxBehindWinnerPercent;
        estimatedFromCourse += x.timeFromCourse ? 1 : 0;
      }
      racesOver += over ? 1 : 0;
    }
    checks.push_back({Format("(d) no opponent more than %.0f %% behind the winner", kMaxBehindWinnerPercent),
                      racesOver == 0,
                      Format("worst %.1f %%", worst) + (where.empty() ? "" : " (" + where + ")") +
                          Format(", %d races over; %d unfinished times estimated from the course covered",
                                 racesOver, estimatedFromCourse)});
  }
  {
    // Each share of the mean is added in turn, so an empty list gives 0 without a division.
    double mean = 0.0;
    for (double r : rhos) {
      mean += r / static_cast<double>(rhos.size());
    }
    std::string figure = Format("%d of %d levels in order", levelsOrdered, levelsJudged);
    figure += rhos.empty() ? "; rho n/a"
                           : Format("; rho mean %+.2f over the %zu levels where the cars' wins differ", mean,
                                    rhos.size());
    // Each break goes on an indented line of its own under the check.
    for (const std::string& b : breaks) {
      figure += "\n      " + b;
    }
    // Passes only when no level has a break at all; the mean rho is shown but not judged.
    checks.push_back({"(e) win share does not fall with garage position",
                      levelsJudged == 0 ? std::nullopt : std::optional<bool>(breaks.empty()), figure});
  }
  {
    // Easy is there for the car every player starts with; Hard must leave the best car beatable.
    const bool hard = options.difficulty == "hard";
    // Hard asks whether car 6 can be beaten on levels 8 to 10. Otherwise the question is whether
    // car 1 can win, on levels 1 to 5 for easy and 1 to 3 for normal.
    const int car = hard ? 6 : 1;
    const int first = hard ? 8 : 1;
    const int last = hard ? 10 : options.difficulty == "easy" ? 5 : 3;
    const bool carRaced = std::find(options.cars.begin(), options.cars.end(), car) != options.cars.end();
    std::string figure;
    bool pass = true;
    int levelsSeen = 0;
    // If the car was not raced the loop does not run, levelsSeen stays 0 and the check is skipped.
    for (int level = first; level <= last && carRaced; ++level) {
      if (std::find(options.levels.begin(), options.levels.end(), level) == options.levels.end()) {
        continue;
      }
      ++levelsSeen;
      const Tally& t = byLevelCar[level][car];
      figure += Format("%sL%d %d/%d", figure.empty() ? "" : ", ", level, t.wins, t.races);
      // A level that was asked for but has no good race fails either way, as 0 < 0 and 0 > 0 are
      // both false.
      pass = pass && (hard ? t.wins < t.races : t.wins > 0);
    }
    const std::string name = Format("(f) car %d %s at least once on each of levels %d-%d", car,
                                    hard ? "loses" : "wins", first, last);
    checks.push_back({name, levelsSeen == 0 ? std::nullopt : std::optional<bool>(pass),
                      levelsSeen == 0 ? Format("car %d or levels %d-%d not raced", car, first, last) : figure});
  }
  {
    long text = 0;
    long image = 0;
    int racesShown = 0;
    long worst = 0;
    std::string where;
    for (const Race* r : good) {
      text += r->wrongWayFrames;
      image += r->wrongWayImageFrames;
      // The larger of the two and not their sum, since the text and the image can be up in the
      // same frame.
      const long shown = std::max(r->wrongWayFrames, r->wrongWayImageFrames);
      racesShown += shown > 0 ? 1 : 0;
      if (shown > worst) {
        worst = shown;
        where = Where(*r);
      }
    }
    checks.push_back({"(g) WRONG WAY never shown", racesShown == 0,
                      Format("%ld text and %ld image frames in %d races", text, image, racesShown) +
                          (where.empty() ? "" : Format(" (most %ld, ", worst) + where + ")")});
  }
  // The one check that looks at the races left out of all the others, unfinished ones as well as
  // failed.
  checks.push_back({"(h) every race ran and finished", bad.empty(),
                    Format("%d failed to run, %zu did not finish, of %zu", failedToRun,
                           bad.size() - static_cast<std::size_t>(failedToRun), races.size())});
  {
    // The game's own estimates, as the completion screen shows them.
    int estimates = 0;
    int racesWith = 0;
    int behindOrLevel = 0;
    int outOfOrder = 0;
    // Starts at infinity so that the first gap replaces it; it is printed only when there was an
    // estimate.
    double leastGap = std::numeric_limits<double>::infinity();
    double mostGap = 0.0;
    std::string where;
    for (const Race* r : good) {
      double lastFinished = -std::numeric_limits<double>::infinity();
      std::vector<const Racer*> estimated;
      for (const Racer& x : r->racers) {
        // An estimated player belongs to neither group, while a finished player counts among the
        // finishers.
        if (x.estimated && x.slot != 0) {
          estimated.push_back(&x);
        } else if (!x.estimated) {
          lastFinished = std::max(lastFinished, x.finishTime);
        }
      }
      if (estimated.empty()) {
        continue;
      }
      ++racesWith;
      estimates += static_cast<int>(estimated.size());
      // Racers with equal distances left keep the order of the JSON, as all do when the game
      // prints no courseLeft and every value is 0.
      std::stable_sort(estimated.begin(), estimated.end(),
                       [](const Racer* a, const Racer* b) { return a->courseLeft < b->courseLeft; });
      for (std::size_t i = 0; i < estimated.size(); ++i) {
        const double gap = estimated[i]->finishTime - lastFinished;
        // A time level with the last finisher's counts as not behind it.
        behindOrLevel += gap <= 0.0 ? 1 : 0;
        if (gap < leastGap) {
          leastGap = gap;
          where = Where(*r) + " " + estimated[i]->name;
        }
        mostGap = std::max(mostGap, gap);
        // Written as a negation so that equal times count as out of order too. Times of 210 s with
        // 100 m left and 205 s with 250 m left make one such case.
        if (i > 0 && !(estimated[i]->finishTime > estimated[i - 1]->finishTime)) {
          ++outOfOrder;
        }
      }
    }
    checks.push_back(
        {"(i) estimated times behind the finishers, in order of course left",
         estimates == 0 ? std::nullopt : std::optional<bool>(behindOrLevel == 0 && outOfOrder == 0),
         estimates == 0 ? "no opponent unfinished"
                        : Format("%d estimates in %d races, %d not behind the last finisher, %d out of "
                                 "order; behind it by %.2f to %.2f s (least: ",
                                 estimates, racesWith, behindOrLevel, outOfOrder, leastGap, mostGap) +
                              where + ")"});
  }

  if (!bad.empty()) {
    std::printf("\nRaces that are not counted\n");
    for (const Race* r : bad) {
      std::printf("  %-22s %s\n", Where(*r).c_str(), r->failure.c_str());
    }
  }
  std::string missing;
  const char* const fields[] = {"rescues",        "rolledSeconds",       "courseMetres", "courseLength",
                                "wrongWayFrames", "wrongWayImageFrames", "courseLeft"};
  // Uses find because seen is const, and a field that was never noted has no entry.
  const auto count = [&](const char* field) {
    auto it = seen.find(field);
    return it == seen.end() ? 0 : it->second;
  };
  // The races of every difficulty whose JSON was usable, so the missing fields are the same in
  // each report of one run.
  const int read = count("races");
  for (const char* field : fields) {
    // Listed even when only some races lacked the field, for instance "courseLeft (in 40 of 54)".
    if (count(field) < read) {
      missing += Format("%s%s (in %d of %d)", missing.empty() ? "" : ", ", field, count(field), read);
    }
  }

  std::printf("\nSummary over %zu good races\n", good.size());
  bool allPass = true;
  for (const Check& c : checks) {
    const char* verdict = !c.pass ? "SKIP" : *c.pass ? "PASS" : "FAIL";
    // A skipped check counts as passed here.
    allPass = allPass && c.pass.value_or(true);
    std::printf("  %s  %-56s %s\n", verdict, c.name.c_str(), c.figure.c_str());
  }
  if (!missing.empty()) {
    std::printf("  Not in the game's JSON, read as 0: %s\n", missing.c_str());
  }
  if (options.check && !allPass) {
    return 1;
  }
  // A race that failed to run gives 1 even without --check; one that did not finish does so only
  // through check (h).
  return failedToRun > 0 ? 1 : 0;
}

// Each car's wins on each level at every difficulty raced, easiest first, and check (j): a harder
// field never lets a car win more often.
int CompareDifficulties(const Options& options, const std::vector<Race>& races) {
  // Counts the wins anew over all races, since each Report keeps its tallies to itself. It relies
  // on options.difficulties running from easiest to hardest.
  std::map<std::string, std::map<int, std::map<int, Tally>>> tally;
  for (const Race& r : races) {
    if (r.outcome == Outcome::kGood) {
      Tally& t = tally[r.difficulty][r.level][r.car];
      ++t.races;
      t.wins += r.place == 1 ? 1 : 0;
    }
  }
  std::string heading;
  for (const std::string& d : options.difficulties) {
    heading += (heading.empty() ? "" : " / ") + d;
  }
  std::printf("\n\nWins per level by car and difficulty (%s)\n%-6s", heading.c_str(), "level");
  for (int car : options.cars) {
    std::printf(" %-16s", Format("car %d", car).c_str());
  }
  std::printf("\n");
  std::vector<std::string> breaks;
  for (int level : options.levels) {
    std::printf("%-6s", Format("L%d", level).c_str());
    for (int car : options.cars) {
      std::string cell;
      for (std::size_t k = 0; k < options.difficulties.size(); ++k) {
        const Tally& t = tally[options.difficulties[k]][level][car];
        cell += (k == 0 ? "" : " ") + (t.races > 0 ? Format("%d/%d", t.wins, t.races) : std::string("-"));
        if (k == 0) {
          continue;
        }
        // Compares neighbouring difficulties only. With 2/3 on easy, 2/3 on normal and 3/3 on hard
        // there is one break, hard against normal.
        const Tally& easier = tally[options.difficulties[k - 1]][level][car];
        // Both sides need a good race, or a share of 0 that only means no races would be taken for
        // a result.
        if (t.races > 0 && easier.races > 0 && t.Share() > easier.Share()) {
          breaks.push_back(Format("L%d car %d wins %d/%d on %s, more than %d/%d on %s", level, car, t.wins, t.races,
                                  options.difficulties[k].c_str(), easier.wins, easier.races,
                                  options.difficulties[k - 1].c_str()));
        }
      }
      std::printf(" %-16s", cell.c_str());
    }
    std::printf("\n");
  }
  std::string figure = Format("%zu cars and levels where a harder field wins more", breaks.size());
  for (const std::string& b : breaks) {
    figure += "\n      " + b;
  }
  std::printf("\n  %s  %-56s %s\n", breaks.empty() ? "PASS" : "FAIL",
              "(j) no car wins more often against a harder field", figure.c_str());
  // The verdict is printed in any case; it reaches the exit status only with --check.
  return options.check && !breaks.empty() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  // The defaults go through the same parser as the options. These texts are valid, so the results
  // can be used without a test.
  options.levels = *ParseList<int>("1-10");
  options.cars = *ParseList<int>("1-6");
  options.seeds = *ParseList<std::uint64_t>("1-3");
  // hardware_concurrency may return 0 when the number is unknown, and no workers would mean no
  // races.
  options.jobs = std::max(1U, std::thread::hardware_concurrency());
  options.game = DefaultGame();
  std::vector<std::string> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i on to the value it returns, so the loop does not read that value as an option next.
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) {
        return std::nullopt;
      }
      return args[++i];
    };
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (a == "--check") {
      options.check = true;
      continue;
    }
    const char* const withValue[] = {"--levels", "--cars", "--seeds", "--jobs",
                                     "--timeout", "--game", "--json",  "--difficulty"};
    // Unknown names are refused before a value is asked for, so a mistyped last option is reported
    // as unknown and not as lacking its value.
    if (std::find(std::begin(withValue), std::end(withValue), a) == std::end(withValue)) {
      return Usage((a.rfind("--", 0) == 0 ? "unknown option " : "unknown argument ") + a);
    }
    std::optional<std::string> v = value();
    if (!v) {
      return Usage(a + " needs a value");
    }
    if (a == "--levels" || a == "--cars") {
      auto list = ParseList<int>(*v);
      // Levels and cars start at 1, while a seed of 0 is allowed.
      if (!list || std::find(list->begin(), list->end(), 0) != list->end()) {
        return Usage(a + " takes numbers from 1 and ranges, such as 1-3,5; not " + *v);
      }
      (a == "--levels" ? options.levels : options.cars) = *list;
    } else if (a == "--seeds") {
      auto list = ParseList<std::uint64_t>(*v);
      if (!list) {
        return Usage("--seeds takes numbers and ranges, such as 1-3,7; not " + *v);
      }
      options.seeds = *list;
    } else if (a == "--jobs") {
      char* end = nullptr;
      const long n = std::strtol(v->c_str(), &end, 10);
      // Text after the number leaves end short of the terminator, and an empty value gives 0, so
      // both are refused.
      if (*end != '\0' || n < 1 || n > 1024) {
        return Usage("--jobs takes a number from 1, not " + *v);
      }
      options.jobs = static_cast<unsigned>(n);
    } else if (a == "--timeout") {
      char* end = nullptr;
      options.timeoutSeconds = std::strtod(v->c_str(), &end);
      // Written as a negation so that "nan", which strtod accepts, is refused as well.
      if (*end != '\0' || !(options.timeoutSeconds > 0.0)) {
        return Usage("--timeout takes seconds above 0, not " + *v);
      }
    } else if (a == "--game") {
      options.game = *v;
    } else if (a == "--difficulty") {
      std::vector<std::string> asked;
      std::stringstream parts(*v == "all" ? std::string("easy,normal,hard") : *v);
      for (std::string part; std::getline(parts, part, ',');) {
        if (std::find(std::begin(kDifficulties), std::end(kDifficulties), part) == std::end(kDifficulties)) {
          return Usage("--difficulty takes easy, normal, hard, a list of them or all; not " + *v);
        }
        asked.push_back(part);
      }
      // Rebuilt in the order of kDifficulties instead of as typed: "hard,easy,hard" becomes easy,
      // hard, without the repeat.
      options.difficulties.clear();
      for (const char* d : kDifficulties) {
        if (std::find(asked.begin(), asked.end(), d) != asked.end()) {
          options.difficulties.push_back(d);
        }
      }
      // Happens for an empty value, which has no parts for the loop above to refuse.
      if (options.difficulties.empty()) {
        return Usage("--difficulty takes easy, normal, hard, a list of them or all; not " + *v);
      }
    } else {
      // Only --json is left at this point. A new option in withValue needs its own branch above,
      // or its value would end up here.
      options.jsonFile = *v;
    }
  }
  // Found out once, before hundreds of races each fail to start for the same reason.
  if (access(options.game.c_str(), X_OK) != 0) {
    return Usage("cannot run the game " + options.game + " (--game PATH)");
  }

  // This order of the loops is also the order of the places in the table and of the lines in the
  // JSON file. The defaults give 10 * 6 * 3 = 180 races.
  std::vector<Race> races;
  for (const std::string& difficulty : options.difficulties) {
    for (int level : options.levels) {
      for (int car : options.cars) {
        for (std::uint64_t seed : options.seeds) {
          Race r;
          r.difficulty = difficulty;
          r.level = level;
          r.car = car;
          r.seed = seed;
          races.push_back(r);
        }
      }
    }
  }
  // More workers than races would have nothing to do. The lists are never empty, so at least one
  // race and one worker remain.
  options.jobs = std::min(options.jobs, static_cast<unsigned>(races.size()));

  // Installed before the first game starts: the games have process groups of their own and do not
  // receive Ctrl+C themselves.
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
  FieldCounts seen;
  RunAll(options, races, seen);
  // Races that were stopped or never started would look like failures, so no report is printed and
  // no JSON file written.
  if (interrupted != 0) {
    std::cerr << "race_health: interrupted\n";
    return kExitInterrupted;
  }

  bool written = true;
  if (!options.jsonFile.empty()) {
    std::ofstream out(options.jsonFile);
    for (const Race& r : races) {
      if (!r.line.empty()) {
        out << r.line << '\n';
      }
    }
    // Closed before the test, because an error such as a full disk may show only when the last of
    // the buffer is written.
    out.close();
    written = static_cast<bool>(out);
  }
  int status = 0;
  // The worst status of all the reports wins, and each report is printed even if an earlier one
  // failed.
  for (const std::string& difficulty : options.difficulties) {
    Options one = options;
    one.difficulty = difficulty;
    std::vector<Race> these;
    // copy_if keeps the order, so the seeds still stand in sequence in each table cell.
    std::copy_if(races.begin(), races.end(), std::back_inserter(these),
                 [&](const Race& r) { return r.difficulty == difficulty; });
    if (options.difficulties.size() > 1) {
      std::printf("%s", difficulty == options.difficulties.front() ? "" : "\n\n");
    }
    status = std::max(status, Report(one, these, seen));
  }
  if (options.difficulties.size() > 1) {
    status = std::max(status, CompareDifficulties(options, races));
  }
  if (!written) {
    // Said last, where it is seen; the report above is still whole.
    std::cerr << "race_health: cannot write " << options.jsonFile << '\n';
    // A file that was asked for but not written is a failure even when all the races were good.
    return 1;
  }
  return status;
}
