#pragma once
// A suite's scene (driver.h) made once before the suite's first test and ended after its last.
#include <gtest/gtest.h>

#include <memory>

#include "driver.h"

namespace e2e {

// S derives from Scene: it makes its windows and starts in its constructor.
template <class S>
class SceneTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { scene = std::make_unique<S>(); }
  // Taken out first, so that the windows go (and their classes with them) even when closing
  // throws.
  static void TearDownTestSuite() {
    const std::unique_ptr<S> ending = std::move(scene);
    if (ending && ending->Started()) {
      EXPECT_EQ(ending->program().Close(), 0u);
    }
  }
  void SetUp() override {
    ASSERT_TRUE(scene && scene->Started()) << "the scene could not be set up";
    ASSERT_TRUE(scene->program().Running()) << "the program has ended";
  }
  static Program& program() { return scene->program(); }

  static inline std::unique_ptr<S> scene;
};

}  // namespace e2e
