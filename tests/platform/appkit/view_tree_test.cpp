// The view tree and the layout operations of View: subview order, frames
// that are kept, content priorities, needsLayout and fittingSize.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/View.h"
#include "platform/appkit/layout/LayoutConstraint.h"

namespace appkit {
namespace {

using A = LayoutAttribute;
using O = LayoutConstraintOrientation;
using ::testing::HasSubstr;

// A view whose content asks for a fixed size, standing in for a control with text or an image.
class Content : public View {
 public:
  explicit Content(Size size) : size_(size) {}
  Size intrinsicContentSize() const override { return size_; }

 private:
  Size size_;
};

// Makes a view placed by constraints alone, since translating the mask is turned off. Without a
// content size it asks for none, and its size must come from constraints. The parent shares
// ownership, so a caller may drop the result, but with a null parent the returned pointer is the
// sole owner.
std::shared_ptr<View> makeView(const std::string& name, View* parent,
                               Size content = {kViewNoIntrinsicMetric, kViewNoIntrinsicMetric}) {
  auto view = std::make_shared<Content>(content);
  view->setIdentifier(name);
  view->setTranslatesAutoresizingMaskIntoConstraints(false);
  if (parent) parent->addSubview(view);
  return view;
}

// The root leaves mask translation at its default of true, so its frame is a fixed input to the
// layout and not a result of it.
std::shared_ptr<View> makeRoot(double width, double height) {
  auto root = std::make_shared<View>();
  root->setIdentifier("root");
  root->setFrame(Rect(0, 0, width, height));
  return root;
}

// States a.attrA = b.attrB + constant, so the order of the two views decides the sign: left edge
// of a, right edge of b and 3 puts a 3 points to the right of b. The constraint takes effect once
// a view has been given it.
std::shared_ptr<LayoutConstraint> equal(const std::shared_ptr<View>& a, A attrA,
                                        const std::shared_ptr<View>& b, A attrB, double constant) {
  return LayoutConstraint::constraintWithItem(a, attrA, LayoutRelation::Equal, b, attrB, 1.0,
                                              constant);
}

// With no second item the constraint compares the attribute with a plain number.
std::shared_ptr<LayoutConstraint> size(const std::shared_ptr<View>& a, A attr, double value) {
  return LayoutConstraint::constraintWithItem(a, attr, LayoutRelation::Equal, nullptr,
                                              A::NotAnAttribute, 1.0, value);
}

// In each use here holder is the superview of the views named in the format, the one that '|'
// stands for.
void addFormat(View& holder, const std::string& format, const LayoutViews& views) {
  holder.addConstraints(LayoutConstraint::constraintsWithVisualFormat(format, 0, {}, views));
}

TEST(ViewTreeTest, AddSubviewAppendsAndMovesFromTheFormerSuperview) {
  auto root = makeRoot(10, 10);
  auto other = makeRoot(10, 10);
  auto a = makeView("a", root.get());
  auto b = makeView("b", root.get());
  auto c = makeView("c", root.get());
  using List = std::vector<std::shared_ptr<View>>;
  EXPECT_EQ(root->subviews(), (List{a, b, c}));

  // Adding a view that is already a subview moves it and must not list it twice: a, b, c becomes
  // b, c, a.
  root->addSubview(a);  // again: to the front
  EXPECT_EQ(root->subviews(), (List{b, c, a}));
  // No explicit removal comes first; the new parent has to take b out of the old one's list, or b
  // would hang in two trees.
  other->addSubview(b);
  EXPECT_EQ(root->subviews(), (List{c, a}));
  EXPECT_EQ(other->subviews(), (List{b}));
  EXPECT_EQ(b->superview(), other);

  // The test's pointer is the last owner of other. If b held its superview strongly, the two would
  // own each other and neither would be freed.
  std::weak_ptr<View> gone = other;
  other.reset();  // a subview does not keep its superview alive
  EXPECT_TRUE(gone.expired());
  EXPECT_EQ(b->superview(), nullptr);
}

TEST(ViewTreeTest, DefaultContentSizeAndPriorities) {
  View view;
  EXPECT_EQ(view.intrinsicContentSize(), (Size{kViewNoIntrinsicMetric, kViewNoIntrinsicMetric}));
  EXPECT_TRUE(view.translatesAutoresizingMaskIntoConstraints());
  for (O orientation : {O::Horizontal, O::Vertical}) {
    EXPECT_EQ(view.contentHuggingPriorityForOrientation(orientation), 250);
    EXPECT_EQ(view.contentCompressionResistancePriorityForOrientation(orientation), 750);
  }
  // The two axes are stored separately, so setting the vertical value must leave the horizontal
  // one at 250.
  view.setContentHuggingPriority(1000, O::Vertical);
  view.setContentCompressionResistancePriority(1, O::Horizontal);
  EXPECT_EQ(view.contentHuggingPriorityForOrientation(O::Vertical), 1000);
  EXPECT_EQ(view.contentHuggingPriorityForOrientation(O::Horizontal), 250);
  EXPECT_EQ(view.contentCompressionResistancePriorityForOrientation(O::Horizontal), 1);
  // Priorities start at 1, so 0 is refused with an exception and not clamped.
  EXPECT_THROW(view.setContentHuggingPriority(0, O::Vertical), std::logic_error);
}

// Two views of content width 40 in one row: the lower hugging priority
// stretches, the lower compression resistance gives way.
TEST(ViewTreeTest, ContentPrioritiesDecideWhoStretchesAndWhoShrinks) {
  struct Case {
    double rowWidth;
    float huggingA, huggingB, resistanceA, resistanceB;
    double widthA, widthB;
  };
  // Both contents want 40, so 80 is the exact fit. A row of 200 has 120 to spare: with hugging 250
  // against 251, a yields and grows to 160 while b stays at 40. A row of 60 is 20 short: with
  // resistance 750 against 749, b gives way and shrinks to 20. At 80 nothing is left to decide, so
  // even a resistance of 1 keeps both at 40. At 50, a's resistance of 1000 is a requirement, which
  // leaves 10 for b.
  const std::vector<Case> cases = {
      {200, 250, 251, 750, 750, 160, 40}, {200, 251, 250, 750, 750, 40, 160},
      {60, 250, 250, 750, 749, 40, 20},   {60, 250, 250, 749, 750, 20, 40},
      {80, 250, 1000, 1, 1, 40, 40},      {50, 250, 250, 1000, 750, 40, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rowWidth << " " << c.huggingA << "/" << c.huggingB << " "
                                      << c.resistanceA << "/" << c.resistanceB);
    auto root = makeRoot(c.rowWidth, 20);
    auto a = makeView("a", root.get(), {40, 20});
    auto b = makeView("b", root.get(), {40, 20});
    a->setContentHuggingPriority(c.huggingA, O::Horizontal);
    b->setContentHuggingPriority(c.huggingB, O::Horizontal);
    a->setContentCompressionResistancePriority(c.resistanceA, O::Horizontal);
    b->setContentCompressionResistancePriority(c.resistanceB, O::Horizontal);
    // Both ends are pinned to the root with no gaps, so the two widths must add up to the row's
    // width.
    addFormat(*root, "|[a][b]|", {{"a", a}, {"b", b}});
    // Only the top is pinned vertically; the height of 20 comes from the content size.
    addFormat(*root, "V:|[a]", {{"a", a}});
    addFormat(*root, "V:|[b]", {{"b", b}});
    root->layoutSubtreeIfNeeded();
    EXPECT_EQ(a->frame(), Rect(0, 0, c.widthA, 20));
    EXPECT_EQ(b->frame(), Rect(c.widthA, 0, c.widthB, 20));
  }
}

TEST(ViewTreeTest, AViewThatTranslatesItsMaskKeepsItsFrame) {
  auto root = makeRoot(200, 100);
  auto box = makeView("box", root.get());
  auto kept = makeView("kept", box.get(), {99, 99});  // its content does not count
  // From here the frame is what places the view, in its superview's coordinates. The content size
  // of 99 by 99 must not enlarge it.
  kept->setTranslatesAutoresizingMaskIntoConstraints(true);
  kept->setFrame(Rect(5, 6, 10, 12));
  // The follower is a child of the root while kept lies inside box, so the constraints between
  // them cross levels and the solver has to add box's origin.
  auto follower = makeView("follower", root.get());
  root->addConstraints({equal(box, A::Left, root, A::Left, 50),
                        equal(box, A::Top, root, A::Top, 20), size(box, A::Width, 100),
                        size(box, A::Height, 50), equal(follower, A::Left, kept, A::Right, 3),
                        equal(follower, A::Top, kept, A::Bottom, 0), size(follower, A::Width, 1),
                        size(follower, A::Height, 1)});
  root->layoutSubtreeIfNeeded();
  EXPECT_EQ(kept->frame(), Rect(5, 6, 10, 12));
  // Box's origin plus kept's origin and size, plus the gap of 3 on the horizontal axis: (68, 38).
  EXPECT_EQ(follower->frame(), Rect(50 + 5 + 10 + 3, 20 + 6 + 12, 1, 1));

  kept->setFrame(Rect(7, 6, 20, 2));
  // A frame that is kept is an input to the solver, so changing it two levels down has to mark the
  // root as well.
  EXPECT_TRUE(root->needsLayout());
  root->layoutSubtreeIfNeeded();
  EXPECT_EQ(kept->frame(), Rect(7, 6, 20, 2));
  EXPECT_EQ(follower->frame(), Rect(50 + 7 + 20 + 3, 20 + 6 + 2, 1, 1));
  EXPECT_EQ(root->frame(), Rect(0, 0, 200, 100));
}

TEST(ViewTreeTest, ARootThatDoesNotKeepItsFrameTakesItsContentsSize) {
  auto root = makeRoot(500, 500);
  root->setFrame(Rect(7, 8, 500, 500));
  // The root now takes its size from the layout but keeps its origin. The width is 10 + 30 + 10 =
  // 50 and the height 4 + 12 + 4 = 20, whatever the 500 by 500 it had before.
  root->setTranslatesAutoresizingMaskIntoConstraints(false);
  auto a = makeView("a", root.get(), {30, 12});
  addFormat(*root, "|-10-[a]-10-|", {{"a", a}});
  addFormat(*root, "V:|-4-[a]-4-|", {{"a", a}});
  root->layoutSubtreeIfNeeded();
  EXPECT_EQ(root->frame(), Rect(7, 8, 50, 20));
  EXPECT_EQ(a->frame(), Rect(10, 4, 30, 12));
}

TEST(ViewTreeTest, AHiddenViewKeepsItsPlaceAndConstraints) {
  auto root = makeRoot(100, 100);
  auto a = makeView("a", root.get(), {30, 10});
  auto b = makeView("b", root.get(), {30, 10});
  addFormat(*root, "|-5-[a]-7-[b]", {{"a", a}, {"b", b}});
  addFormat(*root, "V:|-5-[a]", {{"a", a}});
  addFormat(*root, "V:|-5-[b]", {{"b", b}});
  root->layoutSubtreeIfNeeded();
  // b starts at 5 + 30 + 7 = 42. If hiding a freed its place, b would move left.
  const Rect before = b->frame();
  a->setHidden(true);
  root->layoutSubtreeIfNeeded();
  EXPECT_EQ(a->frame(), Rect(5, 5, 30, 10));
  EXPECT_EQ(b->frame(), before);
  // Two constraints come from the horizontal format and one from each vertical format.
  EXPECT_EQ(root->constraints().size(), 4u);
  for (const auto& constraint : root->constraints()) EXPECT_TRUE(constraint->isActive());
}

TEST(ViewTreeTest, NeedsLayoutFollowsWhatTheSolverReads) {
  auto root = makeRoot(100, 100);
  auto a = makeView("a", root.get(), {30, 10});
  // Kept in a variable because the steps below change its constant and later deactivate it.
  auto left = equal(a, A::Left, root, A::Left, 5);
  root->addConstraint(left);
  EXPECT_TRUE(root->needsLayout());
  root->layoutSubtreeIfNeeded();
  EXPECT_FALSE(root->needsLayout());
  EXPECT_FALSE(a->needsLayout());

  struct Step {
    const char* name;
    std::function<void()> change;
    bool needsLayout;
  };
  // The steps run in order on one tree, and each builds on the ones before. Moving the root's
  // origin asks for no layout because the size is still the 90 by 100 of the step before it.
  // Hiding asks for none because a hidden view keeps its place. The last step adds a view below a,
  // and the root must notice that too.
  const std::vector<Step> steps = {
      {"constant", [&] { left->setConstant(6); }, true},
      {"content", [&] { a->invalidateIntrinsicContentSize(); }, true},
      {"root size", [&] { root->setFrame(Rect(0, 0, 90, 100)); }, true},
      {"root origin", [&] { root->setFrame(Rect(3, 3, 90, 100)); }, false},
      {"hidden", [&] { a->setHidden(true); }, false},
      {"deactivated", [&] { left->setActive(false); }, true},
      {"hugging", [&] { a->setContentHuggingPriority(300, O::Horizontal); }, true},
      {"subview", [&] { makeView("b", a.get()); }, true},
  };
  for (const Step& step : steps) {
    step.change();
    EXPECT_EQ(root->needsLayout(), step.needsLayout) << step.name;
    // Laying out clears the mark, so the next step is judged by its own change and not by one left
    // over.
    root->layoutSubtreeIfNeeded();
    EXPECT_FALSE(root->needsLayout()) << step.name;
  }
}

TEST(ViewTreeTest, LayoutOfASubviewSetsTheFramesBelowIt) {
  auto root = makeRoot(200, 100);
  auto holder = makeView("holder", root.get());
  // The label is 300 wide in a holder of 100; nothing ties their widths together, so it sticks out
  // and is not squeezed.
  auto label = makeView("label", holder.get(), {300, 15});
  auto position = equal(label, A::Left, holder, A::Left, 0);
  root->addConstraints({equal(holder, A::Left, root, A::Left, 40), size(holder, A::Width, 100),
                        equal(holder, A::Top, root, A::Top, 0), size(holder, A::Height, 15),
                        position, equal(label, A::Top, holder, A::Top, 0)});
  // The constraints belong to the root, yet a layout started at the holder must use them: the
  // holder gets its own frame as well as the label's.
  holder->layoutSubtreeIfNeeded();  // before the root ever laid out
  EXPECT_EQ(holder->frame(), Rect(40, 0, 100, 15));
  EXPECT_EQ(label->frame(), Rect(0, 0, 300, 15));
  // A changed constant must reach the label through the holder alone, without a layout call on the
  // root. Negative positions are allowed.
  position->setConstant(-120);
  holder->layoutSubtreeIfNeeded();
  EXPECT_EQ(label->frame(), Rect(-120, 0, 300, 15));
}

TEST(ViewTreeTest, FittingSizeIsTheSmallestTheContentAllows) {
  auto root = makeRoot(500, 500);
  auto box = makeView("box", root.get());
  auto a = makeView("a", box.get(), {30, 10});
  auto b = makeView("b", box.get(), {20, 10});
  const LayoutViews views = {{"a", a}, {"b", b}};
  addFormat(*box, "|-5-[a]-5-|", views);
  // This row needs at least 4 + 20 + 8 = 32, less than the 5 + 30 + 5 = 40 of the row above, so a
  // decides the width. The column needs 5 + 10 + 3 + 10 + 5 = 33.
  addFormat(*box, "|-(>=4)-[b]-(>=8)-|", views);
  addFormat(*box, "V:|-5-[a]-3-[b]-5-|", views);
  // Pinning all four edges stretches the box to the root's 500 by 500, so a fitting size taken
  // from the current frame would be plainly wrong.
  root->addConstraints({equal(box, A::Left, root, A::Left, 0), equal(box, A::Top, root, A::Top, 0),
                        equal(box, A::Right, root, A::Right, 0),
                        equal(box, A::Bottom, root, A::Bottom, 0)});
  root->layoutSubtreeIfNeeded();
  const Rect laidOut = box->frame();
  EXPECT_EQ(laidOut, Rect(0, 0, 500, 500));

  struct Case {
    std::shared_ptr<View> view;
    Size fitting;
  };
  const std::vector<Case> cases = {
      {a, {30, 10}},
      {box, {40, 33}},
      {root, {40, 33}},  // its frame does not count, only what is inside
  };
  for (const Case& c : cases) EXPECT_EQ(c.view->fittingSize(), c.fitting) << c.view->identifier();
  EXPECT_EQ(box->frame(), laidOut);  // measuring lays nothing out
  EXPECT_EQ(root->frame(), Rect(0, 0, 500, 500));
}

TEST(ViewTreeTest, RemovingAViewTakesTheConstraintsThatReferToIt) {
  auto root = makeRoot(100, 100);
  auto box = makeView("box", root.get());
  auto inner = makeView("inner", box.get());
  auto other = makeView("other", root.get());
  // The three constraints differ in what they touch: across joins a view inside box to one outside
  // it, onOther concerns a view that stays, and inside lies wholly within box.
  auto across = equal(inner, A::Left, other, A::Left, 0);
  auto onOther = size(other, A::Width, 5);
  auto inside = equal(inner, A::Left, box, A::Left, 2);
  root->addConstraints({across, onOther});
  box->addConstraint(inside);

  // Removing box takes inner along, so across, which the root holds and which names inner and not
  // box itself, must go too. That leaves the root with onOther alone.
  box->removeFromSuperview();
  EXPECT_FALSE(across->isActive());
  EXPECT_TRUE(onOther->isActive());
  EXPECT_TRUE(inside->isActive());
  EXPECT_EQ(root->constraints().size(), 1u);
  box->layoutSubtreeIfNeeded();  // the box is a tree of its own now
  EXPECT_EQ(inner->frame().x(), 2);
}

// The tree hangs from shared pointers: a view that no shared_ptr owns yet
// (one still in its constructor) has no pointer to give its subviews, so
// adding to it fails before anything moves.
TEST(ViewTreeTest, OnlyAViewOwnedByASharedPointerTakesSubviews) {
  // Calls addSubview from its constructor, when make_shared has not yet handed ownership to a
  // shared_ptr.
  class Builder : public View {
   public:
    explicit Builder(const std::shared_ptr<View>& child) { addSubview(child); }
  };
  auto former = makeRoot(10, 10);
  auto child = makeView("child", former.get());
  // A unique_ptr never gives the view a shared owner, so this view fails long after its
  // constructor is done. Adding a constraint is refused on the same ground.
  auto unowned = std::make_unique<View>();
  unowned->setIdentifier("unowned");
  const std::vector<std::function<void()>> attempts = {
      [&] { static_cast<void>(std::make_shared<Builder>(child)); },
      [&] { unowned->addSubview(child); },
      [&] { unowned->addConstraint(size(child, A::Width, 5)); },
  };
  for (std::size_t i = 0; i < attempts.size(); ++i) {
    SCOPED_TRACE(i);
    try {
      attempts[i]();
      ADD_FAILURE() << "no error";
    } catch (const std::logic_error& error) {
      EXPECT_THAT(error.what(), HasSubstr("must be owned by a std::shared_ptr before"));
    }
    // The check must come before the child is taken from its old parent; otherwise the failed call
    // would leave it without one.
    EXPECT_EQ(child->superview().get(), former.get());
    ASSERT_EQ(former->subviews().size(), 1u);
    EXPECT_EQ(former->subviews()[0].get(), child.get());
  }
  EXPECT_TRUE(unowned->subviews().empty());
  EXPECT_TRUE(unowned->constraints().empty());
}

TEST(ViewTreeTest, AViewCannotBecomeASubviewOfItselfOrOfItsDescendants) {
  auto root = makeRoot(100, 100);
  auto box = makeView("box", root.get());
  auto inner = makeView("inner", box.get());
  struct Case {
    std::shared_ptr<View> parent, view;
    const char* message;
  };
  // The last case reaches two levels up, so a check of the direct superview alone would miss it.
  // The messages name the views by the identifiers given above.
  const std::vector<Case> cases = {
      {box, box, "cannot add box as a subview of box: box is the view itself"},
      {root, root, "cannot add root as a subview of root: root is the view itself"},
      {inner, box, "cannot add box as a subview of inner: box is an ancestor of inner"},
      {inner, root, "cannot add root as a subview of inner: root is an ancestor of inner"},
  };
  for (const Case& c : cases) {
    try {
      c.parent->addSubview(c.view);
      // Without the check the tree now has a cycle that nothing can walk.
      FAIL() << "no error for " << c.message;
    } catch (const std::logic_error& error) {
      EXPECT_THAT(error.what(), HasSubstr(c.message));
    }
  }
  // After four refused calls the tree is as it was built: root, then box, then inner.
  EXPECT_EQ(root->superview(), nullptr);
  EXPECT_EQ(box->superview().get(), root.get());
  EXPECT_EQ(inner->superview().get(), box.get());
  EXPECT_TRUE(inner->subviews().empty());
  ASSERT_EQ(root->subviews().size(), 1u);
  EXPECT_EQ(root->subviews()[0].get(), box.get());
  ASSERT_EQ(box->subviews().size(), 1u);
  EXPECT_EQ(box->subviews()[0].get(), inner.get());
}

}  // namespace
}  // namespace appkit
