#include "platform/core/Engine.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/SceneWiring.h"

namespace rv {
namespace {

Engine* g_current = nullptr;

}  // namespace

// scheduler_ and time_ are declared before world_ in the class, so both are constructed when it
// receives them. previous_ reads g_current before the body overwrites it.
Engine::Engine() : world_(scheduler_, time_), previous_(g_current) {
  g_current = this;
}

Engine::~Engine() {
  // Components' OnDestroy may still ask for the engine, so it stays current until they are gone.
  world_.Clear();
  scheduler_.Clear();
  g_current = previous_;
}

Engine* Engine::Current() {
  return g_current;
}

void Engine::AdvanceClocks(double realSeconds) {
  realSeconds = std::max(0.0, realSeconds);
  auto real = static_cast<float>(realSeconds);
  time_.unscaledDeltaTime = real;
  time_.unscaledTime += realSeconds;
  // Only game time is capped and scaled: with a maximum of 0.1 and a scale of 0.5, a frame of 0.3
  // s moves it by 0.05 while unscaledTime moves by 0.3.
  time_.deltaTime = std::min(real, time_.maximumDeltaTime) * time_.timeScale;
  time_.time += time_.deltaTime;
  time_.frameCount += 1;
  clock_.Tick(realSeconds);
}

void Engine::RunPhysicsSteps() {
  const double step = time_.fixedDeltaTime;
  if (step <= 0.0) {
    return;
  }
  const float frameDelta = time_.deltaTime;
  int steps = 0;
  while (time_.fixedTime + step <= time_.time + 1e-9 && steps < kMaxStepsPerFrame) {
    time_.fixedTime += step;
    time_.inFixedStep = true;
    time_.deltaTime = time_.fixedDeltaTime;
    world_.RunFixedUpdate();
    physicsStep.Invoke(time_.fixedDeltaTime);
    physicsStepEnded.Invoke();
    time_.inFixedStep = false;
    ++steps;
  }
  time_.deltaTime = frameDelta;
  // A frame that needed more steps than allowed slows the game down instead of spiralling: game time
  // gives up what the physics could not keep up with.
  if (time_.time - time_.fixedTime >= step) {
    double lost = time_.time - time_.fixedTime - step * 0.5;
    time_.time -= lost;
    time_.deltaTime = static_cast<float>(std::max(0.0, time_.deltaTime - lost));
  }
}

void Engine::Resume() {
  if (suspensions_ == 0) {
    Log::Error("Engine::Resume without a Suspend");
    return;
  }
  --suspensions_;
}

void Engine::SuspendedFrame(double realSeconds) {
  // The calendar is the device's: it goes on as a phone's does while an app is covered.
  clock_.Tick(realSeconds);
  // Whatever reads the clocks between frames sees no time passing.
  time_.deltaTime = 0.0f;
  time_.unscaledDeltaTime = 0.0f;
  // No inputRead: a recording holds the app's own frames only, and a covered app has none.
  input_.BeginFrame();
  if (unfocused_ && input_.DeviceFocused()) {
    // Back in front of the player: the next frame is the app's own again.
    unfocused_ = false;
    --suspensions_;
  }
  suspendedFrame.Invoke();
  frameEnded.Invoke();
}

void Engine::Frame(double realSeconds) {
  deviceTime_ += std::max(0.0, realSeconds);
  deviceFrames_ += 1;
  if (Suspended()) {
    SuspendedFrame(realSeconds);
    return;
  }
  AdvanceClocks(realSeconds);
  input_.BeginFrame();
  inputRead.Invoke(realSeconds);
  world_.RunStarts();
  RunPhysicsSteps();
  world_.RunUpdate();
  scheduler_.Run(time_.time, time_.unscaledTime, time_.frameCount);
  world_.RunLateUpdate();
  world_.Sweep();
  world_.ReportRepeatedFailures();
  scheduler_.DropInactive();
  if (std::optional<int> next = scenes_.TakeRequest()) {
    LoadNow(*next);
  }
  frameEnded.Invoke();
  if (!input_.DeviceFocused() && !unfocused_) {
    unfocused_ = true;
    ++suspensions_;
  }
}

void Engine::LoadNow(int buildIndex) {
  const SceneManager::Builder* build = scenes_.BuilderAt(buildIndex);
  if (build == nullptr) {
    Log::Error("Scene with build index " + std::to_string(buildIndex) +
               " couldn't be loaded because it has not been added to the build settings");
    return;
  }
  sceneUnloading.Invoke();
  world_.UnloadScene();
  scheduler_.DropInactive();
  scenes_.SetActive(buildIndex);
  world_.BeginBuild();
  bool built = false;
  try {
    (*build)(world_);
    CheckSceneWiring(world_);
    built = true;
  } catch (const std::exception& e) {
    Log::Error("Building scene '" + scenes_.NameAt(buildIndex) + "' failed: " + e.what());
  }
  world_.EndBuild();
  if (!built) {
    // Nothing of a scene that could not be built runs: its components would fail at every frame.
    world_.UnloadScene();
  }
  sceneLoaded.Invoke(buildIndex);
}

bool Engine::LoadSceneNow(std::string_view name) {
  int index = scenes_.BuildIndexOf(name);
  if (index < 0) {
    Log::Error("Scene '" + std::string(name) +
               "' couldn't be loaded because it has not been added to the build settings");
    return false;
  }
  return LoadSceneNow(index);
}

bool Engine::LoadSceneNow(int buildIndex) {
  if (scenes_.BuilderAt(buildIndex) == nullptr) {
    Log::Error("Scene with build index " + std::to_string(buildIndex) +
               " couldn't be loaded because it has not been added to the build settings");
    return false;
  }
  scenes_.TakeRequest();
  LoadNow(buildIndex);
  world_.RunStarts();
  return true;
}

bool Engine::BuildSceneNow(std::string_view name) {
  int index = scenes_.BuildIndexOf(name);
  if (index < 0 || scenes_.BuilderAt(index) == nullptr) {
    Log::Error("Scene '" + std::string(name) +
               "' couldn't be loaded because it has not been added to the build settings");
    return false;
  }
  scenes_.TakeRequest();
  LoadNow(index);
  return true;
}

void Destroy(GameObject* object) {
  if (Engine* e = Engine::Current(); e != nullptr && object != nullptr) {
    e->world().Destroy(object);
  }
}

void Destroy(Component* component) {
  if (Engine* e = Engine::Current(); e != nullptr && component != nullptr) {
    e->world().Destroy(component);
  }
}

// Copies into the world the original belongs to, so unlike Destroy it does not depend on
// Engine::Current().
GameObject* Instantiate(const GameObject& original, Transform* parent) {
  return original.world().Instantiate(original, parent);
}

void DontDestroyOnLoad(GameObject* object) {
  if (object != nullptr) {
    object->world().KeepAcrossLoads(object);
  }
}

GameObject* FindByName(std::string_view name) {
  Engine* e = Engine::Current();
  return e != nullptr ? e->world().FindByName(name) : nullptr;
}

GameObject* FindWithTag(std::string_view tag) {
  Engine* e = Engine::Current();
  return e != nullptr ? e->world().FindByTag(tag) : nullptr;
}

bool LoadScene(std::string_view name) {
  Engine* e = Engine::Current();
  return e != nullptr && e->scenes().LoadScene(name);
}

bool LoadScene(int buildIndex) {
  Engine* e = Engine::Current();
  return e != nullptr && e->scenes().LoadScene(buildIndex);
}

SceneManager::Scene GetActiveScene() {
  Engine* e = Engine::Current();
  return e != nullptr ? e->scenes().GetActiveScene() : SceneManager::Scene{};
}

}  // namespace rv
