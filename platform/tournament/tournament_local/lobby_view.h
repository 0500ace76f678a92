#pragma once
// The local service's lobby: a canvas drawn over whatever the game shows while the service has
// the screen. Title, one card per tournament (name, level, seed, cash badge, best score; pressing
// it enters the tournament), a progression-room entry, the recent results and a leave button. It
// also plays the lobby music ("Music/" + name from the resources) while it is shown, and says in
// the log which music at what volume.
//
// Its texts are written in English and shown in the game's language through the game's
// "Localization" table when the world has one (numbers go into entries such as "Best {0}").
// Everything follows the screen's width: cards and texts span it less fixed margins.
//
// Only the widget building lives here, so the lobby can be restyled without touching the service.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/ui.h"

namespace tournament_local {

class LocalTournamentService;

class LobbyView : public engine::Component {
 public:
  /// Set by the service; cleared when the service goes away first (the buttons then do nothing).
  LocalTournamentService* service = nullptr;

  /// Builds the canvas under the given parent and shows what the service holds.
  void Build(engine::Transform& parent);
  /// Shows or hides the canvas, refreshes every text and starts or stops the music.
  void Refresh();

  // the widgets, for tests and restyling
  engine::GameObject* root() const { return root_.get(); }
  const std::vector<engine::Ref<engine::ui::Button>>& tournamentButtons() const { return cards_; }
  /// One per tournament: "Level 11 · Seed 42"; a long seed shows its first and last four digits.
  const std::vector<engine::Ref<engine::ui::Text>>& detailTexts() const { return details_; }
  /// One per tournament: "Best 5300" or "No score yet".
  const std::vector<engine::Ref<engine::ui::Text>>& bestTexts() const { return bests_; }
  /// Present on cash tournaments only (null entries elsewhere).
  const std::vector<engine::Ref<engine::ui::Text>>& cashBadges() const { return cash_; }
  /// Plays the newest result's replay; shown only when it has one.
  engine::ui::Button* watchButton() const { return watch_.get(); }
  engine::ui::Button* progressionButton() const { return progression_.get(); }
  engine::ui::Button* leaveButton() const { return leave_.get(); }
  engine::ui::Text* resultsText() const { return results_.get(); }
  engine::AudioSource* musicSource() const { return source_.get(); }

  /// The seed as a card shows it: whole up to eight digits, else "1234…6789".
  static std::string ShortSeed(uint64_t seed);

 private:
  struct Fixed {
    engine::Ref<engine::ui::Text> text;
    std::string english;
  };
  void RefreshMusic();

  // texts that never change but the language
  std::vector<Fixed> fixed_;
  std::string loggedMusic_;
  engine::Ref<engine::GameObject> root_;
  std::vector<engine::Ref<engine::ui::Button>> cards_;
  std::vector<engine::Ref<engine::ui::Text>> details_;
  std::vector<engine::Ref<engine::ui::Text>> bests_;
  std::vector<engine::Ref<engine::ui::Text>> cash_;
  engine::Ref<engine::ui::Button> progression_;
  engine::Ref<engine::ui::Button> leave_;
  engine::Ref<engine::ui::Text> results_;
  engine::Ref<engine::ui::Button> watch_;
  engine::Ref<engine::AudioSource> source_;
};

}  // namespace tournament_local
