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

}  // namespace content
