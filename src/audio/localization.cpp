#include "audio/localization.h"

#include <algorithm>
#include <cstdint>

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

// Byte offset of every code point of text, plus text.size() at the end; nullopt when text is not
// well-formed UTF-8 (stray continuation bytes, truncated or overlong sequences, surrogates, values
// above U+10FFFF). The table counts characters, and a cut inside a sequence would hand widgets
// broken text.
std::optional<std::vector<size_t>> CodePointStarts(std::string_view text) {
  std::vector<size_t> starts;
  size_t i = 0;
  while (i < text.size()) {
    starts.push_back(i);
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    uint32_t value = 0;
    uint32_t smallest = 0;  // below this the sequence is overlong
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, value = lead & 0x1Fu, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, value = lead & 0x0Fu, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, value = lead & 0x07u, smallest = 0x10000;
    } else {
      return std::nullopt;
    }
    if (text.size() - i < length) return std::nullopt;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      value = (value << 6) | (next & 0x3Fu);
    }
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    i += length;
  }
  starts.push_back(text.size());
  return starts;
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
      // A code is two ASCII letters, so a line that starts with one starts with those two bytes;
      // its length, head and tail are then counted in characters.
      if (std::optional<std::string>* slot = line.size() >= 2 ? Slot(info, line.substr(0, 2)) : nullptr) {
        const std::optional<std::vector<size_t>> starts = CodePointStarts(line);
        if (!starts) {
          // Not echoed: its bytes would garble the log line as well.
          if (error) *error = "line " + std::to_string(lineNumber) + " is not valid UTF-8";
          return std::nullopt;
        }
        const size_t characters = starts->size() - 1;
        if (characters >= 3) {
          if (characters < kHead + kTail) {
            if (error)
              *error = "line " + std::to_string(lineNumber) + " (\"" + std::string(line) +
                       "\") is too short to hold a translation";
            return std::nullopt;
          }
          const size_t begin = (*starts)[kHead];
          const size_t end = (*starts)[characters - kTail];
          *slot = std::string(line.substr(begin, end - begin));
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
