#pragma once
// Drawable widgets: images and text. Data only; a renderer draws them in GraphicsInDrawOrder
// order with colour x tint, alpha multiplied by EffectiveAlpha, clipped to ClipRect.
//
// Textures: a sprite's texture is an engine::TextureBase (render.h) that this header only
// forward-declares, so widgets need none of the rendering data. It is held type-erased and read
// back as a TextureBase; anyone storing a raw shared_ptr<const void> must give one that points at
// the TextureBase itself (std::static_pointer_cast<const void> of a shared_ptr<const TextureBase>).
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {
class TextureBase;
}  // namespace engine

namespace engine::ui {

class RectTransform;

/// Shared ownership of a sprite's texture.
class TextureHandle {
 public:
  TextureHandle() = default;
  TextureHandle(std::nullptr_t) {}
  /// texture must point at a TextureBase, or be null.
  TextureHandle(std::shared_ptr<const void> texture) : texture_(std::move(texture)) {}
  // clang-format 14 would join the requires clause onto the declaration.
  // clang-format off
  template <class T>
    requires std::is_convertible_v<T*, const TextureBase*>
  TextureHandle(std::shared_ptr<T> texture) : texture_(std::shared_ptr<const TextureBase>(std::move(texture))) {}
  // clang-format on

  const TextureBase* get() const { return static_cast<const TextureBase*>(texture_.get()); }
  const TextureBase* operator->() const { return get(); }
  explicit operator bool() const { return texture_ != nullptr; }
  bool operator==(const TextureHandle&) const = default;

 private:
  std::shared_ptr<const void> texture_;  // addresses the TextureBase subobject
};

/// A rectangle of a texture.
struct Sprite {
  std::string name;
  /// Null draws a plain white rectangle.
  TextureHandle texture;
  /// Texture pixels, origin bottom-left.
  Rect rect;
  /// Native size in canvas units (one unit per texture pixel).
  Vec2 size() const { return {rect.width, rect.height}; }
};

/// Base of everything drawn on a canvas. Needs a RectTransform on its object; without one it has
/// no area and is never hit.
class Graphic : public Component {
 public:
  Color color = Color::White();
  /// Whether the pointer can hit it (and be blocked by it).
  bool raycastTarget = true;
  /// Multiplier a Selectable writes for its state (pressed, disabled); drawn as color x tint.
  Color tint = Color::White();

  /// Null when the object has no RectTransform.
  RectTransform* rectTransform() const;
  /// Whether the screen point (pixels) lies in its rectangle. Ignores raycastTarget and clipping.
  virtual bool HitTest(Vec2 screenPoint) const;
};

class Image : public Graphic {
 public:
  enum class Type { Simple, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };
  // fillOrigin values per method
  static constexpr int kOriginLeft = 0, kOriginRight = 1;                                     // Horizontal
  static constexpr int kOriginBottom = 0, kOriginTop = 1;                                     // Vertical
  static constexpr int kRadialBottom = 0, kRadialRight = 1, kRadialTop = 2, kRadialLeft = 3;  // Radial360

  /// Shared between images; null draws the colour over the rectangle.
  std::shared_ptr<const Sprite> sprite;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  /// Where the fill starts (constants above).
  int fillOrigin = 0;
  /// Radial fills only: sweep direction.
  bool fillClockwise = true;
  /// Shrinks the drawn area to the sprite's aspect ratio, aligned by the pivot.
  bool preserveAspect = false;

  float fillAmount() const { return fillAmount_; }
  /// Clamped to 0..1 (NaN gives 0). Only Filled images use it.
  void SetFillAmount(float amount);
  /// Sizes the rectangle to the sprite's native size, keeping anchors and pivot position.
  /// Does nothing without a sprite or a RectTransform.
  void SetNativeSize();
  /// Where the sprite is drawn, own units: the rectangle, or its aspect-fitted part.
  Rect DrawRect() const;
  /// Horizontal and vertical fills: the visible part of DrawRect. Other cases: DrawRect.
  Rect FilledRect() const;

 private:
  float fillAmount_ = 1;
};

/// The nine alignment positions of text and layout children.
enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};
/// 0 = left, 0.5 = centre, 1 = right.
float HorizontalFraction(TextAnchor anchor);
/// 0 = bottom, 0.5 = middle, 1 = top.
float VerticalFraction(TextAnchor anchor);

class Text : public Graphic {
 public:
  enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

  std::string text;
  /// Interprets <b>, <i>, <color=...>, <size=...> tags.
  bool richText = true;
  /// Canvas units (reference pixels) per em.
  int fontSize = 14;
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  /// Multiplier of the font's line height.
  float lineSpacing = 1;
  /// Lets the renderer shrink or grow the size within [bestFitMinSize, bestFitMaxSize] to fit.
  bool bestFit = false;
  int bestFitMinSize = 10;
  int bestFitMaxSize = 40;

  /// The characters that are shown: tags removed when richText is on.
  std::string PlainText() const;
};

/// A stretch of rich text with one style.
struct TextRun {
  std::string text;
  Color color;
  int size = 0;
  bool bold = false;
  bool italic = false;
  bool operator==(const TextRun&) const = default;
};
/// Splits rich text into runs. Tags: <b> </b> <i> </i> <color=#RRGGBB[AA] or a name> </color>
/// <size=N> </size>. Anything else (unknown or malformed tags) is kept as text.
std::vector<TextRun> ParseRichText(std::string_view text, Color baseColor, int baseSize);
/// The text with the recognised tags removed.
std::string StripRichText(std::string_view text);

}  // namespace engine::ui
