// targetshot: runs the game headlessly on the demo scene and prints what happened.
#include <cstdio>

#include "app/save_manager.h"
#include "demo/demo_scene.h"
#include "engine/log.h"
#include "engine/store.h"
#include "engine/world.h"
#include "headless/runner.h"

int main(int argc, char** argv) {
  engine::World world;
  world.SetStore(engine::OpenStore(engine::DefaultStorePath(argc, argv)));
  content::RegisterDemoScene(world);
  world.LoadSceneNow("Demo");

  headless::Runner runner(world);
  const uint64_t frames = runner.RunSeconds(4.0);
  std::printf("targetshot (headless): %llu frames, %.2f s of game time, %zu objects alive\n",
              static_cast<unsigned long long>(frames), world.time().time, world.objectCount());
  std::printf("device settings: %d fps target, v-sync %d, never sleep %s, run in background %s\n",
              world.device().targetFrameRate, world.device().vSyncCount, world.device().neverSleep ? "yes" : "no",
              world.device().runInBackground ? "yes" : "no");
  std::printf("demo runs recorded in the store: %d\n", SaveManager::Load("DemoRuns"));
  return 0;
}
