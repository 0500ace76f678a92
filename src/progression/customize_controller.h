#pragma once
// The customisation window: browse the weapon models on a turntable display, open the weapons and
// red dots whose unlock flags are set, and choose the weapon and red dot the shooter arms with next
// ("Weapon" and "RedDot" in the saved values). Closed weapons show as a black metallic silhouette;
// opening one reveals its colours over a few seconds. A marker elsewhere on screen tells the player
// that something can be opened.
//
// Display template (WeaponChoicePref): a child "Model" with one child per weapon, in weapon order;
// every weapon model has a child "RedDot" with one child per red dot, in red-dot order; optionally
// a child "OpenEffect" with particle systems (playOnAwake off) played when a weapon is opened. A
// ClipPlayer on the display's root, when there is one, plays "WeaponChoiceOpenLeft",
// "WeaponChoiceOpenRight", "WeaponChoiceCloseLeft" and "WeaponChoiceCloseRight"; missing clips are
// skipped.
//
// The window's buttons call the operations below (scene wiring). The window is shown by activating
// its object and hidden by deactivating it.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/template.h"
#include "engine/ui/graphics.h"
#include "engine/ui/widgets.h"
#include "progression/material_info.h"
#include "progression/red_dot_info.h"
#include "progression/weapon_info.h"

class CustomizeController : public engine::Component {
 public:
  /// Grey tint of a closed red dot's picture.
  static constexpr engine::Color kClosedRedDotTint{0.325f, 0.325f, 0.325f, 1};
  /// Seconds a reveal lasts; also its lerp rate per second.
  static constexpr float kRevealSeconds = 3.25f;
  /// Seconds a replaced display lives on to finish its close animation.
  static constexpr float kLeavingSeconds = 2.0f;

  // configured (scene data)
  /// Builds the 3D weapon display (layout in the file comment). Null: the window runs without one.
  engine::TemplateRef WeaponChoicePref;
  /// Where displays are created (null: at the root).
  engine::Ref<engine::GameObject> WeaponChoiceParent;
  /// The novelty marker (outside the window, e.g. on the button that opens it); optional.
  engine::Ref<engine::ui::Image> CustomizeSignal;
  /// Chooses the shown weapon and closes the window (scene wiring); shown for an open weapon.
  engine::Ref<engine::ui::Button> SelectButton;
  /// Padlock, shown for a closed weapon whose condition is not met (weapon 1 shows FacebookButton).
  engine::Ref<engine::ui::Image> Locker;
  /// The social subscribe button (calls SubscribeFacebook); shown for closed weapon 1 until subscribed.
  engine::Ref<engine::ui::Button> FacebookButton;
  /// Holds the open button (calls OpenWeapon); shown for a closed weapon that can be opened.
  engine::Ref<engine::GameObject> OpenWindow;
  /// Shown for a closed weapon that cannot be opened yet.
  engine::Ref<engine::GameObject> LockWindow;
  /// Parent of every weapon's LockedText; shown, with the shown weapon's text, for a closed weapon.
  engine::Ref<engine::GameObject> LockedTextsParent;
  /// One per weapon; its length is the number of weapons.
  std::vector<WeaponInfo> WeaponsInfo;
  /// One per red dot; its length is the number of red dots.
  std::vector<RedDotInfo> RedDotsInfo;
  /// Multiplies the drag-to-turn rate.
  int WeaponRotateSpeed = 1;

  // state
  /// The current display; empty while the window is hidden.
  engine::Ref<engine::GameObject> WeaponChoice;
  /// Colour and "_Metallic" of each material of the shown model, captured before it was blackened,
  /// in renderer order; emptied on every weapon change.
  std::vector<MaterialInfo> WeaponColors;
  /// Seconds of the reveal left.
  float OpeningTimer = 0;
  /// Pointer x at the previous frame of a drag, pixels.
  float LastMousePosX = 0;
  /// The weapon shown (not necessarily the chosen one).
  int SelectedWeaponN = 0;
  /// A reveal runs.
  bool Opening = false;

  // conditions
  /// Weapon n's unlock flag is set: 0 and 6 upwards always; 1 "Facebook_Subscribed", 2
  /// "Shoot_5_Achievement", 3 "Score_4_Achievement", 4 "Wind_5_Achievement", 5 "Cash_5_Achievement".
  /// False for a negative n.
  static bool WeaponCanBeOpened(int n);
  /// Red dot n's unlock flag is set: 0 and 3 upwards always; 1 "Miss_1_Achievement", 2
  /// "Max_5_Achievement". False for a negative n.
  static bool RedDotCanBeOpened(int n);
  /// The saved flag whose 1 lets weapon / red dot n be opened (above); empty for one that needs
  /// none and for a negative n. Also what a verifier checks a replay's choice against.
  static std::string_view WeaponUnlockFlag(int n);
  static std::string_view RedDotUnlockFlag(int n);
  /// "Weapon_<n>_Opened" / "RedDot_<n>_Opened" is 1.
  static bool WeaponOpened(int n);
  static bool RedDotOpened(int n);

  // operations (buttons call these)
  /// Shows weapon n: its controls, its model alone, a silhouette when closed; an open weapon
  /// becomes the saved choice. Cancels a running reveal.
  void ApplyWeaponInfo(int n);
  /// Browses to the previous / next weapon with wrap-around, replacing the display (the old one
  /// plays its close clip and is destroyed 2 s later). Nothing when there are no weapons.
  void PreviousWeapon();
  void NextWeapon();
  /// Opens the shown weapon (no condition tested: the open button is only shown when it may), makes
  /// it the choice, plays the display's "OpenEffect" and reveals its colours over 3.25 s.
  void OpenWeapon();
  /// Chooses red dot n when it is open; a closed or unknown one does nothing.
  void ClickRedDot(int n);
  /// Opens red dot n without choosing it and plays its MainButton's "OpenEffect". Unknown numbers
  /// are ignored.
  void OpenRedDot(int n);
  /// Redraws the red-dot buttons and the red dot on the shown model (none on a closed weapon).
  void UpdateRedDotsUI();
  /// Shows the marker when some weapon or red dot can be opened and is not yet; hides it otherwise.
  /// Works while the window is hidden (the referee calls it at match start).
  void CheckNovelty();
  /// The social button: saves "Facebook_Subscribed" := 1 and shows the shown weapon again.
  void SubscribeFacebook();

 protected:
  /// Creates the display and shows the saved weapon (weapon 0 when the saved number is unknown).
  void OnEnable() override;
  /// Destroys the display, and any replaced one still finishing its close clip.
  void OnDisable() override;
  /// Drag-to-turn of the display, and the reveal.
  void Update() override;

 private:
  enum class Browse { Previous, Next };
  void BrowseTo(int target, Browse direction);
  engine::GameObject* CreateDisplay();
  void DestroyDisplay();
  static void PlayClip(engine::GameObject* display, const std::string& clip);
  static void PlayEffect(engine::Transform* holder);
  /// The first active child of the display's "Model"; null without one.
  engine::GameObject* ShownModel() const;
  /// Records the shown model's colours and "_Metallic" values into WeaponColors, then blackens them.
  void MakeSilhouette();
  void RotateDisplay();
  void Reveal();

  std::vector<engine::Ref<engine::GameObject>> leaving_;  // replaced displays playing their close clip
};
