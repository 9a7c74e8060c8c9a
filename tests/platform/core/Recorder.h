#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Time.h"

namespace rv::test {

/// Writes "label.Call" to a shared journal for every engine call it gets, and runs an optional hook
/// per call, so that a test can make a component act (or misbehave) at one exact point of a frame.
class Recorder : public Component {
  RV_COMPONENT(Recorder)

 public:
  using Hook = std::function<void(Recorder&)>;

  Recorder() = default;
  Recorder(std::vector<std::string>* journal, std::string label)
      : journal_(journal), label_(std::move(label)) {}
  // A copy (Instantiate) keeps the fields, journal and hooks but has a history of its own.
  Recorder(const Recorder& other)
      : Component(other),
        value(other.value),
        journal_(other.journal_),
        label_(other.label_),
        hooks_(other.hooks_) {}

  static void DescribeOperations(Ops<Recorder>& ops) { ops.Add("Ping", &Recorder::Ping); }

  /// Runs `hook` right after the call named `call` ("Start", "Update", "Ping" ...) is recorded.
  void On(const std::string& call, Hook hook) { hooks_[call] = std::move(hook); }
  int Calls(const std::string& call) const {
    auto it = counts_.find(call);
    return it == counts_.end() ? 0 : it->second;
  }
  void SetLabel(std::string label) { label_ = std::move(label); }

  /// A public operation for delayed calls; remembers the game time at which it ran.
  void Ping() {
    pingTimes.push_back(Time::GameTime());
    Record("Ping");
  }

  std::vector<double> pingTimes;
  int value = 0;

 protected:
  void Awake() override { Record("Awake"); }
  void OnEnable() override { Record("OnEnable"); }
  void Start() override { Record("Start"); }
  void FixedUpdate() override { Record("FixedUpdate"); }
  void Update() override { Record("Update"); }
  void LateUpdate() override { Record("LateUpdate"); }
  void OnDisable() override { Record("OnDisable"); }
  void OnDestroy() override { Record("OnDestroy"); }

 private:
  void Record(const std::string& call) {
    ++counts_[call];
    if (journal_ != nullptr) {
      journal_->push_back(label_ + "." + call);
    }
    if (auto it = hooks_.find(call); it != hooks_.end()) {
      Hook hook = it->second;  // the hook may replace itself
      hook(*this);
    }
  }

  std::vector<std::string>* journal_ = nullptr;
  std::string label_;
  std::map<std::string, Hook> hooks_;
  std::map<std::string, int> counts_;
};

}  // namespace rv::test
