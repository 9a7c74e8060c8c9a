// Not a benchmark: the two long checks of what the game keeps.
//   durability kills [ROUNDS]   a writer of saved progress killed with SIGKILL ROUNDS times (default
//                               500) at random moments: acknowledged values lost, of how many
//   durability soak [RACES]     RACES quick races (default 1000) in one process with a data directory:
//                               resident memory every 100 races
// tools/durability.sh runs both, with the game's own processes killed mid-race besides.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/QuickRace.h"
#include "platform/core/Log.h"
#include "platform/prefs/PreferenceStore.h"

namespace {

// The second number of statm is the resident set in pages; with 4096-byte pages, 25000 of them
// make 100000 KB. If the file cannot be read the result is 0.
long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// mkdtemp replaces the X's inside pattern's own buffer, so pattern holds the finished name
// afterwards. An empty string means no directory was made.
std::string ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "rv-durability-XXXXXX").string();
  return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

// Each round forks a writer, lets it acknowledge a drawn number of steps through a pipe, kills it,
// then reopens the store and compares. A step n writes n to Coins and to slot n % 64. Returns 0
// only when nothing was lost and no .corrupt- file appeared.
int Kills(int rounds) {
  const std::string dir = ScratchDir();
  const std::string db = dir + "/" + rv::app::Game::kProgressFileName;
  constexpr int kSlots = 64;
  std::mt19937 random(25);
  std::vector<int> acknowledged(kSlots, 0);
  long acknowledgedValues = 0;
  long lost = 0;
  int first = 1;
  for (int round = 0; round < rounds; ++round) {
    int acks[2];
    if (pipe(acks) != 0) {
      return 1;
    }
    pid_t child = fork();
    if (child == 0) {
      close(acks[0]);
      rv::Log::SetStderr(false);
      rv::PreferenceStore store(db);
      // The number is acknowledged only after both its writes have succeeded, so whatever the
      // parent reads must survive the kill.
      for (int n = first;; ++n) {
        store.SetInt("Coins", n);
        store.SetString("slot" + std::to_string(n % kSlots), std::to_string(n));
        if (n % 40 == 0) {
          store.Checkpoint();
        }
        if (store.LastWriteFailed() || write(acks[1], &n, sizeof n) != sizeof n) {
          _exit(1);
        }
      }
    }
    // The parent drops its write end, or the reads after the kill would wait forever instead of
    // meeting end of file.
    close(acks[1]);
    int last = 0;
    const int wanted = std::uniform_int_distribution<int>(1, 300)(random);
    for (int got = 0; got < wanted && read(acks[0], &last, sizeof last) == sizeof last; ++got) {
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    // Acknowledgements sent between the last counted read and the kill are still in the pipe and
    // count too.
    for (int n = 0; read(acks[0], &n, sizeof n) == sizeof n;) {
      last = n;
    }
    close(acks[0]);
    if (last < first) {
      std::fprintf(stderr, "round %d: the writer acknowledged nothing\n", round);
      return 1;
    }
    // Only the last 64 numbers can still be in their slots: with first 1 and last 100, 37 to 100
    // fill each slot once.
    for (int n = std::max(first, last - kSlots + 1); n <= last; ++n) {
      acknowledged[n % kSlots] = n;
    }
    acknowledgedValues += 2L * (last - first + 1);
    // Step last + 1 may have reached the store unacknowledged, so the next writer skips that
    // number.
    first = last + 2;
    rv::Log::SetStderr(false);
    rv::PreferenceStore reopened(db);
    const int coins = reopened.GetInt("Coins");
    // The kill can fall between a write and its acknowledgement, so last + 1 is as good as last.
    lost += coins == last || coins == last + 1 ? 0 : 1;
    for (int slot = 0; slot < kSlots; ++slot) {
      const int held = std::atoi(reopened.GetString("slot" + std::to_string(slot)).c_str());
      lost += acknowledged[slot] != 0 && !(held >= acknowledged[slot] && held <= last + 1) ? 1 : 0;
    }
  }
  std::error_code ec;
  bool setAside = false;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    setAside = setAside || e.path().filename().string().find(".corrupt-") != std::string::npos;
  }
  std::filesystem::remove_all(dir, ec);
  std::printf("kills %d, acknowledged writes %ld, lost %ld, store set aside %s\n", rounds, acknowledgedValues, lost,
              setAside ? "yes" : "no");
  return lost == 0 && !setAside ? 0 : 1;
}

// Level, car and seed all change with i, and the level and car pairs repeat every 30 races. The
// result is for reading: the status is 0 whatever the memory did.
int Soak(int races) {
  const std::string dir = ScratchDir();
  rv::Log::SetStderr(false);
  rv::app::Game::Config config;
  config.dataDir = dir;
  rv::app::Game game(config);
  long firstHundred = 0;
  long highest = 0;
  int finished = 0;
  for (int i = 1; i <= races; ++i) {
    const rv::app::QuickRaceResult r = rv::app::RunQuickRace(game, 1 + (i - 1) % 10, 1 + (i - 1) % 6,
                                                             static_cast<std::uint64_t>(i), true, 60, 900.0);
    finished += r.finished ? 1 : 0;
    if (i % 100 == 0) {
      const long kb = ResidentKb();
      // The first reading is the baseline, taken once the early allocations of 100 races are in;
      // with fewer races it stays 0 and the growth prints as 0.0.
      firstHundred = firstHundred == 0 ? kb : firstHundred;
      highest = std::max(highest, kb);
      std::printf("races %5d  resident %7ld KB\n", i, kb);
      std::fflush(stdout);
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  std::printf("races %d, finished %d, resident after 100: %ld KB, highest after: %ld KB (%+.1f %%)\n", races,
              finished, firstHundred, highest,
              firstHundred > 0 ? 100.0 * static_cast<double>(highest - firstHundred) / static_cast<double>(firstHundred)
                               : 0.0);
  return 0;
}

}  // namespace

// A count that is missing, not a number or below 1 becomes 0 or less from atoi and falls back to
// the default.
int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  const int n = argc > 2 ? std::atoi(argv[2]) : 0;
  if (what == "kills") {
    return Kills(n > 0 ? n : 500);
  }
  if (what == "soak") {
    return Soak(n > 0 ? n : 1000);
  }
  std::fprintf(stderr, "usage: durability kills [ROUNDS] | soak [RACES]\n");
  return 2;
}
