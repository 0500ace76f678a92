/*
 * Fills the achievements window once and, on every enable, blinks its scroll views off and on. The
 * build brings completion up to date, copies the achievement list, records one completed flag per
 * achievement by index, and walks the list four times with those flags to choose template, parent
 * and content. Hiding is shared: the build leaves the scroll views hidden, and the timed sequence
 * started on enable is what shows them again.
 */
#include "progression/achievements_controller.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "app/save_manager.h"
#include "progression/achievements_manager.h"

namespace {

// Depth-first below root (root excluded), inactive objects included: entry templates may keep a
// part hidden until it is needed.
engine::GameObject* FindNamed(const engine::GameObject& root, std::string_view name) {
  // A child is tested before its own descendants, and those before the next sibling. With children
  // A (holding an "Image") and then "Image", the one inside A is returned.
  for (engine::Transform* child : root.transform().children()) {
    engine::GameObject& object = child->gameObject();
    if (object.name() == name) return &object;
    if (engine::GameObject* found = FindNamed(object, name)) return found;
  }
  return nullptr;
}

template <class T>
T* FindNamedComponent(const engine::GameObject& root, std::string_view name) {
  // Only the first object with the name is tried: if it lacks a T the result is null, even when a
  // later object of that name has one.
  engine::GameObject* object = FindNamed(root, name);
  return object ? object->GetComponent<T>() : nullptr;
}

}  // namespace

void AchievementsController::OnEnable() { StartSequence(Reveal()); }

void AchievementsController::Start() { BuildLists(); }

void AchievementsController::SetScrollsActive(bool active) {
  for (const auto& scroll : {CollectedScroll, InProgressScroll, CompletedScroll})
    if (scroll) scroll->gameObject().SetActive(active);
}

engine::Sequence AchievementsController::Reveal() {
  SetScrollsActive(false);
  co_await engine::WaitRealSeconds(kRevealDelay);
  SetScrollsActive(true);
}

void AchievementsController::BuildLists() {
  if (_built) return;
  _built = true;
  SetScrollsActive(false);
  // Must run before the list and flags are read. It can set flags and lower counters, so flags
  // taken earlier would put a just-completed achievement among those in progress.
  AchievementsManager::UpdateInfo();
  const std::vector<AchievementInfo> achievements = AchievementsManager::GetAllAchievementsInfo();
  std::vector<bool> completed;
  completed.reserve(achievements.size());
  for (const AchievementInfo& achievement : achievements)
    completed.push_back(AchievementsManager::IsCompleted(achievement));

  // Returns null when the template is empty, and each loop then skips that entry. An empty parent
  // is passed on as null and does not stop the creation.
  auto create = [this](const engine::TemplateRef& pref, const engine::Ref<engine::GameObject>& parent) {
    engine::GameObject* entry = nullptr;
    if (pref) entry = pref->Instantiate(world(), parent ? &parent->transform() : nullptr);
    return entry;
  };

  int collected = 0;
  for (size_t i = 0; i < achievements.size(); ++i) {
    // Counted before the entry is created, so the total stays right even without a template.
    if (completed[i]) ++collected;
    engine::GameObject* entry = create(CollectedPref, AllAchievesParent);
    if (!entry) continue;
    if (auto* icon = entry->GetComponent<engine::ui::Image>()) {
      icon->sprite = achievements[i].Image;
      icon->color = completed[i] ? engine::Color::White() : kOpenTint;
    }
  }
  if (CollectedText)
    CollectedText->text = "COLLECTED " + std::to_string(collected) + "/" + std::to_string(achievements.size());

  for (size_t i = 0; i < achievements.size(); ++i) {
    if (!completed[i]) continue;
    engine::GameObject* entry = create(CollectedPref, CollectedParent);
    if (!entry) continue;
    if (auto* icon = entry->GetComponent<engine::ui::Image>()) {
      icon->sprite = achievements[i].Image;
      icon->SetNativeSize();
    }
  }

  for (size_t i = 0; i < achievements.size(); ++i) {
    if (completed[i]) continue;
    const AchievementInfo& achievement = achievements[i];
    engine::GameObject* entry = create(InProgressPref, InProgressParent);
    if (!entry) continue;
    // The counter is capped at the goal, so the text cannot read above it. A counter of 3 with a
    // goal of 10 gives the text "3/10" and, through the float casts, a fill of 0.3; integer
    // division would give 0.
    const int32_t progress = std::min(SaveManager::Load(achievement.TargetID), achievement.TargetValue);
    // A goal of 0 would divide by zero; such an entry (only a negative counter keeps it open) draws
    // an empty bar.
    const float fill = achievement.TargetValue == 0
                           ? 0.0f
                           : static_cast<float>(progress) / static_cast<float>(achievement.TargetValue);
    FillProgressEntry(*entry, achievement, fill,
                      std::to_string(progress) + "/" + std::to_string(achievement.TargetValue));
  }

  for (size_t i = 0; i < achievements.size(); ++i) {
    if (!completed[i]) continue;
    const AchievementInfo& achievement = achievements[i];
    engine::GameObject* entry = create(CompletedPref, CompletedParent);
    if (!entry) continue;
    // The counter is not read here because completing took the goal off it: a counter of 12 with a
    // goal of 10 is left at 2, yet the entry must show "10/10" and a full bar.
    FillProgressEntry(*entry, achievement, 1.0f,
                      std::to_string(achievement.TargetValue) + "/" + std::to_string(achievement.TargetValue));
  }
}

void AchievementsController::FillProgressEntry(engine::GameObject& entry, const AchievementInfo& achievement,
                                               float fill, const std::string& progressText) {
  if (auto* icon = FindNamedComponent<engine::ui::Image>(entry, "Image")) icon->sprite = achievement.Image;
  if (auto* description = FindNamedComponent<engine::ui::Text>(entry, "Description"))
    description->text = achievement.Description;
  // "Fill" is searched for below "ProgressBar" only, so an object of the same name elsewhere in
  // the entry is not picked up.
  if (engine::GameObject* bar = FindNamed(entry, "ProgressBar"))
    if (auto* barFill = FindNamedComponent<engine::ui::Image>(*bar, "Fill")) barFill->SetFillAmount(fill);
  if (auto* text = FindNamedComponent<engine::ui::Text>(entry, "ProgressText")) text->text = progressText;
}
