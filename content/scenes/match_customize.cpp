#include "scenes/match_customize.h"

#include <memory>
#include <string>
#include <vector>

#include "art/customize_art.h"
#include "art/meshes.h"
#include "art/rifles.h"
#include "art/sights.h"
#include "audio/sound_manager.h"
#include "audio/ui_button.h"
#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/particles.h"
#include "engine/render.h"
#include "engine/resources.h"
#include "engine/texture_cells.h"
#include "engine/ui.h"
#include "match/magistrate.h"
#include "scenes/match_arms.h"
#include "scenes/match_hud.h"
#include "scenes/ui_kit.h"
#include "shooting/shooting_player_controller.h"
#include "toolkit/my_panel_tween.h"

namespace content {
namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using engine::ui::RectTransformOf;
using namespace ui_kit;

/// Where the room stands: far below the range, out of every other camera's reach.
constexpr Vec3 kRoomPosition{0, -1000, 0};
/// The room camera looks down on the turntable by this much, degrees.
constexpr float kCameraPitch = 10;
/// Turntable centre from the camera along its view, world units: the longest rifle (1.35) spans
/// about seven tenths of the picture's width, over the browse arrows at the turntable's sides.
constexpr float kStageDistance = 2.3f;
/// The rifles' bore stands this much above the picture's centre, so the turntable under them
/// fits the picture too.
constexpr float kStageRaise = 0.08f;
/// The rifles stand a little turned, muzzle away, so the display reads as solid from the start.
constexpr float kModelYaw = -20;
/// How far a display slides in from or out to the side, world units (clear of the picture).
constexpr float kSlide = 1.8f;
constexpr float kSlideSeconds = 0.45f;

/// How each rifle and red dot unlocks, in words; index = the saved number.
const char* const kWeaponLockTexts[] = {"Opened on Start.",          "Follow us to unlock",
                                        "Fire 5 shots at x1.4",      "Hit the 10 ring 4 times",
                                        "Fire 5 shots with No wind", "Play 5 cash tournaments"};
const char* const kRedDotLockTexts[] = {"Opened on Start.", "Miss a shot", "Win Max zoom 5 times"};

/// The display's background is the panel's own colour, so the rifle stands on the panel itself.
constexpr engine::Color kDisplayBackground = kPanel;
constexpr engine::Color kArrowFace{0.29f, 0.35f, 0.42f, 0.85f};
/// The red dots' open buttons: a green dark enough for white text to read on it.
constexpr engine::Color kOpenGreen{0.14f, 0.50f, 0.27f, 1};

// ---------------------------------------------------------------- scene wiring components

/// Names the rifle the window shows; a LiveTranslation after it on the same object translates it.
class WeaponNameCaption : public engine::Component {
 public:
  engine::Ref<CustomizeController> controller;
  engine::Ref<engine::ui::Text> text;

 protected:
  void LateUpdate() override {
    CustomizeController* c = controller.get();
    engine::ui::Text* t = text.get();
    if (!c || !t || c->SelectedWeaponN == shown_) return;
    shown_ = c->SelectedWeaponN;
    const std::vector<RifleDef>& rifles = MatchRifles();
    t->text = shown_ >= 0 && shown_ < static_cast<int>(rifles.size()) ? rifles[static_cast<size_t>(shown_)].name : "";
  }

 private:
  int shown_ = -1;
};

/// A row of small discs over the display, one per rifle, the shown one lit: where in the list the
/// player is.
class WeaponPips : public engine::Component {
 public:
  engine::Ref<CustomizeController> controller;
  std::vector<engine::Ref<engine::ui::Image>> pips;

 protected:
  void LateUpdate() override {
    const CustomizeController* c = controller.get();
    if (!c) return;
    for (size_t i = 0; i < pips.size(); ++i)
      if (engine::ui::Image* pip = pips[i].get())
        pip->color = static_cast<int>(i) == c->SelectedWeaponN ? kAccent : kSlate;
  }
};

/// Once the window's panel has popped out and hidden itself, closes the room through the referee
/// (which re-arms the shooter and resumes the match).
class CustomizeRoomCloser : public engine::Component {
 public:
  engine::Ref<GameObject> window, panel;

 protected:
  void Update() override {
    GameObject* w = window.get();
    GameObject* p = panel.get();
    if (!w || !p || (w->activeSelf() && p->activeSelf())) return;
    Magistrate* referee = Magistrate::Instance.get();
    if (referee && !referee->GameEnded())
      referee->OpenCustomize(false);
    else
      gameObject().SetActive(false);  // the referee ignores windows once the match is over
  }
};

// ---------------------------------------------------------------- the display

void AddOpenEffect(GameObject& root) {
  GameObject* holder = root.world().CreateObject("OpenEffect", &root.transform());
  auto* sparks = holder->AddComponent<engine::ParticleSystem>();
  sparks->playOnAwake = false;
  sparks->duration = 0.25f;
  sparks->bursts = {{0, 70}, {0.12f, 30}};
  sparks->startLifetime = {0.6f, 1.4f};
  sparks->startSpeed = {0.15f, 0.8f};
  sparks->startSize = {0.02f, 0.055f};
  sparks->startColor = {1, 0.8f, 0.38f, 1};
  sparks->coneAngle = 180;
  sparks->shapeRadius = 0.4f;
  sparks->drag = 1.2f;
  sparks->gravity = {0, 0.15f, 0};
  sparks->endSizeFactor = 0.3f;
  sparks->colorOverLifetime = engine::ColorOverLife({1, 1, 1, 1}, {1, 0.5f, 0.2f, 0});
  // A soft glow that swells behind the rifle as it takes its colours.
  GameObject* glowObject = root.world().CreateObject("Glow", &holder->transform());
  glowObject->transform().SetLocalPosition({0, 0, 0.3f});
  auto* glow = glowObject->AddComponent<engine::ParticleSystem>();
  glow->playOnAwake = false;
  glow->duration = 0.1f;
  glow->bursts = {{0, 3}};
  glow->startLifetime = {1.2f, 1.6f};
  glow->startSpeed = 0.0f;
  // Kept inside the picture's height (about 1 unit at the turntable), so no edge of it shows.
  glow->startSize = {0.45f, 0.55f};
  glow->startColor = {1, 0.7f, 0.3f, 0.35f};
  glow->endSizeFactor = 1.5f;
  glow->colorOverLifetime = engine::ColorOverLife::FadeOut();
}

}  // namespace

engine::TemplateRef WeaponChoiceTemplate() {
  static const engine::TemplateRef display = engine::MakeTemplate("WeaponChoice", [](GameObject& root) {
    engine::World& world = root.world();
    auto* clips = root.AddComponent<engine::ClipPlayer>();
    clips->playAutomatically = false;
    clips->unscaledTime = true;
    const Vec3 centre(0), left(-kSlide, 0, 0), right(kSlide, 0, 0);
    clips->AddClip(engine::clips::Slide("WeaponChoiceOpenLeft", left, centre, kSlideSeconds));
    clips->AddClip(engine::clips::Slide("WeaponChoiceOpenRight", right, centre, kSlideSeconds));
    clips->AddClip(engine::clips::Slide("WeaponChoiceCloseLeft", centre, left, kSlideSeconds));
    clips->AddClip(engine::clips::Slide("WeaponChoiceCloseRight", centre, right, kSlideSeconds));

    GameObject* models = world.CreateObject("Model", &root.transform());
    models->transform().SetLocalEulerAngles({0, kModelYaw, 0});
    const std::vector<RifleDef>& rifles = MatchRifles();
    for (size_t i = 0; i < rifles.size(); ++i) {
      GameObject* weapon = world.CreateObject("Weapon" + std::to_string(i), &models->transform());
      const art::RifleParts parts = art::BuildRifle(world, *weapon, rifles[i].style);
      // Side-on with the muzzle to the right (the bore's +z turned to +x), the rifle's middle on
      // the turntable's axis so it turns in place.
      const float muzzleZ = parts.muzzle ? parts.muzzle->transform().localPosition().z : 0;
      const float middle = muzzleZ - parts.length / 2;
      weapon->transform().SetLocalEulerAngles({0, 90, 0});
      weapon->transform().SetLocalPosition({-middle, 0, 0});
      GameObject* dots = world.CreateObject("RedDot", &weapon->transform());
      if (parts.redDotMount) dots->transform().SetLocalPosition(parts.redDotMount->transform().localPosition());
      for (int style = 0; style < art::kSightStyles; ++style) {
        GameObject* sight = world.CreateObject(art::SightStyleName(style), &dots->transform());
        const art::SightParts sightParts = art::BuildSight(world, *sight, style);
        // Without the range behind it the lens would show plain white: tinted glass instead.
        if (engine::MeshRenderer* lens = sightParts.lens.get())
          if (lens->sharedMaterial) lens->sharedMaterial->color = {0.16f, 0.24f, 0.32f, 1};
      }
    }

    // The turntable the rifles stand over.
    art::MeshBuilder table;
    table.SetColor({0.16f, 0.20f, 0.25f, 1}).Cylinder({0, -0.30f, 0}, {0, -0.24f, 0}, 0.5f, 48);
    table.SetColor({0.09f, 0.12f, 0.15f, 1}).Cylinder({0, -0.34f, 0}, {0, -0.30f, 0}, 0.54f, 48);
    art::MeshObject(world, "Turntable", table.Build("Turntable"),
                    art::MetalMaterial("Turntable", engine::Color::White(), 0.4f), Vec3(0), &root.transform())
        ->GetComponent<engine::MeshRenderer>()
        ->sharedMaterial->vertexColors = true;
    AddOpenEffect(root);
    root.SetLayerRecursively(kCustomizeLayer);
  });
  return display;
}

namespace {

/// A button whose face is a picture (the red-dot buttons): the Image on its own object shows the
/// sprite, sized to it.
engine::ui::Button* PictureButton(GameObject& parent, const std::string& name, Vec2 position,
                                  std::shared_ptr<const engine::ui::Sprite> sprite, std::function<void()> onClick) {
  GameObject* go = Rect(parent, name, {0.5f, 0.5f}, position, sprite->size());
  auto* face = go->AddComponent<engine::ui::Image>();
  face->sprite = std::move(sprite);
  auto* button = go->AddComponent<engine::ui::Button>();
  button->targetGraphic = face;
  button->onClick.Subscribe(std::move(onClick));
  go->AddComponent<UIButton>();
  return button;
}

engine::ui::Image* Picture(GameObject& parent, const std::string& name, Vec2 position, Vec2 size, engine::Color color,
                           std::shared_ptr<const engine::ui::Sprite> sprite) {
  engine::ui::Image* image = Box(parent, name, position, size, color);
  image->sprite = std::move(sprite);
  return image;
}

/// The match screen's button: a small rifle drawn from bars, and the novelty marker on its corner.
GameObject* OpenButton(GameObject& canvas, std::function<void()> onClick, GameObject*& signal) {
  engine::ui::Button* button =
      Button(canvas, "CustomizeButton", "", {0, 0}, {kTouchTarget, kTouchTarget}, kSlate, std::move(onClick));
  GameObject& go = button->gameObject();
  // Under the pause button, between the shots and the wind plates, above the status line.
  RectTransformOf(go).Place({0.5f, 1}, {0, -216}, {kTouchTarget, kTouchTarget});
  GameObject* glyph = Rect(go, "Glyph", {0.5f, 0.5f}, {0, 6}, {100, 60});
  Box(*glyph, "Barrel", {22, 4}, {56, 7}, kText);
  Box(*glyph, "Body", {-8, 0}, {40, 16}, kText);
  Box(*glyph, "Stock", {-36, -6}, {26, 22}, kText);
  Box(*glyph, "Scope", {-4, 16}, {34, 11}, kText);
  Box(*glyph, "Grip", {-16, -15}, {10, 18}, kText);
  engine::ui::Image* marker = Picture(go, "CustomizeSignal", {54, 54}, {44, 44}, kRed, nullptr);
  marker->sprite = engine::ui::MakeSprite("Signal", engine::textures::FilledCircle(64, engine::Color::White()));
  Picture(marker->gameObject(), "Spark", {0, 0}, {16, 16}, kText, marker->sprite);
  auto* pulse = marker->gameObject().AddComponent<engine::ClipPlayer>();
  pulse->unscaledTime = true;
  pulse->AddClip(engine::clips::Pulse("Pulse", 0.18f, 1.1f, engine::ClipWrap::Loop));
  marker->gameObject().SetActive(false);  // the referee's novelty check at match start decides
  signal = &marker->gameObject();
  return &go;
}

}  // namespace

CustomizeHud BuildCustomize(engine::World& world, GameObject& matchCanvas, Magistrate& referee) {
  CustomizeHud hud;

  // The room: its camera draws the display into a texture; hidden until the window opens, and
  // hidden before anything is built under it, so nothing in it wakes at build time.
  GameObject* room = world.CreateObject("CustomizeRoom");
  room->SetActive(false);
  room->transform().SetPosition(kRoomPosition);
  room->transform().SetLocalEulerAngles({kCameraPitch, 0, 0});
  auto picture = std::make_shared<engine::RenderTexture>(kDisplayTextureWidth, kDisplayTextureHeight);
  auto* camera = room->AddComponent<engine::Camera>();
  camera->fieldOfView = 26;
  camera->nearClipPlane = 0.05f;
  camera->farClipPlane = 12;
  camera->depth = -5;
  camera->backgroundColor = kDisplayBackground;
  camera->cullingMask = 1u << kCustomizeLayer;
  camera->targetTexture = picture;
  GameObject* stage = world.CreateObject("WeaponChoiceParent", &room->transform());
  stage->transform().SetLocalPosition({0, kStageRaise, kStageDistance});
  stage->transform().SetLocalEulerAngles({-kCameraPitch, 0, 0});  // the turntable's axis stands upright
  hud.room = room;
  hud.camera = camera;

  // The window, on a canvas of its own above the match screen (which the referee hides).
  GameObject* canvas = Canvas(world, "CustomizeCanvas", 5);
  canvas->transform().SetParent(&room->transform(), false);
  const Window window = PopWindow(*canvas, "CustomizeWindow", 48, 1760);
  GameObject& body = *window.panel;
  auto* controller = window.root->AddComponent<CustomizeController>();
  controller->WeaponChoicePref = WeaponChoiceTemplate();
  controller->WeaponChoiceParent = stage;
  hud.window = window.root;
  hud.controller = controller;
  engine::Ref<CustomizeController> ctrl = controller;
  engine::Ref<myPanelTween> tween = window.tween;
  // An opening is a small prize: it rings; a browse swishes the display aside.
  const std::shared_ptr<engine::AudioClip> opened = world.resources().Load<engine::AudioClip>("Sound/Collect");
  const std::shared_ptr<engine::AudioClip> swish = world.resources().Load<engine::AudioClip>("Sound/Swoosh");
  auto close = [tween] {
    if (myPanelTween* live = tween.get()) live->OnClose.Invoke();
  };

  SpanWidth(Label(body, "Header", "Customise", 80, {0, 800}, {760, 100}, kAccent)->gameObject(), 40);
  engine::ui::Text* name = Label(body, "WeaponName", "", 52, {0, 712}, {600, 70}, kText);
  name->fontStyle = engine::ui::Text::FontStyle::Bold;
  auto* caption = name->gameObject().AddComponent<WeaponNameCaption>();
  caption->controller = controller;
  caption->text = name;
  name->gameObject().AddComponent<LiveTranslation>();

  // The display: the room camera's picture, with the browse arrows low on its sides, beside the
  // turntable and under the rifle's ends.
  engine::ui::Image* display = Picture(body, "WeaponDisplay", {0, 415}, {800, 480}, engine::Color::White(),
                                       engine::ui::MakeSprite("WeaponDisplay", picture));
  hud.display = display;
  for (bool next : {false, true}) {
    engine::ui::Button* arrow = Button(display->gameObject(), next ? "NextWeapon" : "PreviousWeapon", "",
                                       {next ? 324.0f : -324.0f, -130}, {kTouchTarget, kTouchTarget}, kArrowFace,
                                       [ctrl, next, swish] {
                                         CustomizeController* live = ctrl.get();
                                         if (!live) return;
                                         next ? live->NextWeapon() : live->PreviousWeapon();
                                         SoundManager::PlayPlayerSound(swish);
                                       });
    Picture(arrow->gameObject(), "Chevron", {0, 4}, {48, 72}, kText, art::ChevronSprite(next));
  }

  auto* pips = display->gameObject().AddComponent<WeaponPips>();
  pips->controller = controller;
  const auto disc = engine::ui::MakeSprite("Pip", engine::textures::FilledCircle(32, engine::Color::White()));
  const int count = static_cast<int>(MatchRifles().size());
  for (int i = 0; i < count; ++i) {
    const float x = 36.0f * (static_cast<float>(i) - static_cast<float>(count - 1) / 2);
    pips->pips.emplace_back(
        Picture(display->gameObject(), "Pip" + std::to_string(i), {x, 212}, {18, 18}, kSlate, disc));
  }

  // How the shown rifle unlocks (while it is closed).
  GameObject* lockTexts = Rect(body, "LockedTexts", {0.5f, 0.5f}, {0, 110}, {780, 84});
  SpanWidth(*lockTexts, 60);
  for (size_t i = 0; i < MatchRifles().size(); ++i) {
    const char* text = i < std::size(kWeaponLockTexts) ? kWeaponLockTexts[i] : kWeaponLockTexts[0];
    engine::ui::Text* line = Label(*lockTexts, "LockedText" + std::to_string(i), text, 44, {0, 0}, {0, 0}, kMuted);
    RectTransformOf(line->gameObject()).Stretch();
    controller->WeaponsInfo.push_back({line});
  }
  controller->LockedTextsParent = lockTexts;

  // One of three in the action row: choose an open rifle, open an openable one, or the padlock (or,
  // for rifle 1, the follow button).
  controller->SelectButton = Button(body, "SelectButton", "Select", {0, -40}, {520, 150}, kAccent, close, false, 64);
  GameObject* openWindow = Rect(body, "OpenWindow", {0.5f, 0.5f}, {0, -40}, {760, 150});
  Button(
      *openWindow, "OpenWeapon", "Unlock", {0, 0}, {520, 150}, kAccent,
      [ctrl, opened] {
        if (CustomizeController* live = ctrl.get()) {
          live->OpenWeapon();
          SoundManager::PlayPlayerSound(opened);
        }
      },
      false, 64);
  controller->OpenWindow = openWindow;
  GameObject* lockWindow = Rect(body, "LockWindow", {0.5f, 0.5f}, {0, -40}, {760, 150});
  controller->Locker = Picture(*lockWindow, "Padlock", {0, 0}, {96, 120}, kMuted, art::PadlockSprite());
  engine::ui::Button* follow = Button(
      *lockWindow, "FollowButton", "Follow us", {0, 0}, {620, 150}, kBlue,
      [ctrl] {
        if (CustomizeController* live = ctrl.get()) live->SubscribeFacebook();
      },
      false, 56);
  Picture(follow->gameObject(), "Heart", {-232, 4}, {72, 66}, kText, art::HeartSprite());
  if (engine::Transform* label = follow->transform().Find("Label"))
    RectTransformOf(label->gameObject()).Stretch(122, 14, 28, 6);
  controller->FacebookButton = follow;
  controller->LockWindow = lockWindow;
  openWindow->SetActive(false);
  lockWindow->SetActive(false);

  // The red dots.
  SpanWidth(Box(body, "Divider", {0, -150}, {760, 4}, kSlate)->gameObject(), 60);
  Label(body, "RedDotHeader", "Red dot", 48, {0, -205}, {600, 70}, kMuted);
  for (int i = 0; i < art::kSightStyles; ++i) {
    const float x = 280.0f * static_cast<float>(i - 1);
    RedDotInfo dot;
    dot.LockedSprite = art::RedDotLockedFrame();
    dot.ActiveSprite = art::RedDotActiveFrame();
    dot.ChoosedSprite = art::RedDotChosenFrame();
    engine::ui::Button* main =
        PictureButton(body, "RedDot" + std::to_string(i), {x, -335}, dot.ActiveSprite, [ctrl, i] {
          if (CustomizeController* live = ctrl.get()) live->ClickRedDot(i);
        });
    dot.MainButton = main;
    dot.MainImage =
        Picture(main->gameObject(), "Picture", {0, 0}, {136, 136}, engine::Color::White(), art::RedDotPictureSprite(i));
    dot.Tick = Picture(main->gameObject(), "Tick", {62, 62}, {54, 54}, engine::Color::White(), art::TickSprite());
    dot.Locker = Picture(main->gameObject(), "RedDotPadlock", {64, 60}, {40, 50}, kMuted, art::PadlockSprite());
    const char* text = static_cast<size_t>(i) < std::size(kRedDotLockTexts) ? kRedDotLockTexts[i] : kRedDotLockTexts[0];
    dot.LockedText = Label(body, "RedDotLockedText" + std::to_string(i), text, 36, {x, -490}, {270, 120}, kMuted);
    dot.OpenButton = Button(
        body, "RedDotOpen" + std::to_string(i), "Open", {x, -630}, {220, kTouchTarget}, kOpenGreen,
        [ctrl, i, opened] {
          if (CustomizeController* live = ctrl.get()) {
            live->OpenRedDot(i);
            SoundManager::PlayPlayerSound(opened);
          }
        },
        false, 44);
    controller->RedDotsInfo.push_back(dot);
  }

  CloseButton(body, "CustomizeClose", "Close", -800, window.tween, {}, false, kSlate);

  // The match screen's button, under the pause button; drawn before the match's windows so their
  // backdrops cover it.
  engine::Ref<Magistrate> ref = &referee;
  engine::Ref<GameObject> windowRef = window.root;
  GameObject* signal = nullptr;
  GameObject* button = OpenButton(
      matchCanvas,
      [ref, windowRef] {
        Magistrate* live = ref.get();
        GameObject* w = windowRef.get();
        const ShootingPlayerController* shooter = ShootingPlayerController::instance().get();
        // Only between shots: a tap while the rifle is up or a shot flies does nothing.
        if (!live || !w || !live->GameStarted() || live->GameEnded()) return;
        if (shooter && shooter->gamingStatus() != PlayerGamingStatus::Wait) return;
        w->SetActive(true);  // it hid itself when it last closed
        live->OpenCustomize(true);
      },
      signal);
  if (engine::Transform* pause = matchCanvas.transform().Find("PauseButton"))
    button->transform().SetSiblingIndex(pause->GetSiblingIndex() + 1);
  controller->CustomizeSignal = signal->GetComponent<engine::ui::Image>();
  hud.button = button;
  hud.signal = signal;

  auto* closer = room->AddComponent<CustomizeRoomCloser>();
  closer->window = window.root;
  closer->panel = window.panel;
  referee.CustomizeWindow = window.root;
  referee.CustomizeRoom = room;
  return hud;
}

}  // namespace content
