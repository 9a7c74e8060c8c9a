#include "race/RaceRecorder.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <utility>

#include "garage/CarID.h"
#include "platform/core/DataFile.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/CarControllerSettings.h"
#include "platform/physics/Rigidbody.h"
#include "platform/racing/AiDriver.h"
#include "progress/DrivingChoices.h"
#include "progress/GameSession.h"
#include "progress/ProgressKeys.h"
#include "race/RaceSession.h"
#include "race/RaceStandings.h"
#include "race/RacerSlots.h"

namespace rv::race {

namespace {

// A temporary untouched this long is a killed writer's: a live one's lasts for the moment of a write.
constexpr long kStaleTemporarySeconds = 600;

// What the recorder keeps across scene loads lives in the game's session; outside a game nothing is
// kept.
progress::GameSession::Recordings* Kept() {
  progress::GameSession* session = progress::GameSession::Current();
  return session != nullptr ? &session->recordings() : nullptr;
}

// Each byte is xored in before the multiply, so the result depends on the order of the bytes; the
// unsigned product wraps by definition. h carries on from its earlier value, which lets several
// calls build one hash.
void Mix(std::uint64_t& h, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    h ^= bytes[i];
    h *= 1099511628211ULL;
  }
}

// The state's numbers a word at a time: a quarter of the rounds of a byte at a time, for a check that
// still changes with every bit of every number.
void MixWords(std::uint64_t& h, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::size_t at = 0;
  for (; at + 4 <= size; at += 4) {
    std::uint32_t word = 0;
    std::memcpy(&word, bytes + at, sizeof word);
    h ^= word;
    h *= 1099511628211ULL;
  }
  Mix(h, bytes + at, size - at);
}

std::uint8_t Fold(std::uint64_t h) {
  std::uint8_t b = 0;
  for (int i = 0; i < 8; ++i) {
    b ^= static_cast<std::uint8_t>(h >> (8 * i));
  }
  return b;
}

}  // namespace

RaceRecorder::Config& RaceRecorder::Settings() {
  static Config config;
  return config;
}

std::shared_ptr<const ReplayFile> RaceRecorder::Latest() {
  const progress::GameSession::Recordings* kept = Kept();
  return kept != nullptr ? kept->latest : nullptr;
}

const std::string& RaceRecorder::LastSaved() {
  static const std::string kNone;
  const progress::GameSession::Recordings* kept = Kept();
  return kept != nullptr ? kept->saved : kNone;
}

void RaceRecorder::ForgetLastSaved() {
  if (progress::GameSession::Recordings* kept = Kept()) {
    kept->saved.clear();
  }
}

void RaceRecorder::RememberSaved(const std::string& path) {
  if (progress::GameSession::Recordings* kept = Kept()) {
    kept->saved = path;
  }
}

void RaceRecorder::RequestWatch(const std::string& path) {
  if (progress::GameSession::Recordings* kept = Kept()) {
    kept->watch = path;
  }
}

std::string RaceRecorder::TakeWatchRequest() {
  progress::GameSession::Recordings* kept = Kept();
  return kept != nullptr ? std::exchange(kept->watch, std::string()) : std::string();
}

void RaceRecorder::BackFromWatch() {
  if (progress::GameSession::Recordings* kept = Kept()) {
    kept->backFromWatch = true;
  }
}

bool RaceRecorder::TakeBackFromWatch() {
  progress::GameSession::Recordings* kept = Kept();
  return kept != nullptr && std::exchange(kept->backFromWatch, false);
}

std::string RaceRecorder::Bits(double value) {
  char buffer[64];
  // Hexadecimal floating point writes the binary value itself, so nothing is lost to decimal
  // rounding; 0.5 becomes 0x1p-1 or an equal form.
  std::snprintf(buffer, sizeof buffer, "%a", value);
  return buffer;
}

bool RaceRecorder::ParseBits(const std::string& text, double& value) {
  if (text.empty()) {
    return false;
  }
  char* end = nullptr;
  // value is overwritten even when leftover characters make the result false, so callers may use
  // it only on true.
  value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size();
}

std::string RaceRecorder::PackChance(const std::string& text) {
  std::istringstream in(text);
  std::string bytes;
  std::uint64_t word = 0;
  // Words go out low byte first, whatever the machine's own byte order: 258 becomes 2, 1 and six
  // zeros.
  while (in >> word) {
    for (int i = 0; i < 8; ++i) {
      bytes.push_back(static_cast<char>((word >> (8 * i)) & 0xFF));
    }
  }
  // A word that is not a number stops the loop before the end of the text, which voids the bytes
  // already packed.
  return in.eof() ? bytes : std::string();
}

std::string RaceRecorder::UnpackChance(const std::string& bytes) {
  if (bytes.empty() || bytes.size() % 8 != 0) {
    return {};
  }
  std::string text;
  for (std::size_t at = 0; at < bytes.size(); at += 8) {
    std::uint64_t word = 0;
    for (int i = 0; i < 8; ++i) {
      // The cast through unsigned char keeps a byte of 0x80 or more from being sign-extended over
      // the higher bits of the word.
      word |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]))
              << (8 * i);
    }
    // Appended piece by piece: a separator put in front of a temporary string trips a false
    // overlap warning of GCC 12's optimiser.
    if (!text.empty()) {
      text += ' ';
    }
    text += std::to_string(word);
  }
  return text;
}

std::string RaceRecorder::ClockText(const TimeState& t) {
  std::ostringstream out;
  out << Bits(t.time) << ' ' << Bits(t.unscaledTime) << ' ' << Bits(t.fixedTime) << ' ' << Bits(t.deltaTime)
      << ' ' << Bits(t.unscaledDeltaTime) << ' ' << Bits(t.timeScale) << ' ' << Bits(t.fixedDeltaTime) << ' '
      << Bits(t.maximumDeltaTime) << ' ' << t.frameCount;
  return out.str();
}

bool RaceRecorder::ParseClock(const std::string& text, TimeState& t) {
  std::istringstream in(text);
  std::string parts[8];
  std::uint64_t frames = 0;
  for (std::string& p : parts) {
    in >> p;
  }
  in >> frames;
  // A failed read makes the later ones fail too, so one test covers all nine. t is assigned only
  // at the end and stays untouched on a failure.
  if (in.fail()) {
    return false;
  }
  double v[8];
  for (int i = 0; i < 8; ++i) {
    if (!ParseBits(parts[i], v[i])) {
      return false;
    }
  }
  TimeState r;
  r.time = v[0];
  r.unscaledTime = v[1];
  r.fixedTime = v[2];
  r.deltaTime = static_cast<float>(v[3]);
  r.unscaledDeltaTime = static_cast<float>(v[4]);
  r.timeScale = static_cast<float>(v[5]);
  r.fixedDeltaTime = static_cast<float>(v[6]);
  r.maximumDeltaTime = static_cast<float>(v[7]);
  r.frameCount = frames;
  t = r;
  return true;
}

void RaceRecorder::Awake() {
  // Made last in the race scene: what the race's start-up will see is what is taken here.
  Engine& engine = *Engine::Current();
  file_ = std::make_shared<ReplayFile>();
  hashes_.clear();
  blockHash_ = 0;
  const Config& config = Settings();
  const std::string scene = engine.scenes().GetActiveScene().name;
  RaceSession& session = RaceSession::In(world());
  session_ = &session;
  file_->SetField("version", config.version);
  file_->SetField("seed", std::to_string(config.seed));
  file_->SetField("level", std::to_string(session.level));
  file_->SetField("lapCount", std::to_string(session.laps));
  file_->SetField("scene", scene);
  const progress::IntKey& car = progress::kSelectedPlayerCar;
  file_->SetField("car", car.Exists() ? std::to_string(car.Get()) : "absent");
  file_->SetField("control",
                  std::to_string(static_cast<int>(CarControllerSettings::Instance().mobileController)));
  const progress::DrivingChoices& choices = progress::DrivingChoices::Current();
  file_->SetField("difficulty", progress::DifficultyName(choices.difficulty));
  file_->SetField("assists", std::string(choices.autoAccelerate ? "1" : "0") + (choices.steeringAssist ? "1" : "0"));
  // The frames keep the devices as they read, not the steering they gave: the player's tunings turn
  // one into the other, so the race's go with it and a playback steers with them, not today's.
  file_->SetField("tunings", choices.tunings.Text());
  // The same for the keys: the frames hold which keys were down, the bindings what they did. A
  // rebinding on the pause card's settings counts from the next frame, so the changes are kept
  // with the frame they start at.
  bindings_ = progress::ControlBindings::Current();
  file_->SetField("bindings", bindings_.Text());
  file_->SetField("bindingsChanges", "");
  file_->SetField("date", engine.clock().Now().ToIso());
  file_->SetField("chance", PackChance(engine.random().SaveState()));
  file_->SetField("clock", ClockText(engine.time()));
  if (progress::GameSession::Recordings* kept = Kept()) {
    kept->latest = file_;
  }
  if (!subscribed_) {
    inputSubscription_ = engine.inputRead.Subscribe([this](double s) { OnInputRead(s); });
    subscribed_ = true;
  }
}

void RaceRecorder::Start() {
  // A race entered by a scene load starts inside its first frame; one built at once (a quick race)
  // before any. A playback has to enter it the same way.
  file_->SetField("starts", file_->frames.empty() ? "before-frames" : "in-first-frame");
  cars_.clear();
  if (auto* standings = world().FindObjectOfType<RaceStandings>()) {
    for (const Ref<GameObject>& c : standings->VehiclePlayers) {
      // Only cars active by now are taken, and RaceStandings::Start activates the selected one, so
      // it has to come first unless the car is already active.
      if (c && c->ActiveSelf()) {
        racing_ = c;
        cars_.push_back(c);
      }
    }
    cars_.insert(cars_.end(), standings->VehicleEnemies.begin(), standings->VehicleEnemies.end());
  }
  std::string paint = "none";
  if (GameObject* c = racing_.Get()) {
    // The paint the car's colour loader reads: three channels, or none saved.
    std::string values;
    bool saved = true;
    for (const progress::FloatKey& key : progress::ColorKeys(garage::CarIdOf(*c))) {
      saved = saved && key.Exists();
      if (!values.empty()) {
        values += ' ';
      }
      values += Bits(key.Get(progress::kNoSavedColor));
    }
    paint = saved ? garage::CarIdOf(*c) + " " + values : "none";
  }
  file_->SetField("paint", paint);
}

void RaceRecorder::OnInputRead(double realSeconds) {
  ReplayFrame f;
  f.realSeconds = realSeconds;
  f.input = Engine::Current()->input().CaptureFrame();
  if (const progress::ControlBindings& now = progress::ControlBindings::Current(); now != bindings_) {
    bindings_ = now;
    const std::string was = file_->Field("bindingsChanges");
    file_->SetField("bindingsChanges",
                    was + (was.empty() ? "" : "|") + std::to_string(file_->frames.size()) + " " + now.Text());
  }
  if (GameObject* c = racing_.Get()) {
    if (auto* driver = c->GetComponent<AiDriver>(); driver != nullptr && driver->Enabled()) {
      f.marks |= kAutopilotMark;
    }
  }
  file_->frames.push_back(f);
}

std::uint64_t RaceRecorder::StateHash() const {
  std::uint64_t h = 1469598103934665603ULL;
  const double time = Time::GameTime();
  MixWords(h, &time, sizeof time);
  for (const Ref<GameObject>& c : cars_) {
    const GameObject* car = c.Get();
    const Rigidbody* body = car != nullptr ? car->GetComponent<Rigidbody>() : nullptr;
    if (body == nullptr) {
      continue;
    }
    const glm::vec3 p = body->Position();
    const glm::quat q = body->Rotation();
    const glm::vec3 v = body->Velocity();
    const glm::vec3 w = body->AngularVelocity();
    MixWords(h, &p, sizeof p);
    MixWords(h, &q, sizeof q);
    MixWords(h, &v, sizeof v);
    MixWords(h, &w, sizeof w);
  }
  return h;
}

void RaceRecorder::LateUpdate() {
  if (file_->frames.size() <= hashes_.size()) {
    return;
  }
  const std::uint64_t h = StateHash();
  hashes_.push_back(h);
  file_->frames.back().check = Fold(h);
  Mix(blockHash_, &h, sizeof h);
  // Every 60 checksums the block closes, with the high half folded into the stored 32 bits. A race
  // of 130 frames gives blocks at 60 and 120, and OnDestroy adds the last 10 frames as a third.
  if (hashes_.size() % kBlockFrames == 0) {
    file_->blockChecks.push_back(static_cast<std::uint32_t>(blockHash_ ^ (blockHash_ >> 32)));
    blockHash_ = 0;
  }
}

void RaceRecorder::WriteResult(ReplayFile& file, const RaceSession& session) {
  // The race's result once it has one; a race cut short, as it stands.
  const progress::RaceResult* result = session.Result() ? &*session.Result() : nullptr;
  const bool finished = session.PlayerFinished();
  file.SetField("finished", finished ? "1" : "0");
  file.SetField("place", finished && progress::kPlayerPosition.Exists()
                             ? std::to_string(progress::kPlayerPosition.Get() + 1)
                             : "0");
  std::string times;
  std::string laps;
  for (int slot = 0; slot < RacerSlots::kCount; ++slot) {
    if (slot != 0) {
      times += ' ';
      laps += ' ';
    }
    const auto i = static_cast<std::size_t>(slot);
    times += Bits(result != nullptr ? result->racers[i].time : session.Of(slot).finishTime);
    laps += std::to_string(result != nullptr ? result->racers[i].laps : session.LapsOf(slot));
  }
  file.SetField("times", times);
  file.SetField("laps", laps);
}

void RaceRecorder::OnDestroy() {
  if (subscribed_) {
    if (Engine* engine = Engine::Current()) {
      engine->inputRead.Withdraw(inputSubscription_);
    }
    subscribed_ = false;
  }
  if (file_ == nullptr) {
    return;
  }
  if (hashes_.size() % kBlockFrames != 0) {
    file_->blockChecks.push_back(static_cast<std::uint32_t>(blockHash_ ^ (blockHash_ >> 32)));
  }
  // The session is destroyed with the scene too, but is still there until the whole scene is gone.
  if (const RaceSession* session = session_.Get()) {
    WriteResult(*file_, *session);
  }
  if (file_->Field("finished") == "1") {
    Save();
  }
}

void RaceRecorder::Save() {
  const Config& config = Settings();
  if (config.directory.empty()) {
    return;
  }
  std::error_code ec;
  std::filesystem::create_directories(config.directory, ec);
  // "2026-12-26T02:15:00" -> "20261226-021500".
  std::string stamp;
  for (char c : file_->Field("date")) {
    if (c == 'T') {
      stamp += '-';
    } else if (c != '-' && c != ':') {
      stamp += c;
    }
  }
  const std::string base = config.directory + "/" + stamp + "-level" + file_->Field("level");
  // What a killed writer left: a temporary nobody has touched for minutes belongs to no live one.
  DataFile::RemoveStaleTemporaries(config.directory, kStaleTemporarySeconds);
  // Room is made before the new one is written, so that a crash right after leaves no more than
  // `keep`; another copy of the game saving at the same moment may leave one more until the next save.
  if (config.keep > 0) {
    ReplayFile::KeepNewest(config.directory, kExtension, config.keep - 1);
  }
  // The name is settled by the write itself: another copy of the game finishing in the same second
  // takes the next one instead of writing over this one (or this over its).
  std::string path;
  std::string error = "no free name";
  for (int n = 1; n < 1000; ++n) {
    path = n == 1 ? base + kExtension : base + "-" + std::to_string(n) + kExtension;
    bool taken = false;
    error = file_->WriteNew(path, taken);
    if (!taken) {
      break;
    }
  }
  if (!error.empty()) {
    Log::Error("Replay not saved: " + path + ": " + error);
    return;
  }
  RememberSaved(path);
  Log::Info("Replay saved: " + path);
  ReplayFile::KeepNewest(config.directory, kExtension, config.keep, path);
}

}  // namespace rv::race
