#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Event.h"
#include "platform/core/Input.h"
#include "platform/core/LocalClock.h"
#include "platform/core/Random.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

namespace rv {

/// The running game: its clocks, objects, scenes, input, calendar and chance, and the frame loop that
/// drives them. One engine runs at a time; components reach it through Engine::Current() and the
/// facades (Time, Input, the free functions below).
///
/// One frame, in this order (docs/architecture.md explains why):
///   1. clocks: real time advances by the frame's real length, game time by that times the time scale
///      (a real frame longer than maximumDeltaTime counts as maximumDeltaTime)
///   2. input: the events queued since the last frame become this frame's keys, touches and mouse
///   3. Start of every component created since the last frame, in creation order
///   4. physics steps, as many fixed steps as game time has moved on (none at time scale 0, at most
///      kMaxStepsPerFrame): FixedUpdate of every component, then physicsStep (the physics world
///      steps and raises trigger entries), then physicsStepEnded
///   5. Update of every component
///   6. delayed calls that are due, then timed routines whose wait is over
///   7. LateUpdate of every component
///   8. destruction of everything destroyed during the frame
///   9. the scene load asked for during the frame, if any: sceneUnloading, the old scene's objects
///      destroyed (kept ones survive), the new scene built, sceneLoaded
///  10. frameEnded: what runs once the frame is done (due notifications of the calendar)
///
/// While the app is suspended (a full-screen overlay of the device's own covers it, see Suspend) a
/// frame runs none of this but the calendar, the input, `suspendedFrame` and `frameEnded`.
///
/// An app that loses the player's attention (InputState::SetFocused: the window's focus, a hidden
/// page) stands still the same way: the frame that first sees it lost runs in full, so that what
/// reacts to it can (a race opens its pause card), and from the next frame the engine is suspended
/// until the focus comes back.
class Engine {
 public:
  static constexpr int kMaxStepsPerFrame = 8;

  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /// The engine that is running now; nullptr outside one.
  static Engine* Current();

  /// Runs one frame that took `realSeconds` of real time.
  void Frame(double realSeconds);
  /// Loads a scene at once, outside the frame loop, and runs its start-up (for the first scene and
  /// for session scripts). Returns false for an unknown scene.
  bool LoadSceneNow(std::string_view name);
  bool LoadSceneNow(int buildIndex);
  /// Builds a scene at once as a frame's scene load does, leaving its Start calls to the next frame
  /// (a playback enters a race the way the game did). Returns false for an unknown scene.
  bool BuildSceneNow(std::string_view name);

  /// A full-screen overlay that is not the app's own (an ad network's ad) covers the app, and the app
  /// stands still beneath it as a phone holds an app it covers: from the next frame until every
  /// Suspend has had its Resume, game and real time stand still, and no Start, physics step, Update,
  /// delayed call, routine, LateUpdate or scene load runs. The device's clock and frame count go on,
  /// input is read (the overlay takes it) and `suspendedFrame` is told, so the overlay runs on.
  void Suspend() { ++suspensions_; }
  void Resume();
  bool Suspended() const { return suspensions_ > 0; }
  /// Real seconds and frames since the engine started, suspended frames included: the clock of
  /// whatever runs above the app.
  double DeviceTime() const { return deviceTime_; }
  std::uint64_t DeviceFrames() const { return deviceFrames_; }

  /// Asks the game to end after this frame (the exit button).
  void Quit() { quitRequested_ = true; }
  bool QuitRequested() const { return quitRequested_; }

  /// Whether anything draws this run's frames (true unless told otherwise). When nothing does,
  /// components may leave out work that only shows, such as wheel models following their wheels.
  void SetFramesDrawn(bool drawn) { framesDrawn_ = drawn; }
  bool FramesDrawn() const { return framesDrawn_; }

  TimeState& time() { return time_; }
  const TimeState& time() const { return time_; }
  Scheduler& scheduler() { return scheduler_; }
  World& world() { return world_; }
  InputState& input() { return input_; }
  const InputState& input() const { return input_; }
  SceneManager& scenes() { return scenes_; }
  LocalClock& clock() { return clock_; }
  Random& random() { return random_; }

  /// Told every frame once its input is read (step 2), with the real seconds the frame was given: a
  /// recording keeps both here, and a playback puts the recorded input in place.
  Event<double> inputRead;
  /// Told at every physics step with the step's length, after FixedUpdate.
  Event<float> physicsStep;
  /// Told after every physics step, once physicsStep has been told (the step's trigger entries have
  /// all been raised): what a step's entries change is settled here.
  Event<> physicsStepEnded;
  /// Told every frame while the app is suspended, in place of the frame's steps 3 to 9.
  Event<> suspendedFrame;
  /// Told before a scene's objects are destroyed by a load (the store checkpoints here).
  Event<> sceneUnloading;
  /// Told with the new scene's build position once it is built.
  Event<int> sceneLoaded;
  /// Told at the end of every frame, after any scene load. (Drawing is not done here: the window's
  /// loop draws after the frame, and headless runs draw only for screenshots.)
  Event<> frameEnded;

 private:
  void AdvanceClocks(double realSeconds);
  void SuspendedFrame(double realSeconds);
  void RunPhysicsSteps();
  void LoadNow(int buildIndex);

  TimeState time_;
  Scheduler scheduler_;
  World world_;
  InputState input_;
  SceneManager scenes_;
  LocalClock clock_;
  Random random_;
  Engine* previous_ = nullptr;
  double deviceTime_ = 0.0;
  std::uint64_t deviceFrames_ = 0;
  int suspensions_ = 0;
  /// One of the suspensions is the app's being out of the player's attention.
  bool unfocused_ = false;
  bool quitRequested_ = false;
  bool framesDrawn_ = true;
};

// --- what components call ------------------------------------------------------------------------

/// Destroys the object at the end of this frame.
void Destroy(GameObject* object);
void Destroy(Component* component);
/// A copy of a template object (with its components and children).
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
/// Keeps the object (its root) across scene loads.
void DontDestroyOnLoad(GameObject* object);
GameObject* FindByName(std::string_view name);
GameObject* FindWithTag(std::string_view tag);

template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  Engine* e = Engine::Current();
  return e != nullptr ? e->world().FindObjectOfType<T>(includeInactive) : nullptr;
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  Engine* e = Engine::Current();
  return e != nullptr ? e->world().FindObjectsOfType<T>(includeInactive) : std::vector<T*>{};
}

/// Loads a scene at the end of this frame; an unknown one is logged and the current scene goes on.
bool LoadScene(std::string_view name);
bool LoadScene(int buildIndex);
SceneManager::Scene GetActiveScene();

}  // namespace rv
