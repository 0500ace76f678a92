#include "engine/world.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/log.h"
#include "engine/store.h"

namespace engine {
namespace {
// Head of the chain of live worlds, newest first, linked through previous_.
World* g_current = nullptr;
// Clocks are sums of many small steps; a wait that is due "now" must not slip a frame by rounding.
constexpr double kTimeEpsilon = 1e-9;
}  // namespace

// One started sequence with the children it is waiting on. Entries sit behind unique_ptr, so a
// reference to one stays valid when a running body starts another sequence and the vector grows.
struct World::SequenceEntry {
  uint64_t id = 0;
  Component* owner = nullptr;
  std::vector<Sequence::Handle> stack;  // innermost nested sequence last
  // Frame of the latest suspension; WaitOver refuses to resume until a later one.
  uint64_t suspendedFrame = 0;
  // Measured on the game clock or the real clock, depending on the kind of wait; other kinds do
  // not read it.
  double deadline = 0;
  // True while resume() is on the call stack. The frames must not be destroyed then, nor the entry
  // erased.
  bool running = false;
  bool finished = false;

  // Innermost first, because a nested frame may refer to locals of the one that awaits it.
  void DestroyFrames() {
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) it->destroy();
    stack.clear();
  }
};

World::World() : store_(std::make_unique<MemoryStore>()), previous_(g_current) { g_current = this; }

World::~World() {
  // Components get their disable and destroy hooks, as when a scene is unloaded.
  for (GameObject* root : AllRootObjects()) DestroyNow(*root);
  // The components that these frames may refer to still exist here; entries stopped earlier have
  // an empty stack.
  for (auto& entry : sequences_) entry->DestroyFrames();
  sequences_.clear();
  // The lists of plain pointers are emptied before objects_ frees what they point to.
  components_.clear();
  unstarted_.clear();
  updaters_.clear();
  lateUpdaters_.clear();
  objects_.clear();
  // Unlink from the chain of live worlds, wherever this one sits in it: a world that ends before a
  // newer one must not leave that one pointing back at it.
  for (World** link = &g_current; *link; link = &(*link)->previous_)
    if (*link == this) {
      *link = previous_;
      break;
    }
}

World* World::Current() { return g_current; }

void World::SetStore(std::unique_ptr<KeyValueStore> store) {
  // Null is ignored, so the store made in the constructor stays in place.
  if (store) store_ = std::move(store);
}

// ---------------------------------------------------------------- objects

GameObject* World::CreateObject(std::string name, Transform* parent) {
  auto owned = std::make_unique<GameObject>(*this, std::move(name));
  GameObject* go = owned.get();
  go->order_ = ++nextOrder_;
  // The vector holds unique_ptrs, so the returned pointer survives later growth.
  objects_.push_back(std::move(owned));
  if (parent) go->transform().SetParent(parent, false);
  return go;
}

void World::Destroy(GameObject* object, double delay) {
  if (!object || object->destroying_) return;
  // Only queues; ApplyDestroys does the work. A due time of 0 means the next pass. At time 10 a
  // delay of 2.5 gives 12.5 on the game clock, so a time scale of 0 holds the destroy back.
  pendingDestroys_.push_back({object, nullptr, delay > 0 ? time_.time + delay : 0});
}

void World::Destroy(Component* component, double delay) {
  if (!component || component->destroying_) return;
  pendingDestroys_.push_back({nullptr, component, delay > 0 ? time_.time + delay : 0});
}

// Scans in creation order, so among equal names the oldest active object wins.
GameObject* World::Find(std::string_view name) const {
  for (const auto& object : objects_)
    if (!object->destroying_ && object->activeInHierarchy() && object->name() == name && !object->isTemplatePrototype())
      return object.get();
  return nullptr;
}

std::vector<GameObject*> World::RootObjects() const {
  std::vector<GameObject*> out;
  for (const auto& object : objects_)
    if (!object->destroying_ && !object->transform().parent() && !object->prototype_) out.push_back(object.get());
  return out;
}

// Unlike RootObjects this includes prototypes, which teardown and scene swaps have to reach as
// well.
std::vector<GameObject*> World::AllRootObjects() const {
  std::vector<GameObject*> out;
  for (const auto& object : objects_)
    if (!object->destroying_ && !object->transform().parent()) out.push_back(object.get());
  return out;
}

// Builds nest. While the depth is above 0, AwakeAndEnable queues components instead of running
// their hooks.
void World::BeginBuild() { ++buildDepth_; }

// Only the outermost call flushes the queue: at depth 2 the first call leaves 1 and returns.
// Components on inactive objects are dropped from the queue, since Activate visits them later.
void World::EndBuild() {
  if (buildDepth_ == 0 || --buildDepth_ > 0) return;
  // Hooks may add components; those are handled at once since the build is over.
  std::vector<Component*> pending;
  // Swapped out first, so a hook that opens a build of its own fills a fresh list and not the one
  // being walked.
  pending.swap(pendingAwake_);
  for (Component* c : pending)
    if (!c->destroying_ && c->gameObject().activeInHierarchy()) AwakeAndEnable(*c);
}

// ---------------------------------------------------------------- lifecycle

void World::Register(Component* component) {
  component->order_ = ++nextOrder_;
  ++componentVersion_;
  components_.push_back(component);
  // Joins every list without knowing which steps it overrides; Step prunes the update lists once
  // that shows.
  unstarted_.push_back(component);
  updaters_.push_back(component);
  lateUpdaters_.push_back(component);
}

// Wakes a component once, even a disabled one, then enables it if it and its object are active.
// The flags make repeated calls harmless, so a component may be queued twice or visited again by
// Activate.
void World::AwakeAndEnable(Component& c) {
  startsPending_ = true;  // the only way a component becomes ready to start
  if (buildDepth_ > 0) {
    pendingAwake_.push_back(&c);
    return;
  }
  if (!c.awoken_) {
    // Set before the hook, so a nested call from inside Awake does not run it a second time.
    c.awoken_ = true;
    c.Awake();
  }
  // Tested after Awake, which may have disabled the component or deactivated its object.
  if (c.enabled_ && !c.enableCalled_ && !c.destroying_ && c.gameObject().activeInHierarchy()) {
    c.enableCalled_ = true;
    c.OnEnable();
  }
}

void World::DisableComponent(Component& c) {
  // enableCalled_ pairs the hooks: OnDisable runs only after an OnEnable, and once for each.
  if (!c.enableCalled_) return;
  c.enableCalled_ = false;
  c.OnDisable();
}

void World::Activate(GameObject& object) {
  object.activeInHierarchy_ = true;
  // The size is read again on each turn because a hook may add components.
  for (size_t i = 0; i < object.components_.size() && object.activeInHierarchy_; ++i) {
    Component& c = *object.components_[i];
    if (!c.destroying_) AwakeAndEnable(c);
  }
  if (!object.activeInHierarchy_) return;  // a hook deactivated it again
  // A copy, since hooks on the children may change the parent's list during the walk.
  const std::vector<Transform*> children = object.transform().children();
  for (Transform* child : children) child->gameObject().RefreshActiveInHierarchy();
}

// Sequences are ended here, not paused: activating the object again does not bring them back. The
// flag drops before the hooks, so StartSequence refuses a sequence begun from OnDisable.
void World::Deactivate(GameObject& object) {
  object.activeInHierarchy_ = false;
  for (size_t i = 0; i < object.components_.size(); ++i) {
    Component& c = *object.components_[i];
    StopSequencesOf(c);
    DisableComponent(c);
  }
  const std::vector<Transform*> children = object.transform().children();
  for (Transform* child : children) child->gameObject().RefreshActiveInHierarchy();
}

// ---------------------------------------------------------------- the frame

void World::SetTimeScale(float scale) { time_.timeScale = scale > 0 ? scale : 0; }

void World::Step(double realDeltaSeconds) {
  inFrame_ = true;
  ++time_.frameCount;

  // 1. clocks. A frame time that is not a number, infinite or negative is a fault of whatever measured
  // it; stepped as a frame of no time, it can neither stop the clocks nor run them backwards, and
  // the frame's observer (the replay recorder) sees the 0 that was stepped.
  if (!std::isfinite(realDeltaSeconds) || realDeltaSeconds < 0) {
    if (!badStepLogged_)
      Log::Warning("World: a frame time of " + std::to_string(realDeltaSeconds) +
                   " s is not one a frame can take; stepped as 0 s (the next such are not logged)");
    badStepLogged_ = true;
    realDeltaSeconds = 0;
  }
  const double real = std::clamp(realDeltaSeconds, 0.0, static_cast<double>(time_.maximumDeltaTime));
  const double game = real * static_cast<double>(time_.timeScale);
  time_.unscaledDeltaTime = static_cast<float>(real);
  time_.deltaTime = static_cast<float>(game);
  time_.time += game;
  time_.realtime += real;

  // 2. input
  input_.Sample();
  if (frameObserver) frameObserver(realDeltaSeconds, input_.pointer());

  // 3. starts, including components that other starts add
  RunStarts();

  // 4. steps, in creation order; components added during this phase wait for the next frame
  bool prune = false;
  const size_t count = updaters_.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = updaters_[i];
    if (c->started_ && c->enabled_ && !c->destroying_ && !c->noUpdate_ && c->gameObject().activeInHierarchy()) {
      c->Update();
      prune = prune || c->noUpdate_;
    }
  }

  // 5. sequences whose wait is over, in the order they were started
  RunSequences();

  // 6. late steps
  bool latePrune = false;
  const size_t lateCount = lateUpdaters_.size();
  for (size_t i = 0; i < lateCount; ++i) {
    Component* c = lateUpdaters_[i];
    if (c->started_ && c->enabled_ && !c->destroying_ && !c->noLateUpdate_ && c->gameObject().activeInHierarchy()) {
      c->LateUpdate();
      latePrune = latePrune || c->noLateUpdate_;
    }
  }
  // Components whose steps turned out to be the empty base ones leave the lists (order kept).
  if (prune) std::erase_if(updaters_, [](const Component* c) { return c->noUpdate_; });
  if (latePrune) std::erase_if(lateUpdaters_, [](const Component* c) { return c->noLateUpdate_; });

  // 7. destroys, then a scene change
  ApplyDestroys();
  ApplySceneChange();
  inFrame_ = false;
}

void World::RunStarts() {
  // Nothing woke or was enabled since the last pass: every unstarted component is still not ready.
  if (!startsPending_) return;
  // Cleared before the loop: if a Start enables a component that the loop has already passed, the
  // flag is set again and the next frame picks it up.
  startsPending_ = false;
  // Starts may add components: those join the end of the list and start in this same pass.
  bool any = false;
  for (size_t i = 0; i < unstarted_.size(); ++i) {
    Component* c = unstarted_[i];
    if (c->started_ || !c->awoken_ || !c->enabled_ || c->destroying_ || !c->gameObject().activeInHierarchy()) continue;
    c->started_ = true;
    any = true;
    c->Start();
  }
  if (any) std::erase_if(unstarted_, [](const Component* c) { return c->started_; });
}

// ---------------------------------------------------------------- destroying

void World::ApplyDestroys() {
  // Destroy hooks may queue more destroys; those due now are applied in the same pass.
  for (size_t i = 0; i < pendingDestroys_.size(); ++i) {
    PendingDestroy& p = pendingDestroys_[i];
    // A due time of 12.5 is met at 12.5 minus 1e-10, since the epsilon covers rounding.
    if (p.due > 0 && time_.time + kTimeEpsilon < p.due) continue;
    // Copied because a destroy hook may queue more entries and reallocate the vector, which would
    // leave p dangling. Clearing the slot marks it for the erase below.
    PendingDestroy item = p;
    p.object.reset();
    p.component.reset();
    if (GameObject* go = item.object.get())
      DestroyNow(*go);
    else if (Component* c = item.component.get())
      DestroyNow(*c);
  }
  std::erase_if(pendingDestroys_, [](const PendingDestroy& p) { return !p.object && !p.component; });
  if (needsCompact_) Compact();
}

// Frees what DestroyNow has flagged. The order matters: the plain pointer lists go first, because
// their test reads the components, and the owners go last.
void World::Compact() {
  needsCompact_ = false;
  const auto gone = [](const Component* c) { return c->destroying_; };
  std::erase_if(components_, gone);
  std::erase_if(unstarted_, gone);
  std::erase_if(updaters_, gone);
  std::erase_if(lateUpdaters_, gone);
  // A running entry stays, because its resume() has yet to return and Advance will touch it again.
  std::erase_if(sequences_, [](const std::unique_ptr<SequenceEntry>& e) { return e->finished && !e->running; });
  for (auto& object : objects_) {
    // Objects that go as a whole keep their components until the last step.
    if (object->destroying_) continue;
    auto& list = object->components_;
    for (auto& c : list)
      if (c->destroying_) c->lifetime()->alive = false;
    std::erase_if(list, [](const std::unique_ptr<Component>& c) { return c->destroying_; });
  }
  // Every doomed object is marked dead before the first is freed, so a destructor that checks
  // another one's token does not find it alive.
  for (auto& object : objects_)
    if (object->destroying_) ReleaseObject(*object);
  std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->destroying_; });
}

// Frees nothing; it only tells holders of the lifetime tokens that the object and its components
// are gone.
void World::ReleaseObject(GameObject& object) {
  object.lifetime()->alive = false;
  for (auto& c : object.components_) c->lifetime()->alive = false;
}

void World::DestroyNow(GameObject& object) {
  if (object.destroying_) return;
  // Set before any hook, so a cycle of destroy calls ends at the check above.
  object.destroying_ = true;
  needsCompact_ = true;
  // An object's own components go before its children; the index loop also reaches components
  // added by a hook.
  for (size_t i = 0; i < object.components_.size(); ++i) DestroyNow(*object.components_[i]);
  const std::vector<Transform*> children = object.transform().children();
  for (Transform* child : children) DestroyNow(child->gameObject());
  if (Transform* parent = object.transform().parent()) {
    // Keep the surviving parent's child list exact; the destroyed subtree stays linked to itself.
    if (!parent->gameObject().destroying_) object.transform().DetachFromParent();
  }
}

void World::DestroyNow(Component& c) {
  if (c.destroying_) return;
  StopSequencesOf(c);
  DisableComponent(c);
  // Set after OnDisable but before OnDestroy, so from here StartSequence and the lifecycle checks
  // reject the component.
  c.destroying_ = true;
  ++componentVersion_;
  needsCompact_ = true;
  // OnDestroy pairs with Awake: a component that never woke gets neither.
  if (c.awoken_) c.OnDestroy();
  StopSequencesOf(c);  // in case a destroy hook started one
}

// ---------------------------------------------------------------- scenes

void World::RegisterScene(std::string name, SceneBuilder builder) { scenes_[std::move(name)] = std::move(builder); }

bool World::HasScene(std::string_view name) const { return scenes_.count(std::string(name)) > 0; }

std::vector<std::string> World::SceneNames() const {
  std::vector<std::string> names;
  names.reserve(scenes_.size());
  for (const auto& [name, builder] : scenes_) names.push_back(name);
  // Sorted so that callers do not depend on the container's order.
  std::sort(names.begin(), names.end());
  return names;
}

void World::LoadScene(std::string name) {
  if (!HasScene(name)) {
    Log::Error("LoadScene: no scene named '" + name + "'");
    return;
  }
  // Takes effect at the end of a frame; a later request before then replaces this one.
  requestedScene_ = std::move(name);
  // Remembers which async loads came before the request. With loads 0 and 1 begun this stores 2,
  // so both are cancelled, while a load begun afterwards gets serial 2 and survives.
  requestSupersedes_ = asyncLoadsBegun_;
}

std::shared_ptr<AsyncSceneLoad> World::LoadSceneAsync(std::string name) {
  auto op = std::make_shared<AsyncSceneLoad>();
  op->scene = name;
  if (!HasScene(name)) {
    Log::Error("LoadSceneAsync: no scene named '" + name + "'");
    // An unknown scene gives a finished handle, so a caller that polls it does not wait forever.
    op->isDone = true;
    return op;
  }
  asyncLoads_.push_back({op, asyncLoadsBegun_++});
  return op;
}

void World::LoadSceneNow(std::string_view name) {
  if (inFrame_) {
    Log::Error("LoadSceneNow called during a frame; use LoadScene");
    return;
  }
  if (!HasScene(name)) {
    Log::Error("LoadSceneNow: no scene named '" + std::string(name) + "'");
    return;
  }
  // All serials handed out are below the counter, so this cancels the whole queue.
  SupersedeAsyncLoads(asyncLoadsBegun_);
  SwapScene(std::string(name));
}

void World::SupersedeAsyncLoads(uint64_t begunBefore) {
  std::erase_if(asyncLoads_, [begunBefore](const QueuedLoad& queued) {
    if (queued.serial >= begunBefore) return false;
    // A cancelled load also counts as done; callers tell the two apart by this flag.
    queued.op->cancelled = true;
    queued.op->isDone = true;
    return true;
  });
}

void World::ApplySceneChange() {
  if (!requestedScene_.empty()) {
    std::string name;
    // Emptied before the swap, so a LoadScene made by the new scene is kept for the next frame.
    name.swap(requestedScene_);
    // Before the swap, so "scene loaded" listeners already see the superseded handles as done.
    SupersedeAsyncLoads(requestSupersedes_);
    SwapScene(name);
  }
  if (asyncLoads_.empty()) return;
  // Only the front load advances; the rest wait their turn. The copied pointer keeps the
  // operation, and the name passed to SwapScene, alive after the erase.
  const std::shared_ptr<AsyncSceneLoad> op = asyncLoads_.front().op;
  if (op->progress < 0.9f) {
    // With asyncLoadFrames at 2, progress from 0 goes to 0.45, then 0.9, and the swap can happen
    // on the third frame.
    op->progress = std::min(0.9f, op->progress + 0.9f / static_cast<float>(std::max(1, asyncLoadFrames)));
    return;
  }
  // A load held here stays at the front and keeps the ones behind it waiting.
  if (!op->allowSceneActivation) return;
  asyncLoads_.erase(asyncLoads_.begin());
  SwapScene(op->scene);
  // Set after sceneLoaded has fired, so listeners still see this load as unfinished.
  op->progress = 1.0f;
  op->isDone = true;
}

void World::SwapScene(const std::string& name) {
  // Prototypes go too: they may refer to the old scene, and their templates rebuild them on demand.
  for (GameObject* root : AllRootObjects())
    if (!root->survives_) DestroyNow(*root);
  // Release at once so the new scene never sees the old one's objects.
  const auto pending = std::move(pendingDestroys_);
  pendingDestroys_.clear();
  ApplyDestroys();
  for (const PendingDestroy& p : pending)
    if (p.object || p.component) pendingDestroys_.push_back(p);
  std::erase_if(pendingDestroys_, [](const PendingDestroy& p) { return !p.object && !p.component; });

  activeScene_ = name;
  sceneBuilding(activeScene_);
  // at() throws for an unknown name, so callers check HasScene first.
  const SceneBuilder builder = scenes_.at(name);  // copy: a builder may register scenes
  {
    BuildScope scope(*this);
    builder(*this);
  }
  sceneLoaded(activeScene_);
}

// ---------------------------------------------------------------- application

void World::SetApplicationFocus(bool focused) {
  focused_ = focused;
  // Hooks may add components and reallocate the list, so the loop walks a copy.
  const std::vector<Component*> all = components_;
  for (Component* c : all)
    if (c->awoken_ && !c->destroying_) c->OnApplicationFocus(focused);
}

void World::Quit() {
  if (quitRequested_) return;
  // Set first, so the hooks run once even if one calls Quit again. Frames are not stopped here;
  // the host has to check the flag.
  quitRequested_ = true;
  const std::vector<Component*> all = components_;
  for (Component* c : all)
    if (c->awoken_ && !c->destroying_) c->OnApplicationQuit();
}

// ---------------------------------------------------------------- sequences

SequenceHandle World::StartSequence(Component& owner, Sequence sequence) {
  if (!sequence.Valid()) return {};
  if (owner.destroying_ || !owner.gameObject().activeInHierarchy()) {
    Log::Warning("StartSequence: '" + owner.gameObject().name() + "' is inactive; the sequence does not run");
    return {};
  }
  auto entry = std::make_unique<SequenceEntry>();
  entry->id = ++nextSequenceId_;
  entry->owner = &owner;
  entry->stack.push_back(sequence.Release());
  SequenceEntry& e = *entry;
  // Listed before its first resume, so a stop call from inside the body can find it.
  sequences_.push_back(std::move(entry));
  const SequenceHandle handle{e.id};
  // The body runs up to its first wait within this call, and may even finish.
  if (!Advance(e)) Finish(e);
  return handle;
}

// Resumes the innermost frame until something has to wait. Returns true if the sequence is
// suspended, false if it ended, failed or was stopped, and the caller must then call Finish. When
// a child ends, its parent resumes in the same call, so nesting costs no extra frame.
bool World::Advance(SequenceEntry& e) {
  while (!e.stack.empty()) {
    Sequence::Handle h = e.stack.back();
    e.running = true;
    h.resume();
    e.running = false;
    if (e.finished) return false;  // stopped from inside
    if (h.done()) {
      if (auto error = h.promise().error) {
        try {
          std::rethrow_exception(error);
        } catch (const std::exception& ex) {
          Log::Error(std::string("sequence on '") + e.owner->gameObject().name() + "' failed: " + ex.what());
        } catch (...) {
          Log::Error("sequence on '" + e.owner->gameObject().name() + "' failed");
        }
        // An error ends the whole stack; outer sequences do not get a chance to catch it.
        return false;
      }
      h.destroy();
      e.stack.pop_back();
      continue;  // the outer sequence goes on at once
    }
    auto& promise = h.promise();
    if (promise.wait.kind == SequenceWait::Kind::Child) {
      // Moves the child's handle out of the promise, leaving the stack as its one owner.
      e.stack.push_back(std::exchange(promise.child, {}));
      continue;
    }
    e.suspendedFrame = time_.frameCount;
    if (promise.wait.kind == SequenceWait::Kind::GameSeconds) e.deadline = time_.time + promise.wait.seconds;
    if (promise.wait.kind == SequenceWait::Kind::RealSeconds) e.deadline = time_.realtime + promise.wait.seconds;
    return true;
  }
  return false;
}

void World::Finish(SequenceEntry& e) {
  e.finished = true;
  // Destroying a coroutine while it executes is undefined, so a sequence that stops itself is only
  // marked; Advance then returns false and its caller finishes the job.
  if (!e.running) e.DestroyFrames();
}

bool World::WaitOver(const SequenceEntry& e) const {
  // At least one frame passes between resumes, so a sequence started in an Update is not resumed
  // by phase 5 of the same frame, even with a wait of 0 seconds.
  if (time_.frameCount <= e.suspendedFrame) return false;
  const SequenceWait& wait = e.stack.back().promise().wait;
  switch (wait.kind) {
    case SequenceWait::Kind::GameSeconds: return time_.time + kTimeEpsilon >= e.deadline;
    case SequenceWait::Kind::RealSeconds: return time_.realtime + kTimeEpsilon >= e.deadline;
    // The condition is polled once a frame; an empty one counts as met.
    case SequenceWait::Kind::Until: return !wait.condition || wait.condition();
    default: return true;
  }
}

void World::RunSequences() {
  // Sequences started during this pass have already run to their first wait, so they are left out.
  const size_t count = sequences_.size();
  for (size_t i = 0; i < count; ++i) {
    SequenceEntry& e = *sequences_[i];
    if (e.finished || e.stack.empty() || !WaitOver(e)) continue;
    if (!Advance(e)) Finish(e);
  }
  std::erase_if(sequences_, [](const std::unique_ptr<SequenceEntry>& e) { return e->finished && !e->running; });
}

// The owner must match too, so a handle does not let one component stop another's sequence.
void World::StopSequence(const Component& owner, SequenceHandle handle) {
  for (auto& e : sequences_)
    if (e->id == handle.id && e->owner == &owner && !e->finished) Finish(*e);
}

void World::StopSequencesOf(const Component& owner) {
  for (auto& e : sequences_)
    if (e->owner == &owner && !e->finished) Finish(*e);
}

}  // namespace engine
