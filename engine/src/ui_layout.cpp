// Column, row and grid layout of a rectangle's children.
#include "engine/ui/layout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/game_object.h"

namespace engine::ui {
namespace {

// The group's area without its padding. top is the y of the upper edge, and y grows upwards, so
// layouts subtract from it to move down.
struct Inner {
  float left, top, width, height;
};

Inner InnerArea(const Rect& r, const Padding& p) {
  // A 200 x 100 rectangle at the origin with padding 10 on all sides gives left 10, top 90, width
  // 180 and height 80. Padding larger than the rectangle gives negative sizes, which are not
  // clamped.
  return {r.x + p.left, r.y + r.height - p.top, r.width - p.left - p.right, r.height - p.top - p.bottom};
}

std::vector<Vec2> SizesOf(const std::vector<RectTransform*>& children) {
  std::vector<Vec2> sizes;
  sizes.reserve(children.size());
  for (const RectTransform* c : children) sizes.push_back(c->size());
  return sizes;
}

}  // namespace

void LayoutGroup::Rebuild() {
  RectTransform* self = gameObject().GetComponent<RectTransform>();
  if (!self) return;
  std::vector<RectTransform*> children;
  for (const Transform* t : transform().children()) {
    const GameObject& child = t->gameObject();
    // An inactive child takes no space and leaves no gap. Only direct children count, in hierarchy
    // order.
    if (!child.activeSelf()) continue;
    if (RectTransform* rt = child.GetComponent<RectTransform>()) children.push_back(rt);
  }
  Arrange(children, *self);
}

void LayoutGroup::PlaceChild(RectTransform& child, const Rect& groupRect, float left, float top, Vec2 size) {
  // With both anchors on the group's top-left corner, sizeDelta is the child's actual size and
  // anchoredPosition is the pivot's offset from that corner.
  child.anchorMin = child.anchorMax = Vec2(0, 1);
  child.sizeDelta = size;
  // In a group 100 high at the origin, a 40 x 20 child with a centered pivot, left 10 and top 90
  // gets x = 10 + 20 = 30 and y = 90 - 10 - 100 = -20.
  child.anchoredPosition = {left + child.pivot.x * size.x - groupRect.x,
                            top - (1.0f - child.pivot.y) * size.y - (groupRect.y + groupRect.height)};
}

void VerticalLayoutGroup::Arrange(const std::vector<RectTransform*>& children, RectTransform& self) {
  // Read before fitContent resizes the group, so the total is based on the children's sizes as
  // they were on entry.
  std::vector<Vec2> sizes = SizesOf(children);
  float total = 0;
  for (const Vec2& s : sizes) total += s.y;
  // There is one gap fewer than there are children. The check keeps the unsigned size() - 1 from
  // wrapping around for an empty list.
  if (!sizes.empty()) total += spacing * static_cast<float>(sizes.size() - 1);
  if (fitContent) self.SetSizeWithCurrentAnchors(Axis::Vertical, total + padding.top + padding.bottom);

  // Must come after the fit above, since the placement needs the group's new rectangle.
  const Rect r = self.rect();
  const Inner inner = InnerArea(r, padding);
  // Spare height is split by the alignment: with 100 available, a total of 60 and middle
  // alignment, the first child starts 20 below the top. Content that is too tall makes the spare
  // height negative and sticks out accordingly.
  float top = inner.top - (inner.height - total) * (1.0f - VerticalFraction(childAlignment));
  for (size_t i = 0; i < children.size(); ++i) {
    Vec2 size = sizes[i];
    // Stretching affects only the width; heights keep the measured values that total was built
    // from.
    if (stretchChildren) size.x = inner.width;
    const float left = inner.left + (inner.width - size.x) * HorizontalFraction(childAlignment);
    PlaceChild(*children[i], r, left, top, size);
    top -= size.y + spacing;
  }
}

void HorizontalLayoutGroup::Arrange(const std::vector<RectTransform*>& children, RectTransform& self) {
  std::vector<Vec2> sizes = SizesOf(children);
  float total = 0;
  for (const Vec2& s : sizes) total += s.x;
  if (!sizes.empty()) total += spacing * static_cast<float>(sizes.size() - 1);
  if (fitContent) self.SetSizeWithCurrentAnchors(Axis::Horizontal, total + padding.left + padding.right);

  const Rect r = self.rect();
  const Inner inner = InnerArea(r, padding);
  // The row moves right by the alignment's share of the spare width: none for left, half for
  // center, all of it for right.
  float left = inner.left + (inner.width - total) * HorizontalFraction(childAlignment);
  for (size_t i = 0; i < children.size(); ++i) {
    Vec2 size = sizes[i];
    // Stretching works across the row here, so widths still add up to total.
    if (stretchChildren) size.y = inner.height;
    const float top = inner.top - (inner.height - size.y) * (1.0f - VerticalFraction(childAlignment));
    PlaceChild(*children[i], r, left, top, size);
    left += size.x + spacing;
  }
}

int GridLayoutGroup::ColumnCount(int childCount) const {
  const int fixed = std::max(1, constraintCount);
  switch (constraint) {
    case Constraint::FixedColumnCount: return fixed;
    // Rounds up so that all children fit: 7 children in 3 rows need (7 + 2) / 3 = 3 columns.
    case Constraint::FixedRowCount: return std::max(1, (childCount + fixed - 1) / fixed);
    case Constraint::Flexible: break;
  }
  const RectTransform* self = gameObject().GetComponent<RectTransform>();
  const float step = cellSize.x + spacing.x;
  // A zero, negative or NaN step cannot be divided by, so the grid falls back to a single column.
  if (!self || !(step > 0)) return 1;
  // n cells take n * cellSize.x + (n - 1) * spacing.x, so adding one more spacing makes the width
  // divisible by step. Width 320 with cells of 100 and spacing 10 gives 330 / 110 = 3 columns.
  const float width = self->rect().width - padding.left - padding.right;
  // A hair of slack so a width that fits n cells exactly is not lost to rounding.
  const float fit = std::floor((width + spacing.x + 1e-3f) / step);
  // The cap is applied before the cast because a float beyond the range of int cannot be
  // converted. A NaN fit fails the comparison and gives 1.
  return fit >= 1 ? static_cast<int>(std::min(fit, 1e6f)) : 1;
}

void GridLayoutGroup::Arrange(const std::vector<RectTransform*>& children, RectTransform& self) {
  // Without children the grid keeps its size even with fitContent set, whereas the column and row
  // layouts shrink to their padding.
  if (children.empty()) return;
  const int count = static_cast<int>(children.size());
  const int columns = ColumnCount(count);
  const int rows = (count + columns - 1) / columns;
  // With fewer children than columns only the filled columns count, so two children in a
  // five-column grid are aligned as a block of two.
  const int usedColumns = std::min(columns, count);
  const float blockWidth =
      static_cast<float>(usedColumns) * cellSize.x + static_cast<float>(usedColumns - 1) * spacing.x;
  const float blockHeight = static_cast<float>(rows) * cellSize.y + static_cast<float>(rows - 1) * spacing.y;
  if (fitContent) {
    // A fixed number of rows grows sideways; the other modes grow in height. In flexible mode the
    // column count came from the width, so the width is left alone.
    if (constraint == Constraint::FixedRowCount)
      self.SetSizeWithCurrentAnchors(Axis::Horizontal, blockWidth + padding.left + padding.right);
    else
      self.SetSizeWithCurrentAnchors(Axis::Vertical, blockHeight + padding.top + padding.bottom);
  }

  const Rect r = self.rect();
  const Inner inner = InnerArea(r, padding);
  const float startLeft = inner.left + (inner.width - blockWidth) * HorizontalFraction(childAlignment);
  const float startTop = inner.top - (inner.height - blockHeight) * (1.0f - VerticalFraction(childAlignment));
  for (int i = 0; i < count; ++i) {
    // Cells fill row by row in every mode: with 3 columns, child 4 goes to column 1 of row 1.
    const int column = i % columns;
    const int row = i / columns;
    PlaceChild(*children[static_cast<size_t>(i)], r, startLeft + static_cast<float>(column) * (cellSize.x + spacing.x),
               startTop - static_cast<float>(row) * (cellSize.y + spacing.y), cellSize);
  }
}

}  // namespace engine::ui
