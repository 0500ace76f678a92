#pragma once
// The game's sounds and music, synthesised in code (or read back from the user's cache of an
// earlier run) the first time each is loaded, and shared by every world of the process.
// Resource paths:
//
//   Music/LoadTheme      lobby loop (the tournament lobby's track, also the empty room's)
//   Music/MenuTheme      main menu loop
//   Music/GameTheme      match loop
//   Sound/Click          interface button release
//   Sound/Tick           score counter step, tutorial page dot
//   Sound/Shot           rifle shot
//   Sound/BulletFly      projectile flight (slow-motion whoosh)
//   Sound/Hit            projectile strikes a ring target
//   Sound/Bullseye       a hit in the centre ring
//   Sound/Hit7 .. Hit10  a strike in the ring of that value (a whole tone higher per ring)
//   Sound/Miss           projectile lands in the ground
//   Sound/Breathe        a slow breath while the sight is at the eye
//   Sound/Reload         bolt pulled back and pushed home
//   Sound/Zoom           sight raised to the eye
//   Sound/ReelSpin       boost machine reels turning (loopable)
//   Sound/ReelStop       one reel stops
//   Sound/BoostWin       a booster awarded
//   Sound/Warning        match clock warning beep
//   Sound/TimeUp         match clock ran out
//   Sound/LevelComplete  match finished with all shots
//   Sound/Collect        achievement or badge collected
//   Sound/Swoosh         a window opens
//   Sound/Wind           ambience: a gust
//   Sound/Birds          ambience: birds far away
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "audio/synth.h"
#include "engine/audio.h"
#include "engine/compat.h"
#include "engine/world.h"

#if ENGINE_HAS_THREADS
#include <thread>
#endif

namespace content {

/// What a clip is for; each kind has one loudness target, so the game's sounds sit at
/// consistent levels whatever their shape.
enum class SoundKind { Interface, Effect, Reward, Ambience, Music };

/// A loudness to level to: LUFS of the loudest 400 ms (short clips), or gated integrated
/// loudness (music).
struct LoudnessTarget {
  float lufs;
  bool integrated;
};
LoudnessTarget TargetOf(SoundKind kind);
/// Every clip's true peak stays at or under this (dBTP), with room for a DAC's reconstruction.
inline constexpr float kTruePeakCeiling = -1.0f;

struct SoundInfo {
  SoundKind kind;
  bool loop;  // made to loop seamlessly
  LoudnessTarget target;
};
/// The kind and level of the clip at path; none for an unknown path.
std::optional<SoundInfo> InfoOf(const std::string& path);
/// The FM notes the clip's recipe plays (for checks of their spectra).
std::vector<synth::FmNote> FmNotesOf(const std::string& path);

/// Where the process's bank keeps synthesised clips: $TARGETSHOT_CACHE_DIR when set (empty: no
/// disk cache), else $XDG_CACHE_HOME/targetshot/sounds, else ~/.cache/targetshot/sounds; empty
/// when there is no home.
std::filesystem::path DefaultSoundCacheDir();

/// Makes clips on demand, once each, reading them from a cache folder when a file there holds
/// the same recipe (same code version, parameters and sample rate) and writing the ones it
/// synthesises. A warm-up thread can make them all ahead of use; a load meanwhile waits only if
/// the thread is making that very clip. Thread-safe (but see SetClipStartHook). Where there are no
/// threads (a browser page) the warm-up is made a slice at a time by WarmFor, called from the frame
/// loop.
class SoundBank {
 public:
  /// cacheDir empty: nothing is read or written on disk.
  explicit SoundBank(std::filesystem::path cacheDir);
  /// Stops the warm-up (within a few milliseconds) and joins it.
  ~SoundBank();
  SoundBank(const SoundBank&) = delete;
  SoundBank& operator=(const SoundBank&) = delete;

  /// The clip at path, made now if it is not yet; null for an unknown path.
  std::shared_ptr<engine::AudioClip> Clip(const std::string& path);
  /// The clip if it has been made, without making it.
  std::shared_ptr<engine::AudioClip> Peek(const std::string& path) const;
  /// Starts making every clip on a background thread (once), interface sounds first, music last.
  /// Without threads it only marks the warm-up as started: WarmFor makes the clips. Once a stop has
  /// been asked for, it starts nothing.
  void Warm();
  /// Without threads: makes the warm-up's next clips for about this many seconds (at least one
  /// clip when any is left; a clip is never split), leaving music to its first load. With threads
  /// the thread does that and this does nothing. Returns warming().
  bool WarmFor(double seconds);
  /// Asks the warm-up to stop, between clips or inside one (a clip stopped part-way is dropped
  /// whole), and waits for its thread to end. Clips not made are made on their first load.
  void StopWarming();
  /// Asks the warm-up to stop without waiting for it. From any thread at any time: the warm-up's
  /// own (its clip-start hook) while Warm has not yet returned, or before Warm (then it never starts).
  void RequestStop();
  /// True while the warm-up is still working.
  bool warming() const;
  /// The cache file for the clip at path (empty without a cache folder or for an unknown path).
  std::filesystem::path CacheFile(const std::string& path) const;
  /// Called on the warm-up thread before each clip it makes (tests use it to stop mid-way). Set it
  /// before Warm, or after StopWarming has returned: the thread reads it without a lock.
  void SetClipStartHook(std::function<void(const std::string&)> hook);

  struct Stats {
    int read = 0;         // clips read from the cache
    int synthesised = 0;  // clips made by synthesis
    int rejected = 0;     // cache files found damaged or stale and removed
    int stopped = 0;      // clips abandoned part-way by a stop
  };
  Stats stats() const;

 private:
  struct Entry;
  std::shared_ptr<engine::AudioClip> Produce(const std::string& path, Entry& entry, engine::StopToken stop);
  bool Read(const std::filesystem::path& file, uint64_t key, std::vector<float>& samples);
  void Write(const std::filesystem::path& file, uint64_t key, const std::vector<float>& samples);

  const std::filesystem::path cacheDir_;
  std::map<std::string, std::unique_ptr<Entry>> entries_;  // one per clip, made in the constructor
  struct {
    std::atomic<int> read{0}, synthesised{0}, rejected{0}, stopped{0};
  } stats_;
  std::function<void(const std::string&)> onClipStart_;
  mutable std::mutex workerMutex_;
  std::atomic<bool> workerDone_{false};
#if ENGINE_HAS_THREADS
  // The warm-up's stop, made with the bank and never replaced: a stop asked while Warm is still
  // handing the new thread to worker_ (from that thread's first clip, say) is kept all the same.
  std::stop_source stop_;
  std::jthread worker_;  // last: stopped and joined before the members it uses go
#else
  bool warmStarted_ = false;
  bool stopAsked_ = false;
  size_t nextWarm_ = 0;  // the warm-up's next clip, in Recipes() order
#endif
};

/// Every clip path above, in the order the warm-up makes them.
const std::vector<std::string>& SoundPaths();
/// The clip at path from the process's bank (made once for the process); null for an unknown path.
std::shared_ptr<engine::AudioClip> SynthesiseClip(const std::string& path);
/// Registers every clip as an AudioClip resource of the world, built on its first load.
void RegisterSounds(engine::World& world);
/// Starts the process's bank warming on a background thread (once per process), so the first
/// frame does not wait for it and no later scene does either. Synthesis touches no world, so it
/// is safe off the main loop. The process's exit stops it rather than waiting for it. Without
/// threads the frame loop makes the clips through WarmSoundsFor.
void WarmSounds();
/// The process bank's WarmFor: call once a frame where there are no threads. True while warming.
bool WarmSoundsFor(double seconds);
/// Stops the process's warm-up now and joins it (exit does this too).
void StopWarmingSounds();

}  // namespace content
