// Images, text and rich-text parsing.
#include "engine/ui/graphics.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <utility>

#include "engine/game_object.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

// ---------------------------------------------------------------- Graphic

RectTransform* Graphic::rectTransform() const { return gameObject().GetComponent<RectTransform>(); }

bool Graphic::HitTest(Vec2 screenPoint) const {
  const RectTransform* rt = rectTransform();
  // Without a RectTransform there is no area to hit, so the answer is false.
  return rt && rt->ContainsScreenPoint(screenPoint);
}

// ---------------------------------------------------------------- Image

void Image::SetFillAmount(float amount) { fillAmount_ = std::isnan(amount) ? 0.0f : math::Clamp01(amount); }

void Image::SetNativeSize() {
  RectTransform* rt = rectTransform();
  if (!sprite || !rt) return;
  rt->SetSize(sprite->size());
}

Rect Image::DrawRect() const {
  const RectTransform* rt = rectTransform();
  if (!rt) return {};
  Rect r = rt->rect();
  if (!preserveAspect || !sprite) return r;
  const Vec2 native = sprite->size();
  // Written as a negated test so that NaN sizes are caught along with zero and negative ones; the
  // ratios below then never divide by zero.
  if (!(native.x > 0 && native.y > 0 && r.width > 0 && r.height > 0)) return r;
  const float spriteRatio = native.x / native.y;
  const float rectRatio = r.width / r.height;
  // The rectangle is too wide for the sprite. A 100 x 50 sprite (ratio 2) in a 300 x 100 rectangle
  // (ratio 3) is drawn 200 wide, and the pivot shares out the spare 100: pivot.x 0.5 moves x by
  // 50.
  if (rectRatio > spriteRatio) {
    const float width = r.height * spriteRatio;
    r.x += (r.width - width) * rt->pivot.x;
    r.width = width;
  } else {
    // Here the height is the side that shrinks. The same sprite in a 100 x 100 rectangle is 50
    // high, and pivot.y 0.5 raises y by 25.
    const float height = r.width / spriteRatio;
    r.y += (r.height - height) * rt->pivot.y;
    r.height = height;
  }
  return r;
}

Rect Image::FilledRect() const {
  // The fill is cut from the aspect-corrected rectangle, so an amount of 0.5 is half of the drawn
  // picture and not half of the layout rectangle.
  Rect r = DrawRect();
  if (type != Type::Filled) return r;
  if (fillMethod == FillMethod::Horizontal) {
    const float width = r.width * fillAmount_;
    // A fill from the right keeps the right edge in place. With width 200 and amount 0.25 the
    // result is 50 wide and x moves by 150.
    if (fillOrigin == kOriginRight) r.x += r.width - width;
    r.width = width;
  } else if (fillMethod == FillMethod::Vertical) {
    const float height = r.height * fillAmount_;
    if (fillOrigin == kOriginTop) r.y += r.height - height;
    r.height = height;
  }
  return r;
}

// ---------------------------------------------------------------- Text

float HorizontalFraction(TextAnchor anchor) { return static_cast<float>(static_cast<int>(anchor) % 3) * 0.5f; }

// Both fractions rely on the anchors being numbered in rows of three, starting with the top row.
// Value 5 is row 1, column 2, which gives 0.5 vertically and 1 horizontally. A vertical fraction
// of 1 is the top.
float VerticalFraction(TextAnchor anchor) { return 1.0f - static_cast<float>(static_cast<int>(anchor) / 3) * 0.5f; }

// With richText off, tags are ordinary characters and stay in the result.
std::string Text::PlainText() const { return richText ? StripRichText(text) : text; }

namespace {

std::optional<int> ParseInt(std::string_view s) {
  int value = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  // The whole string has to be a number: "12px" stops early, an empty string has no digits and a
  // value too large for int reports an error. All three give nullopt.
  if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

std::optional<unsigned> HexByte(std::string_view s) {
  unsigned value = 0;  // unsigned: a sign is not a digit
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value, 16);
  // Comparing the end matters for input such as "0g", where parsing succeeds after one digit.
  if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

std::optional<Color> ParseColor(std::string_view s) {
  // Quotes come off only as a matching pair. The size check keeps a single quote character from
  // being taken for both ends.
  if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) s = s.substr(1, s.size() - 2);
  if (!s.empty() && s.front() == '#') {
    s.remove_prefix(1);
    if (s.size() != 6 && s.size() != 8) return std::nullopt;
    // Alpha starts at 1 and is replaced only by an eight-digit value. "#ff8000" gives 1, 128/255
    // (about 0.502), 0 and alpha 1.
    std::array<float, 4> channels{1, 1, 1, 1};
    for (size_t i = 0; i * 2 < s.size(); ++i) {
      const std::optional<unsigned> byte = HexByte(s.substr(i * 2, 2));
      if (!byte) return std::nullopt;
      channels[i] = static_cast<float>(*byte) / 255.0f;
    }
    return Color(channels[0], channels[1], channels[2], channels[3]);
  }
  struct Named {
    std::string_view name;
    unsigned rgb;
  };
  static constexpr Named kNames[] = {
      {"black", 0x000000},  {"white", 0xffffff},     {"red", 0xff0000},      {"green", 0x008000},
      {"lime", 0x00ff00},   {"blue", 0x0000ff},      {"yellow", 0xffff00},   {"cyan", 0x00ffff},
      {"aqua", 0x00ffff},   {"magenta", 0xff00ff},   {"fuchsia", 0xff00ff},  {"orange", 0xffa500},
      {"purple", 0x800080}, {"grey", 0x808080},      {"gray", 0x808080},     {"silver", 0xc0c0c0},
      {"brown", 0xa52a2a},  {"maroon", 0x800000},    {"navy", 0x000080},     {"olive", 0x808000},
      {"teal", 0x008080},   {"lightblue", 0xadd8e6}, {"darkblue", 0x0000a0},
  };
  // Names must match exactly, including case, so "Red" is not found. For orange, 0xffa500, the
  // shifts extract 255, 165 and 0.
  for (const Named& n : kNames)
    if (n.name == s)
      return Color(static_cast<float>((n.rgb >> 16) & 0xff) / 255.0f, static_cast<float>((n.rgb >> 8) & 0xff) / 255.0f,
                   static_cast<float>(n.rgb & 0xff) / 255.0f, 1.0f);
  return std::nullopt;
}

// Turns a sequence of text pieces and tags into styled runs. Bold and italic are depth counters,
// while colors and sizes are stacks, so closing an inner tag brings back the outer value. Each
// kind is tracked by itself, so tags of different kinds may close in any order.
class RunBuilder {
 public:
  RunBuilder(Color color, int size) : baseColor_(color), baseSize_(size) {}

  void Append(std::string_view s) {
    const TextRun style = Style();
    // Text that continues in the same style joins the last run, so "a<b></b>b" becomes one run and
    // a literal '<' does not split its surroundings.
    if (runs_.empty() || !SameStyle(runs_.back(), style)) runs_.push_back(style);
    runs_.back().text.append(s);
  }

  // Applies a tag's body (between '<' and '>'); false when it is not one we understand.
  bool Apply(std::string_view tag) {
    // Tags are compared exactly; "B" or "b " is not recognised. Whenever this method returns false
    // the style is unchanged, and the caller shows the tag as text.
    if (tag == "b") return Open(bold_);
    if (tag == "i") return Open(italic_);
    if (tag == "/b") return Close(bold_);
    if (tag == "/i") return Close(italic_);
    if (tag == "/color") return Pop(colors_);
    if (tag == "/size") return Pop(sizes_);
    if (tag.starts_with("color=")) {
      const std::optional<Color> c = ParseColor(tag.substr(6));
      if (!c) return false;
      colors_.push_back(*c);
      return true;
    }
    if (tag.starts_with("size=")) {
      const std::optional<int> n = ParseInt(tag.substr(5));
      // A size must be a positive whole number; "size=0" is refused like any unknown tag.
      if (!n || *n <= 0) return false;
      sizes_.push_back(*n);
      return true;
    }
    return false;
  }

  std::vector<TextRun> Take() {
    std::erase_if(runs_, [](const TextRun& r) { return r.text.empty(); });
    // Moves the runs out, so this has to be the last call on the builder.
    return std::move(runs_);
  }

 private:
  static bool Open(int& depth) {
    ++depth;
    return true;
  }
  static bool Close(int& depth) {
    // A closing tag with nothing open is refused, which keeps the depth from going below zero.
    if (depth == 0) return false;
    --depth;
    return true;
  }
  template <class T>
  static bool Pop(std::vector<T>& stack) {
    if (stack.empty()) return false;
    stack.pop_back();
    return true;
  }
  static bool SameStyle(const TextRun& a, const TextRun& b) {
    return a.color == b.color && a.size == b.size && a.bold == b.bold && a.italic == b.italic;
  }
  TextRun Style() const {
    TextRun r;
    r.color = colors_.empty() ? baseColor_ : colors_.back();
    r.size = sizes_.empty() ? baseSize_ : sizes_.back();
    r.bold = bold_ > 0;
    r.italic = italic_ > 0;
    return r;
  }

  Color baseColor_;
  int baseSize_;
  std::vector<Color> colors_;
  std::vector<int> sizes_;
  int bold_ = 0;
  int italic_ = 0;
  std::vector<TextRun> runs_;
};

}  // namespace

std::vector<TextRun> ParseRichText(std::string_view text, Color baseColor, int baseSize) {
  RunBuilder builder(baseColor, baseSize);
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      const size_t close = text.find('>', i + 1);
      const size_t nextOpen = text.find('<', i + 1);
      // A '<' opens a tag only if a '>' comes before the next '<'. In "a < b <b>c</b>" the first
      // '<' fails this test, so the result is "a < b " in plain style and "c" in bold.
      if (close != std::string_view::npos && (nextOpen == std::string_view::npos || close < nextOpen) &&
          builder.Apply(text.substr(i + 1, close - i - 1))) {
        i = close + 1;
        continue;
      }
      // Only the '<' itself is emitted. The scan resumes right behind it, so the rest of a refused
      // tag follows as ordinary text.
      builder.Append(text.substr(i, 1));
      ++i;
      continue;
    }
    const size_t next = text.find('<', i);
    const size_t end = next == std::string_view::npos ? text.size() : next;
    builder.Append(text.substr(i, end - i));
    // This always advances, because text[i] is not '<' here and the next '<' must lie further on.
    i = end;
  }
  return builder.Take();
}

std::string StripRichText(std::string_view text) {
  std::string out;
  // Color and size are placeholders, as only the text of the runs is used. Tags the parser refuses
  // remain in the output.
  for (const TextRun& run : ParseRichText(text, Color::White(), 1)) out += run.text;
  return out;
}

}  // namespace engine::ui
