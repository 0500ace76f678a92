#include "scenes/match_hud.h"

#include <algorithm>
#include <optional>
#include <string>

#include "audio/sound_manager.h"
#include "boost_hud/counter.h"
#include "boost_hud/finish_controller.h"
#include "boost_hud/ui_red_dot_ui.h"
#include "engine/animation.h"
#include "engine/store.h"
#include "engine/ui.h"
#include "match/game_controller.h"
#include "match/magistrate.h"
#include "progression/collected_badges_for_match.h"
#include "progression/progression_tables.h"
#include "scenes/progress_room.h"
#include "scenes/ui_kit.h"
#include "shooting/shake_arrow.h"
#include "shooting/shooting_player_controller.h"
#include "toolkit/my_panel_tween.h"
#include "tournament/custom_data.h"

namespace content {
namespace {

using engine::GameObject;
using engine::Vec2;
using namespace ui_kit;
using engine::ui::RectTransformOf;

constexpr engine::Color kPlate{0.04f, 0.07f, 0.11f, 0.72f};
constexpr engine::Color kBrass{0.93f, 0.74f, 0.36f, 1};

// Words the game writes around numbers: translated on their own.
constexpr const char* kPrefixes[] = {"Wind: ", "COLLECTED "};
constexpr const char* kPointSuffix = "Point";

bool IsDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

/// Fades the status line out a while after its text last changed, so a status reads as news,
/// not as a label that sits over the scene; and while the sight is at the eye, glides it from
/// under the top bar down to just above the aiming overlay, clear of the scope's round view.
class StatusFade : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> status;
  engine::Ref<engine::ui::CanvasGroup> group;
  static constexpr double kHold = 2.4, kFade = 0.4;
  /// Seconds (real time) the line takes to move between its two places.
  static constexpr float kGlide = 0.25f;
  /// Top edge of the line: below the top bar (from the screen's top) and above the aiming overlay
  /// (from the bottom), canvas units.
  static constexpr float kTopPlace = 380, kBottomPlace = kAimOverlayBottom + kAimOverlayHeight + 24 + 124;

 protected:
  void LateUpdate() override {
    engine::ui::Text* text = status.get();
    engine::ui::CanvasGroup* g = group.get();
    if (!text || !g) return;
    const double now = world().time().realtime;
    if (text->text != last_) {
      last_ = text->text;
      changedAt_ = now;
    }
    const double since = now - changedAt_;
    const float alpha = last_.empty() ? 0.0f : since < kHold ? 1.0f : static_cast<float>(1 - (since - kHold) / kFade);
    g->SetAlpha(alpha);

    const float step = static_cast<float>(world().time().unscaledDeltaTime) / kGlide;
    down_ = SightUp() ? std::min(1.0f, down_ + step) : std::max(0.0f, down_ - step);
    const float e = down_ * down_ * (3 - 2 * down_);
    engine::ui::RectTransform& rt = RectTransformOf(gameObject());
    rt.anchorMin.y = rt.anchorMax.y = 1 - e;
    rt.anchoredPosition.y = -kTopPlace + e * (kTopPlace + kBottomPlace);
  }

 private:
  static bool SightUp() {
    const ShootingPlayerController* shooter = ShootingPlayerController::instance().get();
    if (!shooter) return false;
    switch (shooter->gamingStatus()) {
      case PlayerGamingStatus::ToAim:
      case PlayerGamingStatus::Aim:
      case PlayerGamingStatus::Fire:
      case PlayerGamingStatus::BulletFly:
      case PlayerGamingStatus::ShowHitPos: return true;
      default: return false;
    }
  }
  std::string last_;
  double changedAt_ = 0;
  float down_ = 0;
};

/// Shows its object's first child (the hint) while the match runs and the shooter waits for a
/// touch; hides it as soon as the weapon comes up.
class WaitingHint : public engine::Component {
 public:
  engine::Ref<GameObject> hint;

 protected:
  void Update() override {
    GameObject* h = hint.get();
    if (!h) return;
    const Magistrate* referee = Magistrate::Instance.get();
    const ShootingPlayerController* shooter = ShootingPlayerController::instance().get();
    const bool show = referee && referee->GameStarted() && shooter &&
                      shooter->gamingStatus() == PlayerGamingStatus::Wait;
    if (h->activeSelf() != show) h->SetActive(show);
  }
};

/// A shot line of the finish window: the referee turns a missed shot's line red, which alone reads
/// poorly on the dark panel, so the line then sits centred on a pale badge.
class MissBadge : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> line;
  engine::Ref<GameObject> badge;

 protected:
  void LateUpdate() override {
    engine::ui::Text* text = line.get();
    GameObject* b = badge.get();
    if (!text || !b) return;
    const engine::Color c = text->color, miss = Magistrate::kMissColor;
    const bool missed = c.r == miss.r && c.g == miss.g && c.b == miss.b;
    if (b->activeSelf() != missed) b->SetActive(missed);
    text->alignment = missed ? engine::ui::TextAnchor::MiddleCenter : engine::ui::TextAnchor::MiddleRight;
  }
};

/// The finish window's second badge check, on the window: the referee shows the window right after
/// the match's last counter saves (the score bands, then the achievements the finish strip
/// completes), so the window's first frame is the moment to ask which badges the match collected.
class FinishBadgeCheck : public engine::Component {
 public:
  engine::Ref<CollectedBadgesForMatch> badges;

 protected:
  void Update() override {
    if (checked_) return;
    checked_ = true;
    if (CollectedBadgesForMatch* live = badges.get()) live->CheckBadges();
  }

 private:
  bool checked_ = false;
};

/// Shows its mark while the strip it watches holds nothing shown.
class EmptyMark : public engine::Component {
 public:
  engine::Ref<GameObject> strip;
  engine::Ref<GameObject> mark;

 protected:
  void LateUpdate() override {
    GameObject* s = strip.get();
    GameObject* m = mark.get();
    if (!s || !m) return;
    bool empty = true;
    for (const engine::Transform* child : s->transform().children())
      if (child->gameObject().activeSelf()) empty = false;
    if (m->activeSelf() != empty) m->SetActive(empty);
  }
};

engine::ui::Text* Caption(GameObject& parent, const std::string& name, const std::string& text, Vec2 position,
                          Vec2 size, int fontSize = 32, engine::Color color = kMuted) {
  return Label(parent, name, text, fontSize, position, size, color);
}

engine::ui::Text* Live(engine::ui::Text* text) {
  text->gameObject().AddComponent<LiveTranslation>();
  return text;
}

engine::ClipPlayer* Pulse(GameObject& go, float amplitude, float period) {
  auto* player = go.AddComponent<engine::ClipPlayer>();
  player->playAutomatically = false;
  player->AddClip(engine::clips::Pulse("Pulse", amplitude, period));
  return player;
}

engine::ClipPlayer* Pop(GameObject& go) {
  auto* player = go.AddComponent<engine::ClipPlayer>();
  player->playAutomatically = false;
  player->AddClip(engine::clips::Pop("Pop", 0.6f, 0.18f, 0.35f));
  return player;
}

/// A cartridge icon: brass case and a darker tip.
engine::ui::Image* Cartridge(GameObject& parent, const std::string& name, Vec2 position) {
  engine::ui::Image* icon = Plate(parent, name, position, {34, 84}, kBrass);
  Plate(icon->gameObject(), "Tip", {0, 30}, {26, 26}, {0.62f, 0.42f, 0.22f, 1});
  Box(icon->gameObject(), "Rim", {0, -36}, {38, 8}, {0.75f, 0.58f, 0.27f, 1});
  return icon;
}

void TopBar(GameObject& canvas, Magistrate& referee, MatchHud& hud) {
  // clock, top left
  GameObject& clock = Plate(canvas, "ClockPlate", {60, -60}, {330, 150}, kPlate, {0, 1})->gameObject();
  Caption(clock, "ClockCaption", "TIME", {0, 44}, {300, 44});
  engine::ui::Text* timer = Label(clock, "TimerText", "02:00", 76, {0, -16}, {300, 92}, kText);
  timer->fontStyle = engine::ui::Text::FontStyle::Bold;
  Pulse(timer->gameObject(), 0.12f, 0.35f);
  referee.TimerText = timer;

  // score, top right
  GameObject& score = Plate(canvas, "ScorePlate", {-60, -60}, {330, 150}, kPlate, {1, 1})->gameObject();
  Caption(score, "ScoreCaption", "SCORE", {0, 44}, {300, 44});
  engine::ui::Text* points = Label(score, "ScoreText", "0", 76, {0, -16}, {300, 92}, kAccent);
  points->fontStyle = engine::ui::Text::FontStyle::Bold;
  Pulse(points->gameObject(), 0.15f, 0.35f);
  referee.ScoreText = points;

  // shots left, under the clock
  GameObject& shots = Plate(canvas, "ShotsPlate", {60, -226}, {330, 112}, kPlate, {0, 1})->gameObject();
  for (int i = 0; i < 5; ++i) {
    engine::ui::Image* icon =
        Cartridge(shots, "Bullet" + std::to_string(i), {-120.0f + 60.0f * static_cast<float>(i), 0});
    icon->gameObject().SetActive(false);  // shown at match start
    referee.Bullets.emplace_back(icon);
  }

  // wind, under the score: an arrow pointing where the wind blows, and its strength
  GameObject& wind = Plate(canvas, "WindPlate", {-60, -226}, {330, 112}, kPlate, {1, 1})->gameObject();
  GameObject* pulse = Rect(wind, "WindPulse", {0.5f, 0.5f}, {-110, 0}, {96, 96});
  Pulse(*pulse, 0.25f, 0.5f);
  engine::ui::Image* dial = Plate(*pulse, "Dial", {0, 0}, {92, 92}, {1, 1, 1, 0.12f});
  engine::ui::Image* arrow = Box(dial->gameObject(), "WindArrow", {0, 0}, {84, 84}, engine::Color::Clear());
  Arrow(arrow->gameObject(), "Glyph", {0, 0}, 74, 90, kText);
  arrow->gameObject().AddComponent<ShakeArrow>();
  referee.WindArrow = arrow;
  engine::ui::Text* windText = Live(Label(wind, "WindText", "Wind: 0.00", 40, {46, 0}, {220, 80}, kText));
  windText->alignment = engine::ui::TextAnchor::MiddleLeft;
  referee.WindText = windText;

  // pause, top centre
  engine::Ref<Magistrate> ref = &referee;
  engine::ui::Button* pause = Button(canvas, "PauseButton", "", {0, 0}, {kTouchTarget, kTouchTarget}, kSlate, [ref] {
    if (Magistrate* live = ref.get(); live && live->GameStarted()) live->OpenSettings(true);
  });
  RectTransformOf(pause->gameObject()).Place({0.5f, 1}, {0, -60}, {kTouchTarget, kTouchTarget});
  Box(pause->gameObject(), "BarLeft", {-16, 4}, {16, 56}, kText);
  Box(pause->gameObject(), "BarRight", {16, 4}, {16, 56}, kText);
  hud.settingsButton = &pause->gameObject();

  // status line, under the top bar
  GameObject* pop = Rect(canvas, "StatusPop", {0.5f, 1}, {0, -StatusFade::kTopPlace}, {760, 124});
  Pop(*pop);
  auto* group = pop->AddComponent<engine::ui::CanvasGroup>();
  group->blocksRaycasts = false;
  Plate(*pop, "StatusPlate", {0, 0}, {760, 124}, kPlate);
  engine::ui::Text* status = Live(Label(*pop, "StatusText", "", 64, {0, 0}, {720, 110}, kAccent));
  status->fontStyle = engine::ui::Text::FontStyle::Bold;
  auto* fade = pop->AddComponent<StatusFade>();
  fade->status = status;
  fade->group = group;
  referee.StatusText = status;
}

void AimOverlay(GameObject& canvas, Magistrate& referee, MatchHud& hud) {
  constexpr float kWidth = 720, kHeight = kAimOverlayHeight;
  GameObject* overlay = Rect(canvas, "RedDotCanvas", {0.5f, 0}, {0, kAimOverlayBottom}, {kWidth, kHeight});
  auto* red = overlay->AddComponent<UI_RedDotUI>();
  // The bar runs green while the two best multipliers hold, amber, then red as the shot is about
  // to fire itself: the palette's own colours.
  red->fullColor = kGreen;
  red->halfColor = kAccent;
  red->lowColor = kRed;
  GameObject* ui = Fill(*overlay, "AimInfo");
  Plate(*ui, "AimPlate", {0, 0}, {kWidth, kHeight}, kPlate);
  engine::ui::Text* bonus = Label(*ui, "BonusText", "x1.4", 60, {-190, 26}, {280, 84}, kAccent);
  bonus->fontStyle = engine::ui::Text::FontStyle::Bold;
  engine::ui::Text* ring = Live(Label(*ui, "RingText", "", 56, {160, 26}, {360, 84}, kText));
  Box(*ui, "AimTrack", {0, -48}, {620, 24}, {1, 1, 1, 0.18f});
  engine::ui::Image* bar = Box(*ui, "AimBar", {0, -48}, {620, 24}, kGreen);
  bar->type = engine::ui::Image::Type::Filled;
  bar->fillMethod = engine::ui::Image::FillMethod::Horizontal;
  bar->fillOrigin = engine::ui::Image::kOriginLeft;
  red->ui = ui;
  red->slider = bar;
  red->targetNameText = ring;
  red->BonusText = bonus;
  overlay->SetActive(false);  // the referee shows it at match start
  referee.RedDotCanvas = overlay;
  hud.aimOverlay = overlay;

  // How to shoot, while the shooter waits for a touch.
  GameObject* hintHolder =
      Rect(canvas, "HintHolder", {0.5f, 0}, {0, kAimOverlayBottom + (kAimOverlayHeight - 120) / 2}, {900, 120});
  SpanWidth(*hintHolder, 70);
  engine::ui::Image* plate = Plate(*hintHolder, "Hint", {0, 0}, {0, 0}, kPlate);
  RectTransformOf(plate->gameObject()).Stretch();
  GameObject& hint = plate->gameObject();
  engine::ui::Text* hintLabel =
      Label(hint, "HintLabel", "Touch and hold to aim, release to fire", 44, {0, 0}, {0, 0}, kText);
  RectTransformOf(hintLabel->gameObject()).Stretch(24, 8, 24, 8);
  hint.SetActive(false);
  hintHolder->AddComponent<WaitingHint>()->hint = &hint;
  hud.hint = &hint;
}

/// One half of the finish window's strip: a caption over a row of icons, and a dash while the row
/// is empty. Returns the row.
GameObject* StripHalf(GameObject& plate, const std::string& name, const std::string& caption, float anchorX0,
                      float anchorX1) {
  GameObject* half = Fill(plate, name);
  engine::ui::RectTransform& rt = RectTransformOf(*half);
  rt.SetAnchors({anchorX0, 0}, {anchorX1, 1});
  rt.SetOffsets({12, 0}, {-12, 0});
  engine::ui::Text* title = Label(*half, "Caption", caption, 40, {0, 0}, {0, 0}, kMuted);
  RectTransformOf(title->gameObject()).SetAnchors({0, 1}, {1, 1});
  RectTransformOf(title->gameObject()).SetOffsets({8, -72}, {-8, -14});
  GameObject* row = Fill(*half, "Icons");
  RectTransformOf(*row).SetOffsets({8, 16}, {-8, -80});
  engine::ui::Text* dash = Label(*half, "None", "-", 48, {0, 0}, {0, 0}, kSlate);
  RectTransformOf(dash->gameObject()).SetAnchors({0, 0}, {1, 1});
  RectTransformOf(dash->gameObject()).SetOffsets({8, 16}, {-8, -80});
  auto* mark = half->AddComponent<EmptyMark>();
  mark->strip = row;
  mark->mark = &dash->gameObject();
  return row;
}

void FinishWindow(GameObject& canvas, Magistrate& referee, MatchHud& hud) {
  const Window window = PopWindow(canvas, "FinishWindow", 90, 1600);
  GameObject& body = *window.panel;
  SpanWidth(Label(body, "Header", "Results", 80, {0, 720}, {760, 110}, kAccent)->gameObject(), 40);
  for (int i = 0; i < 5; ++i) {
    const float y = 590.0f - 100.0f * static_cast<float>(i);
    GameObject& row = Plate(body, "Row" + std::to_string(i), {0, y}, {780, 88}, {1, 1, 1, 0.05f})->gameObject();
    SpanWidth(row, 50);
    engine::ui::Text* label = Label(row, "Label", "Shot " + std::to_string(i + 1), 48, {0, 0}, {0, 0}, kMuted);
    label->alignment = engine::ui::TextAnchor::MiddleLeft;
    RectTransformOf(label->gameObject()).Place({0, 0.5f}, {30, 0}, {360, 78});
    engine::ui::Image* badge = Plate(row, "MissBadge", {0, 0}, {0, 0}, {0.97f, 0.92f, 0.89f, 1});
    RectTransformOf(badge->gameObject()).Place({1, 0.5f}, {-14, 0}, {352, 76});
    badge->gameObject().SetActive(false);
    engine::ui::Text* line = Live(Label(row, "Points", "0", 56, {0, 0}, {0, 0}, kText));
    line->fontStyle = engine::ui::Text::FontStyle::Bold;
    line->alignment = engine::ui::TextAnchor::MiddleRight;
    RectTransformOf(line->gameObject()).Place({1, 0.5f}, {-30, 0}, {320, 78});
    auto* stamp = row.AddComponent<MissBadge>();
    stamp->line = line;
    stamp->badge = &badge->gameObject();
    referee.ShootsInfo.emplace_back(line);
  }
  SpanWidth(Box(body, "Divider", {0, 112}, {700, 4}, kSlate)->gameObject(), 60);
  Label(body, "TotalCaption", "Total", 44, {0, 64}, {600, 60}, kMuted);
  engine::ui::Text* total = Label(body, "TotalScore", "0", 110, {0, -40}, {700, 130}, kAccent);
  total->fontStyle = engine::ui::Text::FontStyle::Bold;
  auto* counter = total->gameObject().AddComponent<Counter>();
  counter->TargetText = total;
  Pop(total->gameObject());
  referee.TotalScoreCounter = counter;

  // What the match earned: achievements completed in it, and badges collected in it.
  GameObject& strip = Plate(body, "Earned", {0, -250}, {780, 220}, {1, 1, 1, 0.05f})->gameObject();
  SpanWidth(strip, 50);
  GameObject* achievements = StripHalf(strip, "NewAchievements", "Achievements", 0, 0.5f);
  auto* achievementRow = achievements->AddComponent<engine::ui::HorizontalLayoutGroup>();
  achievementRow->spacing = 16;
  achievementRow->childAlignment = engine::ui::TextAnchor::MiddleCenter;
  auto* finish = window.root->AddComponent<FinishController>();
  finish->NewAchievementPref = AchievementIconMould(96);
  finish->AchievementPlace = achievements;
  Box(strip, "Split", {0, 0}, {4, 160}, kSlate);
  GameObject* badges = StripHalf(strip, "NewBadges", "Badges", 0.5f, 1);
  auto* badgeRow = badges->AddComponent<engine::ui::GridLayoutGroup>();
  badgeRow->spacing = {12, 0};
  badgeRow->childAlignment = engine::ui::TextAnchor::MiddleCenter;
  badgeRow->constraint = engine::ui::GridLayoutGroup::Constraint::FixedRowCount;
  badgeRow->constraintCount = 1;
  badges->AddComponent<FitCellsToRow>()->maxCell = 104;

  // Every badge waits, unseen, from the match's start (the first check must see the values from
  // before the match); the collected ones move into the strip.
  GameObject* waiting = Rect(canvas, "MatchBadges", {0.5f, 0.5f}, {0, 0}, {10, 10});
  auto* unseen = waiting->AddComponent<engine::ui::CanvasGroup>();
  unseen->SetAlpha(0);
  unseen->blocksRaycasts = false;
  auto* collected = waiting->AddComponent<CollectedBadgesForMatch>();
  collected->_mouldBadge = BadgeMould();
  collected->_group = badges;
  window.root->AddComponent<FinishBadgeCheck>()->badges = collected;

  engine::Ref<Magistrate> ref = &referee;
  engine::ui::Button* submit = Button(
      body, "Submit", "Submit", {0, -540}, {560, 160}, kAccent,
      [ref] {
        if (Magistrate* live = ref.get()) live->Submit();
      },
      false, 72);
  hud.submitButton = &submit->gameObject();
  window.root->SetActive(false);
  referee.FinishWindow = window.root;
}

void Windows(GameObject& canvas, Magistrate& referee, MatchHud& hud) {
  engine::Ref<Magistrate> ref = &referee;
  // settings, with a way out of the game under the switches
  GameObject* settings = SettingsWindow(canvas, [ref] {
    if (Magistrate* live = ref.get()) live->OpenSettings(false);
  });
  GameObject* panel = settings->transform().Find("Panel") ? &settings->transform().Find("Panel")->gameObject()
                                                          : nullptr;

  const Window exit = PopWindow(canvas, "ExitWindow", 90, 660);
  GameObject& body = *exit.panel;
  SpanWidth(Label(body, "Header", "Quit the game?", 64, {0, 210}, {760, 100}, kAccent)->gameObject(), 40);
  SpanWidth(Label(body, "Message", "Your score so far is submitted.", 44, {0, 60}, {760, 130}, kText)->gameObject(),
            48);
  engine::Ref<myPanelTween> exitTween = exit.tween;
  Button(body, "Cancel", "Cancel", {-200, -180}, {360, kTouchTarget}, kSlate, [exitTween] {
    if (myPanelTween* live = exitTween.get()) live->OnClose.Invoke();
  });
  Button(body, "Quit", "Quit", {200, -180}, {360, kTouchTarget}, kRed, [ref] {
    // The referee submits the score on the application's quit.
    if (Magistrate* live = ref.get()) live->world().Quit();
  });
  exit.root->SetActive(false);

  // Over the settings window, which keeps the match paused while the list is open; on a canvas of
  // its own, above everything the match canvas holds.
  GameObject* achievements = AchievementsWindow(*Canvas(canvas.world(), "AchievementsCanvas", 5));
  hud.achievementsWindow = achievements;

  if (panel) {
    // The switches move up to make room for the achievements and the way out under them.
    RectTransformOf(*panel).sizeDelta.y = 1240;
    auto raise = [panel](const char* name, float y) {
      if (engine::Transform* child = panel->transform().Find(name))
        RectTransformOf(child->gameObject()).anchoredPosition.y = y;
    };
    raise("Header", 460);
    for (auto [row, y] : {std::pair{"Music", 300.0f}, std::pair{"Sound", 150.0f}, std::pair{"Haptic", 0.0f}}) {
      raise((std::string(row) + "Label").c_str(), y);
      raise((std::string(row) + "Switch").c_str(), y);
    }
    raise("Close", -490);
    engine::Ref<GameObject> list = achievements;
    engine::ui::Button* open =
        Button(*panel, "AchievementsButton", "Achievements", {0, -170}, {420, kTouchTarget}, kBlue, [list] {
          if (GameObject* live = list.get()) live->SetActive(true);
        });
    hud.achievementsButton = &open->gameObject();
    engine::Ref<GameObject> exitRoot = exit.root;
    Button(*panel, "QuitGame", "Quit game", {0, -330}, {420, kTouchTarget}, kRed, [exitRoot] {
      if (GameObject* live = exitRoot.get()) live->SetActive(true);
    });
  }
  referee.SettingsWindow = settings;
  referee.ExitWindow = exit.root;
}

}  // namespace

// ---------------------------------------------------------------- LiveTranslation

void LiveTranslation::Start() {
  text_ = gameObject().GetComponent<engine::ui::Text>();
  if (auto table = LoadLocalization(world()))
    table_ = std::make_shared<const std::vector<LocalizeInfo>>(std::move(*table));
}

void LiveTranslation::LateUpdate() {
  engine::ui::Text* text = text_.get();
  if (!text || !table_) return;
  const SoundManager* sound = SoundManager::Instance.get();
  const LanguageInfo language = sound ? sound->Language
                                      : static_cast<LanguageInfo>(world().store().GetInt("Language", 0));
  if (text->text == written_ && language == language_) return;
  // An entry matches its text in any language, so a shown translation translates on directly.
  language_ = language;
  const std::string source = text->text;
  std::string shown = TranslateText(*table_, language_, source);
  if (shown == source) {
    for (const char* prefix : kPrefixes) {
      const std::string p = prefix;
      if (source.rfind(p, 0) == 0) shown = TranslateText(*table_, language_, p) + source.substr(p.size());
    }
    const std::string suffix = kPointSuffix;
    if (source.size() > suffix.size() && source.compare(source.size() - suffix.size(), suffix.size(), suffix) == 0 &&
        IsDigits(source.substr(0, source.size() - suffix.size())))
      shown = source.substr(0, source.size() - suffix.size()) + " " + TranslateText(*table_, language_, "points");
  }
  text->text = shown;
  written_ = shown;
}

// ---------------------------------------------------------------- the display

MatchHud BuildMatchHud(engine::World& world, Magistrate& referee) {
  MatchHud hud;
  // Completes what the counters allow at the match's start; the finish strip and the achievements
  // window read its list.
  AddAchievementsManager(world);
  // A match opened straight away (no boot scene ran) keeps the run's record itself.
  if (!CustomData::Instance()) AddProgressionRecord(world);
  GameObject* canvas = Canvas(world, "MatchCanvas", 1);
  hud.canvas = canvas;
  referee.UIRaycaster = canvas->GetComponent<engine::ui::GraphicRaycaster>();
  TopBar(*canvas, referee, hud);
  AimOverlay(*canvas, referee, hud);
  FinishWindow(*canvas, referee, hud);
  Windows(*canvas, referee, hud);
  // The cover while the match hands over to the tournament.
  engine::ui::Image* cover = Backdrop(*canvas, "LeavingCover", kNight);
  Label(cover->gameObject(), "Leaving", "Returning to the lobby...", 48, {0, 0}, {1000, 80}, kMuted);
  cover->gameObject().SetActive(false);
  referee._hideImage = cover;
  return hud;
}

}  // namespace content
