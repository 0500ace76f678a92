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
#include "progression/progression_tables.h"
#include "scenes/progress_room.h"
#include "scenes/tutorial_template.h"
#include "scenes/ui_kit.h"
#include "toolkit/my_panel_tween.h"
#include "tournament/tournament_client.h"

namespace content {
namespace {

using engine::GameObject;
using engine::World;
using namespace ui_kit;

std::shared_ptr<engine::AudioClip> Clip(World& world, const char* path) {
  return world.resources().Load<engine::AudioClip>(path);
}

GameObject* Scenery(World& world, const std::string& canvasName, int sortingOrder = 0) {
  return ShellScenery(world, canvasName, sortingOrder);
}

engine::ui::Text* Title(GameObject& canvas, float y) {
  // As wide as the screen allows: it shrinks on the narrower 9:21 screens.
  engine::ui::Text* title = Label(canvas, "Title", "TARGET SHOT", 128, {0, y}, {1040, 170});
  title->fontStyle = engine::ui::Text::FontStyle::Bold;
  SpanWidth(title->gameObject(), 56);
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

void BuildMainMenu(World& w) {
  // First, so its start (stored settings, the translation pass) runs before the menu's.
  auto* sound = w.CreateObject("SoundManager")->AddComponent<SoundManager>();
  sound->btnClick = Clip(w, "Sound/Click");
  sound->tickSound = Clip(w, "Sound/Tick");
  w.CreateObject("LoadManager")->AddComponent<LoadManager>();
  // Completes what the counters allow and lists the achievements for the window.
  AddAchievementsManager(w);

  // The picture and the title stay up while the menu's controls give way to the lobby.
  GameObject* scenery = Scenery(w, "MenuScenery", -1);
  Target(*scenery, "Target", {0, 470}, 380);
  Reticle(*scenery, "Sight", {0, 470}, 520, kText);
  Title(*scenery, 150);
  SpanWidth(Label(*scenery, "Subtitle", "Five shots. One target.", 44, {0, 40}, {1000, 70}, kMuted)->gameObject(), 56);
  GameObject* canvas = Canvas(w, "MenuCanvas");

  auto* menu = w.CreateObject("MainMenu")->AddComponent<MainMenuController>();
  menu->MenuMusic = Clip(w, "Music/MenuTheme");
  menu->UIGraphicRaycaster = canvas->GetComponent<engine::ui::GraphicRaycaster>();
  engine::Ref<MainMenuController> controller = menu;

  Button(
      *canvas, "Play", "Play", {0, -220}, {640, 160}, kAccent,
      [controller] {
        if (MainMenuController* live = controller.get()) live->StartGame();
      },
      false, 80);
  Button(*canvas, "Tutorial", "Tutorial", {0, -420}, {640, kTouchTarget}, kBlue, [controller] {
    if (MainMenuController* live = controller.get()) live->StartTutorial();
  });
  GameObject* window = SettingsWindow(*canvas);
  engine::Ref<GameObject> settings = window;
  Button(*canvas, "Settings", "Settings", {0, -580}, {640, kTouchTarget}, kSlate, [settings] {
    if (GameObject* live = settings.get()) live->SetActive(true);
  });
  GameObject* achievementsWindow = AchievementsWindow(*canvas);
  engine::Ref<GameObject> achievements = achievementsWindow;
  Button(*canvas, "AchievementsButton", "Achievements", {0, -740}, {640, kTouchTarget}, kSlate, [achievements] {
    if (GameObject* live = achievements.get()) live->SetActive(true);
  });
  // The windows are drawn over the buttons.
  window->transform().SetAsLastSibling();
  achievementsWindow->transform().SetAsLastSibling();
}

// ---------------------------------------------------------------- the other rooms

/// In the room under the lobby: a match the service announced while the previous one was still
/// handing over (its own scene request dropped because the way here was already under way) is
/// started from here, so a tournament card pressed at any moment leads to its match.
class PendingMatchStarter : public engine::Component {
 protected:
  void Start() override {
    const tournament::TournamentClient* client = tournament::TournamentClient::Current();
    if (client && client->GetMatchInfo()) LoadManager::LoadScene("Game", false);
  }
};

void BuildEmptyRoom(World& w) {
  w.CreateObject("LoadManager")->AddComponent<LoadManager>();
  w.CreateObject("EmptyRoom")->AddComponent<EmptyRoom>();
  w.CreateObject("PendingMatch")->AddComponent<PendingMatchStarter>();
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
  Button(
      *canvas, "Back", "Back", {0, -300}, {520, kTouchTarget}, kSlate,
      [] { LoadManager::LoadScene("MainMenu", false); }, true);
}

}  // namespace

GameObject* ShellScenery(World& world, const std::string& canvasName, int sortingOrder) {
  engine::GameObject* canvas = ui_kit::Canvas(world, canvasName, sortingOrder);
  ui_kit::Backdrop(*canvas, "Sky", ui_kit::kNight)->raycastTarget = false;
  // The horizon keeps its place under the title on every screen height.
  engine::ui::RectTransform& range = *ui_kit::Box(*canvas, "Range", {0, 0}, {0, 0}, ui_kit::kDusk)->rectTransform();
  range.SetAnchors({0, 0}, {1, 0.5f});
  range.SetOffsets({0, 0}, {0, -200});
  engine::ui::RectTransform& horizon =
      *ui_kit::Box(*canvas, "Horizon", {0, 0}, {0, 0}, {0.20f, 0.33f, 0.40f, 1})->rectTransform();
  horizon.SetAnchors({0, 0.5f}, {1, 0.5f});
  horizon.SetOffsets({0, -203}, {0, -197});
  return canvas;
}

void RegisterShellScenes(World& world) { RegisterShellScenes(world, ShellOptions{}); }

void RegisterShellScenes(World& world, ShellOptions options) {
  RegisterSounds(world);
  RegisterLocalization(world);
  RegisterTutorialTemplate(world);
  RegisterProgressionTables(world);
  world.RegisterScene(kBootScene, [options](World& w) { BuildBoot(w, options); });
  world.RegisterScene("MainMenu", BuildMainMenu);
  world.RegisterScene("EmptyRoom", BuildEmptyRoom);
  world.RegisterScene("Load", BuildLoad);
  world.RegisterScene("Level", BuildLevel);
  RegisterProgressRoom(world);
}

}  // namespace content
