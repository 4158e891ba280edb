#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace appkit {

class View;
class LayoutEngine;

// Values as AppKit numbers them.
enum class LayoutAttribute {
  NotAnAttribute = 0,
  Left = 1,
  Right = 2,
  Top = 3,
  Bottom = 4,
  Leading = 5,
  Trailing = 6,
  Width = 7,
  Height = 8,
  CenterX = 9,
  CenterY = 10,
};

enum class LayoutRelation { LessThanOrEqual = -1, Equal = 0, GreaterThanOrEqual = 1 };

// Options of constraintsWithVisualFormat, with AppKit's bit values. Baseline
// alignment is treated as bottom alignment: our text fields sit on their bottom.
using LayoutFormatOptions = std::uint64_t;
inline constexpr LayoutFormatOptions kLayoutFormatAlignAllLeft = 1u << 1;
inline constexpr LayoutFormatOptions kLayoutFormatAlignAllRight = 1u << 2;
inline constexpr LayoutFormatOptions kLayoutFormatAlignAllTop = 1u << 3;
inline constexpr LayoutFormatOptions kLayoutFormatAlignAllBottom = 1u << 4;
inline constexpr LayoutFormatOptions kLayoutFormatAlignAllLeading = 1u << 5;
inline constexpr LayoutFormatOptions kLayoutFormatAlignAllTrailing = 1u << 6;
inline constexpr LayoutFormatOptions kLayoutFormatAlignAllCenterX = 1u << 9;
inline constexpr LayoutFormatOptions kLayoutFormatAlignAllCenterY = 1u << 10;
inline constexpr LayoutFormatOptions kLayoutFormatAlignAllBaseline = 1u << 11;

using LayoutMetrics = std::map<std::string, double>;
using LayoutViews = std::map<std::string, std::shared_ptr<View>>;

// One linear relation between two views' attributes:
//   firstItem.firstAttribute  relation  secondItem.secondAttribute * multiplier + constant
// with a priority from 1 to 1000 (1000 is required). A constraint is active
// while it is installed on a view, which must be an ancestor of both items.
class LayoutConstraint : public std::enable_shared_from_this<LayoutConstraint> {
 public:
  // `view2` may be null only for a width or height compared with a constant;
  // then `attr2` must be NotAnAttribute. Throws std::logic_error for pairings
  // that have no meaning (a position against a size, x against y).
  static std::shared_ptr<LayoutConstraint> constraintWithItem(const std::shared_ptr<View>& view1,
                                                              LayoutAttribute attr1,
                                                              LayoutRelation relation,
                                                              const std::shared_ptr<View>& view2,
                                                              LayoutAttribute attr2,
                                                              double multiplier, double constant);

  // The constraints of one visual format string, in the order they appear in
  // it. Throws std::logic_error, quoting the string and marking the place, when
  // the string is malformed. Defined in VisualFormat.cpp.
  static std::vector<std::shared_ptr<LayoutConstraint>> constraintsWithVisualFormat(
      std::string_view format, LayoutFormatOptions options, const LayoutMetrics& metrics,
      const LayoutViews& views);

  LayoutConstraint(const LayoutConstraint&) = delete;
  LayoutConstraint& operator=(const LayoutConstraint&) = delete;
  ~LayoutConstraint();

  std::shared_ptr<View> firstItem() const { return firstItem_.lock(); }
  std::shared_ptr<View> secondItem() const { return secondItem_.lock(); }
  LayoutAttribute firstAttribute() const { return firstAttribute_; }
  LayoutAttribute secondAttribute() const { return secondAttribute_; }
  LayoutRelation relation() const { return relation_; }
  double multiplier() const { return multiplier_; }
  double constant() const { return constant_; }
  float priority() const { return priority_; }

  // Takes effect at once, in place, also while the constraint is installed.
  void setConstant(double constant);
  // Any priority in 1..1000 before installation; once installed, a change
  // between required and optional is a programmer error (std::logic_error).
  void setPriority(float priority);

  bool isActive() const { return !holder_.expired(); }
  // true installs the constraint on the nearest common ancestor of its items;
  // false takes it off the view that holds it.
  void setActive(bool active);

  // The view the constraint is installed on, or null.
  std::shared_ptr<View> holder() const { return holder_.lock(); }

  // e.g. "titleLabel.top == albumArt.top + 4 @999", views by identifier.
  std::string description() const;

 private:
  friend class View;
  friend class LayoutEngine;

  LayoutConstraint() = default;
  static std::uint64_t takeInstallOrder();

  std::weak_ptr<View> firstItem_;
  std::weak_ptr<View> secondItem_;
  LayoutAttribute firstAttribute_ = LayoutAttribute::NotAnAttribute;
  LayoutAttribute secondAttribute_ = LayoutAttribute::NotAnAttribute;
  LayoutRelation relation_ = LayoutRelation::Equal;
  double multiplier_ = 1.0;
  double constant_ = 0.0;
  float priority_ = 1000.0f;

  std::weak_ptr<View> holder_;
  std::uint64_t installOrder_ = 0;
  // Set while the constraint is in a solver; the engine owns what it points to.
  LayoutEngine* engine_ = nullptr;
  std::size_t engineSlot_ = 0;
  bool conflictReported_ = false;
};

}  // namespace appkit
