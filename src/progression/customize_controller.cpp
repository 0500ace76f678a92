/*
 * Drives the customisation window from saved flags: showing a weapon reads its opened and unlock
 * flags, switches the controls and models to match, and either saves it as the choice or blackens
 * it. Browsing and opening replace the display first and then go through that same step, so the
 * display must exist before a weapon is applied to it. Blackening stores the original material
 * values in WeaponColors, and the per-frame reveal blends back to them by index while Opening is
 * set. Red-dot buttons and the novelty marker are recomputed from the saved values after each
 * change that affects them.
 */
#include "progression/customize_controller.h"

#include <algorithm>

#include "app/save_manager.h"
#include "engine/animation.h"
#include "engine/math.h"
#include "engine/particles.h"
#include "engine/render.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "progression/auto_destroyer.h"

namespace {

constexpr const char* kMetallic = "_Metallic";
constexpr float kReferenceWidth = 1080;

std::string WeaponOpenedKey(int n) { return "Weapon_" + std::to_string(n) + "_Opened"; }
std::string RedDotOpenedKey(int n) { return "RedDot_" + std::to_string(n) + "_Opened"; }

// Only the value 1 counts as set; other numbers read as not set.
bool FlagSet(std::string_view key) { return SaveManager::Load(std::string(key)) == 1; }

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
  if (object) object->SetActive(shown);
}
template <class T>
void SetShown(const engine::Ref<T>& widget, bool shown) {
  if (widget) widget->gameObject().SetActive(shown);
}

// The renderers whose materials a silhouette captures and the reveal restores. Inactive ones are
// included so the pairing with the captured list does not shift when a red dot is shown or hidden
// in between; renderers without a material draw nothing and are left alone.
std::vector<engine::MeshRenderer*> ModelRenderers(engine::GameObject* model) {
  std::vector<engine::MeshRenderer*> out;
  if (!model) return out;
  for (engine::MeshRenderer* renderer : model->GetComponentsInChildren<engine::MeshRenderer>(true))
    if (renderer->sharedMaterial) out.push_back(renderer);
  return out;
}

}  // namespace

// ---------------------------------------------------------------- conditions

std::string_view CustomizeController::WeaponUnlockFlag(int n) {
  switch (n) {
    case 1: return "Facebook_Subscribed";
    case 2: return "Shoot_5_Achievement";
    case 3: return "Score_4_Achievement";
    case 4: return "Wind_5_Achievement";
    case 5: return "Cash_5_Achievement";
    default: return {};
  }
}

std::string_view CustomizeController::RedDotUnlockFlag(int n) {
  switch (n) {
    case 1: return "Miss_1_Achievement";
    case 2: return "Max_5_Achievement";
    default: return {};
  }
}

bool CustomizeController::WeaponCanBeOpened(int n) {
  const std::string_view flag = WeaponUnlockFlag(n);
  // The sign test is needed because a negative number also gets an empty flag name, which
  // otherwise means "no condition": without it, -1 would count as openable.
  return n >= 0 && (flag.empty() || FlagSet(flag));
}

bool CustomizeController::RedDotCanBeOpened(int n) {
  const std::string_view flag = RedDotUnlockFlag(n);
  return n >= 0 && (flag.empty() || FlagSet(flag));
}

bool CustomizeController::WeaponOpened(int n) { return SaveManager::Load(WeaponOpenedKey(n)) == 1; }

bool CustomizeController::RedDotOpened(int n) { return SaveManager::Load(RedDotOpenedKey(n)) == 1; }

// ---------------------------------------------------------------- showing and hiding

void CustomizeController::OnEnable() {
  // The display has to come first, since ApplyWeaponInfo switches models and blackens materials
  // inside it.
  CreateDisplay();
  // The weapon list may have shrunk since the choice was saved: never index past the models.
  int stored = SaveManager::Load("Weapon");
  // With four weapons, a stored 6 falls back to 0. An empty list also ends at 0, which
  // ApplyWeaponInfo tolerates through its own range check.
  if (stored < 0 || stored >= static_cast<int>(WeaponsInfo.size())) stored = 0;
  ApplyWeaponInfo(stored);
}

void CustomizeController::OnDisable() {
  DestroyDisplay();
  // A replaced display may already have been destroyed by its own timer; its reference then tests
  // false and is skipped.
  for (const engine::Ref<engine::GameObject>& old : leaving_)
    if (old) world().Destroy(old.get());
  leaving_.clear();
  Opening = false;
}

engine::GameObject* CustomizeController::CreateDisplay() {
  if (!WeaponChoicePref) return nullptr;
  engine::Transform* parent = WeaponChoiceParent ? &WeaponChoiceParent->transform() : nullptr;
  engine::GameObject* display = WeaponChoicePref->Instantiate(world(), parent);
  WeaponChoice = display;
  return display;
}

void CustomizeController::DestroyDisplay() {
  if (WeaponChoice) world().Destroy(WeaponChoice.get());
  // The destroy is applied at the end of the frame, so the reference is dropped now to keep later
  // steps in this frame from working on the dying display.
  WeaponChoice.reset();
}

// ---------------------------------------------------------------- browsing

void CustomizeController::ApplyWeaponInfo(int n) {
  SelectedWeaponN = n;
  // Everything optional is hidden first, so the branches below only switch on what their case
  // needs and nothing lingers from the weapon shown before. SelectButton is the exception and is
  // set in both branches.
  SetShown(OpenWindow, false);
  SetShown(LockWindow, false);
  SetShown(FacebookButton, false);
  SetShown(Locker, false);
  if (LockedTextsParent) {
    for (engine::Transform* child : LockedTextsParent->transform().children()) child->gameObject().SetActive(false);
    LockedTextsParent->SetActive(false);
  }

  const bool opened = WeaponOpened(n);
  if (opened) {
    SetShown(SelectButton, true);
  } else {
    // A closed weapon has two cases. When its condition is met, OpenWindow offers the opening;
    // otherwise LockWindow appears with FacebookButton for weapon 1 or Locker for the rest.
    if (WeaponCanBeOpened(n)) {
      SetShown(OpenWindow, true);
    } else {
      if (n == 1)
        SetShown(FacebookButton, true);
      else
        SetShown(Locker, true);
      SetShown(LockWindow, true);
    }
    if (n >= 0 && n < static_cast<int>(WeaponsInfo.size()))
      SetShown(WeaponsInfo[static_cast<size_t>(n)].LockedText, true);
    SetShown(LockedTextsParent, true);
    SetShown(SelectButton, false);
  }

  // Has to precede MakeSilhouette and UpdateRedDotsUI, which both find the weapon by looking for
  // an active child of "Model".
  if (WeaponChoice)
    if (engine::Transform* models = WeaponChoice->transform().Find("Model"))
      for (int i = 0; i < models->childCount(); ++i) models->GetChild(i)->gameObject().SetActive(i == n);

  // MakeSilhouette appends, and Reveal pairs entries with renderers by index, so leftovers from
  // the previous weapon would give this one the wrong colours.
  WeaponColors.clear();
  if (opened)
    SaveManager::Save("Weapon", n);  // browsing onto an open weapon chooses it
  else
    MakeSilhouette();

  UpdateRedDotsUI();
  // Stops a running reveal, which would otherwise go on with the colours of the weapon just left.
  // OpenWeapon therefore sets the flag only after calling this method.
  Opening = false;
}

void CustomizeController::PreviousWeapon() {
  const int count = static_cast<int>(WeaponsInfo.size());
  // With four weapons, 0 wraps to 3 and 2 steps to 1; a stray 9 gives min(8, 3), so 3.
  if (count == 0) return;
  // min(): a number shown from outside the list (a miswired button) still steps back into it
  BrowseTo(SelectedWeaponN - 1 < 0 ? count - 1 : std::min(SelectedWeaponN - 1, count - 1), Browse::Previous);
}

void CustomizeController::NextWeapon() {
  const int count = static_cast<int>(WeaponsInfo.size());
  if (count == 0) return;
  // With four weapons, 3 wraps to 0, and so does a number beyond the list.
  BrowseTo(SelectedWeaponN + 1 >= count ? 0 : SelectedWeaponN + 1, Browse::Next);
}

void CustomizeController::BrowseTo(int target, Browse direction) {
  const bool previous = direction == Browse::Previous;
  // The old display slides out on one side while the new one enters from the other. It stays in
  // leaving_ so that OnDisable can remove it if the window closes before its timer ends.
  if (engine::GameObject* old = WeaponChoice.get()) {
    PlayClip(old, previous ? "WeaponChoiceCloseRight" : "WeaponChoiceCloseLeft");
    auto* destroyer = old->AddComponent<AutoDestroyer>();
    destroyer->DestroyingTime = kLeavingSeconds;
    leaving_.emplace_back(old);
  }
  // Drops references to displays that are already gone, so the list does not grow with every
  // browse.
  std::erase_if(leaving_, [](const engine::Ref<engine::GameObject>& d) { return !d; });
  // If no new display can be made, WeaponChoice must be empty, or ApplyWeaponInfo would change the
  // models of the one that is leaving.
  WeaponChoice.reset();
  if (engine::GameObject* display = CreateDisplay())
    PlayClip(display, previous ? "WeaponChoiceOpenLeft" : "WeaponChoiceOpenRight");
  ApplyWeaponInfo(target);
}

void CustomizeController::SubscribeFacebook() {
  SaveManager::Save("Facebook_Subscribed", 1);
  // Evaluates the conditions again with the new flag: a closed weapon 1 now shows OpenWindow in
  // place of FacebookButton.
  ApplyWeaponInfo(SelectedWeaponN);
}

// ---------------------------------------------------------------- opening

void CustomizeController::OpenWeapon() {
  // Saved before ApplyWeaponInfo, which reads this flag to take the open branch and store the
  // weapon as the choice.
  SaveManager::Save(WeaponOpenedKey(SelectedWeaponN), 1);
  // The current model is already black, and a capture from it would record black as the colour to
  // return to. A new display brings the template's own materials, so MakeSilhouette below captures
  // the real values.
  DestroyDisplay();
  CreateDisplay();
  ApplyWeaponInfo(SelectedWeaponN);
  // ApplyWeaponInfo leaves an open weapon in its colours with WeaponColors empty, so the reveal's
  // starting point is made here explicitly.
  MakeSilhouette();
  if (WeaponChoice) PlayEffect(WeaponChoice->transform().Find("OpenEffect"));
  CheckNovelty();
  OpeningTimer = kRevealSeconds;
  Opening = true;
}

void CustomizeController::OpenRedDot(int n) {
  if (n < 0 || n >= static_cast<int>(RedDotsInfo.size())) return;
  // The flag goes first because both the redraw and CheckNovelty read it; the dot just opened then
  // no longer counts as a novelty.
  SaveManager::Save(RedDotOpenedKey(n), 1);
  UpdateRedDotsUI();
  if (const RedDotInfo& dot = RedDotsInfo[static_cast<size_t>(n)]; dot.MainButton)
    PlayEffect(dot.MainButton->transform().Find("OpenEffect"));
  CheckNovelty();
}

void CustomizeController::ClickRedDot(int n) {
  if (n < 0 || n >= static_cast<int>(RedDotsInfo.size()) || !RedDotOpened(n)) return;
  // Clicking the dot that is already chosen writes nothing.
  if (SaveManager::Load("RedDot") != n) SaveManager::Save("RedDot", n);
  UpdateRedDotsUI();
}

void CustomizeController::CheckNovelty() {
  bool novelty = false;
  // The loop conditions end both searches at the first hit. Only saved flags and list lengths are
  // read, so no display is needed.
  for (int i = 0; i < static_cast<int>(WeaponsInfo.size()) && !novelty; ++i)
    novelty = WeaponCanBeOpened(i) && !WeaponOpened(i);
  for (int i = 0; i < static_cast<int>(RedDotsInfo.size()) && !novelty; ++i)
    novelty = RedDotCanBeOpened(i) && !RedDotOpened(i);
  SetShown(CustomizeSignal, novelty);
}

// ---------------------------------------------------------------- red dots

void CustomizeController::UpdateRedDotsUI() {
  const int chosen = SaveManager::Load("RedDot");
  const bool weaponOpen = WeaponOpened(SelectedWeaponN);

  if (WeaponChoice)
    if (engine::Transform* models = WeaponChoice->transform().Find("Model"))
      for (engine::Transform* model : models->children()) {
        // Only the visible model is updated; a model shown later gets its dots when
        // ApplyWeaponInfo calls this method again.
        if (!model->gameObject().activeSelf()) continue;
        engine::Transform* dots = model->Find("RedDot");
        if (!dots) continue;
        for (int i = 0; i < dots->childCount(); ++i)
          dots->GetChild(i)->gameObject().SetActive(weaponOpen && i == chosen);
      }

  for (int i = 0; i < static_cast<int>(RedDotsInfo.size()); ++i) {
    const RedDotInfo& dot = RedDotsInfo[static_cast<size_t>(i)];
    // Each button ends in one of three states: opened (bright, with the chosen or active sprite),
    // closed but openable (OpenButton and Tick), or locked (Locker). Both closed states are tinted
    // and show LockedText.
    SetShown(dot.Tick, false);
    SetShown(dot.Locker, false);
    SetShown(dot.LockedText, false);
    SetShown(dot.OpenButton, false);
    engine::ui::Image* picture = dot.MainButton ? dot.MainButton->gameObject().GetComponent<engine::ui::Image>()
                                                : nullptr;
    if (RedDotOpened(i)) {
      if (dot.MainImage) dot.MainImage->color = engine::Color::White();
      if (picture) picture->sprite = i == chosen ? dot.ChoosedSprite : dot.ActiveSprite;
    } else {
      if (dot.MainImage) dot.MainImage->color = kClosedRedDotTint;
      if (picture) picture->sprite = dot.LockedSprite;
      SetShown(dot.LockedText, true);
      if (RedDotCanBeOpened(i)) {
        SetShown(dot.OpenButton, true);
        SetShown(dot.Tick, true);
      } else {
        SetShown(dot.Locker, true);
      }
    }
    // Must follow the sprite assignment, since the size is taken from the sprite now in place.
    if (picture) picture->SetNativeSize();
  }
}

// ---------------------------------------------------------------- display

void CustomizeController::PlayClip(engine::GameObject* display, const std::string& clip) {
  auto* player = display->GetComponent<engine::ClipPlayer>();
  if (player && player->HasClip(clip)) player->Play(clip);
}

void CustomizeController::PlayEffect(engine::Transform* holder) {
  if (!holder) return;
  for (engine::ParticleSystem* effect : holder->gameObject().GetComponentsInChildren<engine::ParticleSystem>())
    effect->Play();
}

engine::GameObject* CustomizeController::ShownModel() const {
  if (!WeaponChoice) return nullptr;
  engine::Transform* models = WeaponChoice->transform().Find("Model");
  if (!models) return nullptr;
  for (engine::Transform* model : models->children())
    if (model->gameObject().activeSelf()) return &model->gameObject();
  return nullptr;
}

void CustomizeController::MakeSilhouette() {
  for (engine::MeshRenderer* renderer : ModelRenderers(ShownModel())) {
    // material() gives this renderer its own copy: the shared material also dresses other copies
    // of the model (the shooter's weapon among them).
    engine::Material& material = renderer->material();
    // The values are recorded before the next two lines overwrite them. Calling this twice on the
    // same model without a new display would record black.
    WeaponColors.push_back({material.color, material.GetFloat(kMetallic), 0});
    material.color = engine::Color::Black();
    material.SetFloat(kMetallic, 1);
  }
}

void CustomizeController::Update() {
  RotateDisplay();
  Reveal();
}

void CustomizeController::RotateDisplay() {
  const engine::Input& input = world().input();
  const float x = input.PointerPosition().x;
  // Restarting from the press position makes the first difference zero; otherwise the display
  // would jump by the distance between the last drag's end and this press.
  if (input.PointerWentDown()) LastMousePosX = x;
  if (!input.PointerHeld() || !WeaponChoice) return;
  // The lower bound of 1 keeps the division below valid when the screen reports no width.
  const float width = static_cast<float>(std::max(world().screen().width, 1));
  const float speed = static_cast<float>(WeaponRotateSpeed);
  // The drag is measured as a share of the screen width, so 108 pixels on a 1080-wide screen and
  // 54 on a 540-wide one both count as 108. Moving the pointer left gives a positive yaw.
  const float yaw = world().time().deltaTime * ((LastMousePosX - x) / width * kReferenceWidth * speed);
  // Turning about the parent's vertical axis adds to the yaw alone: Ry(a) * Ry(y) Rx(x) Rz(z) = Ry(a + y) Rx(x) Rz(z).
  engine::Transform& t = WeaponChoice->transform();
  t.SetLocalRotation(engine::math::AngleAxis(yaw, engine::Vec3(0, 1, 0)) * t.localRotation());
  LastMousePosX = x;
}

void CustomizeController::Reveal() {
  if (!Opening) return;
  // With no display there is nothing left to recolour, so the reveal ends.
  if (!WeaponChoice) {
    Opening = false;
    return;
  }
  const float dt = world().time().deltaTime;
  const std::vector<engine::MeshRenderer*> renderers = ModelRenderers(ShownModel());
  // Pairs stop at the shorter list, so a model with more or fewer renderers than were captured is
  // never indexed past either end.
  const size_t count = std::min(renderers.size(), WeaponColors.size());
  for (size_t i = 0; i < count; ++i) {
    engine::Material& material = renderers[i]->material();
    const MaterialInfo& captured = WeaponColors[i];
    // Each frame closes a share of the remaining gap: at a frame time of 0.02 that is 0.02 * 3.25
    // = 0.065, so a metallic value going from 1 to 0 reads 0.935 after one step. It approaches the
    // target without landing on it.
    material.color = engine::math::Lerp(material.color, captured.MaterialColor, dt * kRevealSeconds);
    const float metallic = material.GetFloat(kMetallic);
    material.SetFloat(kMetallic, engine::math::Lerp(metallic, captured.MaterialMetallic, dt * kRevealSeconds));
  }
  // The end is noticed on the frame after the timer runs out. With frames of 0.5 the seventh step
  // leaves -0.25, and the eighth frame goes on to the exact values.
  if (OpeningTimer > 0) {
    OpeningTimer -= dt;
    return;
  }
  // Writes the captured values outright, removing the small remainder the blending leaves.
  for (size_t i = 0; i < count; ++i) {
    engine::Material& material = renderers[i]->material();
    material.color = WeaponColors[i].MaterialColor;
    material.SetFloat(kMetallic, WeaponColors[i].MaterialMetallic);
  }
  Opening = false;
}
