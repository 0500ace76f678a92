/*
 * Reads and checks what clients send: JSON bodies and their fields, base64, display names and ids.
 * ParseObject comes first and yields an object whose keys are unique; OnlyFields, IntegerField and
 * StringField then work on that object. The body and field readers throw BadInput with a status
 * and the field to blame, while the smaller checks return an empty optional, false or a message
 * and leave the refusal to the caller.
 */
#include "server/input.h"

#include <charconv>
#include <set>

namespace server {
namespace {

using nlohmann::json;

// Stops the parser at the first value nested too deep, before it is built.
struct TooDeep {};

}  // namespace

json ParseObject(std::string_view body, std::string_view contentType, bool emptyIsObject) {
  // Comes before the type check, so a request with no body needs no Content-Type either.
  if (body.empty() && emptyIsObject) return json::object();
  // Drops parameters: "application/json; charset=utf-8" is compared as "application/json".
  const std::string_view type = contentType.substr(0, contentType.find(';'));
  if (type != "application/json") throw BadInput(415, "Content-Type", "the body must be application/json");
  json parsed;
  // The keys seen in each object being read: a key given twice would leave which one counts to
  // the parser, so it is refused.
  std::vector<std::set<std::string>> keys;
  try {
    // Arrays push a set too, though they have no keys, so that each end event pops what its start
    // pushed and keys.back() is the innermost open object. BadInput thrown in here matches neither
    // catch below and reaches the caller with its own message.
    parsed = json::parse(body, [&keys](int depth, json::parse_event_t event, json& value) {
      if (depth > kMostJsonDepth) throw TooDeep{};
      switch (event) {
        case json::parse_event_t::object_start:
        case json::parse_event_t::array_start: keys.emplace_back(); break;
        case json::parse_event_t::object_end:
        case json::parse_event_t::array_end: keys.pop_back(); break;
        case json::parse_event_t::key:
          if (const std::string key = value.get<std::string>(); !keys.back().insert(key).second)
            throw BadInput(400, key.empty() ? "body" : key, "the field \"" + key + "\" is given twice");
          break;
        case json::parse_event_t::value: break;
      }
      return true;
    });
  } catch (const TooDeep&) {
    throw BadInput(400, "body", "the body nests deeper than " + std::to_string(kMostJsonDepth) + " levels");
  } catch (const json::exception&) {
    throw BadInput(400, "body", "the body is not well-formed JSON");
  }
  // A bare array, number or string is well-formed JSON too, but the field readers need an object
  // to search.
  if (!parsed.is_object()) throw BadInput(400, "body", "the body must be a JSON object");
  return parsed;
}

void OnlyFields(const json& object, std::initializer_list<std::string_view> known) {
  for (auto it = object.begin(); it != object.end(); ++it) {
    bool found = false;
    for (const std::string_view k : known) found = found || it.key() == k;
    // A field without a name is named by where it is.
    if (!found) throw BadInput(400, it.key().empty() ? "body" : it.key(), "unknown field \"" + it.key() + "\"");
  }
}

// Numbers written with a fraction or exponent, such as 1.0, are parsed as floating point and
// refused even when their value is whole.
int64_t IntegerField(const json& object, const std::string& name, int64_t min, int64_t max) {
  const auto it = object.find(name);
  if (it == object.end()) throw BadInput(400, name, "the field \"" + name + "\" is missing");
  const std::string range = " from " + std::to_string(min) + " to " + std::to_string(max);
  if (it->is_number_integer()) {
    // An unsigned value is compared with max as unsigned first, so one beyond int64_t is refused
    // before it could wrap to a negative number.
    const bool fits = it->is_number_unsigned()
                          ? it->get<uint64_t>() <= static_cast<uint64_t>(max) && it->get<int64_t>() >= min
                          : it->get<int64_t>() >= min && it->get<int64_t>() <= max;
    if (fits) return it->get<int64_t>();
  }
  throw BadInput(400, name, "the field \"" + name + "\" must be a whole number" + range);
}

// The limit counts bytes, not characters: "é" takes two in UTF-8.
std::string StringField(const json& object, const std::string& name, size_t maxBytes) {
  const auto it = object.find(name);
  if (it == object.end()) throw BadInput(400, name, "the field \"" + name + "\" is missing");
  if (!it->is_string()) throw BadInput(400, name, "the field \"" + name + "\" must be a string");
  std::string value = it->get<std::string>();
  if (value.size() > maxBytes)
    throw BadInput(400, name, "the field \"" + name + "\" is longer than " + std::to_string(maxBytes) + " bytes");
  return value;
}

// Accepts only the standard alphabet with full padding; line breaks and spaces are refused. Empty
// text decodes to an empty vector, not to nullopt, so callers that need data must check for that.
std::optional<std::vector<uint8_t>> DecodeBase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::vector<uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int v[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + k];
      // Padding counts only as the third or fourth character of the last group. Elsewhere '='
      // falls through to value(), which gives -1 and refuses the text.
      if (c == '=' && last && k >= 2) {
        ++pad;
        v[k] = 0;
        continue;
      }
      if (pad > 0) return std::nullopt;  // a digit after padding
      v[k] = value(c);
      if (v[k] < 0) return std::nullopt;
    }
    // Four 6-bit digits make 24 bits. "TWE=" gives 19, 22, 4 and 0, so n is 0x4D6100 and the bytes
    // 4D 61 come out. "TWF=" gives 0x4D6140, whose dropped byte is not zero, and is refused.
    const uint32_t n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
    // The bits padding drops must be zero, so each text has one reading.
    if ((pad == 1 && (n & 0xff)) || (pad == 2 && (n & 0xffff))) return std::nullopt;
    out.push_back(static_cast<uint8_t>(n >> 16));
    if (pad < 2) out.push_back(static_cast<uint8_t>(n >> 8));
    if (pad < 1) out.push_back(static_cast<uint8_t>(n));
  }
  return out;
}

std::string EncodeBase64(const std::vector<uint8_t>& bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // Missing bytes count as zero, which keeps the dropped bits zero as DecodeBase64 demands. The
    // single byte 4D becomes "TQ==".
    const uint32_t n = (uint32_t{bytes[i]} << 16) | (i + 1 < bytes.size() ? uint32_t{bytes[i + 1]} << 8 : 0) |
                       (i + 2 < bytes.size() ? uint32_t{bytes[i + 2]} : 0);
    out.push_back(kDigits[(n >> 18) & 63]);
    out.push_back(kDigits[(n >> 12) & 63]);
    out.push_back(i + 1 < bytes.size() ? kDigits[(n >> 6) & 63] : '=');
    out.push_back(i + 2 < bytes.size() ? kDigits[n & 63] : '=');
  }
  return out;
}

// Returns what is wrong, or an empty string for a good name. It decodes code points by hand and
// counts those, so a letter followed by a combining mark counts as two characters.
std::string DisplayNameProblem(std::string_view name) {
  size_t characters = 0;
  for (size_t i = 0; i < name.size();) {
    const auto b = static_cast<unsigned char>(name[i]);
    uint32_t c = 0;
    size_t length = 0;
    if (b < 0x80)
      c = b, length = 1;
    else if (b >= 0xc2 && b <= 0xdf)
      c = b & 0x1f, length = 2;
    else if (b >= 0xe0 && b <= 0xef)
      c = b & 0x0f, length = 3;
    else if (b >= 0xf0 && b <= 0xf4)
      c = b & 0x07, length = 4;
    else
      return "the display name is not well-formed UTF-8";
    // Must come before the loop below, which would otherwise read past the end of a name cut off
    // inside a character.
    if (i + length > name.size()) return "the display name is not well-formed UTF-8";
    for (size_t k = 1; k < length; ++k) {
      const auto cont = static_cast<unsigned char>(name[i + k]);
      if ((cont & 0xc0) != 0x80) return "the display name is not well-formed UTF-8";
      // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes (3 << 6) | 0x29 =
      // 0xE9, "é".
      c = (c << 6) | (cont & 0x3f);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    if ((length == 3 && c < 0x800) || (length == 4 && (c < 0x10000 || c > 0x10ffff)) || (c >= 0xd800 && c <= 0xdfff))
      return "the display name is not well-formed UTF-8";
    if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) return "the display name holds a control character";
    if (c == 0x2028 || c == 0x2029 || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069) || c == 0x200e ||
        c == 0x200f)
      return "the display name holds a line, paragraph or direction mark";
    i += length;
    ++characters;
  }
  if (characters < 1 || characters > 20) return "the display name must be 1 to 20 characters";
  return {};
}

// Capitals are refused, so an id has only one spelling.
bool IsMatchId(std::string_view id) {
  return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::optional<int64_t> PathId(std::string_view text) {
  int64_t v = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // Refuses trailing characters ("7x"), numbers beyond 64 bits, zero and negatives. The empty
  // check comes first, so text[0] is read only when there is one.
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || v < 1 || text[0] == '+')
    return std::nullopt;
  return v;
}

}  // namespace server
