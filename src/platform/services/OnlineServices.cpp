/*
 * Start-up requests are answered from a frame-end subscription on the running engine, and their
 * outcome is kept in one process-wide state. Each request counts itself in flight, waits for a
 * later frame, then unsubscribes and passes its environment name to the code that settles the
 * state before its callback runs. Resetting changes the launch number, so older requests end
 * without touching the new state or calling back.
 */
#include "platform/services/OnlineServices.h"

#include <cstdint>
#include <memory>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace rv {
namespace {

struct CoreState {
  OnlineServices::State state = OnlineServices::State::Uninitialized;
  std::string environment;
  // Answers still to come: a start-up in flight when the state is reset must not finish it.
  std::uint64_t launch = 0;
  int inFlight = 0;
};

CoreState& Core() {
  static CoreState core;
  return core;
}

OnlineServices::Result Answer(const std::string& environmentName) {
  CoreState& core = Core();
  if (environmentName.empty()) {
    // An empty name undoes Initializing only when no other request is waiting; with two in flight,
    // the first failing leaves the state for the second to settle.
    if (core.state == OnlineServices::State::Initializing && core.inFlight == 0) {
      core.state = OnlineServices::State::Uninitialized;
    }
    Log::Warning("[services] online services failed to start: the environment name is empty");
    return {false, "the environment name is empty"};
  }
  // The first successful name stays: a later start with another name also answers ok but leaves
  // the environment unchanged.
  if (core.state != OnlineServices::State::Initialized) {
    core.state = OnlineServices::State::Initialized;
    core.environment = environmentName;
    Log::Info("[services] online services started (environment: " + environmentName + ")");
  }
  return {true, {}};
}

}  // namespace

void OnlineServices::InitializeAsync(const Options& options, Done done) {
  Engine* engine = Engine::Current();
  if (engine == nullptr) {
    Log::Warning("[services] online services cannot start outside a running game");
    if (done) {
      done({false, "no running game"});
    }
    return;
  }
  CoreState& core = Core();
  if (core.state == State::Uninitialized) {
    core.state = State::Initializing;
  }
  ++core.inFlight;
  // Answered at the end of the first frame after this one: never in the frame of the request.
  auto subscription = std::make_shared<SubscriptionId>(0);
  const std::uint64_t askedIn = engine->time().frameCount;
  const std::uint64_t launch = core.launch;
  *subscription = engine->frameEnded.Subscribe(
      [engine, subscription, askedIn, launch, environment = options.environmentName, done = std::move(done)] {
        // Asked in frame 10, the end of frame 10 is skipped and frame 11 answers.
        if (engine->time().frameCount <= askedIn) {
          return;
        }
        engine->frameEnded.Withdraw(*subscription);
        if (Core().launch != launch) {
          return;
        }
        // Lowered before Answer, whose zero test must not count this request.
        --Core().inFlight;
        Result result = Answer(environment);
        if (done) {
          done(result);
        }
      });
}

OnlineServices::State OnlineServices::GetState() {
  return Core().state;
}

const std::string& OnlineServices::Environment() {
  return Core().environment;
}

void OnlineServices::Reset() {
  CoreState& core = Core();
  const std::uint64_t launch = core.launch + 1;
  core = {};
  core.launch = launch;
}

}  // namespace rv
