/*
 * Fills the badge screen from a snapshot of the progression record and steers its back button.
 * Start makes the panel rows first, then turns each element into a progress row, a panel badge
 * placed by RowWithRoom and, when collected, a second badge for the main strip. A missing template
 * skips what would be made from it. Presses travel from the button through OnBack to the action
 * installed last, so ShowPanel and BackToMain switch the button's effect by calling Rebind.
 */
#include "progression/achieves_manager.h"

#include <cstddef>

#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "progression/progress_state.h"
#include "toolkit/my_panel_tween.h"
#include "tournament/custom_data.h"
#include "tournament/tournament_client.h"
#include "tournament/zobrix_controller.h"

namespace Progression {

namespace {

// Canvas groups on the object and on its shown descendants. "Shown" is each object's own flag
// below the row, not activeInHierarchy: the panel is normally hidden while it is filled, and a
// hidden panel must not make every row look empty.
size_t CountCanvasGroups(const engine::GameObject& object) {
  // The object's own groups count whether it is shown or not; a hidden child is left out together
  // with everything below it.
  size_t count = object.GetComponents<engine::ui::CanvasGroup>().size();
  for (const engine::Transform* child : object.transform().children())
    if (child->gameObject().activeSelf()) count += CountCanvasGroups(child->gameObject());
  return count;
}

}  // namespace

void AchievesManager::Awake() { ZobrixController::WriteFromServer(); }

void AchievesManager::OnEnable() {
  OnBack.Subscribe([this] { BackToZobrix(); });
  ListenOnButton();
}

void AchievesManager::OnDisable() {
  OnBack.Clear();
  if (_buttonBack) _buttonBack->onClick.Clear();
}

void AchievesManager::ListenOnButton() {
  if (_buttonBack) _buttonBack->onClick.Subscribe([this] { OnBack.Invoke(); });
}

// Both events are emptied before they are filled again. Without that, each panel opening would add
// another listener, and one press would run several actions.
void AchievesManager::Rebind(void (AchievesManager::*action)()) {
  OnBack.Clear();
  OnBack.Subscribe([this, action] { (this->*action)(); });
  if (_buttonBack) _buttonBack->onClick.Clear();
  ListenOnButton();
}

void AchievesManager::Start() {
  const CustomData* record = CustomData::Instance().get();
  if (!record) return;
  // A copy: the screen shows the values present now, and a read arriving later must not move the
  // list under this loop.
  const std::vector<ProgressionElement> elements = record->ProgressionElements();

  if (_group && _sizeX > 0) {
    // Rounds up, so a partly filled last row still gets made: 12 elements at 5 per row give (12 +
    // 4) / 5 = 3 rows, 10 give 2, and an empty list gives none.
    const size_t rows = (elements.size() + static_cast<size_t>(_sizeX) - 1) / static_cast<size_t>(_sizeX);
    for (size_t i = 0; i < rows; ++i) {
      engine::GameObject* row = _group->Instantiate(world());
      // Rows are parented and recorded before the first badge is made, because RowWithRoom
      // searches only _groups.
      SetParent(*row, _badgesPanelTransform.get());
      _groups.emplace_back(row);
    }
  }

  for (const ProgressionElement& element : elements) {
    const bool collected = element.State();
    if (_mouldState) {
      engine::GameObject* row = _mouldState->Instantiate(world());
      const engine::Ref<engine::GameObject>& container = collected ? _completed : _notCompleted;
      // The first collected element reveals the container and the main strip; later ones find the
      // container active and skip this.
      if (collected && _completed && !_completed->activeSelf()) {
        _completed->SetActive(true);
        if (_badgesMain) _badgesMain->SetActive(true);
      }
      SetParent(*row, container.get());
      if (auto* state = row->GetComponent<ProgressState>()) state->SetElement(element);
    }

    // The badge is created before a row is looked for, so when no row has room it still exists,
    // left at the root.
    if (ProgressBadge* badge = CreateBadge(BadgeType::Panel, element))
      if (engine::GameObject* row = RowWithRoom()) SetParent(badge->gameObject(), row);

    if (collected)
      if (ProgressBadge* badge = CreateBadge(BadgeType::Main, element))
        SetParent(badge->gameObject(), _badgesMainTransform.get());
  }
}

engine::GameObject* AchievesManager::RowWithRoom() const {
  // Rows fill in order, since the first one below capacity wins. Room is measured in shown canvas
  // groups rather than badges, so the capacity of _sizeX badges holds when each badge brings
  // exactly one group.
  for (const engine::Ref<engine::GameObject>& row : _groups)
    if (row && CountCanvasGroups(*row) < static_cast<size_t>(_sizeX)) return row.get();
  return nullptr;
}

ProgressBadge* AchievesManager::CreateBadge(BadgeType type, const ProgressionElement& element) {
  if (!_mouldBadge) return nullptr;
  engine::GameObject* object = _mouldBadge->Instantiate(world());
  ProgressBadge* badge = object->GetComponent<ProgressBadge>();
  // A template without the component still works: the badge is added to the new object here.
  if (!badge) badge = object->AddComponent<ProgressBadge>();
  badge->SetType(type);
  badge->SetElement(element);
  return badge;
}

void AchievesManager::SetParent(engine::GameObject& child, engine::GameObject* parent) {
  child.transform().SetParent(parent ? &parent->transform() : nullptr, false);
  child.transform().SetLocalScale(engine::Vec3(1));
}

void AchievesManager::ShowPanel() {
  if (_badgesPanel) _badgesPanel->SetActive(true);
  Rebind(&AchievesManager::BackToMain);
}

void AchievesManager::BackToMain() {
  if (_badgesPanel) {
    // With a tween, hiding the panel is left to whatever listens to OnClose; the direct SetActive
    // is only for panels without one.
    if (auto* tween = _badgesPanel->GetComponent<myPanelTween>())
      tween->OnClose.Invoke();
    else
      _badgesPanel->SetActive(false);
  }
  Rebind(&AchievesManager::BackToZobrix);
}

void AchievesManager::BackToZobrix() {
  if (Hide) {
    Hide->SetEnabled(true);
    Hide->gameObject().SetActive(true);
  }
  if (tournament::TournamentClient* client = tournament::TournamentClient::Current()) client->ReturnToLobby();
}

}  // namespace Progression
