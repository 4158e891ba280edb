#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/appkit/Event.h"
#include "platform/foundation/Geometry.h"
#include "platform/quartz/Layer.h"
#include "platform/quartz/LayerDelegate.h"

namespace appkit {

class LayoutConstraint;
class LayoutEngine;
class Window;
class WindowContext;

using foundation::Point;
using foundation::Rect;
using foundation::Size;

enum class LayoutConstraintOrientation { Horizontal = 0, Vertical = 1 };

// Content that has no natural size along an axis reports this value there.
inline constexpr double kViewNoIntrinsicMetric = -1.0;

inline constexpr float kLayoutPriorityRequired = 1000.0f;
inline constexpr float kLayoutPriorityDefaultHigh = 750.0f;
inline constexpr float kLayoutPriorityDefaultLow = 250.0f;

// A rectangle of the view tree. Frames are in the superview's coordinates with
// y growing downwards (the layout engine's space). Each view draws in its own
// coordinate system, which is unflipped (origin bottom-left, y up) unless the
// view says it is flipped.
//
// A view that wants a layer draws into a layer of its own, with the view as
// the layer's delegate; its frame places the layer in the layer of its
// nearest layer-backed ancestor. Views without layers draw into that
// ancestor's layer.
class View : public std::enable_shared_from_this<View>, public quartz::LayerDelegate {
 public:
  View();
  ~View() override;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // --- the view tree ---
  // Makes `view` the last (front-most) subview, taking it out of its former
  // superview first. Throws std::logic_error when `view` is the receiver or
  // one of its ancestors, or when no std::shared_ptr owns the receiver yet
  // (as in its own constructor), for then the subview could not point back.
  void addSubview(const std::shared_ptr<View>& view);
  void removeFromSuperview();
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  std::shared_ptr<View> superview() const { return superview_.lock(); }
  bool isDescendantOf(const View& other) const;  // true for the view itself
  // The nearest view that is `this` or `other` or an ancestor of both; null
  // when the two are in different trees.
  std::shared_ptr<View> ancestorSharedWithView(const View& other) const;
  // The window that shows the root of this view's tree, or null.
  std::shared_ptr<Window> window() const;
  // The same window as the tree's views ask it: scale, look and focus.
  std::shared_ptr<const WindowContext> windowContext() const;

  // --- geometry ---
  // The model frame: where layout put the view, and where it takes clicks.
  Rect frame() const { return frame_; }
  // Inside an animation group that allows implicit animation, the view moves
  // from where it is shown to the new frame over the group's duration.
  void setFrame(const Rect& frame);
  // Where the view is shown now: the frame, or a point on the way to it
  // while an implicit animation runs (media time: Clock::current()).
  Rect presentationFrame() const;
  bool isAnimatingFrame() const;
  Rect bounds() const { return Rect(0, 0, frame_.width(), frame_.height()); }
  bool isHidden() const { return hidden_; }
  // A hidden view keeps its place and its constraints; it is not drawn and
  // takes no clicks.
  void setHidden(bool hidden);
  bool isHiddenOrHasHiddenAncestor() const;
  virtual bool isFlipped() const { return false; }
  // `point` in the coordinates of `view` (its own, as it draws), or, when
  // `view` is null, in the window's content coordinates (y down); the result
  // is in the receiver's own coordinates.
  Point convertPointFromView(Point point, const View* view) const;
  Point convertPointToView(Point point, const View* view) const;
  // The deepest visible view under a point given in the superview's frame
  // coordinates (y down), or null.
  std::shared_ptr<View> hitTest(Point pointInSuperview);

  // --- layout (see layout/ViewLayout.cpp) ---
  bool translatesAutoresizingMaskIntoConstraints() const { return translatesAutoresizing_; }
  void setTranslatesAutoresizingMaskIntoConstraints(bool translates);
  virtual Size intrinsicContentSize() const;
  void invalidateIntrinsicContentSize();
  float contentHuggingPriorityForOrientation(LayoutConstraintOrientation orientation) const;
  void setContentHuggingPriority(float priority, LayoutConstraintOrientation orientation);
  float contentCompressionResistancePriorityForOrientation(
      LayoutConstraintOrientation orientation) const;
  void setContentCompressionResistancePriority(float priority,
                                               LayoutConstraintOrientation orientation);
  void addConstraint(const std::shared_ptr<LayoutConstraint>& constraint);
  void addConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
  void removeConstraint(const std::shared_ptr<LayoutConstraint>& constraint);
  const std::vector<std::shared_ptr<LayoutConstraint>>& constraints() const { return constraints_; }
  bool needsLayout() const { return needsLayout_; }
  void setNeedsLayout(bool needsLayout) {
    needsLayout_ = needsLayout;
    if (needsLayout) layoutRoot().needsLayout_ = true;
  }
  // Solves pending layout and assigns every frame below the receiver.
  void layoutSubtreeIfNeeded();
  // The smallest size the content allows: the receiver's own frame does not
  // count, only its constraints, its subviews' and their intrinsic sizes.
  Size fittingSize();
  // Whether the layout engine told of a conflict of the view's intrinsic size
  // with required constraints: it does so once in the view's life.
  bool contentConflictReported() const { return contentConflictReported_; }
  void setContentConflictReported() { contentConflictReported_ = true; }
  // Whether `engine` is the one this view holds as its tree's root: a frame
  // callback that changes the tree's shape discards it mid-pass.
  bool holdsLayoutEngine(const LayoutEngine* engine) const { return layoutEngine_.get() == engine; }

  // --- debugging ---
  // Names the view in layout messages (conflicts, constraint descriptions).
  const std::string& identifier() const { return identifier_; }
  void setIdentifier(std::string identifier) { identifier_ = std::move(identifier); }

  // --- screen readers ---
  // For a view that stands for all its window shows (a hosted controller's
  // root view): what a screen reader calls the window while the view is in
  // it, asked afresh each time. Empty when unset or when there is nothing to
  // say; the window then goes by its title.
  std::string accessibilityWindowName() const {
    return accessibilityWindowName_ ? accessibilityWindowName_() : std::string();
  }
  void setAccessibilityWindowNameProvider(std::function<std::string()> provider) {
    accessibilityWindowName_ = std::move(provider);
  }

  // --- drawing ---
  // Draws the view's content into the current graphics context, in the view's
  // own coordinates.
  virtual void drawRect(const Rect& dirtyRect);
  // Whether the view is blended with the host's vibrant background rather
  // than drawn over it as it is.
  virtual bool allowsVibrancy() const { return false; }
  bool needsDisplay() const { return needsDisplay_; }
  void setNeedsDisplay(bool needsDisplay);
  // `rect` in the view's own coordinates.
  void setNeedsDisplayInRect(const Rect& rect);

  // --- layers ---
  bool wantsLayer() const { return static_cast<bool>(layer_); }
  // The layer comes and goes with the wish. Clipping of subviews is the
  // layer's: layer()->setMasksToBounds(true).
  void setWantsLayer(bool wantsLayer);
  // Null unless the view wants a layer.
  std::shared_ptr<quartz::Layer> layer() const { return layer_; }
  // Draws the view and those subviews that have no layers of their own.
  void drawLayer(quartz::Layer& layer, QPainter& painter, const Rect& dirtyRect) override;

  // --- tooltips ---
  // The text shown in a tooltip while the pointer rests on the view (or on
  // a view inside it without a tooltip of its own); empty for none. Asked
  // when the tooltip is about to show.
  bool hasToolTip() const { return static_cast<bool>(toolTip_); }
  std::string toolTip() const { return toolTip_ ? toolTip_() : std::string(); }
  void setToolTipProvider(std::function<std::string()> provider) { toolTip_ = std::move(provider); }

  // --- mouse ---
  virtual void mouseDown(const Event& event);
  virtual void mouseDragged(const Event& event);
  virtual void mouseUp(const Event& event);

 protected:
  // Called after the frame's size changed, before subviews are laid out.
  virtual void frameDidChange() {}

 private:
  friend class Window;
  friend class ViewLayers;

  struct FrameAnimation {
    Rect from;
    double beginTime = 0.0;
    double duration = 0.0;
  };
  // `rect` in this view's top-left based space, marked in the layer it
  // draws into.
  void markNeedsDisplay(Rect rect);
  void markFrameInSuperview(const Rect& frame);

  // For a view that no std::shared_ptr owns yet, which whatever keeps a weak
  // pointer back to it needs: throws std::logic_error, saying that
  // `operation` (which names the subview or constraint) needs an owner
  // before `added` (subviews or constraints) are added.
  [[noreturn]] void throwWithoutSharedOwner(const std::string& operation, const char* added) const;
  // The topmost ancestor; the layout engine of a tree lives there.
  View& layoutRoot();
  LayoutEngine* builtLayoutEngine();
  // The tree changed shape: its engine is built anew at the next layout.
  void discardLayoutEngine();
  // Something the solver reads changed: the tree needs layout.
  void layoutInputChanged();
  void frameDidChangeForLayout();
  // Takes out of this view and its ancestors every constraint that refers to
  // a view of the subtree `removed`.
  void dropConstraintsReferringTo(const View& removed);

  std::vector<std::shared_ptr<View>> subviews_;
  std::weak_ptr<View> superview_;
  // Set on the root of a window's tree only, both by the window.
  std::weak_ptr<Window> window_;
  std::weak_ptr<const WindowContext> windowContext_;
  Rect frame_;
  bool hidden_ = false;
  bool needsDisplay_ = true;
  std::shared_ptr<quartz::Layer> layer_;
  // Kept until the layers have been brought in step after its end, so the
  // last frame of the move is drawn.
  std::optional<FrameAnimation> frameAnimation_;

  // Layout state; layout/ViewLayout.cpp owns its meaning.
  bool translatesAutoresizing_ = true;
  bool needsLayout_ = true;
  float huggingPriority_[2] = {kLayoutPriorityDefaultLow, kLayoutPriorityDefaultLow};
  float compressionResistancePriority_[2] = {kLayoutPriorityDefaultHigh,
                                             kLayoutPriorityDefaultHigh};
  std::vector<std::shared_ptr<LayoutConstraint>> constraints_;
  std::string identifier_;
  std::function<std::string()> toolTip_;
  std::function<std::string()> accessibilityWindowName_;
  bool contentConflictReported_ = false;
  // The engine is the layout floor's: so is the deleter, which is all a view
  // needs of it to let it go.
  struct LayoutEngineDeleter {
    void operator()(LayoutEngine* engine) const;
  };
  // Declared last so that it goes first, while the constraints it points to
  // are still alive.
  std::unique_ptr<LayoutEngine, LayoutEngineDeleter> layoutEngine_;
};

}  // namespace appkit
