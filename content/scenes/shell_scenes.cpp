#include "scenes/shell_scenes.h"

#include <memory>
#include <string>

#include "app/auto_loader.h"
#include "app/empty_room.h"
#include "app/init_controller.h"
#include "app/load_manager.h"
#include "app/load_scene_controller.h"
#include "app/main_menu_controller.h"
#include "app/save_manager.h"
#include "audio/sound_bank.h"
#include "audio/sound_manager.h"
#include "localization/localization.h"
#include "scenes/tutorial_template.h"
#include "scenes/ui_kit.h"
#include "toolkit/my_panel_tween.h"

namespace content {
namespace {

using engine::GameObject;
using engine::World;
using namespace ui_kit;

std::shared_ptr<engine::AudioClip> Clip(World& world, const char* path) {
  return world.resources().Load<engine::AudioClip>(path);
}

/// Night sky over a darker range: the backdrop every shell screen shares.
GameObject* Scenery(World& world, const std::string& canvasName) {
  GameObject* canvas = Canvas(world, canvasName);
  Backdrop(*canvas, "Sky", kNight)->raycastTarget = false;
  Box(*canvas, "Range", {0, 0}, {1400, 760}, kDusk, {0.5f, 0});
  Box(*canvas, "Horizon", {0, 760}, {1400, 6}, {0.20f, 0.33f, 0.40f, 1}, {0.5f, 0});
  return canvas;
}

engine::ui::Text* Title(GameObject& canvas, float y) {
  engine::ui::Text* title = Label(canvas, "Title", "TARGET SHOT", 128, {0, y}, {1040, 170});
  title->fontStyle = engine::ui::Text::FontStyle::Bold;
  return title;
}

// ---------------------------------------------------------------- boot

void BuildBoot(World& w, const ShellOptions& options) {
  w.CreateObject("SaveManager")->AddComponent<SaveManager>();
  if (options.addToBoot) options.addToBoot(w);
  // At start-up, behind the loading screen, rather than as a hitch at the first scene change.
  if (options.warmSounds) WarmSounds();
  w.CreateObject("InitController")->AddComponent<InitController>();
  w.CreateObject("LoadManager")->AddComponent<LoadManager>();

  GameObject* canvas = Scenery(w, "BootCanvas");
  Target(*canvas, "Emblem", {0, 300}, 300);
  Reticle(*canvas, "EmblemSight", {0, 300}, 400, kText);
  Title(*canvas, 0);
  Label(*canvas, "Loading", "Loading...", 46, {0, -560}, {800, 70}, kMuted, true);
  Box(*canvas, "BarTrack", {0, -640}, {700, 26}, kSlate);
  engine::ui::Image* bar = Box(*canvas, "Bar", {0, -640}, {700, 26}, kAccent);
  bar->type = engine::ui::Image::Type::Filled;
  bar->fillMethod = engine::ui::Image::FillMethod::Horizontal;
  bar->fillOrigin = engine::ui::Image::kOriginLeft;
  bar->SetFillAmount(0);

  auto* loader = w.CreateObject("AutoLoader")->AddComponent<AutoLoader>();
  loader->Async = true;  // so the bar has a load to show
  loader->LoadingBar = bar;
}

// ---------------------------------------------------------------- main menu

GameObject* SettingsWindow(GameObject& canvas) {
  GameObject* window = Fill(canvas, "SettingsWindow");
  auto* group = window->AddComponent<engine::ui::CanvasGroup>();
  Backdrop(*window, "Dim", {0, 0, 0, 0.6f});
  engine::ui::Image* panel = Box(*window, "Panel", {0, 0}, {860, 900}, kPanel);
  panel->raycastTarget = true;  // touches on the panel stay in the window
  GameObject& body = panel->gameObject();
  Label(body, "Header", "Settings", 72, {0, 340}, {760, 100}, kAccent);

  struct Row {
    const char* name;
    const char* label;
    SettingsSwitch::Action type;
    float y;
  };
  for (const Row& row : {Row{"Music", "Music", SettingsSwitch::Action::Music, 160},
                         Row{"Sound", "Sound", SettingsSwitch::Action::Sound, 10},
                         Row{"Haptic", "Haptics", SettingsSwitch::Action::Haptic, -140}}) {
    engine::ui::Text* label = Label(body, std::string(row.name) + "Label", row.label, 56, {-130, row.y}, {440, 90});
    label->alignment = engine::ui::TextAnchor::MiddleLeft;
    Switch(body, std::string(row.name) + "Switch", row.type, {230, row.y});
  }

  auto* tween = window->AddComponent<myPanelTween>();
  tween->_canvasGroup = group;
  engine::Ref<myPanelTween> closer = tween;
  Button(body, "Close", "Close", {0, -330}, {420, 120}, kAccent, [closer] {
    if (myPanelTween* live = closer.get()) live->OnClose.Invoke();
  });
  window->SetActive(false);
  return window;
}

void BuildMainMenu(World& w) {
  // First, so its start (stored settings, the translation pass) runs before the menu's.
  auto* sound = w.CreateObject("SoundManager")->AddComponent<SoundManager>();
  sound->btnClick = Clip(w, "Sound/Click");
  sound->tickSound = Clip(w, "Sound/Tick");
  w.CreateObject("LoadManager")->AddComponent<LoadManager>();

  GameObject* canvas = Scenery(w, "MenuCanvas");
  Target(*canvas, "Target", {0, 470}, 380);
  Reticle(*canvas, "Sight", {36, 490}, 520, kText);
  Title(*canvas, 150);
  Label(*canvas, "Subtitle", "Five shots. One target.", 46, {0, 40}, {1000, 70}, kMuted);

  auto* menu = w.CreateObject("MainMenu")->AddComponent<MainMenuController>();
  menu->MenuMusic = Clip(w, "Music/MenuTheme");
  menu->UIGraphicRaycaster = canvas->GetComponent<engine::ui::GraphicRaycaster>();
  engine::Ref<MainMenuController> controller = menu;

  Button(*canvas, "Play", "Play", {0, -220}, {640, 160}, kAccent, [controller] {
    if (MainMenuController* live = controller.get()) live->StartGame();
  }, false, 80);
  Button(*canvas, "Tutorial", "Tutorial", {0, -420}, {640, 124}, kBlue, [controller] {
    if (MainMenuController* live = controller.get()) live->StartTutorial();
  });
  GameObject* window = SettingsWindow(*canvas);
  engine::Ref<GameObject> settings = window;
  Button(*canvas, "Settings", "Settings", {0, -580}, {640, 124}, kSlate, [settings] {
    if (GameObject* live = settings.get()) live->SetActive(true);
  });
  // The window is drawn over the buttons.
  window->transform().SetAsLastSibling();
}

// ---------------------------------------------------------------- the other rooms

void BuildEmptyRoom(World& w) {
  w.CreateObject("LoadManager")->AddComponent<LoadManager>();
  w.CreateObject("EmptyRoom")->AddComponent<EmptyRoom>();
  GameObject* canvas = Scenery(w, "EmptyRoomCanvas");
  Reticle(*canvas, "Sight", {0, 200}, 360, kSlate);
  Label(*canvas, "Waiting", "Waiting for the tournament...", 48, {0, -120}, {1000, 80}, kMuted, true);
}

void BuildLoad(World& w) {
  GameObject* canvas = Scenery(w, "LoadCanvas");
  Title(*canvas, 120);
  Label(*canvas, "Loading", "Loading...", 46, {0, -480}, {800, 70}, kMuted, true);
  GameObject* track = &Box(*canvas, "Progress", {0, -560}, {700, 26}, kSlate)->gameObject();
  auto* slider = track->AddComponent<engine::ui::Slider>();
  slider->interactable = false;  // a progress bar, not a control
  slider->disabledColor = engine::Color::White();
  GameObject* area = Fill(*track, "Fill Area");
  engine::ui::Image* fill = Backdrop(*area, "Fill", kAccent);
  fill->raycastTarget = false;
  slider->fillRect = fill->rectTransform();
  auto* controller = w.CreateObject("LoadSceneController")->AddComponent<LoadSceneController>();
  controller->slider = slider;
}

void BuildLevel(World& w) {
  // The template meta-game's level has no part in a tournament match; this room only leads back.
  w.CreateObject("LoadManager")->AddComponent<LoadManager>();
  GameObject* canvas = Scenery(w, "LevelCanvas");
  Title(*canvas, 300);
  Button(*canvas, "Back", "Back", {0, -300}, {520, 124}, kSlate, [] { LoadManager::LoadScene("MainMenu", false); },
         true);
}

}  // namespace

void RegisterShellScenes(World& world) { RegisterShellScenes(world, ShellOptions{}); }

void RegisterShellScenes(World& world, ShellOptions options) {
  RegisterSounds(world);
  RegisterLocalization(world);
  RegisterTutorialTemplate(world);
  world.RegisterScene(kBootScene, [options](World& w) { BuildBoot(w, options); });
  world.RegisterScene("MainMenu", BuildMainMenu);
  world.RegisterScene("EmptyRoom", BuildEmptyRoom);
  world.RegisterScene("Load", BuildLoad);
  world.RegisterScene("Level", BuildLevel);
}

}  // namespace content
