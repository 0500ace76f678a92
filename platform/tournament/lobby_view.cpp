#include "tournament_local/lobby_view.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>

#include "audio/localization.h"
#include "audio/sound_manager.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/wall_clock.h"
#include "engine/world.h"
#include "tournament_local/local_service.h"

namespace tournament_local {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::ui::Button;
using engine::ui::Image;
using engine::ui::Text;
using engine::ui::TextAnchor;

// Palette and sizes, canvas units on the 1080 x 1920 reference. Widths follow the screen: a 9:21
// screen is about 940 units wide.
constexpr Color kBackdrop{0.05f, 0.08f, 0.12f, 0.97f};
constexpr Color kTitle{0.96f, 0.97f, 1.0f, 1};
constexpr Color kMuted{0.62f, 0.68f, 0.76f, 1};
constexpr Color kOnCard{0.82f, 0.86f, 0.91f, 1};  // second-line text, readable on every card colour
constexpr Color kCash{1.0f, 0.78f, 0.22f, 1};
constexpr Color kButton{0.16f, 0.22f, 0.30f, 1};
constexpr Color kLeave{0.42f, 0.14f, 0.14f, 1};
constexpr float kSide = 60;        // cards and texts to the screen's sides
constexpr float kPad = 36;         // texts to a card's sides
constexpr float kCashWidth = 240;  // the badge in a card's upper-right corner
constexpr float kCardHeight = 190;
constexpr float kCardGap = 18;
constexpr float kFirstCardTop = 300;
constexpr float kTouchTarget = 132;  // the smallest button side
constexpr int kSmallestText = 32;
constexpr int kSortingOrder = 1000;  // above every game canvas

// Card colour by difficulty: greener is easier.
Color LevelColor(int level) {
  switch (level) {
    case 10: return {0.13f, 0.34f, 0.26f, 1};
    case 11: return {0.18f, 0.27f, 0.44f, 1};
    case 12: return {0.40f, 0.18f, 0.30f, 1};
    default: return kButton;
  }
}

GameObject* Panel(engine::World& world, const std::string& name, engine::Transform& parent, Vec2 anchor, Vec2 position,
                  Vec2 size) {
  GameObject* go = engine::ui::CreateUIObject(world, name, &parent);
  engine::ui::RectTransformOf(*go).Place(anchor, position, size);
  return go;
}

/// A rectangle across the parent's width less left and right, centred y from its top (anchorY 1)
/// or its bottom (anchorY 0).
GameObject* Band(engine::World& world, const std::string& name, engine::Transform& parent, float anchorY, float y,
                 float height, float left, float right) {
  GameObject* go = engine::ui::CreateUIObject(world, name, &parent);
  engine::ui::RectTransform& rt = engine::ui::RectTransformOf(*go);
  rt.anchorMin = {0, anchorY};
  rt.anchorMax = {1, anchorY};
  rt.pivot = {0.5f, 0.5f};
  rt.SetOffsets({left, y - height / 2}, {-right, y + height / 2});
  return go;
}

/// Plain text that shrinks (not below the smallest readable size) when a language runs long.
Text* Write(GameObject* go, int fontSize, TextAnchor alignment, Color color, std::string text = {}, bool bold = false) {
  Text* label = go->AddComponent<Text>();
  label->richText = false;  // names come from the service and may hold anything
  label->fontSize = fontSize;
  label->bestFit = true;
  label->bestFitMinSize = std::min(kSmallestText, fontSize);
  label->bestFitMaxSize = fontSize;
  label->fontStyle = bold ? Text::FontStyle::Bold : Text::FontStyle::Normal;
  label->alignment = alignment;
  label->color = color;
  label->raycastTarget = false;  // the button under it takes the press
  label->text = std::move(text);
  return label;
}

Button* MakeButton(GameObject* go, Color color) {
  Image* face = go->AddComponent<Image>();
  face->color = color;
  Button* button = go->AddComponent<Button>();
  button->targetGraphic = face;
  return button;
}

/// English text in the game's language, from the world's "Localization" table; without a table
/// the English stays.
class Translator {
 public:
  explicit Translator(engine::World& world) : entries_(LoadLocalization(world)) {
    if (!entries_) return;
    // The sound manager's choice while one runs, the stored one before the menu starts.
    const SoundManager* manager = SoundManager::Instance.get();
    language_ = manager ? manager->Language : static_cast<LanguageInfo>(world.store().GetInt("Language", 0));
  }
  std::string operator()(const std::string& english) const {
    return entries_ ? TranslateText(*entries_, language_, english) : english;
  }
  /// The translated pattern with {0}, {1}, ... replaced by the values.
  /// In one pass over the pattern, so a value holding "{1}" is never replaced itself.
  std::string operator()(const std::string& english, std::initializer_list<std::string> values) const {
    const std::string pattern = (*this)(english);
    std::string text;
    for (size_t i = 0; i < pattern.size(); ++i) {
      const size_t slot = i + 2 < pattern.size() && pattern[i] == '{' && pattern[i + 2] == '}'
                              ? static_cast<size_t>(pattern[i + 1] - '0')
                              : values.size();
      if (slot < values.size()) {
        text += values.begin()[slot];
        i += 2;
      } else {
        text += pattern[i];
      }
    }
    return text;
  }

 private:
  std::optional<std::vector<LocalizeInfo>> entries_;
  LanguageInfo language_ = LanguageInfo::EN;
};

}  // namespace

std::string LobbyView::ShortSeed(uint64_t seed) {
  const std::string digits = std::to_string(seed);
  if (digits.size() <= 8) return digits;
  // The whole seed is in the log; this much tells two tournaments apart at a glance.
  return digits.substr(0, 4) + "\xe2\x80\xa6" + digits.substr(digits.size() - 4);
}

void LobbyView::Build(engine::Transform& parent) {
  engine::World& w = world();
  GameObject* root = engine::ui::CreateUIObject(w, "Lobby", &parent);
  root_ = root;
  root->AddComponent<engine::ui::Canvas>()->sortingOrder = kSortingOrder;
  root->AddComponent<engine::ui::GraphicRaycaster>();
  engine::Transform& top = root->transform();
  auto fixed = [this](Text* text) { fixed_.push_back({text, text->text}); };

  // A full-screen backdrop: it also swallows every press meant for the game underneath.
  GameObject* backdrop = engine::ui::CreateUIObject(w, "Backdrop", &top);
  engine::ui::RectTransformOf(*backdrop).Stretch();
  backdrop->AddComponent<Image>()->color = kBackdrop;

  fixed(Write(Band(w, "Title", top, 1, -110, 110, kSide, kSide), 84, TextAnchor::MiddleCenter, kTitle, "TOURNAMENTS",
              true));
  fixed(Write(Band(w, "Subtitle", top, 1, -203, 76, kSide, kSide), 36, TextAnchor::MiddleCenter, kMuted,
              "Everyone in a tournament faces the same targets and winds."));
  rotation_ = Write(Band(w, "Rotation", top, 1, -263, 40, kSide, kSide), 32, TextAnchor::MiddleCenter, kCash);

  const std::vector<TournamentDef>& list = service->tournaments();
  for (size_t i = 0; i < list.size(); ++i) {
    const TournamentDef& t = list[i];
    const float cardTop = -(kFirstCardTop + static_cast<float>(i) * (kCardHeight + kCardGap));
    Button* card =
        MakeButton(Band(w, "Tournament " + t.name, top, 1, cardTop - kCardHeight / 2, kCardHeight, kSide, kSide),
                   LevelColor(t.level));
    const size_t index = i;
    card->onClick.Subscribe([view = engine::Ref<LobbyView>(this), index] {
      if (view && view->service) view->service->EnterTournament(index);
    });
    // Three rows: the name (with the cash badge beside it), level and seed, the best score.
    engine::Transform& face = card->transform();
    Write(Band(w, "Name", face, 1, -50, 64, kPad, kPad + kCashWidth), 52, TextAnchor::MiddleLeft, kTitle, t.name, true);
    details_.push_back(Write(Band(w, "Details", face, 1, -108, 44, kPad, kPad), 36, TextAnchor::MiddleLeft, kOnCard));
    bests_.push_back(Write(Band(w, "Best", face, 1, -152, 44, kPad, kPad), 36, TextAnchor::MiddleLeft, kTitle));
    cash_.push_back(t.cash ? Write(Panel(w, "Cash", face, {1, 1}, {-kPad, -18}, {kCashWidth, 64}), 40,
                                   TextAnchor::MiddleRight, kCash, "CASH", true)
                           : nullptr);
    if (cash_.back()) fixed(cash_.back().get());
    cards_.push_back(card);
  }

  const float afterCards = kFirstCardTop + static_cast<float>(list.size()) * (kCardHeight + kCardGap);
  Button* room =
      MakeButton(Band(w, "Progression room", top, 1, -(afterCards + kTouchTarget / 2), kTouchTarget, kSide, kSide),
                 kButton);
  room->onClick.Subscribe([view = engine::Ref<LobbyView>(this)] {
    if (view && view->service) view->service->EnterProgressionRoom();
  });
  GameObject* roomLabel = engine::ui::CreateUIObject(w, "Label", &room->transform());
  engine::ui::RectTransformOf(*roomLabel).Stretch(kPad, 8, kPad, 8);
  fixed(Write(roomLabel, 46, TextAnchor::MiddleCenter, kTitle, "Progression room"));
  progression_ = room;

  // The heading and the panel's button share a row; the newest results are listed under it.
  const float resultsTop = afterCards + kTouchTarget + 32;
  fixed(Write(Band(w, "Results title", top, 1, -(resultsTop + kTouchTarget / 2), 60, kSide, kSide + 300 + 24), 40,
              TextAnchor::MiddleLeft, kTitle, "Recent results", true));
  // Every recent result with its seed, and its replay when one was kept.
  Button* all = MakeButton(Panel(w, "All results", top, {1, 1}, {-kSide, -resultsTop}, {300, kTouchTarget}), kButton);
  all->onClick.Subscribe([view = engine::Ref<LobbyView>(this)] {
    if (!view) return;
    view->panelOpen_ = true;
    view->Refresh();
  });
  GameObject* allLabel = engine::ui::CreateUIObject(w, "Label", &all->transform());
  engine::ui::RectTransformOf(*allLabel).Stretch(kPad / 2, 4, kPad / 2, 4);
  fixed(Write(allLabel, 36, TextAnchor::MiddleCenter, kTitle, "Show all"));
  resultsButton_ = all;
  // Five lines of 36-unit text.
  results_ = Write(Band(w, "Results", top, 1, -(resultsTop + kTouchTarget + 16 + 110), 220, kSide, kSide), 36,
                   TextAnchor::UpperLeft, kMuted);

  Button* leave = MakeButton(Panel(w, "Leave", top, {0.5f, 0}, {0, 64}, {420, kTouchTarget}), kLeave);
  leave->onClick.Subscribe([view = engine::Ref<LobbyView>(this)] {
    if (view && view->service) view->service->Leave();
  });
  GameObject* leaveLabel = engine::ui::CreateUIObject(w, "Label", &leave->transform());
  engine::ui::RectTransformOf(*leaveLabel).Stretch(kPad, 8, kPad, 8);
  fixed(Write(leaveLabel, 44, TextAnchor::MiddleCenter, kTitle, "Leave"));
  leave_ = leave;

  BuildPanel(top);

  engine::AudioSource* source = gameObject().AddComponent<engine::AudioSource>();
  source->playOnAwake = false;
  source->loop = true;
  source_ = source;

  Refresh();
}

void LobbyView::BuildPanel(engine::Transform& top) {
  engine::World& w = world();
  auto fixed = [this](Text* text) { fixed_.push_back({text, text->text}); };
  GameObject* panel = engine::ui::CreateUIObject(w, "Results panel", &top);
  engine::ui::RectTransformOf(*panel).Stretch();
  panel->AddComponent<Image>()->color = {kBackdrop.r, kBackdrop.g, kBackdrop.b,
                                         1};  // nothing of the lobby shows through
  panel_ = panel;
  engine::Transform& p = panel->transform();

  Button* back = MakeButton(Panel(w, "Back", p, {0, 1}, {kSide, -60}, {220, kTouchTarget}), kButton);
  back->onClick.Subscribe([view = engine::Ref<LobbyView>(this)] {
    if (!view) return;
    view->panelOpen_ = false;
    view->Refresh();
  });
  GameObject* backLabel = engine::ui::CreateUIObject(w, "Label", &back->transform());
  engine::ui::RectTransformOf(*backLabel).Stretch(kPad / 2, 4, kPad / 2, 4);
  fixed(Write(backLabel, 40, TextAnchor::MiddleCenter, kTitle, "Back"));
  back_ = back;
  fixed(Write(Band(w, "Title", p, 1, -126, 110, kSide + 250, kSide + 250), 64, TextAnchor::MiddleCenter, kTitle,
              "Recent results", true));

  constexpr float kRowHeight = 170;
  constexpr float kRowGap = 16;
  constexpr float kFirstRowTop = 260;
  constexpr float kWatchWidth = 240;
  for (size_t i = 0; i < kPanelRows; ++i) {
    const float rowTop = kFirstRowTop + static_cast<float>(i) * (kRowHeight + kRowGap);
    ResultRow r;
    GameObject* row =
        Band(w, "Result " + std::to_string(i + 1), p, 1, -(rowTop + kRowHeight / 2), kRowHeight, kSide, kSide);
    row->AddComponent<Image>()->color = kButton;
    engine::Transform& face = row->transform();
    constexpr float kScoreWidth = 160;
    const float textRight = kPad + kWatchWidth + 24;
    r.name = Write(Band(w, "Name", face, 1, -38, 56, kPad, textRight + kScoreWidth + 16), 38, TextAnchor::MiddleLeft,
                   kTitle, {}, true);
    r.score = Write(Band(w, "Score", face, 1, -38, 56, kPad, textRight), 44, TextAnchor::MiddleRight, kTitle, {}, true);
    // Two lines, and a third under them for a result from an earlier seed (Refresh centres them).
    r.details = Write(Band(w, "Details", face, 1, -90, 44, kPad, textRight), 34, TextAnchor::MiddleLeft, kOnCard);
    r.earlier = Write(Band(w, "Earlier", face, 1, -136, 40, kPad, textRight), 32, TextAnchor::MiddleLeft, kCash,
                      "An earlier seed");
    fixed(r.earlier.get());
    Button* watch =
        MakeButton(Panel(w, "Watch", face, {1, 0.5f}, {-(kPad / 2), 0}, {kWatchWidth, kTouchTarget}), LevelColor(10));
    watch->onClick.Subscribe([view = engine::Ref<LobbyView>(this), i] {
      // A replay takes a world of its own: the application plays it and comes back to the lobby.
      if (view && view->service && i < view->shown_.size()) view->service->WatchReplay(view->shown_[i]);
    });
    GameObject* watchLabel = engine::ui::CreateUIObject(w, "Label", &watch->transform());
    engine::ui::RectTransformOf(*watchLabel).Stretch(kPad / 2, 4, kPad / 2, 4);
    fixed(Write(watchLabel, 38, TextAnchor::MiddleCenter, kTitle, "Watch"));
    r.watch = watch;
    // In the Watch button's place, so a result without a replay says so instead of showing nothing.
    r.notKept = Write(Panel(w, "Not kept", face, {1, 0.5f}, {-(kPad / 2), 0}, {kWatchWidth, kTouchTarget}), 32,
                      TextAnchor::MiddleCenter, kMuted, "Replay not kept");
    fixed(r.notKept.get());
    r.row = row;
    rows_.push_back(r);
  }
  panel->SetActive(false);
}

void LobbyView::Refresh() {
  if (!service || !root_) return;
  const Translator tr(world());
  for (const Fixed& f : fixed_)
    if (f.text) f.text->text = tr(f.english);
  const std::vector<TournamentDef>& list = service->tournaments();
  for (size_t i = 0; i < list.size() && i < details_.size(); ++i) {
    if (details_[i])
      details_[i]->text = tr("Level {0} \xc2\xb7 Seed {1}", {std::to_string(list[i].level), ShortSeed(list[i].seed)});
    if (!bests_[i]) continue;
    const std::optional<int32_t> best = service->BestScore(list[i].name, list[i].seed);
    bests_[i]->text = best ? tr("Best {0}", {std::to_string(*best)}) : tr("No score yet");
  }
  // One read serves the list's five lines and the panel's rows.
  shown_ = service->RecentResults(kPanelRows);
  if (results_) {
    std::string lines;
    for (size_t i = 0; i < shown_.size() && i < kListedResults; ++i) {
      const MatchResult& r = shown_[i];
      lines += tr("{0} (level {1})  {2}", {r.tournament, std::to_string(r.level), std::to_string(r.score)}) + "\n";
    }
    results_->text = lines.empty() ? tr("No matches played yet") : lines.substr(0, lines.size() - 1);
  }
  if (rotation_) {
    const std::optional<int64_t> next = service->nextRotation();
    const int64_t now = world().service<engine::WallClock>().UnixSeconds();
    // Whole minutes, rounded up, so it never reads "0 min" before the change.
    const int64_t minutes = next ? std::max<int64_t>(1, (*next - now + 59) / 60) : 0;
    rotation_->text = !next           ? std::string()
                      : minutes >= 60 ? tr("New targets and winds in {0} h {1} min",
                                           {std::to_string(minutes / 60), std::to_string(minutes % 60)})
                                      : tr("New targets and winds in {0} min", {std::to_string(minutes)});
  }
  if (!service->screenTaken()) panelOpen_ = false;
  if (resultsButton_) {
    const bool any = !shown_.empty();
    if (resultsButton_->gameObject().activeSelf() != any) resultsButton_->gameObject().SetActive(any);
  }
  for (size_t i = 0; i < rows_.size(); ++i) {
    const ResultRow& r = rows_[i];
    if (!r.row) continue;
    const bool used = i < shown_.size();
    if (r.row->activeSelf() != used) r.row->SetActive(used);
    if (!used) continue;
    const MatchResult& result = shown_[i];
    r.name->text = result.tournament;
    r.score->text = std::to_string(result.score);
    // A result of a tournament whose seed has rotated since stays under the seed it was played on.
    bool earlier = false;
    for (const TournamentDef& t : list)
      if (t.name == result.tournament && t.seed != result.seed) earlier = true;
    r.details->text = tr("Seed {0}", {ShortSeed(result.seed)});
    if (r.earlier->gameObject().activeSelf() != earlier) r.earlier->gameObject().SetActive(earlier);
    // Three lines start higher than two, so either block sits in the middle of the row.
    const float shift = earlier ? 0 : 20;
    for (engine::ui::Text* line : {r.name.get(), r.score.get(), r.details.get()}) {
      engine::ui::RectTransform& rt = engine::ui::RectTransformOf(line->gameObject());
      rt.anchoredPosition.y = (line == r.details.get() ? -90.0f : -38.0f) - shift;
    }
    const bool watchable = service->HasReplay(result);
    if (r.watch && r.watch->gameObject().activeSelf() != watchable) r.watch->gameObject().SetActive(watchable);
    if (r.notKept && r.notKept->gameObject().activeSelf() == watchable) r.notKept->gameObject().SetActive(!watchable);
  }
  if (panel_ && panel_->activeSelf() != panelOpen_) panel_->SetActive(panelOpen_);
  // What plays is for the log, not for the player's screen.
  const int percent = static_cast<int>(std::lround(service->lobbyMusicVolume() * 100));
  const std::string music =
      service->lobbyMusic().empty() ? "" : service->lobbyMusic() + " at " + std::to_string(percent) + "%";
  if (music != loggedMusic_) {
    loggedMusic_ = music;
    engine::Log::Info("Tournament lobby: music " + (music.empty() ? std::string("none") : music));
  }
  if (root_->activeSelf() != service->screenTaken()) root_->SetActive(service->screenTaken());
  RefreshMusic();
}

void LobbyView::RefreshMusic() {
  engine::AudioSource* source = source_.get();
  if (!source || !source->isActiveAndEnabled()) return;
  std::shared_ptr<engine::AudioClip> clip;
  if (service->screenTaken() && !service->lobbyMusic().empty())
    clip = world().resources().Load<engine::AudioClip>("Music/" + service->lobbyMusic());
  source->SetVolume(service->lobbyMusicVolume());
  if (!clip) {
    if (source->isPlaying()) source->Stop();
    return;
  }
  if (source->clip != clip || !source->isPlaying()) {
    source->clip = clip;
    source->Play();
  }
}

}  // namespace tournament_local
