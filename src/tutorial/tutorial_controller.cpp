/*
 * Runs the tutorial from creation to completion. StartTutorial instantiates the template and shows
 * page 0; NextStep and PreviousStep move Step and call ShowStep, which updates the dots and
 * restarts the ChangePage sequence. That sequence reads Step again after its wait, so Step is the
 * shared state that decides which page appears.
 */
#include "tutorial/tutorial_controller.h"

#include <algorithm>

#include "app/save_manager.h"
#include "engine/log.h"
#include "engine/template.h"
#include "engine/world.h"

namespace {
constexpr double kPageChange = 0.1;  // s the buttons stay hidden while a page changes

void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
  if (engine::GameObject* go = object.get()) go->SetActive(active);
}

void SetActive(const engine::Ref<engine::ui::Button>& button, bool active) {
  if (engine::ui::Button* b = button.get()) b->gameObject().SetActive(active);
}
}  // namespace

TutorialController* TutorialController::StartTutorial() {
  engine::World* world = engine::World::Current();
  if (!world) return nullptr;
  const auto mould = world->resources().Load<engine::Template>(kTemplatePath);
  if (!mould) {
    engine::Log::Error(std::string("Tutorial: no template at \"") + kTemplatePath + "\"");
    return nullptr;
  }
  // A new root: drawn after every canvas of the same sorting order (the template's canvas sorts high).
  engine::GameObject* root = mould->Instantiate(*world);
  TutorialController* tutorial = root->GetComponentInChildren<TutorialController>(true);
  if (!tutorial) {
    engine::Log::Error(std::string("Tutorial: the template at \"") + kTemplatePath + "\" holds no TutorialController");
    // The template is already in the world at this point, so the unusable copy has to be removed
    // before giving up.
    world->Destroy(root);
    return nullptr;
  }
  Instance = tutorial;
  tutorial->Step = 0;
  tutorial->ShowStep();
  return tutorial;
}

// The save is outside the check, so completion is recorded even when no tutorial is live.
void TutorialController::CompleteTutorial() {
  if (TutorialController* live = Instance.get()) {
    live->StopAllSequences();
    live->world().Destroy(&live->gameObject());
  }
  SaveManager::Save("TutorialCompleted", 1);
}

void TutorialController::NextStep() {
  ++Step;
  // With three pages, going on from Step 2 makes Step 3, which equals the size and completes the
  // tutorial.
  if (Step < static_cast<int>(Steps.size()))
    ShowStep();
  else
    CompleteTutorial();
}

void TutorialController::PreviousStep() {
  Step = std::max(Step - 1, 0);
  ShowStep();
}

void TutorialController::ShowStep() {
  for (size_t i = 0; i < Points.size(); ++i) {
    engine::ui::Image* dot = Points[i].get();
    if (!dot) continue;
    if (engine::Transform* tick = dot->transform().Find("Tick"))
      tick->gameObject().SetActive(static_cast<int>(i) == Step);
  }
  // Stopped first so that quick presses don't leave two page changes running, each showing a page
  // after its own wait.
  StopSequence(change_);
  change_ = StartSequence(ChangePage());
}

engine::Sequence TutorialController::ChangePage() {
  for (const auto& button : AllButtons) SetActive(button, false);
  if (Step != 0) {
    if (engine::ClipPlayer* transition = StepsParent.get()) {
      transition->Stop();
      transition->Play();
    }
  }
  co_await engine::WaitSeconds(kPageChange);
  // Guards the index below; with no pages configured, Step 0 already fails it and the buttons stay
  // hidden.
  if (Step < 0 || Step >= static_cast<int>(Steps.size())) co_return;
  // The page being left isn't recorded, so all are hidden before the current one is shown.
  for (const StepInfo& page : Steps) SetActive(page.Step, false);
  const StepInfo& current = Steps[static_cast<size_t>(Step)];
  // Buttons were hidden through AllButtons, so one listed here but missing there would not be
  // switched off by the next change.
  for (const auto& button : current.StepButtons) SetActive(button, true);
  SetActive(current.Step, true);
}
