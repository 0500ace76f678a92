#pragma once
// The first-run tutorial: pages shown one at a time over the current screen, made on demand from
// the "Moulds/Tutorial" template. Next, back and skip buttons on each page; page dots mark the
// current page with their "Tick" child. Passing the last page or skipping removes the tutorial
// and saves "TutorialCompleted" = 1.
#include <memory>
#include <vector>

#include "engine/animation.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/ui/graphics.h"
#include "engine/ui/widgets.h"

/// One page: its screen object and the buttons it shows.
struct StepInfo {
  engine::Ref<engine::GameObject> Step;
  std::vector<engine::Ref<engine::ui::Button>> StepButtons;
};

class TutorialController : public engine::Component {
 public:
  /// Resource path of the tutorial template (an engine::Template).
  static constexpr const char* kTemplatePath = "Moulds/Tutorial";

  // configured (template data)
  /// Every button of every page: hidden while a page changes.
  std::vector<engine::Ref<engine::ui::Button>> AllButtons;
  /// Plays the page-change transition (its default clip). Optional.
  engine::Ref<engine::ClipPlayer> StepsParent;
  /// The pages, in order.
  std::vector<StepInfo> Steps;
  /// One dot per page, in order; a dot's child "Tick" is shown on the current page only.
  std::vector<engine::Ref<engine::ui::Image>> Points;
  /// The current page.
  int Step = 0;

  /// The tutorial most recently started.
  static inline engine::Ref<TutorialController> Instance;

  /// Makes a tutorial from the template at the top of the scene, makes it Instance and shows page
  /// 0. Returns it, or null (logged) when the template is missing or holds no controller.
  static TutorialController* StartTutorial();
  /// Removes the Instance (its sequences stop at once) if it lives, then saves "TutorialCompleted" = 1.
  static void CompleteTutorial();

  /// The next page, or CompleteTutorial() after the last one.
  void NextStep();
  /// The previous page (page 0 stays on page 0).
  void PreviousStep();
  /// Marks the current dot and restarts the page change: every button hides at once, the
  /// transition plays (except on page 0), and 0.1 s of game time later the page and its buttons show.
  void ShowStep();

 private:
  engine::Sequence ChangePage();
  engine::SequenceHandle change_;
};
