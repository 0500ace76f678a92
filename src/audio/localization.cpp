#include "audio/localization.h"

#include <algorithm>

namespace {

constexpr size_t kHead = 4;  // code and two separator characters
constexpr size_t kTail = 2;  // two closing characters

std::optional<std::string>* Slot(LocalizeInfo& info, std::string_view code) {
  if (code == "EN") return &info.EN;
  if (code == "RU") return &info.RU;
  if (code == "DE") return &info.DE;
  if (code == "ES") return &info.ES;
  return nullptr;
}

}  // namespace

const std::optional<std::string>* LocalizeInfo::Get(LanguageInfo language) const {
  switch (language) {
    case LanguageInfo::EN: return &EN;
    case LanguageInfo::RU: return &RU;
    case LanguageInfo::DE: return &DE;
    case LanguageInfo::ES: return &ES;
  }
  return nullptr;
}

bool LocalizeInfo::Holds(std::string_view text) const {
  for (const auto* slot : {&EN, &RU, &DE, &ES})
    if (*slot && **slot == text) return true;
  return false;
}

std::optional<std::vector<LocalizeInfo>> ParseLocalization(std::string_view table, std::string* error) {
  std::vector<LocalizeInfo> entries;
  size_t entryStart = 0;
  int lineNumber = 1;
  for (;;) {
    const size_t entryEnd = std::min(table.find('#', entryStart), table.size());
    const std::string_view entry = table.substr(entryStart, entryEnd - entryStart);
    LocalizeInfo info;
    size_t lineStart = 0;
    for (;;) {
      const size_t lineEnd = std::min(entry.find('\n', lineStart), entry.size());
      const std::string_view line = entry.substr(lineStart, lineEnd - lineStart);
      if (line.size() >= 3) {
        if (std::optional<std::string>* slot = Slot(info, line.substr(0, 2))) {
          if (line.size() < kHead + kTail) {
            if (error)
              *error = "line " + std::to_string(lineNumber) + " (\"" + std::string(line) +
                       "\") is too short to hold a translation";
            return std::nullopt;
          }
          *slot = std::string(line.substr(kHead, line.size() - kHead - kTail));
        }
      }
      if (lineEnd == entry.size()) break;
      ++lineNumber;
      lineStart = lineEnd + 1;
    }
    entries.push_back(std::move(info));
    if (entryEnd == table.size()) break;
    entryStart = entryEnd + 1;
  }
  return entries;
}

std::string TranslateText(const std::vector<LocalizeInfo>& entries, LanguageInfo language, std::string text) {
  for (const LocalizeInfo& entry : entries) {
    const std::optional<std::string>* wanted = entry.Get(language);
    if (!wanted) return text;  // a language outside EN..ES
    const std::string target = wanted->value_or(std::string());
    if (text != target && entry.Holds(text)) text = target;
  }
  return text;
}
