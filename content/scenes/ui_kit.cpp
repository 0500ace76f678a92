/*
 * Builds the UI pieces that the scenes are assembled from, from bare rectangles up to whole
 * windows and drawn line art. Canvas makes a root, Rect and Fill make placed or stretched
 * children, and Box and Backdrop put an Image on those; the larger builders are made of these
 * calls. Children draw in the order they are created, so the order of calls inside a builder is
 * also its layering. Click handlers hold an engine::Ref and test it on each press, since the
 * object may be gone by then. The sprites live in function-local statics, made on first use and
 * then shared.
 */
#include "scenes/ui_kit.h"

#include <algorithm>
#include <cmath>

#include "audio/multi_language_text.h"
#include "audio/ui_button.h"
#include "engine/det_math.h"
#include "engine/render.h"
#include "engine/texture_cells.h"
#include "toolkit/my_panel_tween.h"

namespace content::ui_kit {

using engine::GameObject;
using engine::Vec2;

namespace {

constexpr int kArtSize = 256;  // texture pixels of the round line art; drawn scaled

// White art tinted by each image's colour; made once and shared by every screen.
std::shared_ptr<const engine::ui::Sprite> DiscSprite() {
  static const auto sprite =
      engine::ui::MakeSprite("Disc", engine::textures::FilledCircle(kArtSize, engine::Color::White()));
  return sprite;
}

/// A white ring whose width is this share of its radius, antialiased over a pixel on both edges.
std::shared_ptr<const engine::ui::Sprite> RingSprite(float width) {
  auto texture = std::make_shared<engine::Texture>(kArtSize, kArtSize);
  // The radius stops one pixel short of the texture's edge to leave room for the soft rim. With a
  // width of 0.035, outer is 127 and inner about 122.6, so the line is some 4.4 pixels wide.
  const float centre = kArtSize / 2.0f, outer = centre - 1, inner = outer * (1 - width);
  for (int y = 0; y < kArtSize; ++y) {
    for (int x = 0; x < kArtSize; ++x) {
      const float d = std::hypot(static_cast<float>(x) + 0.5f - centre, static_cast<float>(y) + 0.5f - centre);
      // The first factor fades out across the outer edge, the second across the inner one. A pixel
      // centre exactly on an edge gets half alpha: at d = 127 the first factor is 0.5, at 126.5 it
      // is 1 and at 127.5 it is 0.
      const float alpha = std::clamp(outer - d + 0.5f, 0.0f, 1.0f) * std::clamp(d - inner + 0.5f, 0.0f, 1.0f);
      texture->SetPixel(x, y, {1, 1, 1, alpha});
    }
  }
  return engine::ui::MakeSprite("Ring", std::move(texture));
}

engine::ui::Image* Round(GameObject& parent, const std::string& name, Vec2 position, float size, engine::Color color,
                         std::shared_ptr<const engine::ui::Sprite> sprite) {
  engine::ui::Image* image = Box(parent, name, position, {size, size}, color);
  image->sprite = std::move(sprite);
  return image;
}

}  // namespace

GameObject* Canvas(engine::World& world, const std::string& name, int sortingOrder) {
  GameObject* root = engine::ui::CreateUIObject(world, name);
  root->AddComponent<engine::ui::Canvas>()->sortingOrder = sortingOrder;
  // Sits on the root itself because callers fetch it from the returned object, as the main menu
  // does for its UIGraphicRaycaster.
  root->AddComponent<engine::ui::GraphicRaycaster>();
  return root;
}

GameObject* Rect(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size) {
  GameObject* go = engine::ui::CreateUIObject(parent.world(), name, &parent.transform());
  engine::ui::RectTransformOf(*go).Place(anchor, position, size);
  return go;
}

GameObject* Fill(GameObject& parent, const std::string& name) {
  GameObject* go = engine::ui::CreateUIObject(parent.world(), name, &parent.transform());
  engine::ui::RectTransformOf(*go).Stretch();
  return go;
}

engine::ui::Image* Box(GameObject& parent, const std::string& name, Vec2 position, Vec2 size, engine::Color color,
                       Vec2 anchor) {
  auto* image = Rect(parent, name, anchor, position, size)->AddComponent<engine::ui::Image>();
  image->color = color;
  image->raycastTarget = false;  // decoration never swallows a touch meant for a button
  return image;
}

// Unlike Box, this leaves raycastTarget at the Image's default, so a backdrop can hold back
// touches from what lies under it. Purely decorative callers, such as ShellScenery, turn it off
// themselves.
engine::ui::Image* Backdrop(GameObject& parent, const std::string& name, engine::Color color) {
  auto* image = Fill(parent, name)->AddComponent<engine::ui::Image>();
  image->color = color;
  return image;
}

// Replaces the horizontal placement only; vertical position and height stay as they were. Call it
// after the object has been placed, since a later Place would set the width again.
void SpanWidth(GameObject& go, float margin) {
  engine::ui::RectTransform& rt = engine::ui::RectTransformOf(go);
  rt.anchorMin.x = 0;
  rt.anchorMax.x = 1;
  rt.pivot.x = 0.5f;
  rt.anchoredPosition.x = 0;
  // With the anchors on the parent's two sides, sizeDelta is the difference from the parent's
  // width: a margin of 48 in a parent 1080 wide gives 1080 - 96 = 984.
  rt.sizeDelta.x = -2 * margin;
}

namespace {

engine::ui::Text* AddText(GameObject& go, const std::string& text, int fontSize, engine::Color color,
                          bool translateLater) {
  auto* label = go.AddComponent<engine::ui::Text>();
  label->text = text;
  label->richText = false;
  label->fontSize = fontSize;
  // German and Russian run a third longer than English: the longest words shrink rather than spill.
  label->bestFit = true;
  // Keeps the minimum from exceeding the maximum when a caller asks for a font smaller than
  // kMinTextSize.
  label->bestFitMinSize = std::min(kMinTextSize, fontSize);
  label->bestFitMaxSize = fontSize;
  label->color = color;
  label->alignment = engine::ui::TextAnchor::MiddleCenter;
  label->raycastTarget = false;
  // Added last, when the Text with its English wording is already on the object.
  if (translateLater) go.AddComponent<MultiLanguageText>();
  return label;
}

}  // namespace

engine::ui::Text* Label(GameObject& parent, const std::string& name, const std::string& text, int fontSize,
                        Vec2 position, Vec2 size, engine::Color color, bool translateLater) {
  return AddText(*Rect(parent, name, {0.5f, 0.5f}, position, size), text, fontSize, color, translateLater);
}

engine::ui::Button* Button(GameObject& parent, const std::string& name, const std::string& label, Vec2 position,
                           Vec2 size, engine::Color color, std::function<void()> onClick, bool translateLater,
                           int fontSize) {
  GameObject* go = Rect(parent, name, {0.5f, 0.5f}, position, size);
  // Made directly rather than through Box, which would switch raycastTarget off; the face is the
  // part that has to receive the press. The lip and the label above it both let touches through.
  auto* face = go->AddComponent<engine::ui::Image>();
  face->color = color;
  auto* button = go->AddComponent<engine::ui::Button>();
  button->targetGraphic = face;
  // An empty handler is not subscribed, because calling an empty std::function throws.
  if (onClick) button->onClick.Subscribe(std::move(onClick));
  go->AddComponent<UIButton>();
  // A darker lip along the bottom edge gives the flat face some depth.
  GameObject& lip =
      Box(*go, "Lip", {0, 0}, {size.x, 10}, {color.r * 0.6f, color.g * 0.6f, color.b * 0.6f, 1}, {0.5f, 0})
          ->gameObject();
  // Makes the lip follow the face, so a button resized later, like the tutorial's half-width ones,
  // keeps a lip of the right width.
  SpanWidth(lip, 0);
  // The label follows the face when a screen resizes the button, and keeps off its edges.
  GameObject* text = Fill(*go, "Label");
  engine::ui::RectTransformOf(*text).Stretch(28, 14, 28, 6);
  AddText(*text, label, fontSize, kText, translateLater);
  return button;
}

SettingsSwitch* Switch(GameObject& parent, const std::string& name, SettingsSwitch::Action type, Vec2 position) {
  const Vec2 trackSize{200, 84};
  constexpr float kKnob = 68;
  constexpr float kInset = (84 - kKnob) / 2;  // knob to track edge, all round
  // The whole touch area answers; the track inside it is the part that is drawn.
  GameObject* go = Rect(parent, name, {0.5f, 0.5f}, position, {std::max(trackSize.x, kTouchTarget), kTouchTarget});
  auto* area = go->AddComponent<engine::ui::Image>();
  // Invisible, but still there to be touched. The button's targetGraphic is the track, so press
  // feedback shows on the visible part.
  area->color = engine::Color::Clear();
  engine::ui::Image* track = Box(*go, "Track", {0, 0}, trackSize, kSlate);
  auto* button = go->AddComponent<engine::ui::Button>();
  button->targetGraphic = track;

  GameObject* sliderObject = Fill(track->gameObject(), "Slider");
  auto* slider = sliderObject->AddComponent<engine::ui::Slider>();
  // Only the switch's own press changes it; the slider just shows the state.
  slider->interactable = false;
  slider->disabledColor = engine::Color::White();
  GameObject* fillArea = Fill(*sliderObject, "Fill Area");
  auto* fill = Fill(*fillArea, "Fill")->AddComponent<engine::ui::Image>();
  fill->color = kGreen;
  fill->raycastTarget = false;
  slider->fillRect = fill->rectTransform();
  // The knob's centre travels between half a knob in from either end, so the whole knob stays
  // on the track at both values.
  GameObject* slideArea = Fill(*sliderObject, "Handle Slide Area");
  // Each end is inset by 8 + 34 = 42, so on the 200-wide track the knob's centre runs from 42 to
  // 158 and its edges stay between 8 and 192.
  engine::ui::RectTransformOf(*slideArea).Stretch(kInset + kKnob / 2, kInset, kInset + kKnob / 2, kInset);
  GameObject* handleObject = Rect(*slideArea, "Handle", {0.5f, 0.5f}, {0, 0}, {kKnob, 0});
  auto* handle = handleObject->AddComponent<engine::ui::Image>();
  handle->color = kText;
  handle->raycastTarget = false;
  slider->handleRect = handle->rectTransform();
  slider->targetGraphic = handle;

  auto* toggle = go->AddComponent<SettingsSwitch>();
  toggle->ControllingSlider = slider;
  toggle->SwitchType = type;
  engine::Ref<SettingsSwitch> ref = toggle;
  button->onClick.Subscribe([ref] {
    if (SettingsSwitch* live = ref.get()) live->Switch();
  });
  go->AddComponent<UIButton>();
  return toggle;
}

// ---------------------------------------------------------------- windows

engine::ui::Image* Plate(GameObject& parent, const std::string& name, Vec2 position, Vec2 size, engine::Color color,
                         Vec2 anchor) {
  static const auto sprite =
      engine::ui::MakeSprite("Plate", engine::textures::RoundedRect(kArtSize, kArtSize, kArtSize * 0.22f,
                                                                    engine::Color::White()));
  engine::ui::Image* plate = Box(parent, name, position, size, color, anchor);
  plate->sprite = sprite;
  return plate;
}

namespace {

/// Shows a window together with its popping panel: showing the window shows the panel (which
/// pops open), and once the panel has hidden itself after closing, the window hides too.
class WindowWithPanel : public engine::Component {
 public:
  engine::Ref<GameObject> panel;

 protected:
  // Must reactivate the panel on every showing: it is still inactive from the last close, and
  // Update would otherwise hide the window again at once.
  void OnEnable() override {
    if (GameObject* p = panel.get()) p->SetActive(true);
  }
  void Update() override {
    // Polls the panel, so the window stays up, dimming included, for as long as the panel is still
    // closing. If the panel no longer exists, the window is left as it is.
    if (GameObject* p = panel.get(); p && !p->activeSelf()) gameObject().SetActive(false);
  }
};

}  // namespace

// Returns the window still active; a caller that wants it to start closed hides root when the
// contents are built, as SettingsWindow does.
Window PopWindow(GameObject& parent, const std::string& name, float margin, float height) {
  GameObject* window = Fill(parent, name);
  // On the root rather than the panel, so that the dimming and the panel fade together.
  auto* group = window->AddComponent<engine::ui::CanvasGroup>();
  Backdrop(*window, "Dim", {0, 0, 0, 0.6f});
  engine::ui::Image* panel = Box(*window, "Panel", {0, 0}, {860, height}, kPanel);
  panel->raycastTarget = true;  // touches on the panel stay in the window
  // Overrides the width of 860 given above; only the height is fixed.
  SpanWidth(panel->gameObject(), margin);
  auto* tween = panel->gameObject().AddComponent<myPanelTween>();
  tween->_canvasGroup = group;
  window->AddComponent<WindowWithPanel>()->panel = &panel->gameObject();
  return {window, &panel->gameObject(), tween};
}

engine::ui::Button* CloseButton(GameObject& body, const std::string& name, const std::string& label, float y,
                                myPanelTween* tween, std::function<void()> then, bool translateLater,
                                engine::Color color) {
  engine::Ref<myPanelTween> closer = tween;
  return Button(
      body, name, label, {0, y}, {420, kTouchTarget}, color,
      [closer, then] {
        if (myPanelTween* live = closer.get()) live->OnClose.Invoke();
        // Runs in the same press, right after OnClose is invoked, and does not wait for the window
        // to hide, which WindowWithPanel does in a later Update. It also runs when the tween is
        // already gone.
        if (then) then();
      },
      translateLater);
}

GameObject* SettingsWindow(GameObject& canvas, std::function<void()> onClose) {
  const Window window = PopWindow(canvas, "SettingsWindow", 90, 900);
  GameObject& body = *window.panel;
  SpanWidth(Label(body, "Header", "Settings", 64, {0, 340}, {760, 100}, kAccent)->gameObject(), 40);

  struct Row {
    const char* name;
    const char* label;
    SettingsSwitch::Action type;
    float y;
  };
  for (const Row& row : {Row{"Music", "Music", SettingsSwitch::Action::Music, 160},
                         Row{"Sound", "Sound", SettingsSwitch::Action::Sound, 10},
                         Row{"Haptic", "Haptics", SettingsSwitch::Action::Haptic, -140}}) {
    // The label from the panel's left edge, the switch against its right one.
    engine::ui::Text* label = Label(body, std::string(row.name) + "Label", row.label, 56, {0, 0}, {0, 0});
    label->alignment = engine::ui::TextAnchor::MiddleLeft;
    // Replaces the zero position and size given to Label, which anchors at the centre. The switch
    // below is moved in the same way.
    engine::ui::RectTransformOf(label->gameObject()).Place({0, 0.5f}, {60, row.y}, {400, 90});
    SettingsSwitch* toggle = Switch(body, std::string(row.name) + "Switch", row.type, {0, 0});
    engine::ui::RectTransformOf(toggle->gameObject()).Place({1, 0.5f}, {-60, row.y}, {200, kTouchTarget});
  }

  CloseButton(body, "Close", "Close", -330, window.tween, std::move(onClose));
  // Starts closed. Setting the root active later is enough to open it, since that brings the panel
  // back through WindowWithPanel.
  window.root->SetActive(false);
  return window.root;
}

// ---------------------------------------------------------------- line art

GameObject* Frame(GameObject& parent, const std::string& name, Vec2 position, float size, float thickness,
                  engine::Color color) {
  GameObject* go = Rect(parent, name, {0.5f, 0.5f}, position, {size, size});
  // Centres each bar half a thickness inside the edge, so the frame's outside measures exactly
  // size: for 110 and 5, half is 52.5 and the bars cover 50 to 55.
  const float half = (size - thickness) / 2;
  Box(*go, "Top", {0, half}, {size, thickness}, color);
  Box(*go, "Bottom", {0, -half}, {size, thickness}, color);
  Box(*go, "Left", {-half, 0}, {thickness, size}, color);
  Box(*go, "Right", {half, 0}, {thickness, size}, color);
  return go;
}

GameObject* Reticle(GameObject& parent, const std::string& name, Vec2 position, float size, engine::Color color) {
  GameObject* go = Rect(parent, name, {0.5f, 0.5f}, position, {size, size});
  // Scales with the sight but never goes below 3 units, a floor that applies to sizes under 200.
  const float line = std::max(3.0f, size * 0.015f);
  // The ring widths are shares of each ring's own radius, so the smaller ring needs the larger
  // share to look alike: at size 240 the lines come out about 4.2 and 3.2 units wide. Kept static
  // because RingSprite draws a new texture on every call.
  static const auto outerRing = RingSprite(0.035f);
  static const auto innerRing = RingSprite(0.06f);
  Round(*go, "Outer", {0, 0}, size, color, outerRing);
  Round(*go, "Inner", {0, 0}, size * 0.45f, color, innerRing);
  const float arm = size * 0.3f;
  const float gap = size * 0.08f;
  // The distance from the centre to an arm's middle. At size 240 the arm is 72 long and reach is
  // 55.2, so it covers 19.2 to 91.2: clear of the dot, across the inner ring at 54 and short of
  // the outer one at 120.
  const float reach = gap + arm / 2;
  Box(*go, "ArmLeft", {-reach, 0}, {arm, line}, color);
  Box(*go, "ArmRight", {reach, 0}, {arm, line}, color);
  Box(*go, "ArmUp", {0, reach}, {line, arm}, color);
  Box(*go, "ArmDown", {0, -reach}, {line, arm}, color);
  // Drawn last to lie on top, and red whatever colour the sight has.
  Round(*go, "Dot", {0, 0}, line * 2.5f, kRed, DiscSprite());
  return go;
}

GameObject* Target(GameObject& parent, const std::string& name, Vec2 position, float size) {
  GameObject* go = Rect(parent, name, {0.5f, 0.5f}, position, {size, size});
  const engine::Color rings[] = {kText, kRed, kText, kRed, kAccent};
  // Full discs, largest first, each covering the middle of the one before, so only a band of each
  // shows. For size 200 the diameters are 200, 164, 128, 92 and 56, leaving bands 18 wide; the
  // reverse order would hide all but the biggest.
  for (int i = 0; i < 5; ++i) {
    const float s = size * (1.0f - 0.18f * static_cast<float>(i));
    Round(*go, "Ring" + std::to_string(i), {0, 0}, s, rings[i], DiscSprite());
  }
  return go;
}

// Drawn pointing along +x and then turned as a whole, so 0 points right and 90 points up.
GameObject* Arrow(GameObject& parent, const std::string& name, Vec2 position, float length, float angleDegrees,
                  engine::Color color) {
  GameObject* go = Rect(parent, name, {0.5f, 0.5f}, position, {length, length * 0.3f});
  go->transform().SetLocalEulerAngles({0, 0, angleDegrees});
  const float thickness = std::max(8.0f, length * 0.07f);
  // Starts at the tail and ends one thickness short of the tip, so its square end does not stick
  // out between the barbs.
  Box(*go, "Shaft", {-thickness * 0.5f, 0}, {length - thickness, thickness}, color);
  const float head = length * 0.28f;
  for (float turn : {35.0f, -35.0f}) {
    engine::ui::Image* barb =
        Box(*go, turn > 0 ? "BarbUp" : "BarbDown", {length / 2 - head * 0.45f, 0}, {head, thickness}, color);
    barb->transform().SetLocalEulerAngles({0, 0, 180 - turn});
    // Rotate about the arrow's tip: shift each barb half its length back along its own direction.
    const float rad = glm::radians(turn);
    // Replaces the position passed to Box. For length 110 and turn 35, head is 30.8 and the barb's
    // centre lands at about (42.4, 8.8), with its far end on the tip at (55, 0); turn -35 mirrors
    // it below.
    barb->rectTransform()->anchoredPosition = {length / 2 - engine::dmath::Cos(rad) * head / 2,
                                               engine::dmath::Sin(rad) * head / 2};
  }
  return go;
}

}  // namespace content::ui_kit
