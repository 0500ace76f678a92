#pragma once
// The world: every live scene object, the frame, clocks, sequences, scenes and engine services.
// The platform owns the loop and calls Step once per frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/device.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/sequence.h"
#include "engine/time.h"

namespace engine {

class KeyValueStore;

/// Progress of an asynchronous scene load. Loading holds at 0.9 until activation is allowed.
/// A synchronous scene change requested after the load began supersedes it: the load is dropped
/// without activating (isDone and cancelled set, progress left where it stood), because its swap
/// would throw away the scene the later request asked for. Loads begun after that request go on.
struct AsyncSceneLoad {
  std::string scene;
  float progress = 0;  // 0..0.9 while loading, 1 once the scene is active
  bool allowSceneActivation = true;
  bool isDone = false;     // active, superseded, or refused (an unknown scene)
  bool cancelled = false;  // superseded by a synchronous change; never activates
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  /// The most recently created live world (class-wide game operations reach the engine through it).
  static World* Current();

  // objects
  /// A new active root object (or a child of parent).
  GameObject* CreateObject(std::string name, Transform* parent = nullptr);
  /// Destroyed at the end of this frame, or once delay seconds of game time have passed.
  /// Its references stay valid until then.
  void Destroy(GameObject* object, double delay = 0);
  void Destroy(Component* component, double delay = 0);
  // Searches: template prototypes (Template::Prototype) and everything under them are left out.
  /// First active object with this name.
  GameObject* Find(std::string_view name) const;
  /// Root objects in creation order.
  std::vector<GameObject*> RootObjects() const;
  /// Every live component of type T in creation order (inactive objects only when asked).
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (Component* c : components_)
      if (auto* t = ComponentCast<T>(c); t && Searchable(*c, includeInactive)) out.push_back(t);
    return out;
  }
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (Component* c : components_)
      if (auto* t = ComponentCast<T>(c); t && Searchable(*c, includeInactive)) return t;
    return nullptr;
  }
  size_t objectCount() const { return objects_.size(); }
  /// Grows on every change of the object tree's shape: a re-parent, a sibling reorder, a child
  /// leaving a destroyed parent's list. Caches of the hierarchy compare it to know they are stale.
  uint64_t hierarchyVersion() const { return hierarchyVersion_; }
  /// Grows whenever a component is added to or destroyed on any object.
  uint64_t componentVersion() const { return componentVersion_; }

  /// While building (a scene or a template copy), creation and enable hooks wait until the
  /// outermost build ends, so the builder can set every field first. Nestable.
  void BeginBuild();
  void EndBuild();
  bool building() const { return buildDepth_ > 0; }

  // the frame
  /// Runs one frame with this much real time (s) since the previous one. A time that is not finite
  /// or is negative is logged and stepped as 0.
  void Step(double realDeltaSeconds);
  const Time& time() const { return time_; }
  float timeScale() const { return time_.timeScale; }
  /// Negative values are treated as 0.
  void SetTimeScale(float scale);
  /// True while Step runs (between clock advance and render).
  bool inFrame() const { return inFrame_; }
  /// Called once per frame right after the pointer is sampled, with the real frame time exactly as
  /// the platform passed it to Step (s, before the cap; 0 for one Step refused) and the pointer frame: where a replay is
  /// recorded. Must not step the world or change its input.
  std::function<void(double realDeltaSeconds, const PointerFrame& pointer)> frameObserver;
  /// Replaces the clocks (a replay that begins mid-run sets them as they stood when it was recorded).
  void SetClocks(const Time& time) { time_ = time; }

  // scenes
  using SceneBuilder = std::function<void(World&)>;
  void RegisterScene(std::string name, SceneBuilder builder);
  bool HasScene(std::string_view name) const;
  /// Every registered scene name, sorted.
  std::vector<std::string> SceneNames() const;
  /// Swaps to the scene at the end of this frame; unknown names are logged and ignored. The
  /// asynchronous loads begun before this call are superseded (see AsyncSceneLoad).
  void LoadScene(std::string name);
  /// Loads over the next frames; activation waits at 0.9 until allowSceneActivation is true.
  /// Loads run one at a time, in the order they were begun.
  std::shared_ptr<AsyncSceneLoad> LoadSceneAsync(std::string name);
  /// Swaps at once, superseding every asynchronous load; only outside a frame (start-up, tests).
  void LoadSceneNow(std::string_view name);
  const std::string& activeScene() const { return activeScene_; }
  /// Raised after a new scene is built and its creation hooks ran, before its start hooks.
  Event<const std::string&> sceneLoaded;
  /// Raised when the old scene is gone and the new one is about to be built.
  Event<const std::string&> sceneBuilding;
  /// Frames an asynchronous load needs to reach 0.9.
  int asyncLoadFrames = 3;

  // application
  void SetApplicationFocus(bool focused);
  bool applicationFocused() const { return focused_; }
  /// Delivers application quit to every live component and asks the platform to stop.
  void Quit();
  bool quitRequested() const { return quitRequested_; }

  // services
  Input& input() { return input_; }
  Random& random() { return random_; }
  Resources& resources() { return resources_; }
  DeviceSettings& device() { return device_; }
  Screen& screen() { return screen_; }
  /// The persistent store (an in-memory one until the platform sets another).
  KeyValueStore& store() { return *store_; }
  void SetStore(std::unique_ptr<KeyValueStore> store);
  /// A per-world subsystem (physics scene, audio, event system...), created on first use and
  /// destroyed with the world after every object.
  template <class T>
  T& service() {
    std::shared_ptr<void>& slot = services_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>();
    return *std::static_pointer_cast<T>(slot);
  }

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;
  struct SequenceEntry;

  static bool Searchable(const Component& c, bool includeInactive) {
    const GameObject& go = c.gameObject();
    return !c.destroying_ && (includeInactive || go.activeInHierarchy()) && !go.isTemplatePrototype();
  }
  std::vector<GameObject*> AllRootObjects() const;  // prototypes included (teardown, scene swaps)
  void Register(Component* component);
  void Activate(GameObject& object);    // creation/enable hooks below an object now active
  void Deactivate(GameObject& object);  // disable hooks and sequence stops below an object now inactive
  void AwakeAndEnable(Component& component);
  void DisableComponent(Component& component);
  void RunStarts();
  void RunSequences();
  void ApplyDestroys();
  void Compact();  // frees everything marked destroyed
  void DestroyNow(GameObject& object);
  void DestroyNow(Component& component);
  void ReleaseObject(GameObject& object);
  void ApplySceneChange();
  void SwapScene(const std::string& name);
  void SupersedeAsyncLoads(uint64_t begunBefore);  // the queued loads with a lower serial

  SequenceHandle StartSequence(Component& owner, Sequence sequence);
  void StopSequence(const Component& owner, SequenceHandle handle);
  void StopSequencesOf(const Component& owner);
  bool Advance(SequenceEntry& entry);
  void Finish(SequenceEntry& entry);
  bool WaitOver(const SequenceEntry& entry) const;

  Time time_;
  bool inFrame_ = false;
  bool badStepLogged_ = false;  // a frame time no frame can take was logged once
  uint64_t nextOrder_ = 0;
  uint64_t hierarchyVersion_ = 0;
  std::vector<std::unique_ptr<GameObject>> objects_;  // creation order
  std::vector<Component*> components_;                // creation order
  // Subsequences of components_ (same order) the frame walks instead of every component: those
  // not started yet, and those whose Update / LateUpdate may do something.
  std::vector<Component*> unstarted_;
  std::vector<Component*> updaters_;
  std::vector<Component*> lateUpdaters_;
  bool startsPending_ = true;  // a component woke or was enabled since the last start pass
  uint64_t componentVersion_ = 0;
  std::vector<Component*> pendingAwake_;  // added while building
  int buildDepth_ = 0;

  struct PendingDestroy {
    Ref<GameObject> object;
    Ref<Component> component;
    double due = 0;
  };
  std::vector<PendingDestroy> pendingDestroys_;
  bool needsCompact_ = false;

  std::vector<std::unique_ptr<SequenceEntry>> sequences_;
  uint64_t nextSequenceId_ = 0;

  std::unordered_map<std::string, SceneBuilder> scenes_;
  std::string activeScene_;
  std::string requestedScene_;
  struct QueuedLoad {
    std::shared_ptr<AsyncSceneLoad> op;
    uint64_t serial;  // in the order loads were begun
  };
  std::vector<QueuedLoad> asyncLoads_;  // oldest first
  uint64_t asyncLoadsBegun_ = 0;
  uint64_t requestSupersedes_ = 0;  // requestedScene_ supersedes the loads with a lower serial

  bool focused_ = true;
  bool quitRequested_ = false;
  Input input_;
  Random random_;
  Resources resources_;
  DeviceSettings device_;
  Screen screen_;
  std::unique_ptr<KeyValueStore> store_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
  World* previous_;  // the next older live world
};

/// Scope guard for World::BeginBuild / EndBuild.
class BuildScope {
 public:
  explicit BuildScope(World& world) : world_(world) { world_.BeginBuild(); }
  ~BuildScope() { world_.EndBuild(); }
  BuildScope(const BuildScope&) = delete;
  BuildScope& operator=(const BuildScope&) = delete;

 private:
  World& world_;
};

}  // namespace engine
