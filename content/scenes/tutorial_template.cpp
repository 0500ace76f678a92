#include "scenes/tutorial_template.h"

#include <functional>
#include <string>
#include <vector>

#include "engine/animation.h"
#include "scenes/ui_kit.h"
#include "toolkit/my_panel_tween.h"
#include "tutorial/tutorial_controller.h"

namespace content {
namespace {

using engine::GameObject;
using engine::Vec2;
using namespace ui_kit;

constexpr engine::Color kSkin{0.93f, 0.76f, 0.62f, 1};
constexpr engine::Color kWind{0.55f, 0.80f, 0.98f, 1};

// Each page's art is drawn about its frame's centre and stays inside the frame (820 x 640, see
// kArtSize below), so it never reaches the page's title under it.

/// A fingertip with rings around it where it touches.
void Finger(GameObject& art, Vec2 at, bool touching) {
  if (touching) {
    Frame(art, "Touch1", at, 110, 5, {kText.r, kText.g, kText.b, 0.55f});
    Frame(art, "Touch2", at, 150, 4, {kText.r, kText.g, kText.b, 0.3f});
  }
  Box(art, "Finger", at, {70, 70}, kSkin);
  Box(art, "Hand", {at.x, at.y - 85}, {90, 100}, kSkin);
}

void TouchArt(GameObject& art) {
  Box(art, "Phone", {-190, 20}, {300, 500}, kSlate);
  GameObject& screen = Box(art, "Screen", {-190, 30}, {260, 420}, kNight)->gameObject();
  Target(screen, "Target", {0, 90}, 90);
  Finger(screen, {0, -90}, true);
  Arrow(art, "Zoom", {10, 90}, 110, 0, kAccent);
  Target(art, "Near", {215, 90}, 200);
  Reticle(art, "Sight", {215, 90}, 290, kText);
}

void DragArt(GameObject& art) {
  Target(art, "Target", {170, 160}, 200);
  Reticle(art, "Sight", {-160, 20}, 240, kText);
  Arrow(art, "Drag", {10, 95}, 190, 25, kAccent);
  Finger(art, {-160, -160}, true);
}

void SteadyArt(GameObject& art) {
  Target(art, "Target", {0, 110}, 250);
  Reticle(art, "Sight", {0, 110}, 340, kText);
  Box(art, "BonusTrack", {-40, -170}, {520, 36}, kSlate);
  engine::ui::Image* bonus = Box(art, "Bonus", {-40, -170}, {520, 36}, kGreen);
  bonus->type = engine::ui::Image::Type::Filled;
  bonus->fillMethod = engine::ui::Image::FillMethod::Horizontal;
  bonus->SetFillAmount(0.7f);
  Label(art, "Multiplier", "x1.5", 48, {290, -170}, {160, 70}, kGreen);
}

void FireArt(GameObject& art) {
  Target(art, "Target", {-120, 150}, 230);
  Reticle(art, "Sight", {-120, 150}, 310, kText);
  for (int i = 0; i < 5; ++i)
    Box(art, "Round" + std::to_string(i), {150.0f + 46.0f * static_cast<float>(i), 150}, {26, 96},
        i < 4 ? kAccent : kSlate);
  Arrow(art, "Lift", {-120, -70}, 100, 90, kAccent);
  Finger(art, {-120, -180}, false);
}

void WindArt(GameObject& art) {
  Target(art, "Target", {90, 110}, 230);
  // The sight sits upwind of the centre: the bullet drifts back onto it.
  Reticle(art, "Sight", {-20, 110}, 300, kText);
  for (int i = 0; i < 3; ++i)
    Box(art, "Streak" + std::to_string(i),
        {-230.0f + 60.0f * static_cast<float>(i), -120.0f - 26.0f * static_cast<float>(i)}, {150, 6},
        {kWind.r, kWind.g, kWind.b, 0.5f});
  Arrow(art, "Wind", {0, -200}, 360, 0, kWind);
  Label(art, "Speed", "3.2", 44, {250, -200}, {120, 70}, kWind);
}

void BoosterArt(GameObject& art) {
  const engine::Color faces[] = {kAccent, kGreen, kAccent};
  for (int i = 0; i < 3; ++i) {
    GameObject& reel =
        Box(art, "Reel" + std::to_string(i), {-220.0f + 220.0f * static_cast<float>(i), 150}, {180, 230}, kSlate)
            ->gameObject();
    Label(reel, "Symbol", "\xE2\x98\x85", 120, {0, 0}, {180, 200}, faces[i]);  // a star
  }
  Box(art, "Booster", {0, -110}, {300, 110}, kGreen);
  Label(art, "BoosterLabel", "x2", 64, {0, -106}, {300, 110}, kText);
  Finger(art, {130, -180}, true);
}

struct Page {
  const char* title;
  const char* body;
  std::function<void(GameObject&)> art;
};

const std::vector<Page>& Pages() {
  static const std::vector<Page> pages = {
      {"Touch and hold", "Touch the screen to raise the rifle and zoom in through the sight.", TouchArt},
      {"Drag to aim", "Keep your finger down and drag to move the sight onto the target.", DragArt},
      {"Hold steady", "The longer you hold the sight still, the bigger your bonus.", SteadyArt},
      {"Release to fire", "Lift your finger to shoot. You have five shots per match.", FireArt},
      {"Read the wind", "The arrow shows the wind. The bullet drifts with it, so aim a little against the wind.",
       WindArt},
      {"Use boosters", "The slot machine awards boosters before the match. Tap one before a shot to make it stronger.",
       BoosterArt},
  };
  return pages;
}

// The window's layout, units from its centre (y up). Top to bottom: the header, the page's art
// in a frame of its own, the page's title and body, the page dots, the buttons. Nothing shares a
// band, so no art or text can cover another in any language.
constexpr float kWindowHeight = 1540;
constexpr float kWindowMargin = 48;  // to the screen's sides
constexpr float kHeaderY = 690;
constexpr Vec2 kArtCentre{0, 290};
constexpr Vec2 kArtSize{820, 640};  // every page's art stays inside this frame
constexpr float kTitleY = -95;
constexpr float kBodyY = -265;
constexpr float kBodyHeight = 220;  // three to four lines of body text
constexpr float kDotsY = -440;
constexpr float kButtonsY = -640;
constexpr float kTextMargin = 44;  // text to the window's sides
constexpr float kButtonMargin = 40;
constexpr float kButtonGap = 24;

/// Places a bottom button over the left or right half of the window.
void HalfWidth(GameObject& go, bool left) {
  engine::ui::RectTransform& rt = engine::ui::RectTransformOf(go);
  const Vec2 low = rt.offsetMin(), high = rt.offsetMax();
  rt.anchorMin.x = left ? 0.0f : 0.5f;
  rt.anchorMax.x = left ? 0.5f : 1.0f;
  rt.SetOffsets({left ? kButtonMargin : kButtonGap / 2, low.y}, {left ? -kButtonGap / 2 : -kButtonMargin, high.y});
}

void BuildTutorial(GameObject& root) {
  engine::ui::RectTransformOf(root);
  root.AddComponent<engine::ui::Canvas>()->sortingOrder = 100;  // over every screen it opens on
  root.AddComponent<engine::ui::GraphicRaycaster>();
  // One group over the backdrop and the window: the dimming covers the screen from the first
  // frame and fades in with the window rather than growing with it.
  auto* fade = root.AddComponent<engine::ui::CanvasGroup>();
  auto* tutorial = root.AddComponent<TutorialController>();
  engine::Ref<TutorialController> self = tutorial;

  Backdrop(root, "Blocker", {0.02f, 0.04f, 0.07f, 0.85f});
  engine::ui::Image* windowFace = Box(root, "Window", {0, 0}, {960, kWindowHeight}, kPanel);
  windowFace->raycastTarget = true;
  GameObject& window = windowFace->gameObject();
  SpanWidth(window, kWindowMargin);
  auto* pop = window.AddComponent<myPanelTween>();
  pop->_canvasGroup = fade;
  SpanWidth(Label(window, "Header", "How to play", 64, {0, kHeaderY}, {880, 90}, kAccent, true)->gameObject(),
            kTextMargin);

  GameObject* steps = Fill(window, "Steps");
  auto* turn = steps->AddComponent<engine::ClipPlayer>();
  turn->playAutomatically = false;
  turn->AddClip(engine::clips::Pop("Turn", 0.94f, 0.03f, 0.25f));
  tutorial->StepsParent = turn;

  const std::vector<Page>& pages = Pages();
  const int count = static_cast<int>(pages.size());
  GameObject* dots = Rect(window, "Points", {0.5f, 0.5f}, {0, kDotsY}, {60.0f * static_cast<float>(count), 40});
  GameObject* buttons = Fill(window, "Buttons");
  for (int i = 0; i < count; ++i) {
    const Page& page = pages[static_cast<size_t>(i)];
    GameObject* step = Fill(*steps, "Step" + std::to_string(i));
    GameObject* art = Rect(*step, "Art", {0.5f, 0.5f}, kArtCentre, kArtSize);
    page.art(*art);
    SpanWidth(Label(*step, "Title", page.title, 64, {0, kTitleY}, {880, 90}, kText, true)->gameObject(), kTextMargin);
    SpanWidth(Label(*step, "Body", page.body, 44, {0, kBodyY}, {840, kBodyHeight}, kMuted, true)->gameObject(),
              kTextMargin);
    step->SetActive(false);

    const float x = 60.0f * (static_cast<float>(i) - static_cast<float>(count - 1) / 2);
    engine::ui::Image* dot = Box(*dots, "Point" + std::to_string(i), {x, 0}, {28, 28}, kSlate);
    Box(dot->gameObject(), "Tick", {0, 0}, {28, 28}, kAccent)->gameObject().SetActive(false);
    tutorial->Points.push_back(dot);

    const bool first = i == 0;
    const bool last = i == count - 1;
    engine::ui::Button* left = Button(
        *buttons, "Step" + std::to_string(i) + (first ? "Skip" : "Back"), first ? "Skip" : "Back", {0, kButtonsY},
        {390, kTouchTarget}, kSlate,
        [self, first] {
          if (first)
            TutorialController::CompleteTutorial();
          else if (TutorialController* live = self.get())
            live->PreviousStep();
        },
        true);
    engine::ui::Button* right = Button(
        *buttons, "Step" + std::to_string(i) + "Next", last ? "Got it!" : "Next", {0, kButtonsY}, {390, kTouchTarget},
        kAccent,
        [self] {
          if (TutorialController* live = self.get()) live->NextStep();
        },
        true);
    HalfWidth(left->gameObject(), true);
    HalfWidth(right->gameObject(), false);
    left->gameObject().SetActive(false);
    right->gameObject().SetActive(false);
    tutorial->AllButtons.push_back(left);
    tutorial->AllButtons.push_back(right);
    tutorial->Steps.push_back({step, {left, right}});
  }
}

}  // namespace

std::shared_ptr<engine::Template> MakeTutorialTemplate() {
  return std::make_shared<engine::Template>("Tutorial", BuildTutorial);
}

void RegisterTutorialTemplate(engine::World& world) {
  world.resources().Add<engine::Template>(TutorialController::kTemplatePath, MakeTutorialTemplate());
}

}  // namespace content
