#include "scenes/progress_room.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "app/load_manager.h"
#include "art/badge_art.h"
#include "engine/ui.h"
#include "progression/achievements_controller.h"
#include "progression/achievements_manager.h"
#include "progression/achieves_manager.h"
#include "progression/adaptive_for_iphone.h"
#include "progression/count_collected.h"
#include "progression/progress_badge.h"
#include "progression/progress_state.h"
#include "progression/progression_room.h"
#include "progression/progression_tables.h"
#include "scenes/match_hud.h"
#include "scenes/shell_scenes.h"
#include "scenes/ui_kit.h"
#include "toolkit/my_panel_tween.h"
#include "tournament/custom_data.h"

namespace content {
namespace {

using engine::GameObject;
using engine::Vec2;
using engine::World;
using engine::ui::RectTransformOf;
using namespace ui_kit;

constexpr engine::Color kRowPlate{0.13f, 0.19f, 0.26f, 0.92f};
constexpr engine::Color kTrack{1, 1, 1, 0.14f};

/// A text the game rewrites after the scene is built (an entry's description, a count): it is kept
/// in the player's language whenever it changes.
engine::ui::Text* Live(engine::ui::Text* text) {
  text->gameObject().AddComponent<LiveTranslation>();
  return text;
}

/// Stretches go across its parent between left and right insets, keeping its height and vertical
/// place (anchored at anchorY, pivot there too).
void Across(GameObject& go, float left, float right, float anchorY, float y, float height) {
  engine::ui::RectTransform& rt = RectTransformOf(go);
  rt.anchorMin = {0, anchorY};
  rt.anchorMax = {1, anchorY};
  rt.pivot = {0.5f, anchorY};
  rt.SetOffsets({left, y - anchorY * height}, {-right, y + (1 - anchorY) * height});
}

/// A left-aligned text across its parent between the insets.
engine::ui::Text* LeftText(GameObject& parent, const std::string& name, const std::string& text, int size, float left,
                           float right, float anchorY, float y, float height, engine::Color color) {
  engine::ui::Text* label = Label(parent, name, text, size, {0, 0}, {0, 0}, color, true);
  label->alignment = engine::ui::TextAnchor::MiddleLeft;
  Across(label->gameObject(), left, right, anchorY, y, height);
  return label;
}

/// A horizontal bar across its parent with a child "Fill" (a filled image from the left).
engine::ui::Image* Bar(GameObject& parent, const std::string& name, float left, float right, float y, float height) {
  engine::ui::Image* track = Plate(parent, name, {0, 0}, {0, 0}, kTrack);
  Across(track->gameObject(), left, right, 0, y, height);
  engine::ui::Image* fill = Plate(track->gameObject(), "Fill", {0, 0}, {0, 0}, kGreen);
  RectTransformOf(fill->gameObject()).Stretch();
  fill->type = engine::ui::Image::Type::Filled;
  fill->fillMethod = engine::ui::Image::FillMethod::Horizontal;
  fill->fillOrigin = engine::ui::Image::kOriginLeft;
  fill->SetFillAmount(0);
  return fill;
}

/// A scroll view over part of its parent: a clear hit area that takes drags, and a content
/// rectangle fitted to its children by a layout group (a column from the top, or a row from the
/// left). The content is returned; the view is its parent.
GameObject* ScrollView(GameObject& parent, const std::string& name, bool vertical, float spacing) {
  engine::ui::Image* area = Box(parent, name, {0, 0}, {100, 100}, engine::Color::Clear());
  area->raycastTarget = true;  // empty parts of the list still take the drag
  GameObject& view = area->gameObject();
  auto* scroll = view.AddComponent<engine::ui::ScrollRect>();
  scroll->horizontal = !vertical;
  scroll->vertical = vertical;
  GameObject* content = engine::ui::CreateUIObject(parent.world(), "Content", &view.transform());
  engine::ui::RectTransform& rt = RectTransformOf(*content);
  if (vertical) {
    rt.anchorMin = {0, 1};
    rt.anchorMax = {1, 1};
    rt.pivot = {0.5f, 1};
    rt.anchoredPosition = {0, 0};
    rt.sizeDelta = {0, 0};
    auto* column = content->AddComponent<engine::ui::VerticalLayoutGroup>();
    column->spacing = spacing;
    column->stretchChildren = true;
    column->fitContent = true;
  } else {
    rt.anchorMin = {0, 0};
    rt.anchorMax = {0, 1};
    rt.pivot = {0, 0.5f};
    rt.anchoredPosition = {0, 0};
    rt.sizeDelta = {0, 0};
    auto* row = content->AddComponent<engine::ui::HorizontalLayoutGroup>();
    row->spacing = spacing;
    row->childAlignment = engine::ui::TextAnchor::MiddleLeft;
    row->padding = {8, 8, 0, 0};
    row->fitContent = true;
  }
  scroll->content = &rt;
  scroll->viewport = &RectTransformOf(view);
  return content;
}

/// The view of a scroll view's content.
GameObject& ViewOf(GameObject& content) { return content.transform().parent()->gameObject(); }

/// A column that fits its children, for nesting in a scrolling column.
GameObject* Column(GameObject& parent, const std::string& name, float spacing) {
  GameObject* go = engine::ui::CreateUIObject(parent.world(), name, &parent.transform());
  RectTransformOf(*go).sizeDelta = {0, 0};
  auto* column = go->AddComponent<engine::ui::VerticalLayoutGroup>();
  column->spacing = spacing;
  column->stretchChildren = true;
  column->fitContent = true;
  return go;
}

/// A heading line inside a column.
engine::ui::Text* Heading(GameObject& column, const std::string& name, const std::string& text, int size = 48) {
  engine::ui::Text* label =
      Label(column, name, text, size, {0, 0}, {800, static_cast<float>(size) + 28}, kAccent, true);
  label->alignment = engine::ui::TextAnchor::MiddleLeft;
  return label;
}

// ---------------------------------------------------------------- the achievements window

/// An entry of the in-progress and completed lists: icon, description, bar and "p/goal".
engine::TemplateRef ProgressEntryMould(const std::string& name) {
  return engine::MakeTemplate(name, [](GameObject& root) {
    engine::ui::RectTransform& rt = RectTransformOf(root);
    rt.sizeDelta = {900, 150};
    Box(root, "Plate", {0, 0}, {0, 0}, kRowPlate)->rectTransform()->Stretch();
    engine::ui::Image* icon = Box(root, "Image", {0, 0}, {0, 0}, engine::Color::White());
    RectTransformOf(icon->gameObject()).Place({0, 0.5f}, {18, 0}, {112, 112});
    icon->preserveAspect = true;
    Live(LeftText(root, "Description", "", 40, 150, 170, 1, -12, 84, kText));
    Bar(root, "ProgressBar", 150, 170, 22, 22);
    engine::ui::Text* progress = Label(root, "ProgressText", "", 40, {0, 0}, {0, 0}, kText);
    progress->alignment = engine::ui::TextAnchor::MiddleRight;
    RectTransformOf(progress->gameObject()).Place({1, 0.5f}, {-24, 0}, {140, 64});
  });
}

}  // namespace

engine::TemplateRef AchievementIconMould(float size) {
  return engine::MakeTemplate("AchievementIcon", [size](GameObject& root) {
    RectTransformOf(root).sizeDelta = {size, size};
    auto* image = root.AddComponent<engine::ui::Image>();
    image->raycastTarget = false;
    image->preserveAspect = true;
  });
}

engine::TemplateRef BadgeMould() {
  return engine::MakeTemplate("Badge", [](GameObject& root) {
    const float side = static_cast<float>(art::kBadgeSize);
    RectTransformOf(root).sizeDelta = {side, side};
    auto* image = root.AddComponent<engine::ui::Image>();
    image->raycastTarget = false;
    image->preserveAspect = true;
    root.AddComponent<ProgressBadge>();
  });
}

void FitCellsToRow::Update() {
  auto* grid = gameObject().GetComponent<engine::ui::GridLayoutGroup>();
  auto* rect = gameObject().GetComponent<engine::ui::RectTransform>();
  if (!grid || !rect) return;
  int shown = 0;
  for (const engine::Transform* child : transform().children())
    if (child->gameObject().activeSelf()) ++shown;
  const float width = rect->rect().width - grid->padding.left - grid->padding.right;
  float cell = maxCell;
  if (shown > 0)
    cell = std::min(maxCell, (width - grid->spacing.x * static_cast<float>(shown - 1)) / static_cast<float>(shown));
  cell = std::max(cell, 1.0f);
  grid->cellSize = {cell, cell};
}

namespace {

// ---------------------------------------------------------------- the badge room

/// The goal of a progress row's badge in words: the description of the achievement whose flag the
/// badge is named after (the row is named after its element once set). Without one the line hides.
class BadgeGoal : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> text;

 protected:
  void Start() override {
    engine::ui::Text* line = text.get();
    if (!line) return;
    for (const AchievementInfo& achievement : AchievementsManager::GetAllAchievementsInfo())
      if (achievement.ID == gameObject().name()) {
        line->text = achievement.Description;
        return;
      }
    line->gameObject().SetActive(false);
  }
};

/// On the room's cover: when the back button shows it (leaving for the lobby), the room's loader
/// takes the way through "EmptyRoom".
class LeaveThroughEmptyRoom : public engine::Component {
 public:
  engine::Ref<ProgressionRoom> room;

 protected:
  void OnEnable() override {
    if (ProgressionRoom* live = room.get()) live->BackToZobrix();
  }
};

/// A note shown in a list's place while the list holds nothing, so an empty list reads as "not yet"
/// rather than as a blank the player cannot explain.
class NoteWhenEmpty : public engine::Component {
 public:
  engine::Ref<GameObject> list;
  engine::Ref<GameObject> note;

 protected:
  void LateUpdate() override {
    const GameObject* l = list.get();
    GameObject* n = note.get();
    if (!l || !n) return;
    const bool empty = l->transform().childCount() == 0;
    if (n->activeSelf() != empty) n->SetActive(empty);
  }
};

/// Shows the dim behind the badge panel exactly while the panel is shown, fading with it, so the
/// dim covers the screen from the panel's first frame and leaves with it.
class DimWithPanel : public engine::Component {
 public:
  engine::Ref<GameObject> panel;
  engine::Ref<engine::ui::CanvasGroup> group;
  engine::Ref<engine::ui::Image> dim;
  float alpha = 0.6f;

 protected:
  void LateUpdate() override {
    engine::ui::Image* image = dim.get();
    const GameObject* p = panel.get();
    if (!image) return;
    const bool shown = p && p->activeSelf();
    if (image->gameObject().activeSelf() != shown) image->gameObject().SetActive(shown);
    const engine::ui::CanvasGroup* g = group.get();
    image->color.a = alpha * (g ? g->alpha() : 1.0f);
  }
};

engine::TemplateRef ProgressRowMould() {
  return engine::MakeTemplate("ProgressRow", [](GameObject& root) {
    RectTransformOf(root).sizeDelta = {900, 196};
    RectTransformOf(Box(root, "Plate", {0, 0}, {0, 0}, kRowPlate)->gameObject()).Stretch();
    auto* state = root.AddComponent<ProgressState>();
    engine::ui::Image* pad = Box(root, "Pad", {0, 0}, {0, 0}, engine::Color::White());
    pad->sprite = art::BadgePadSprite(false);
    const float padSide = static_cast<float>(art::kBadgePadSize), badgeSide = static_cast<float>(art::kBadgeSize);
    RectTransformOf(pad->gameObject()).Place({0, 0.5f}, {12, 0}, {padSide, padSide});
    engine::ui::Image* badge = Box(root, "Badge", {0, 0}, {0, 0}, engine::Color::White());
    badge->preserveAspect = true;
    RectTransformOf(badge->gameObject()).Place({0, 0.5f}, {12 + (padSide - badgeSide) / 2, 0}, {badgeSide, badgeSide});
    // The goal may take two lines in the longer languages.
    engine::ui::Text* title = Live(LeftText(root, "Title", "", 44, 176, 140, 1, -12, 58, kText));
    title->fontStyle = engine::ui::Text::FontStyle::Bold;
    engine::ui::Text* goal = Live(LeftText(root, "Goal", "", 34, 176, 140, 1, -72, 82, kMuted));
    goal->alignment = engine::ui::TextAnchor::UpperLeft;
    engine::ui::Image* fill = Bar(root, "ProgressBar", 176, 140, 18, 18);
    engine::ui::Text* target = Label(root, "Target", "", 44, {0, 0}, {0, 0}, kText);
    target->alignment = engine::ui::TextAnchor::MiddleRight;
    RectTransformOf(target->gameObject()).Place({1, 0.5f}, {-20, 0}, {112, 64});
    state->_title = title;
    state->_target = target;
    state->_badge = badge;
    state->_fill = fill;
    state->_pad = pad;
    state->_collectedSprite = art::BadgePadSprite(true);
    root.AddComponent<BadgeGoal>()->text = goal;
  });
}

/// One row of the badge panel: badges side by side, centred. Holds no canvas group of its own
/// (the row's capacity counts the badges' groups).
engine::TemplateRef BadgeRowMould() {
  return engine::MakeTemplate("BadgeRow", [](GameObject& root) {
    RectTransformOf(root).sizeDelta = {840, static_cast<float>(art::kBadgeSize) + 24};
    auto* row = root.AddComponent<engine::ui::HorizontalLayoutGroup>();
    row->spacing = 48;
    row->childAlignment = engine::ui::TextAnchor::MiddleCenter;
  });
}

void BuildAchievesRoom(World& w) {
  w.CreateObject("LoadManager")->AddComponent<LoadManager>();
  // Opened straight away (no boot scene ran): the room keeps the run's record itself.
  if (!CustomData::Instance()) AddProgressionRecord(w);
  // Before the room's manager: achievements its counters complete now are collected in the rows.
  AddAchievementsManager(w);
  auto* room = w.CreateObject("ProgressionRoom")->AddComponent<ProgressionRoom>();
  auto* manager = w.CreateObject("AchievesManager")->AddComponent<Progression::AchievesManager>();
  manager->_sizeX = 3;
  manager->_mouldState = ProgressRowMould();
  manager->_mouldBadge = BadgeMould();
  manager->_group = BadgeRowMould();

  GameObject* canvas = ShellScenery(w, "AchievesRoomCanvas");
  // Everything under the title moves down on tall screens, clear of a notch.
  GameObject* frame = Fill(*canvas, "Frame");
  frame->AddComponent<AdaptiveForIphoneAchieves>();
  engine::ui::Text* title = Label(*frame, "Title", "Badges", 96, {0, 0}, {0, 0}, kText, true);
  title->fontStyle = engine::ui::Text::FontStyle::Bold;
  Across(title->gameObject(), 60, 60, 1, -150, 130);

  GameObject* column = ScrollView(*frame, "Progress", true, 28);
  RectTransformOf(ViewOf(*column)).Stretch(56, 240, 56, 270);
  GameObject* main = Column(*column, "BadgesMain", 12);
  Heading(*main, "MainCaption", "Your badges");
  GameObject* strip = engine::ui::CreateUIObject(w, "MainBadges", &main->transform());
  RectTransformOf(*strip).sizeDelta = {0, 0};
  auto* grid = strip->AddComponent<engine::ui::GridLayoutGroup>();
  grid->cellSize = {132, 132};
  grid->spacing = {18, 18};
  grid->fitContent = true;
  main->SetActive(false);
  GameObject* completed = Column(*column, "Completed", 12);
  Heading(*completed, "CompletedCaption", "Collected");
  completed->SetActive(false);
  GameObject* open = Column(*column, "NotCompleted", 12);
  Heading(*open, "NotCompletedCaption", "Not collected yet");
  manager->_badgesMain = main;
  manager->_badgesMainTransform = strip;
  manager->_completed = completed;
  manager->_notCompleted = open;

  // "All badges", under the panel's dim; the back button stays above it (it closes the panel).
  engine::Ref<Progression::AchievesManager> screen = manager;
  engine::ui::Button* all = Button(
      *frame, "AllBadges", "All badges", {0, 0}, {390, kTouchTarget}, kAccent,
      [screen] {
        if (Progression::AchievesManager* live = screen.get()) live->ShowPanel();
      },
      true);
  RectTransformOf(all->gameObject()).Place({1, 0}, {-60, 74}, {390, kTouchTarget});

  engine::ui::Image* dim = Backdrop(*canvas, "BadgesDim", {0, 0, 0, 0.6f});
  dim->gameObject().SetActive(false);
  engine::ui::Image* panel = Box(*canvas, "BadgesPanel", {0, 40}, {900, 1000}, kPanel);
  panel->raycastTarget = true;  // touches on the panel stay in it
  GameObject& body = panel->gameObject();
  SpanWidth(body, 60);
  auto* group = body.AddComponent<engine::ui::CanvasGroup>();
  auto* tween = body.AddComponent<myPanelTween>();
  tween->_canvasGroup = group;
  body.AddComponent<AdaptiveForIphone>();
  SpanWidth(Label(body, "Header", "All badges", 64, {0, 410}, {760, 100}, kAccent, true)->gameObject(), 40);
  GameObject* rows = engine::ui::CreateUIObject(w, "Rows", &body.transform());
  Across(*rows, 30, 30, 0.5f, -90, 560);
  auto* rowColumn = rows->AddComponent<engine::ui::VerticalLayoutGroup>();
  rowColumn->spacing = 40;
  rowColumn->stretchChildren = true;
  rowColumn->childAlignment = engine::ui::TextAnchor::UpperCenter;
  engine::ui::Text* count = Live(Label(body, "CollectedText", "", 44, {0, 322}, {760, 64}, kText));
  SpanWidth(count->gameObject(), 40);
  count->gameObject().AddComponent<CountCollected>()->_content = rows;
  body.SetActive(false);
  manager->_badgesPanel = &body;
  manager->_badgesPanelTransform = rows;
  auto* dimmer = canvas->AddComponent<DimWithPanel>();
  dimmer->panel = &body;
  dimmer->group = group;
  dimmer->dim = dim;

  engine::ui::Button* back = Button(*canvas, "BackButton", "Back", {0, 0}, {390, kTouchTarget}, kSlate, {}, true);
  RectTransformOf(back->gameObject()).Place({0, 0}, {60, 74}, {390, kTouchTarget});
  manager->_buttonBack = back;

  // The cover while the room hands the screen back.
  engine::ui::Image* cover = Backdrop(*canvas, "Hide", kNight);
  Label(cover->gameObject(), "Leaving", "Returning to the lobby...", 48, {0, 0}, {1000, 80}, kMuted, true);
  cover->gameObject().AddComponent<LeaveThroughEmptyRoom>()->room = room;
  cover->gameObject().SetActive(false);
  manager->Hide = cover;
}

}  // namespace

GameObject* AchievementsWindow(GameObject& canvas, std::function<void()> onClose) {
  const Window window = PopWindow(canvas, "AchievementsWindow", 60, 1640);
  GameObject& body = *window.panel;
  auto* controller = window.root->AddComponent<AchievementsController>();

  SpanWidth(Label(body, "Header", "Achievements", 64, {0, 720}, {760, 100}, kAccent, true)->gameObject(), 40);
  engine::ui::Text* count = Live(Label(body, "CollectedText", "", 44, {0, 636}, {760, 64}, kText));
  SpanWidth(count->gameObject(), 40);
  controller->CollectedText = count;

  // every achievement in a row, open ones faded
  GameObject* all = ScrollView(body, "CollectedScroll", false, 14);
  GameObject& allView = ViewOf(*all);
  Across(allView, 36, 36, 0.5f, 526, 128);
  controller->CollectedScroll = allView.GetComponent<engine::ui::ScrollRect>();
  controller->AllAchievesParent = all;
  controller->CollectedPref = AchievementIconMould(static_cast<float>(art::kAchievementIconSize));

  LeftText(body, "InProgressCaption", "In progress", 48, 48, 48, 0.5f, 410, 70, kAccent);
  GameObject* open = ScrollView(body, "InProgressScroll", true, 12);
  GameObject& openView = ViewOf(*open);
  Across(openView, 36, 36, 0.5f, 130, 480);
  controller->InProgressScroll = openView.GetComponent<engine::ui::ScrollRect>();
  controller->InProgressParent = open;
  controller->InProgressPref = ProgressEntryMould("InProgressEntry");

  LeftText(body, "CompletedCaption", "Completed", 48, 48, 48, 0.5f, -160, 70, kAccent);
  GameObject* done = ScrollView(body, "CompletedScroll", true, 12);
  GameObject& doneView = ViewOf(*done);
  Across(doneView, 36, 36, 0.5f, -390, 360);
  controller->CompletedScroll = doneView.GetComponent<engine::ui::ScrollRect>();
  // the collected icons first, then an entry per completed achievement
  GameObject* icons = engine::ui::CreateUIObject(body.world(), "CollectedIcons", &done->transform());
  RectTransformOf(*icons).sizeDelta = {0, 0};
  auto* grid = icons->AddComponent<engine::ui::GridLayoutGroup>();
  grid->cellSize = {static_cast<float>(art::kAchievementIconSize), static_cast<float>(art::kAchievementIconSize)};
  grid->spacing = {14, 14};
  grid->padding = {8, 8, 4, 4};
  grid->fitContent = true;
  controller->CollectedParent = icons;
  GameObject* entries = Column(*done, "CompletedEntries", 12);
  controller->CompletedParent = entries;
  controller->CompletedPref = ProgressEntryMould("CompletedEntry");
  engine::ui::Text* none = Label(body, "NothingCompleted", "Nothing completed yet", 44, {0, -390}, {760, 64}, kMuted);
  auto* empty = body.AddComponent<NoteWhenEmpty>();
  empty->list = entries;
  empty->note = &none->gameObject();

  CloseButton(body, "Close", "Close", -706, window.tween, std::move(onClose), true);
  window.root->SetActive(false);
  return window.root;
}

void RegisterProgressRoom(World& world) {
  if (!world.resources().Has("Achievements") || !world.resources().Has("ProgressionElements"))
    RegisterProgressionTables(world);
  world.RegisterScene("AchievesRoom", BuildAchievesRoom);
}

}  // namespace content
