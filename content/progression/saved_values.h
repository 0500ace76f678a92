#pragma once
// The saved values a replay of this game can hold, and the range the game gives each: what the
// replay decoder checks a file's saved values against (engine::DecodeReplay's savedValue).
#include <cstdint>
#include <string>
#include <string_view>

namespace content {

/// Empty when the game can give key this value in a recorded match; else why not, as a clause that
/// names the key, the value and its range ("the saved \"Weapon\" is 99, where the game gives it 0
/// to 5 (one of the rifles)"). A key the game never reads changes nothing and is taken with any
/// value; the values a replay leaves out (sound, music, language...) are never in one.
std::string SavedValueProblem(std::string_view key, int32_t value);

/// What a saved value a replay can hold is to the game: how a verifier checks it against what a
/// player's records allow.
enum class SavedValueKind {
  Unread,        // no match reads it (an achievement's "_Time", "Difficulty"): any value
  StartupFlag,   // "FirstPlay", "TutorialCompleted": read at start-up and in the menu, never in a match
  WeaponChoice,  // "Weapon": the rifle the shooter arms with
  RedDotChoice,  // "RedDot": its red dot
  WeaponOpened,  // "Weapon_<n>_Opened" of one of the rifles: 0 or 1
  RedDotOpened,  // "RedDot_<n>_Opened" of one of the red dots: 0 or 1
  Flag,          // "Facebook_Subscribed", an achievement's or a badge's flag: 0 or 1
  BoosterCount,  // a booster count: 0 or more
  Counter,       // a counter ("..._Target"): 0 or more
};

struct SavedValueClass {
  SavedValueKind kind = SavedValueKind::Unread;
  /// n of "Weapon_<n>_Opened" / "RedDot_<n>_Opened"; -1 for the other kinds.
  int index = -1;
};

/// The kind of a key a replay may hold (one SavedValueProblem does not refuse as left out).
SavedValueClass ClassifySavedValue(std::string_view key);

}  // namespace content
