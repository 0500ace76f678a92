// The translation table: line parsing, entries, the per-widget rule, and the table the game ships.
#include <gtest/gtest.h>

#include <set>

#include "audio/localization.h"
#include "localization/localization.h"

namespace {

struct LineCase {
  const char* name;
  const char* table;
  std::optional<std::string> en;  // the first entry's EN text
};

class LineParsing : public ::testing::TestWithParam<LineCase> {};

}  // namespace

TEST_P(LineParsing, YieldsTheTextBetweenTheHeadAndTheTail) {
  const auto entries = ParseLocalization(GetParam().table);
  ASSERT_TRUE(entries);
  ASSERT_FALSE(entries->empty());
  EXPECT_EQ(entries->front().EN, GetParam().en);
}

INSTANTIATE_TEST_SUITE_P(Lines, LineParsing,
                         ::testing::Values(LineCase{"CodeSeparatorsTextClosing", "EN=\"Play\";", "Play"},
                                           LineCase{"InnerQuotesAndSpacesStay", "EN=\" say \"hi\" \";", " say \"hi\" "},
                                           LineCase{"SixCharactersGiveAnEmptyText", "EN=\"\";", ""},
                                           LineCase{"AnyFourHeadAndTwoTailCharacters", "EN: Play!!", "Play"},
                                           LineCase{"LowerCaseCodesAreNotLanguages", "en=\"Play\";", std::nullopt},
                                           LineCase{"TwoCharacterLinesAreIgnored", "EN", std::nullopt},
                                           LineCase{"ALaterLineReplacesAnEarlierOne", "EN=\"One\";\nEN=\"Two\";",
                                                    "Two"},
                                           LineCase{"NotesAreIgnored", "-- a note\nEN=\"Play\";\nnotes", "Play"},
                                           LineCase{"MultiByteTextIsKept", "EN=\"Schließen\";", "Schließen"}),
                         [](const ::testing::TestParamInfo<LineCase>& param) { return std::string(param.param.name); });

TEST(Localization, LinesOfThreeToFiveCharactersWithACodeRefuseTheWholeTable) {
  for (const char* line : {"EN=", "RU=\"", "DE=\"x", "ES12"}) {
    std::string error;
    const std::string table = std::string("EN=\"Play\";\nDE=\"Spielen\";\n#\n") + line + "\n";
    EXPECT_FALSE(ParseLocalization(table, &error)) << line;
    EXPECT_NE(error.find("line 4"), std::string::npos) << error;
  }
}

// Heads, tails and short lines are counted in characters: a multi-byte character is one, so a cut
// never falls inside it and a short line is not made long by its bytes.
TEST(Localization, LengthsCountCharactersNotBytes) {
  struct Case {
    const char* line;
    LanguageInfo language;
    std::optional<std::string> text;  // nullopt: the table is refused
  };
  const Case cases[] = {
      {"RU=«Ж»;", LanguageInfo::RU, "Ж"},                        // two-byte separators and closing mark
      {"DE„“Größe“;", LanguageInfo::DE, "Größe"},                // three-byte quotes in the head
      {"EN=«»;", LanguageInfo::EN, ""},                          // six characters, ten bytes
      {"ES=«🎯»!", LanguageInfo::ES, "🎯"},                        // a four-byte character kept whole
      {"ES=ñ;", LanguageInfo::ES, std::nullopt},                 // five characters, six bytes: too short
      {"RU=«Ж", LanguageInfo::RU, std::nullopt},                 // five characters, seven bytes
      {"EN=\"\xC3\";", LanguageInfo::EN, std::nullopt},          // a sequence cut short
      {"EN=\"\xC0\xAF\";", LanguageInfo::EN, std::nullopt},      // an overlong "/"
      {"EN=\"\xED\xA0\x80\";", LanguageInfo::EN, std::nullopt},  // a lone surrogate
      {"EN=\"\x80x\";", LanguageInfo::EN, std::nullopt},         // a stray continuation byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string error;
    const auto entries = ParseLocalization(std::string("EN=\"Play\";\n") + c.line + "\n", &error);
    if (!c.text) {
      EXPECT_FALSE(entries);
      EXPECT_NE(error.find("line 2"), std::string::npos) << error;
      continue;
    }
    ASSERT_TRUE(entries) << error;
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ(*entries->front().Get(c.language), c.text);
  }
  // Bytes that are not UTF-8 on a line that is no language line are a note like any other.
  EXPECT_TRUE(ParseLocalization("\xFF\xFE notes\nEN=\"Play\";"));
}

TEST(Localization, HashSignsSplitEntriesAndEveryEntryCounts) {
  const auto entries = ParseLocalization("intro\n#\nEN=\"Play\";\nDE=\"Spielen\";\n#\n#\nRU=\"Звук\";");
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 4u);
  EXPECT_FALSE((*entries)[0].EN);  // the preamble holds no language line but is still an entry
  EXPECT_EQ((*entries)[1].DE, "Spielen");
  EXPECT_FALSE((*entries)[1].RU);
  EXPECT_FALSE((*entries)[2].EN);
  EXPECT_EQ((*entries)[3].RU, "Звук");
}

TEST(Localization, AWidgetTextIsTranslatedByTheEntriesItMatches) {
  const auto entries = *ParseLocalization(
      "EN=\"Play\";\nDE=\"Spielen\";\nES=\"Jugar\";\n"
      "#\nEN=\"Sound\";\nRU=\"Звук\";\n"     // no German line
      "#\nEN=\"Spielen\";\nDE=\"Los\";\n");  // compares against the text an earlier entry produced
  EXPECT_EQ(TranslateText(entries, LanguageInfo::ES, "Play"), "Jugar");
  EXPECT_EQ(TranslateText(entries, LanguageInfo::EN, "Jugar"), "Play");   // matched in any language
  EXPECT_EQ(TranslateText(entries, LanguageInfo::DE, "Score"), "Score");  // no entry: left alone
  EXPECT_EQ(TranslateText(entries, LanguageInfo::DE, "Sound"), "");       // the entry lacks German
  EXPECT_EQ(TranslateText(entries, LanguageInfo::DE, "Play"), "Los");     // later entries see "Spielen"
  EXPECT_EQ(TranslateText(entries, static_cast<LanguageInfo>(7), "Play"), "Play");
}

TEST(Localization, TheShippedTableHasEveryTextInAllFourLanguages) {
  const auto entries = ParseLocalization(content::LocalizationTable());
  ASSERT_TRUE(entries);
  std::set<std::string> english;
  int translated = 0;
  for (const LocalizeInfo& entry : *entries) {
    const bool any = entry.EN || entry.RU || entry.DE || entry.ES;
    if (!any) continue;  // the preamble
    ++translated;
    EXPECT_TRUE(entry.EN && entry.RU && entry.DE && entry.ES) << (entry.EN ? *entry.EN : "?");
    if (entry.EN) {
      EXPECT_TRUE(english.insert(*entry.EN).second) << "twice: " << *entry.EN;
    }
    for (const auto* text : {&entry.EN, &entry.RU, &entry.DE, &entry.ES}) {
      if (*text) {
        EXPECT_FALSE((*text)->empty());
      }
    }
  }
  EXPECT_GE(translated, 30);
  for (const char* needed :
       {"Play", "Tutorial", "Settings", "Music", "Sound", "Haptics", "Close", "Next", "Back", "Skip"})
    EXPECT_TRUE(english.count(needed)) << needed;
}
