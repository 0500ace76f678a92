#pragma once
// Layout groups: place the active children of a rectangle in a column, a row or a grid.
// They run in every late step and on demand (Rebuild). A placed child is anchored at the group's
// upper-left corner, keeps its size (unless the group sets it) and gets its anchoredPosition;
// children without a RectTransform or with activeSelf false are skipped. Sizes are unscaled: a
// child's scale (press-grow tweens) does not move its neighbours. Groups rebuild in creation
// order, so a group inside another that fits its content settles one frame later.
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ui/graphics.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutGroup : public Component {
 public:
  /// Space kept free inside the group's rectangle, own units.
  Padding padding;
  /// Where the block of children sits inside the padded area (and each child across a row or column).
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  /// Resizes the group along the axis children flow in, to fit them plus padding.
  bool fitContent = false;

  /// Places the children now. Does nothing without a RectTransform on the group's object.
  void Rebuild();

 protected:
  void LateUpdate() override { Rebuild(); }
  /// Places the listed children (sibling order) inside self.
  virtual void Arrange(const std::vector<RectTransform*>& children, RectTransform& self) = 0;
  /// Moves the child so its upper-left corner is at (left, top) of the group's rect() with this size.
  static void PlaceChild(RectTransform& child, const Rect& groupRect, float left, float top, Vec2 size);
};

/// A column from the top, spacing between children.
class VerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  /// Children take the padded width.
  bool stretchChildren = false;

 protected:
  void Arrange(const std::vector<RectTransform*>& children, RectTransform& self) override;
};

/// A row from the left, spacing between children.
class HorizontalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  /// Children take the padded height.
  bool stretchChildren = false;

 protected:
  void Arrange(const std::vector<RectTransform*>& children, RectTransform& self) override;
};

/// Cells of one size filled row by row from the upper-left; children are resized to the cell.
class GridLayoutGroup : public LayoutGroup {
 public:
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
  Vec2 cellSize{100, 100};
  Vec2 spacing{0, 0};
  /// Flexible: as many columns as fit the padded width (at least one).
  Constraint constraint = Constraint::Flexible;
  /// Columns or rows for the fixed constraints (at least one).
  int constraintCount = 2;

  /// Columns the current children and width give.
  int ColumnCount(int childCount) const;

 protected:
  /// fitContent sets the height (the width for FixedRowCount).
  void Arrange(const std::vector<RectTransform*>& children, RectTransform& self) override;
};

}  // namespace engine::ui
