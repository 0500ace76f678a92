#pragma once
// The achievements window: a strip of every achievement (open ones faded), the collected count, and
// three lists — collected icons, achievements in progress with their bars, completed ones. The lists
// are built the first time the window is shown; every showing hides the scroll views for a moment
// and shows them again, so they appear at once, laid out.
//
// Entry templates: CollectedPref has an Image on its root. InProgressPref and CompletedPref have the
// descendants "Image" (Image, the icon), "Description" (Text), "ProgressBar" with a descendant
// "Fill" (a filled Image) and "ProgressText" (Text); a missing one is skipped.
#include <memory>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/template.h"
#include "engine/ui/graphics.h"
#include "engine/ui/widgets.h"
#include "progression/achievement_info.h"

class AchievementsController : public engine::Component {
 public:
  /// Tint of an open achievement's icon in the strip of all achievements.
  static constexpr engine::Color kOpenTint{1, 1, 1, 0.25f};
  /// Seconds of real time the scroll views stay hidden when the window is shown.
  static constexpr double kRevealDelay = 0.0125;

  // configured (scene data); each may be left empty
  /// The three lists' scroll views (their objects are hidden and shown).
  engine::Ref<engine::ui::ScrollRect> CollectedScroll, InProgressScroll, CompletedScroll;
  /// Entry templates (layout in the file comment).
  engine::TemplateRef CollectedPref, InProgressPref, CompletedPref;
  /// Receives "COLLECTED " + completed + "/" + all.
  engine::Ref<engine::ui::Text> CollectedText;
  /// Where the entries are created: the strip of all, the collected icons, the two lists.
  engine::Ref<engine::GameObject> AllAchievesParent, CollectedParent, InProgressParent, CompletedParent;

  /// The lists have been built (once per window object).
  bool built() const { return _built; }

 protected:
  /// Hides the scroll views, then shows them after kRevealDelay of real time.
  void OnEnable() override;
  /// Builds the lists: runs AchievementsManager::UpdateInfo first, then creates every entry.
  void Start() override;

 private:
  void SetScrollsActive(bool active);
  engine::Sequence Reveal();
  void BuildLists();
  /// An in-progress or completed entry: icon, description, bar filled to fill, text.
  void FillProgressEntry(engine::GameObject& entry, const AchievementInfo& achievement, float fill,
                         const std::string& progressText);
  bool _built = false;
};
