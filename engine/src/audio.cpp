/*
 * Holds sample data, mixes no sound itself, and keeps the books for voices playing on a swappable
 * backend. AudioSystem owns the voices, keyed by id and listed in start order, works out their
 * positions from the real clock and forwards each change to the backend, after stamping it with
 * the frame number. No timer ends a voice: it ends when a query finds its clip has run out, which
 * is why AudioSource asks about its voices in Update. AudioSource keeps only ids, one main voice
 * plus a list of one-shots, and pushes its volume, mute and pause state to them.
 */
#include "engine/audio.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/world.h"

namespace engine {
namespace {
// The real clock is a sum of many frame steps; a clip that ends "now" must not play a frame longer by rounding.
constexpr double kClockEpsilon = 1e-9;

// Volumes: NaN counts as silence.
float Clamp01(float v) { return std::isnan(v) ? 0.0f : math::Clamp01(v); }

// In double: a float length would end a clip a frame late against the double real clock.
double Seconds(const AudioClip& clip) {
  return static_cast<double>(clip.frames()) / static_cast<double>(clip.sampleRate());
}

bool ValidFormat(const std::string& name, int sampleRate, int channels) {
  if (sampleRate >= 1 && channels >= 1) return true;
  Log::Error("AudioClip '" + name + "': sample rate " + std::to_string(sampleRate) + " and channels " +
             std::to_string(channels) + " must be at least 1; the clip is empty");
  return false;
}
}  // namespace

// ---------------------------------------------------------------- clips

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples)
    : name_(std::move(name)), format_(SampleFormat::Float32) {
  // Returning before the samples are moved in is what leaves a rejected clip empty; only its name
  // and format are set.
  if (!ValidFormat(name_, sampleRate, channels)) return;
  sampleRate_ = sampleRate;
  channels_ = channels;
  floatSamples_ = std::move(samples);
}

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples)
    : name_(std::move(name)), format_(SampleFormat::Int16) {
  if (!ValidFormat(name_, sampleRate, channels)) return;
  sampleRate_ = sampleRate;
  channels_ = channels;
  int16Samples_ = std::move(samples);
}

// Integer division drops an incomplete last frame: 7 stereo samples make 3 frames. The divisor
// relies on ValidFormat having refused channel counts below 1.
size_t AudioClip::frames() const {
  const size_t count = format_ == SampleFormat::Float32 ? floatSamples_.size() : int16Samples_.size();
  return count / static_cast<size_t>(channels_);
}

float AudioClip::length() const { return static_cast<float>(Seconds(*this)); }

float AudioClip::Sample(size_t frame, int channel) const {
  // The negative check has to come before the cast to size_t below, which would turn -1 into a
  // huge index.
  if (frame >= frames() || channel < 0 || channel >= channels_) return 0;
  const size_t index = frame * static_cast<size_t>(channels_) + static_cast<size_t>(channel);
  if (format_ == SampleFormat::Float32) return floatSamples_[index];
  // Maps -32768 to exactly -1, while 32767 lands just under 1.
  return static_cast<float>(int16Samples_[index]) / 32768.0f;
}

std::vector<int16_t> AudioClip::ToInt16() const {
  if (format_ == SampleFormat::Int16) return int16Samples_;
  std::vector<int16_t> out;
  out.reserve(floatSamples_.size());
  for (float s : floatSamples_) {
    // std::clamp would let NaN through, and lround has no defined result for it.
    const float clamped = std::isnan(s) ? 0.0f : std::clamp(s, -1.0f, 1.0f);
    // Scaling by 32767 rather than 32768 keeps +1 within int16_t; 0.5 gives 16383.5, which rounds
    // to 16384.
    out.push_back(static_cast<int16_t>(std::lround(clamped * 32767.0f)));
  }
  return out;
}

// ---------------------------------------------------------------- recording backend

int RecordingAudioBackend::CountPlays(std::string_view clipName) const {
  return static_cast<int>(
      std::count_if(plays.begin(), plays.end(), [&](const PlayRecord& p) { return p.clipName == clipName; }));
}

// Searches newest first; an empty name matches any play. The pointer refers into plays, so it must
// not outlive a Clear.
const PlayRecord* RecordingAudioBackend::LastPlay(std::string_view clipName) const {
  for (auto it = plays.rbegin(); it != plays.rend(); ++it)
    if (clipName.empty() || it->clipName == clipName) return &*it;
  return nullptr;
}

const PlayRecord* RecordingAudioBackend::Find(VoiceId voice) const {
  for (const PlayRecord& p : plays)
    if (p.voice == voice) return &p;
  return nullptr;
}

PlayRecord* RecordingAudioBackend::FindMutable(VoiceId voice) { return const_cast<PlayRecord*>(Find(voice)); }

// Paused voices are included; only a Stop takes a record out of this list.
std::vector<const PlayRecord*> RecordingAudioBackend::Active() const {
  std::vector<const PlayRecord*> out;
  for (const PlayRecord& p : plays)
    if (!p.stopped) out.push_back(&p);
  return out;
}

void RecordingAudioBackend::Clear() {
  plays.clear();
  calls.clear();
}

void RecordingAudioBackend::Play(const VoiceStart& start) {
  PlayRecord record;
  record.voice = start.voice;
  // A start without a clip is still recorded, under an empty name.
  record.clipName = start.clip ? start.clip->name() : std::string();
  record.sourceName = start.sourceName;
  record.volume = start.volume;
  record.currentVolume = start.volume;
  record.loop = start.loop;
  record.oneShot = start.oneShot;
  record.offset = start.offset;
  record.frame = frame_;
  plays.push_back(std::move(record));
  calls.push_back({AudioCall::Kind::Play, start.voice, start.volume, frame_});
}

// The call is logged even for an unknown or already stopped voice, but stopFrame keeps the frame
// of the first stop.
void RecordingAudioBackend::Stop(VoiceId voice) {
  calls.push_back({AudioCall::Kind::Stop, voice, 0, frame_});
  if (PlayRecord* p = FindMutable(voice); p && !p->stopped) {
    p->stopped = true;
    p->stopFrame = frame_;
  }
}

void RecordingAudioBackend::SetVolume(VoiceId voice, float volume) {
  calls.push_back({AudioCall::Kind::SetVolume, voice, volume, frame_});
  if (PlayRecord* p = FindMutable(voice)) p->currentVolume = volume;
}

void RecordingAudioBackend::Pause(VoiceId voice) {
  calls.push_back({AudioCall::Kind::Pause, voice, 0, frame_});
  if (PlayRecord* p = FindMutable(voice)) p->paused = true;
}

void RecordingAudioBackend::Resume(VoiceId voice) {
  calls.push_back({AudioCall::Kind::Resume, voice, 0, frame_});
  if (PlayRecord* p = FindMutable(voice)) p->paused = false;
}

// ---------------------------------------------------------------- audio system

AudioSystem::AudioSystem() : backend_(std::make_unique<RecordingAudioBackend>()) {}

AudioSystem::~AudioSystem() {
  // Iterates over a copy because Stop erases each id from order_.
  const std::vector<VoiceId> live = order_;
  for (VoiceId id : live) Stop(id);
}

RecordingAudioBackend* AudioSystem::recording() { return dynamic_cast<RecordingAudioBackend*>(backend_.get()); }

// Without a bound clock time stands at 0, so positions do not advance.
double AudioSystem::Now() const { return clock_ ? clock_->realtime : 0.0; }

// Mute and master volume are applied here and never written into voice.volume, so unmuting
// restores the old level: 0.5 under a master of 0.5 is heard at 0.25.
float AudioSystem::Effective(const Voice& voice) const { return voice.muted ? 0.0f : voice.volume * masterVolume_; }

// Must run before a backend call so that the call carries the current frame; the number is sent
// once per frame at most.
void AudioSystem::Stamp() {
  if (!clock_) return;
  if (stampedFrame_ == clock_->frameCount) return;
  stampedFrame_ = clock_->frameCount;
  backend_->SetFrame(clock_->frameCount);
}

// Adds the time since the last count if the voice was running. Call it before changing a pause
// flag, or the elapsed span is judged by the new state. countedAt moves even while held, so paused
// time is skipped: started at 10, paused at 12, resumed at 15, the position at 16 is 3.
void AudioSystem::Count(Voice& voice) {
  const double now = Now();
  if (Running(voice)) voice.position += now - voice.countedAt;
  voice.countedAt = now;
}

// Moves live voices over: each is stopped on the old backend and started on the new one, in the
// original order and from its current position. Null installs a recording backend.
void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
  if (!backend) backend = std::make_unique<RecordingAudioBackend>();
  Stamp();
  for (VoiceId id : order_) backend_->Stop(id);
  backend_ = std::move(backend);
  // The new backend has not been given a frame yet; forgetting the stamp makes the next Stamp send
  // it even within the same frame.
  stampedFrame_.reset();
  Stamp();
  for (VoiceId id : order_) {
    Voice& v = voices_.at(id);
    Count(v);
    const double length = Seconds(*v.start.clip);
    // A loop's position keeps growing, so it is wrapped: 7.5 s into a 2 s clip starts at 1.5. The
    // length test avoids fmod by zero, which gives NaN.
    v.start.offset = static_cast<float>(v.start.loop && length > 0 ? std::fmod(v.position, length) : v.position);
    v.start.volume = Effective(v);
    backend_->Play(v.start);
    if (!Running(v)) backend_->Pause(id);
  }
}

void AudioSystem::SetMasterVolume(float volume) {
  masterVolume_ = Clamp01(volume);
  Stamp();
  for (VoiceId id : order_) backend_->SetVolume(id, Effective(voices_.at(id)));
}

void AudioSystem::SetPaused(bool paused) {
  if (paused_ == paused) return;
  // Settles every position under the old state before the flag flips.
  for (VoiceId id : order_) Count(voices_.at(id));
  paused_ = paused;
  Stamp();
  for (VoiceId id : order_) {
    if (voices_.at(id).paused) continue;  // held by its own pause either way
    if (paused)
      backend_->Pause(id);
    else
      backend_->Resume(id);
  }
}

// Returns 0 when there is no clip; callers use 0 as "no voice".
VoiceId AudioSystem::Play(const VoiceRequest& request) {
  if (!request.clip) return 0;
  const VoiceId id = ++nextVoice_;
  Voice v;
  v.start.voice = id;
  v.start.clip = request.clip;
  v.start.loop = request.loop;
  v.start.oneShot = request.oneShot;
  v.start.sourceName = request.sourceName;
  v.volume = Clamp01(request.volume);
  v.muted = request.muted;
  v.countedAt = Now();
  v.start.volume = Effective(v);
  Stamp();
  backend_->Play(v.start);
  // A voice started during the master pause is held at once and continues when that pause is
  // lifted.
  if (paused_) backend_->Pause(id);
  voices_.emplace(id, std::move(v));
  order_.push_back(id);
  return id;
}

// Erases from order_, so never call it from a loop over order_.
void AudioSystem::End(VoiceId id) {
  Stamp();
  backend_->Stop(id);
  voices_.erase(id);
  std::erase(order_, id);
}

void AudioSystem::Stop(VoiceId voice) {
  if (voices_.count(voice)) End(voice);
}

// A change made while muted is stored but not sent, as the effective volume stays 0.
void AudioSystem::SetVolume(VoiceId voice, float volume, bool muted) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  Voice& v = it->second;
  const float before = Effective(v);
  v.volume = Clamp01(volume);
  v.muted = muted;
  if (Effective(v) == before) return;  // nothing a mixer could hear
  Stamp();
  backend_->SetVolume(voice, Effective(v));
}

void AudioSystem::Pause(VoiceId voice) { Hold(voice, true); }

void AudioSystem::Resume(VoiceId voice) { Hold(voice, false); }

// A voice's own pause is independent of the master pause; the backend resumes it only once both
// are off.
void AudioSystem::Hold(VoiceId voice, bool paused) {
  auto it = voices_.find(voice);
  if (it == voices_.end() || it->second.paused == paused) return;
  Count(it->second);
  it->second.paused = paused;
  if (paused_) return;  // the master pause holds it either way
  Stamp();
  if (paused)
    backend_->Pause(voice);
  else
    backend_->Resume(voice);
}

// Brings the position up to date, then ends the voice if its clip ran out or the backend reports
// it finished. After a false result the voice is gone from voices_.
bool AudioSystem::Refresh(VoiceId id) {
  auto it = voices_.find(id);
  if (it == voices_.end()) return false;
  Voice& v = it->second;
  Count(v);
  const double length = Seconds(*v.start.clip);
  // A looping voice of an empty clip has nothing to repeat: it ends like a one-shot one.
  const bool ranOut = (!v.start.loop || length <= 0) && v.position + kClockEpsilon >= length;
  // An empty answer means the backend cannot tell, and the clock alone decides.
  const std::optional<bool> mixing = backend_->IsPlaying(id);
  if (ranOut || (mixing.has_value() && !*mixing)) {
    End(id);
    return false;
  }
  return true;
}

bool AudioSystem::IsAlive(VoiceId voice) { return Refresh(voice); }

// Looks only at the voice's own pause, so a voice held by the master pause still counts as
// playing.
bool AudioSystem::IsPlaying(VoiceId voice) { return Refresh(voice) && !voices_.at(voice).paused; }

float AudioSystem::Position(VoiceId voice) {
  if (!Refresh(voice)) return 0;
  const Voice& v = voices_.at(voice);
  const double length = Seconds(*v.start.clip);
  // Refresh has already ended any loop of zero length, so fmod never divides by zero here.
  return static_cast<float>(v.start.loop ? std::fmod(v.position, length) : v.position);
}

// ---------------------------------------------------------------- audio source

AudioSystem& AudioSource::audio() const {
  // Looked up on first use and then cached; other methods read a null audio_ as "nothing to do".
  if (!audio_) {
    audio_ = &world().service<AudioSystem>();
    audio_->Bind(world().time());
  }
  return *audio_;
}

bool AudioSource::CanPlay(const char* what) const {
  if (isActiveAndEnabled()) return true;
  Log::Warning(std::string("AudioSource.") + what + " on '" + gameObject().name() +
               "': the source is disabled or its object inactive; nothing plays");
  return false;
}

void AudioSource::SetVolume(float volume) {
  volume_ = Clamp01(volume);
  PushVolume();
}

void AudioSource::SetMute(bool mute) {
  mute_ = mute;
  PushVolume();
}

void AudioSource::PushVolume() {
  if (!audio_) return;  // never played anything
  audio_->SetVolume(voice_, volume_, mute_);
  // One-shots keep their own scale: source volume 0.5 with scale 0.4 gives 0.2.
  for (const OneShot& s : oneShots_) audio_->SetVolume(s.voice, volume_ * s.scale, mute_);
}

void AudioSource::Play() {
  if (!CanPlay("Play")) return;
  AudioSystem& system = audio();
  // The old voice is stopped before the clip is checked, so Play without a clip still silences the
  // source.
  system.Stop(voice_);
  voice_ = 0;
  paused_ = false;
  // Play also continues one-shots held by Pause.
  for (const OneShot& s : oneShots_) system.Resume(s.voice);
  if (!clip) return;
  voice_ = system.Play({clip, volume_, mute_, loop, false, gameObject().name()});
}

void AudioSource::Stop() {
  StopAll();
  paused_ = false;
}

void AudioSource::StopAll() {
  if (!audio_) return;
  audio_->Stop(voice_);
  voice_ = 0;
  for (const OneShot& s : oneShots_) audio_->Stop(s.voice);
  oneShots_.clear();
}

void AudioSource::Pause() {
  if (!audio_ || paused_) return;
  // Set even when no voice is live, so that later one-shots also start held.
  paused_ = true;
  audio_->Pause(voice_);
  for (const OneShot& s : oneShots_) audio_->Pause(s.voice);
}

void AudioSource::UnPause() {
  if (!audio_ || !paused_) return;
  paused_ = false;
  audio_->Resume(voice_);
  for (const OneShot& s : oneShots_) audio_->Resume(s.voice);
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
  if (!oneShot || !CanPlay("PlayOneShot")) return;
  // Kept beside the id because PushVolume needs it again whenever the source volume changes.
  const float scale = Clamp01(volumeScale);
  AudioSystem& system = audio();
  const VoiceId id = system.Play({std::move(oneShot), volume_ * scale, mute_, false, true, gameObject().name()});
  // On a paused source the one-shot waits for UnPause or Play.
  if (paused_) system.Pause(id);
  oneShots_.push_back({id, scale});
}

// Reports the main voice only; one-shots are counted by oneShotCount.
bool AudioSource::isPlaying() const { return audio_ && !paused_ && audio_->IsPlaying(voice_); }

bool AudioSource::isPaused() const { return audio_ && paused_ && audio_->IsAlive(voice_); }

float AudioSource::time() const { return audio_ ? audio_->Position(voice_) : 0.0f; }

int AudioSource::oneShotCount() const {
  if (!audio_) return 0;
  return static_cast<int>(
      std::count_if(oneShots_.begin(), oneShots_.end(), [&](const OneShot& s) { return audio_->IsAlive(s.voice); }));
}

void AudioSource::OnEnable() {
  // Fetches the system even when nothing plays yet, since Update uses audio_ without a null check.
  audio();
  if (playOnAwake && clip) Play();
}

void AudioSource::Update() {
  // Ends voices whose clip ran out on the real clock, so the mixer hears of it this frame.
  if (voice_ && !audio_->IsAlive(voice_)) voice_ = 0;
  std::erase_if(oneShots_, [&](const OneShot& s) { return !audio_->IsAlive(s.voice); });
}

// Stop rather than StopAll, so a source enabled again does not start out paused.
void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { StopAll(); }

}  // namespace engine
