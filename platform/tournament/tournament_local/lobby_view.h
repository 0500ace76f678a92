#pragma once
// The local service's lobby: a canvas drawn over whatever the game shows while the service has
// the screen. Title, when the seeds next change, one card per tournament (name, level, seed, cash
// badge, best score on that seed; pressing it enters the tournament), a progression-room entry,
// the recent results with a panel of them (each with its seed, and a Watch button when its replay
// was kept, else a line saying it was not) and a leave button. It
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
#include "tournament_local/service_store.h"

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
  /// "New targets and winds in 5 h 12 min"; hidden when the seeds do not rotate.
  engine::ui::Text* rotationText() const { return rotation_.get(); }
  /// Opens the results panel; shown once there is a result.
  engine::ui::Button* resultsButton() const { return resultsButton_.get(); }
  /// One row of the results panel.
  struct ResultRow {
    engine::Ref<engine::GameObject> row;
    engine::Ref<engine::ui::Text> name;
    engine::Ref<engine::ui::Text> score;
    engine::Ref<engine::ui::Text> details;  // "Seed 42"
    engine::Ref<engine::ui::Text> earlier;  // shown when the tournament's seed has rotated since
    engine::Ref<engine::ui::Button> watch;  // shown when the result's replay was kept
    engine::Ref<engine::ui::Text> notKept;  // "Replay not kept", shown in its place otherwise
  };
  /// The results panel, over the lobby while open.
  engine::GameObject* resultsPanel() const { return panel_.get(); }
  const std::vector<ResultRow>& resultRows() const { return rows_; }
  engine::ui::Button* panelBackButton() const { return back_.get(); }
  /// Rows the results panel holds at most.
  static constexpr size_t kPanelRows = 8;
  /// Results the lobby itself lists (the panel shows more).
  static constexpr size_t kListedResults = 5;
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
  void BuildPanel(engine::Transform& top);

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
  engine::Ref<engine::ui::Text> rotation_;
  engine::Ref<engine::ui::Button> resultsButton_;
  engine::Ref<engine::GameObject> panel_;
  engine::Ref<engine::ui::Button> back_;
  std::vector<ResultRow> rows_;
  std::vector<MatchResult> shown_;  // what the rows show, for their Watch buttons
  bool panelOpen_ = false;
  engine::Ref<engine::AudioSource> source_;
};

}  // namespace tournament_local
