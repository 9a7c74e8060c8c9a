#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>

#include "platform/core/Color.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace rv {

inline void PrintTo(const Color& c, std::ostream* os) {
  *os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

namespace test {

/// An engine with an empty world; objects are made through it as scenes make them.
class UiTest : public ::testing::Test {
 protected:
  UiTest() { Log::SetStderr(false); }

  GameObject* Make(std::string name, GameObject* parent = nullptr) {
    return engine.world().CreateObject(std::move(name), parent != nullptr ? &parent->transform() : nullptr);
  }

  Engine engine;
};

}  // namespace test
}  // namespace rv
