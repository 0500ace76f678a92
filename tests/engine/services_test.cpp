// Engine services: random generator, resources, debug log.
#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/random.h"
#include "engine/resources.h"

// Exercises three engine services: seeded generators compared draw by draw, resources looked up by
// path and type, and a log whose static state outlives each test, so switches are put back.
TEST(EngineRandom, SameSeedSameNumbersAndRangesStayInBounds) {
  engine::Random a(1234), b(1234), c(99);
  bool differs = false;
  for (int i = 0; i < 1000; ++i) {
    const uint32_t x = a.Next32();
    EXPECT_EQ(x, b.Next32());
    differs |= x != c.Next32();
    const int n = a.Range(3, 7);
    // The result is dropped, but b must make the same draws as a or the next Next32 comparison
    // falls out of step.
    b.Range(3, 7);
    EXPECT_GE(n, 3);
    EXPECT_LT(n, 7);
    const float f = a.Range(-1.0f, 1.0f);
    b.Range(-1.0f, 1.0f);
    EXPECT_GE(f, -1.0f);
    // Inclusive here, while the integer range excludes its top: Range(3, 7) gives 3 to 6.
    EXPECT_LE(f, 1.0f);
  }
  EXPECT_TRUE(differs);
  EXPECT_EQ(a.Range(5, 5), 5);
  a.Seed(1234);
  b.Seed(1234);
  EXPECT_EQ(a.Value(), b.Value());
}

TEST(EngineResources, LoadByPathAndTypeWithLazyLoaders) {
  engine::Resources resources;
  int built = 0;
  resources.Add("Localization", std::make_shared<engine::TextAsset>(engine::TextAsset{"EN|Play"}));
  resources.AddLoader<engine::TextAsset>("Sound/Shot", [&] {
    ++built;
    return std::make_shared<engine::TextAsset>();
  });
  EXPECT_EQ(resources.Load<engine::TextAsset>("Localization")->text, "EN|Play");
  EXPECT_EQ(resources.Load<int>("Localization"), nullptr);  // wrong type
  EXPECT_EQ(resources.Load<engine::TextAsset>("Missing"), nullptr);
  resources.Load<engine::TextAsset>("Sound/Shot");
  resources.Load<engine::TextAsset>("Sound/Shot");
  // Two loads ran the loader once, so the second reused the first result.
  EXPECT_EQ(built, 1);
  EXPECT_EQ(resources.Paths("Sound/"), (std::vector<std::string>{"Sound/Shot"}));
}

TEST(EngineLog, LevelsAndTheOffSwitch) {
  engine::Log::SetEcho(false);
  // Leftover records could upset the exact count of 1 below.
  engine::Log::ClearRecords();
  engine::Log::Debug("hidden below the minimum");
  engine::Log::Warning("All good");
  engine::Log::SetEnabled(false);
  engine::Log::Error("while off");
  engine::Log::SetEnabled(true);
  // Checked after re-enabling, so a message logged while off must be dropped, not delayed.
  EXPECT_FALSE(engine::Log::Contains(engine::LogLevel::Debug, "hidden"));
  EXPECT_EQ(engine::Log::Count(engine::LogLevel::Warning, "All good"), 1u);
  EXPECT_FALSE(engine::Log::Contains(engine::LogLevel::Error, "while off"));
  engine::Log::SetEcho(true);
}
