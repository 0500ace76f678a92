#pragma once
// The translation table: the "Localization" text resource read into one entry per "#"-separated
// block, and the rule that turns a widget's text into the wanted language.
//
// A block's lines that start with a language code carry that language's text between a 4-character
// head and a 2-character tail, e.g. EN="Play"; -> Play. Other lines are comments. The table is
// UTF-8 and every length here is in characters (code points), not bytes: RU=«Ж»; -> Ж.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The interface languages, as stored under "Language".
enum class LanguageInfo { EN = 0, RU = 1, DE = 2, ES = 3 };

/// One translation entry; a language is empty (nullopt) when the entry has no line for it.
struct LocalizeInfo {
  std::optional<std::string> EN;
  std::optional<std::string> RU;
  std::optional<std::string> DE;
  std::optional<std::string> ES;

  /// The text slot of a language (nullopt inside when the entry lacks it); null for a language
  /// outside EN..ES.
  const std::optional<std::string>* Get(LanguageInfo language) const;
  /// Whether any of the four texts equals text exactly.
  bool Holds(std::string_view text) const;
};

/// Splits the table into entries in file order. A line of 3 to 5 characters that starts with a
/// code cannot hold a head and a tail, and one that is not valid UTF-8 cannot be counted: either
/// refuses the whole table (nullopt, the line and the reason in *error).
std::optional<std::vector<LocalizeInfo>> ParseLocalization(std::string_view table, std::string* error = nullptr);

/// What a widget showing text should show in language: entries are applied in order, each one
/// replacing the text when it equals one of the entry's texts and differs from the entry's text in
/// language (an entry lacking that language gives ""). A language outside EN..ES changes nothing.
std::string TranslateText(const std::vector<LocalizeInfo>& entries, LanguageInfo language, std::string text);
