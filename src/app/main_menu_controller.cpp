/*
 * Play leads to the tutorial or to the tournament lobby, depending on the saved
 * "TutorialCompleted" value. ReturnToLobbyWhenShown plants a helper object that looks for a menu
 * on each update and calls the same StartGame a player's Play would. The helper checks the saved
 * value first, so it does not open an unfinished tutorial by itself.
 */
#include "app/main_menu_controller.h"

#include "app/save_manager.h"
#include "audio/sound_manager.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/world.h"
#include "tournament/tournament_client.h"
#include "tournament/zobrix_controller.h"
#include "tutorial/tutorial_controller.h"

namespace {
constexpr float kLobbyMusicVolume = 0.3f;

// Waits for a main menu that has started (its Start ran on an earlier frame), then presses Play.
class LobbyReturn : public engine::Component {
 protected:
  void Update() override {
    MainMenuController* menu = world().FindObjectOfType<MainMenuController>();
    if (!menu) {
      seen_ = false;
      return;
    }
    // A menu must be found on two updates in a row; if it is gone in between, the wait starts
    // over.
    if (!seen_) {
      seen_ = true;  // its Start runs this frame; Play on the next
      return;
    }
    if (SaveManager::Load("TutorialCompleted") == 1) menu->StartGame();
    // Runs whether or not Play was pressed, so the helper acts for one menu at most.
    world().Destroy(&gameObject());
  }

 private:
  bool seen_ = false;
};
}  // namespace

void MainMenuController::ReturnToLobbyWhenShown(engine::World& world) {
  engine::GameObject* go = world.CreateObject("LobbyReturn");
  go->DontDestroyOnLoad();
  go->AddComponent<LobbyReturn>();
}

void MainMenuController::Start() {
  SoundManager::ChangeMusicVolume(50);
  SoundManager* manager = SoundManager::Instance.get();
  if (!MenuMusic || !manager) return;
  engine::AudioSource* channel = manager->MusicSource.get();
  if (channel && channel->clip == MenuMusic) return;
  SoundManager::PlayMusic(MenuMusic);
}

void MainMenuController::StartGame() {
  if (SaveManager::Load("TutorialCompleted") != 1) {
    StartTutorial();
    return;
  }
  tournament::TournamentClient* client = tournament::TournamentClient::Current();
  if (!client) {
    engine::Log::Error("MainMenu: no tournament client; Play does nothing");
    return;
  }
  if (auto* raycaster = UIGraphicRaycaster.get()) raycaster->SetEnabled(false);
  client->Launch(std::make_shared<ZobrixController>());
  client->SetLobbyMusic(std::string(tournament::kLobbyTheme));
  client->SetLobbyMusicVolume(kLobbyMusicVolume);
  // The reference is read again here, so a raycaster destroyed during the client calls is skipped.
  if (auto* raycaster = UIGraphicRaycaster.get()) raycaster->gameObject().SetActive(false);
}

void MainMenuController::StartTutorial() { TutorialController::StartTutorial(); }

void MainMenuController::SetGameDifficulty(int difficulty) { SaveManager::Save("Difficulty", difficulty); }
