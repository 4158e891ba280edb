// LayoutConstraint: installing, activating, changing constants and
// priorities, the programmer errors, and how a conflict is reported.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/View.h"
#include "platform/appkit/layout/LayoutConstraint.h"
#include "tests/support/CommaLocale.h"

namespace appkit {
namespace {

using A = LayoutAttribute;
using R = LayoutRelation;
using ::testing::AllOf;
using ::testing::HasSubstr;

// The identifier is what constraint descriptions and error texts print, so the tests can match
// them literally. Turning off the autoresizing translation leaves the view's frame to its
// constraints. With no parent the view stands outside any tree, which the common ancestor test
// relies on.
std::shared_ptr<View> makeView(const std::string& name, View* parent = nullptr) {
  auto view = std::make_shared<View>();
  view->setIdentifier(name);
  view->setTranslatesAutoresizingMaskIntoConstraints(false);
  if (parent) parent->addSubview(view);
  return view;
}

// The constant comes before the multiplier here so that the multiplier can default to 1, while
// constraintWithItem takes the multiplier first. Keep the swap in mind when moving a call from one
// to the other.
std::shared_ptr<LayoutConstraint> make(const std::shared_ptr<View>& a, A attrA, R relation,
                                       const std::shared_ptr<View>& b, A attrB, double constant,
                                       double multiplier = 1.0) {
  return LayoutConstraint::constraintWithItem(a, attrA, relation, b, attrB, multiplier, constant);
}

std::shared_ptr<LayoutConstraint> equal(const std::shared_ptr<View>& a, A attrA,
                                        const std::shared_ptr<View>& b, A attrB, double constant) {
  return make(a, attrA, R::Equal, b, attrB, constant);
}

// A fixed size has no second item, so the second attribute must be NotAnAttribute and the value
// travels as the constant.
std::shared_ptr<LayoutConstraint> size(const std::shared_ptr<View>& a, A attr, double value) {
  return make(a, attr, R::Equal, nullptr, A::NotAnAttribute, value);
}

// A root 200 x 100 that keeps its frame, with a box inside it and a label
// inside the box.
struct Scene {
  // The members are initialised before this body runs, so the views are already in the tree when
  // the constraints name them. `other` gets no constraints here; tests that need it placed add
  // their own.
  Scene() {
    root->setIdentifier("root");
    root->setFrame(Rect(0, 0, 200, 100));
    root->addConstraints({equal(box, A::Left, root, A::Left, 10),
                          equal(box, A::Top, root, A::Top, 5), size(box, A::Width, 120),
                          size(box, A::Height, 40)});
    // The order matters: tests pick constraints out by index, with box->constraints()[0] being
    // label.left == box.left + 3 and [2] being label.width == 50. Add new ones at the end.
    box->addConstraints({equal(label, A::Left, box, A::Left, 3),
                         equal(label, A::Top, box, A::Top, 4), size(label, A::Width, 50),
                         size(label, A::Height, 12)});
  }

  // Lays out and gives the label's frame.
  Rect layOut() {
    root->layoutSubtreeIfNeeded();
    return label->frame();
  }

  // Declaration order is initialisation order: box needs root.get() and label needs box.get(), so
  // a parent must stay above its children.
  std::shared_ptr<View> root = std::make_shared<View>();
  std::shared_ptr<View> box = makeView("box", root.get());
  std::shared_ptr<View> label = makeView("label", box.get());
  std::shared_ptr<View> other = makeView("other", root.get());
};

class LayoutConstraintTest : public ::testing::Test, protected Scene {};

TEST_F(LayoutConstraintTest, MadeInactiveWithItsParts) {
  // The multiplier and constant differ from each other and from the defaults, so swapped or
  // dropped arguments would show. Both are exact in binary, which is why plain equality is enough
  // below.
  auto c = make(label, A::CenterX, R::GreaterThanOrEqual, other, A::Right, -2.5, 0.5);
  EXPECT_EQ(c->firstItem(), label);
  EXPECT_EQ(c->firstAttribute(), A::CenterX);
  EXPECT_EQ(c->relation(), R::GreaterThanOrEqual);
  EXPECT_EQ(c->secondItem(), other);
  EXPECT_EQ(c->secondAttribute(), A::Right);
  EXPECT_EQ(c->multiplier(), 0.5);
  EXPECT_EQ(c->constant(), -2.5);
  EXPECT_EQ(c->priority(), 1000);
  EXPECT_FALSE(c->isActive());
  EXPECT_EQ(c->holder(), nullptr);
}

TEST_F(LayoutConstraintTest, Descriptions) {
  struct Case {
    std::shared_ptr<LayoutConstraint> constraint;
    float priority;
    const char* text;
  };
  // The cases cover what a description leaves out: a constant of 0, a multiplier of 1 and a
  // priority of 1000 are not written. A negative constant is written as a subtraction, so -1 reads
  // "- 1" and not "+ -1".
  const std::vector<Case> cases = {
      {equal(label, A::Top, box, A::Bottom, 4), 1000, "label.top == box.bottom + 4"},
      {equal(label, A::Leading, box, A::Trailing, -1), 999,
       "label.leading == box.trailing - 1 @999"},
      {size(label, A::Width, 86), 1000, "label.width == 86"},
      {make(label, A::Height, R::LessThanOrEqual, box, A::Width, 0, 0.5), 250.5,
       "label.height <= box.width * 0.5 @250.5"},
      {make(label, A::CenterY, R::GreaterThanOrEqual, other, A::CenterY, 0), 1000,
       "label.centerY >= other.centerY"},
  };
  for (const Case& c : cases) {
    // Going from the initial 1000 to 999 or 250.5 crosses from required to optional, which is
    // allowed here because none of these constraints is installed.
    c.constraint->setPriority(c.priority);
    EXPECT_EQ(c.constraint->description(), c.text);
  }
}

TEST_F(LayoutConstraintTest, MeaninglessPairingsAreProgrammerErrors) {
  struct Case {
    std::shared_ptr<View> first;
    A firstAttribute;
    std::shared_ptr<View> second;
    A secondAttribute;
    const char* why;
  };
  // The pairings are refused when the constraint is made, before any view holds it. A size may
  // stand alone against a constant, but a position may not, and a second item and a second
  // attribute must come together or not at all.
  const std::vector<Case> cases = {
      {label, A::Left, box, A::Width, "a position cannot be related to a size"},
      {label, A::Height, box, A::Top, "a position cannot be related to a size"},
      {label, A::Left, box, A::Top, "a horizontal position cannot be related to a vertical one"},
      {label, A::CenterY, box, A::Trailing,
       "a horizontal position cannot be related to a vertical one"},
      {label, A::Left, nullptr, A::NotAnAttribute,
       "a position can only be related to another view's position"},
      {label, A::Width, nullptr, A::Width, "a second attribute needs a second item"},
      {label, A::Width, box, A::NotAnAttribute, "a second item needs a second attribute"},
      {label, A::NotAnAttribute, box, A::Width, "its first attribute is notAnAttribute"},
      {nullptr, A::Width, box, A::Width, "it has no first item"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    try {
      LayoutConstraint::constraintWithItem(c.first, c.firstAttribute, R::Equal, c.second,
                                           c.secondAttribute, 1.0, 0.0);
      // Reached only if the call above returned. It records the failure without leaving the loop,
      // so the remaining pairings are still checked.
      ADD_FAILURE() << "no error";
    } catch (const std::logic_error& error) {
      EXPECT_THAT(error.what(), AllOf(HasSubstr("invalid layout constraint"), HasSubstr(c.why)));
    }
  }
  // Sizes of either axis may be related: an aspect ratio.
  EXPECT_NO_THROW(make(label, A::Width, R::Equal, box, A::Height, 0, 2.0));
}

TEST_F(LayoutConstraintTest, ConstraintsTieViewsAcrossLevelsOfTheTree) {
  // `other` sits in the root; its left follows the label inside the box.
  root->addConstraints({equal(other, A::Left, label, A::Right, 7),
                        equal(other, A::Top, label, A::Bottom, 0), size(other, A::Width, 10),
                        size(other, A::Height, 10)});
  // A frame is in its parent's coordinates, so the label shows its offsets within the box, not its
  // place in the root.
  EXPECT_EQ(layOut(), Rect(3, 4, 50, 12));
  EXPECT_EQ(box->frame(), Rect(10, 5, 120, 40));
  // `other` is a child of the root, so the box's offset has to be added to the label's: x is 10 +
  // 3 + 50 + 7 = 70 and y is 5 + 4 + 12 = 21.
  EXPECT_EQ(other->frame(), Rect(10 + 3 + 50 + 7, 5 + 4 + 12, 10, 10));
  EXPECT_EQ(label->bounds(), Rect(0, 0, 50, 12));
}

TEST_F(LayoutConstraintTest, SetActiveTakesOutAndPutsBackOnTheNearestCommonAncestor) {
  auto push = equal(label, A::Left, box, A::Left, 30);
  // The priority has to drop below 1000 before activation, both because an installed constraint
  // may not cross from required to optional and because a required 30 would conflict with the
  // required 3.
  push->setPriority(999);
  push->setActive(true);
  EXPECT_EQ(push->holder(), box);  // both views are in the box
  EXPECT_EQ(layOut().x(), 3);      // the required row wins

  // The label is inside the box but `other` is its sibling, so the nearest view above both is the
  // root. `other` has no width of its own, so it simply takes the label's 50 and nothing clashes.
  auto across = equal(label, A::Width, other, A::Width, 0);
  across->setActive(true);
  EXPECT_EQ(across->holder(), root);

  // This is label.left == box.left + 3. Holding a shared pointer of our own keeps the constraint
  // alive once the box has dropped it, so it can be activated again later.
  std::shared_ptr<LayoutConstraint> required = box->constraints()[0];
  required->setActive(false);
  EXPECT_FALSE(required->isActive());
  EXPECT_EQ(required->holder(), nullptr);
  EXPECT_EQ(std::count(box->constraints().begin(), box->constraints().end(), required), 0);
  EXPECT_EQ(layOut().x(), 30);  // now the 999 row holds

  required->setActive(true);
  EXPECT_EQ(required->holder(), box);
  EXPECT_EQ(layOut().x(), 3);

  // Constants and priorities set while inactive take effect when it is back.
  required->setActive(false);
  required->setConstant(11);
  // Unlike `required`, this one is still installed; 999 to 500 is allowed because both are
  // optional.
  push->setPriority(500);
  required->setActive(true);
  // The 11 set while the constraint was out wins over the optional 30.
  EXPECT_EQ(layOut().x(), 11);
}

TEST_F(LayoutConstraintTest, SetConstantMovesAnInstalledConstraintInPlace) {
  std::shared_ptr<LayoutConstraint> left = box->constraints()[0];
  // The constraint starts at 3, and each value differs from the one before, so each step is a real
  // change. For -40.5 the expected edge is floor(-40.5 + 0.5) = -40, rounding towards the right
  // and not away from zero.
  for (double constant : {0.0, -40.5, 17.0, 3.0}) {
    left->setConstant(constant);
    // The constraint is held by the box, yet the root must be marked too, since layout is started
    // from there.
    EXPECT_TRUE(root->needsLayout());
    // The frame's edges land on whole pixels (no window: scale 1), half up.
    EXPECT_EQ(layOut().x(), std::floor(constant + 0.5));
    EXPECT_FALSE(root->needsLayout());
  }
  // The constraint kept its holder throughout, so changing the constant did not need taking it out
  // and putting it back.
  EXPECT_EQ(left->holder(), box);
}

TEST_F(LayoutConstraintTest, PriorityMayChangeOnlyWithinOptionalOnceInstalled) {
  auto wide = size(label, A::Width, 70);
  wide->setPriority(300);
  auto narrow = size(label, A::Width, 40);
  narrow->setPriority(400);
  // With the required 50 in place neither optional width could show. Taking out index 2 leaves
  // index 0 where it was, which the cases below use.
  box->constraints()[2]->setActive(false);  // the required width of 50
  box->addConstraints({wide, narrow});
  // Both widths are optional and disagree, so the stronger one decides: 400 beats 300 and gives
  // 40. Raising the other to 500 then turns the result to 70.
  EXPECT_EQ(layOut().width(), 40);
  wide->setPriority(500);  // optional to optional is fine
  EXPECT_EQ(layOut().width(), 70);

  struct Case {
    std::shared_ptr<LayoutConstraint> constraint;
    float priority;
  };
  // One case for each direction: `wide` is at 500 and would become required, and label.left is at
  // 1000 and would become optional. Both are held by the box, hence the "installed on box"
  // expected in the message.
  const std::vector<Case> cases = {{wide, 1000}, {box->constraints()[0], 999}};
  for (const Case& c : cases) {
    // Kept to check that a refused change leaves the old priority in place.
    const float before = c.constraint->priority();
    try {
      c.constraint->setPriority(c.priority);
      ADD_FAILURE() << "no error for " << c.constraint->description();
    } catch (const std::logic_error& error) {
      EXPECT_THAT(error.what(),
                  AllOf(HasSubstr(c.constraint->description()), HasSubstr("installed on box"),
                        HasSubstr("between required and optional")));
    }
    EXPECT_EQ(c.constraint->priority(), before);
  }
  // Before installation, and after it is taken out, any priority will do.
  auto loose = size(label, A::Height, 5);
  // 1 and 1000 are the ends of the permitted range, and a constraint that was never installed may
  // jump between them.
  loose->setPriority(1);
  loose->setPriority(1000);
  wide->setActive(false);
  wide->setPriority(1000);
  // The range holds for constraints that are not installed as well: 0.5 is below 1 and 1001 is
  // above 1000.
  EXPECT_THROW(loose->setPriority(0.5f), std::logic_error);
  EXPECT_THROW(loose->setPriority(1001), std::logic_error);
}

TEST_F(LayoutConstraintTest, ViewsWithoutACommonAncestorAreAProgrammerError) {
  auto stranger = makeView("stranger");
  // Making the constraint succeeds, because the pairing of attributes is valid. Whether the views
  // share a tree is checked only on installing.
  auto c = equal(label, A::Left, stranger, A::Left, 0);
  try {
    c->setActive(true);
    ADD_FAILURE() << "no error";
  } catch (const std::logic_error& error) {
    EXPECT_THAT(error.what(), AllOf(HasSubstr("label.left == stranger.left"),
                                    HasSubstr("label and stranger have no common ancestor")));
  }
  // Naming a holder outright does not get round the rule: the root is above the label but not
  // above the stranger.
  EXPECT_THROW(root->addConstraint(c), std::logic_error);
  EXPECT_FALSE(c->isActive());

  // Installed on a view that holds only one of the two.
  auto inside = equal(label, A::Left, other, A::Left, 0);
  try {
    // setActive would pick the root for this pair, but addConstraint takes the view it is called
    // on as the holder, so the box has to refuse.
    box->addConstraint(inside);
    ADD_FAILURE() << "no error";
  } catch (const std::logic_error& error) {
    EXPECT_THAT(error.what(), AllOf(HasSubstr("label.left == other.left"),
                                    HasSubstr("box, which is not an ancestor of all its views")));
  }
  // The refused constraints left nothing behind that affects the layout.
  EXPECT_EQ(layOut(), Rect(3, 4, 50, 12));
}

// The conflicting constraint is left out, said once on stderr with the
// constraints it clashes with and the views, and the rest holds.
TEST_F(LayoutConstraintTest, UnsatisfiableConstraintIsReportedOnceAndLeftOut) {
  struct Case {
    const char* name;
    bool laidOutBefore;
  };
  // The clash can be met in two ways: added to a tree that has been solved already, or found
  // during the first solve. Both must give the same layout and the same report.
  for (const Case& c : {Case{"added to a solved tree", true}, Case{"solved later", false}}) {
    SCOPED_TRACE(c.name);
    // Each case needs a tree that has never been laid out, so it builds its own scene and leaves
    // the fixture's alone.
    Scene fresh;
    if (c.laidOutBefore) fresh.layOut();
    auto clash = size(fresh.label, A::Width, 60);
    // Depends on the label's width without being part of the conflict. It must hold against the
    // width that won, and its view must stay out of the report.
    auto innocent = equal(fresh.other, A::Left, fresh.label, A::Right, 1);
    ::testing::internal::CaptureStderr();
    fresh.box->addConstraint(clash);
    fresh.root->addConstraint(innocent);
    const Rect frame = fresh.layOut();
    // 61 clashes with the required 50 just as 60 did. The new value is kept while the constraint
    // is left out and shows up further down.
    clash->setConstant(61);  // still in conflict: no second report
    fresh.layOut();
    // Ends the capture, which has to happen before the next one begins, as only one stderr capture
    // can be open at a time.
    const std::string report = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(frame, Rect(3, 4, 50, 12));
    EXPECT_EQ(fresh.other->frame().x(), 10 + 3 + 50 + 1);
    EXPECT_TRUE(clash->isActive());  // installed, only left out of the solution
    EXPECT_THAT(report, HasSubstr("Leaving out\n    label.width == 60\n"));
    EXPECT_THAT(report, HasSubstr("which cannot hold together with\n    label.width == 50\n"));
    EXPECT_THAT(report, HasSubstr("Views: label\n"));
    // The first and last occurrence being the same means there is exactly one. Both would also
    // agree if there were none, but the match on "Leaving out" above excludes that.
    EXPECT_EQ(report.find("Leaving out"), report.rfind("Leaving out")) << report;
    EXPECT_EQ(report.find("other"), std::string::npos) << report;

    // Once the required width is gone the constraint holds, unannounced, and
    // its constant moves it as any other.
    ::testing::internal::CaptureStderr();
    // Index 2 is still label.width == 50, because the clashing constraint was added after the
    // scene's own.
    fresh.box->constraints()[2]->setActive(false);
    EXPECT_EQ(fresh.layOut().width(), 61);
    clash->setConstant(62);
    EXPECT_EQ(fresh.layOut().width(), 62);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  }
}

TEST_F(LayoutConstraintTest, AConflictWithTheContentNamesTheContent) {
  class Fixed : public View {
   public:
    Size intrinsicContentSize() const override { return {30, 20}; }
  };
  auto fixed = std::make_shared<Fixed>();
  fixed->setIdentifier("fixed");
  fixed->setTranslatesAutoresizingMaskIntoConstraints(false);
  // This makes the content's height a required lower bound of 20. At an optional priority it would
  // just yield to the height of 10 and there would be nothing to report.
  fixed->setContentCompressionResistancePriority(1000, LayoutConstraintOrientation::Vertical);
  root->addSubview(fixed);
  ::testing::internal::CaptureStderr();
  root->addConstraint(size(fixed, A::Height, 10));
  root->layoutSubtreeIfNeeded();
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(fixed->frame().height(), 20);
  EXPECT_THAT(report, HasSubstr("Leaving out\n    fixed.height == 10\n"));
  // The other side of the clash is a bound made from the content size, not a constraint a test
  // installed, so the report marks where it came from.
  EXPECT_THAT(report, HasSubstr("    fixed.height >= 20 (compression resistance)\n"));
}

// A view whose content size the test sets.
class Sized : public View {
 public:
  Size intrinsicContentSize() const override { return content; }
  // Starts without a content size on either axis. As this is a plain field, assigning it tells
  // nobody; call invalidateIntrinsicContentSize when a view already laid out changes its content.
  Size content{kViewNoIntrinsicMetric, kViewNoIntrinsicMetric};
};

// A label's hugging and compression resistance both required: its content
// growing or shrinking moves both bounds without a conflict on the way.
TEST(LayoutContentTest, RequiredContentBoundsFollowTheContentBothWays) {
  auto root = std::make_shared<View>();
  root->setFrame(Rect(0, 0, 200, 100));
  auto label = std::make_shared<Sized>();
  label->setIdentifier("label");
  label->setTranslatesAutoresizingMaskIntoConstraints(false);
  for (auto orientation :
       {LayoutConstraintOrientation::Horizontal, LayoutConstraintOrientation::Vertical}) {
    // Hugging keeps the size at or below the content and compression resistance keeps it at or
    // above, so with both required the frame must equal the content exactly.
    label->setContentHuggingPriority(1000, orientation);
    label->setContentCompressionResistancePriority(1000, orientation);
  }
  label->content = {31, 16};
  root->addSubview(label);
  ::testing::internal::CaptureStderr();
  root->layoutSubtreeIfNeeded();
  // From 31 x 16 both axes shrink, then both grow, then the width shrinks alone, then the height
  // alone. Going from 31 to 30, an upper bound moved to 30 while the lower one still stood at 31
  // would be a conflict, and the empty stderr below shows that none was reported.
  for (const Size content : {Size{30, 15}, Size{45, 17}, Size{12, 17}, Size{12, 9}}) {
    label->content = content;
    label->invalidateIntrinsicContentSize();
    root->layoutSubtreeIfNeeded();
    EXPECT_EQ(label->frame().size, content);
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// A panel at the root's top-left whose width is free but for a faint pull
// towards 20, so whichever required constraint holds shows in its width.
struct Loosening {
  Loosening() {
    root->setIdentifier("root");
    root->setFrame(Rect(0, 0, 200, 100));
    panel->setIdentifier("panel");
    panel->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(panel);
    auto faint = size(panel, A::Width, 20);
    // Set before installing, since it goes from required to optional. At the lowest priority it
    // gives way to any other width, and it makes the width a definite 20 when no other constraint
    // decides it.
    faint->setPriority(1);
    root->addConstraints({equal(panel, A::Left, root, A::Left, 0),
                          equal(panel, A::Top, root, A::Top, 0), size(panel, A::Height, 10),
                          faint});
  }

  // Lays out before reading, so pending changes are solved first. Some cases call it only for that
  // effect.
  double width() {
    root->layoutSubtreeIfNeeded();
    return panel->frame().width();
  }

  std::shared_ptr<View> root = std::make_shared<View>();
  std::shared_ptr<Sized> panel = std::make_shared<Sized>();
  // Set by the cases whose second step has to reach the constraint their first step installed;
  // null in the others.
  std::shared_ptr<LayoutConstraint> blocker;
};

std::size_t countOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  // The search resumes one character after each match, so overlapping matches count too.
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A constraint left out in a conflict comes back as soon as what it clashed
// with gives way, so the layout is the one a solver built afresh would find.
TEST(LayoutConflictTest, ALeftOutConstraintComesBackWhenTheRequiredSystemLoosens) {
  struct Case {
    const char* name;
    std::function<void(Loosening&)> conflict;  // after the first layout
    std::function<void(Loosening&)> loosen;
    double width;
    const char* leftOut;
  };
  // In each case what blocks is installed or solved first, so the later arrival is the one left
  // out. `width` is the size expected once the blocker gives way.
  const std::vector<Case> cases = {
      {"the clashing constraint is taken out",
       [](Loosening& s) {
         s.blocker = size(s.panel, A::Width, 100);
         s.root->addConstraints({s.blocker, size(s.panel, A::Width, 150)});
       },
       [](Loosening& s) { s.blocker->setActive(false); }, 150, "panel.width == 150"},
      {"the clashing constraint's constant changes",
       [](Loosening& s) {
         // The upper bound of 100 shuts out 150; raised to 180 it leaves room for it.
         s.blocker = make(s.panel, A::Width, R::LessThanOrEqual, nullptr, A::NotAnAttribute, 100);
         s.root->addConstraints({s.blocker, size(s.panel, A::Width, 150)});
       },
       [](Loosening& s) { s.blocker->setConstant(180); }, 150, "panel.width == 150"},
      {"the frame it clashes with grows",
       [](Loosening& s) {
         // The panel's left edge is at 0, so its right edge limits the width to the root's 200 and
         // 250 cannot hold. Widening the root to 300 makes room without touching any constraint.
         s.root->addConstraints({make(s.panel, A::Right, R::LessThanOrEqual, s.root, A::Right, 0),
                                 size(s.panel, A::Width, 250)});
       },
       [](Loosening& s) { s.root->setFrame(Rect(0, 0, 300, 100)); }, 250, "panel.width == 250"},
      {"the content it clashes with shrinks",
       [](Loosening& s) {
         s.panel->content = {100, kViewNoIntrinsicMetric};
         s.panel->setContentCompressionResistancePriority(1000,
                                                          LayoutConstraintOrientation::Horizontal);
         s.width();  // the content is in the solver first
         s.root->addConstraint(size(s.panel, A::Width, 60));
       },
       [](Loosening& s) {
         // The content's lower bound drops from 100 to 40, so the required 60 fits.
         s.panel->content = {40, kViewNoIntrinsicMetric};
         s.panel->invalidateIntrinsicContentSize();
       },
       60, "panel.width == 60"},
      {"left-out content, once the constraint it clashes with is taken out",
       [](Loosening& s) {
         s.blocker = size(s.panel, A::Width, 100);
         s.root->addConstraint(s.blocker);
         // Solves the width of 100 first, so that the content's bound of 150 is the one left out.
         // Once 100 is gone the faint pull brings the width down only as far as that bound, which
         // gives exactly 150.
         s.width();
         s.panel->content = {150, kViewNoIntrinsicMetric};
         s.panel->setContentCompressionResistancePriority(1000,
                                                          LayoutConstraintOrientation::Horizontal);
       },
       [](Loosening& s) { s.blocker->setActive(false); }, 150,
       "panel.width >= 150 (compression resistance)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loosening s;
    // Builds and solves once, so that the conflict arises in a system already in use.
    s.width();
    ::testing::internal::CaptureStderr();
    c.conflict(s);
    const double before = s.width();
    c.loosen(s);
    const double after = s.width();
    // Any change in the tree's shape builds the solver afresh.
    auto late = std::make_shared<View>();
    s.root->addSubview(late);
    const double rebuilt = s.width();
    const std::string report = ::testing::internal::GetCapturedStderr();

    // Shows that the constraint really was out before loosening; otherwise the check after it
    // would prove nothing.
    EXPECT_NE(before, c.width);
    EXPECT_EQ(after, c.width);
    EXPECT_EQ(rebuilt, c.width);
    EXPECT_THAT(report, HasSubstr(std::string("Leaving out\n    ") + c.leftOut + "\n"));
    // A single report across all the layouts: neither the return of the constraint nor the rebuild
    // announces it again.
    EXPECT_EQ(countOf(report, "Leaving out"), 1u) << report;
  }
}

// Left-out constraints are tried again in the order they were installed,
// whatever came and went in between; one that still clashes stays out
// without a second report.
TEST(LayoutConflictTest, LeftOutConstraintsAreTriedAgainInInstallOrderAndReportedOnce) {
  Loosening s;
  // 100 and at most 120 agree with each other, but each on its own also rules out 150 and 130.
  // That allows them to be removed one at a time.
  auto exact = size(s.panel, A::Width, 100);
  auto atMost = make(s.panel, A::Width, R::LessThanOrEqual, nullptr, A::NotAnAttribute, 120);
  s.root->addConstraints({exact, atMost});
  EXPECT_EQ(s.width(), 100);

  ::testing::internal::CaptureStderr();
  // Always satisfied, as the panel's height is 10. It is here only to be installed ahead of
  // `first` and removed before `second` arrives, so the set of constraints changes between the
  // two.
  auto passing = make(s.panel, A::Height, R::GreaterThanOrEqual, nullptr, A::NotAnAttribute, 0);
  auto first = size(s.panel, A::Width, 150);
  auto second = size(s.panel, A::Width, 130);
  s.root->addConstraints({passing, first});
  passing->setActive(false);
  s.root->addConstraint(second);
  EXPECT_EQ(s.width(), 100);

  exact->setActive(false);  // both still clash with the upper bound
  // No required width is left, only the upper bound of 120, so the faint pull decides.
  EXPECT_EQ(s.width(), 20);
  atMost->setActive(false);  // the first comes back, the second clashes with it
  // The order of trying shows here: with 150 tried first, 130 is left out, while the reverse order
  // would have given 130.
  EXPECT_EQ(s.width(), 150);
  // A change in the tree's shape forces a rebuild, which must choose the same winner and stay
  // silent about 130.
  s.root->addSubview(std::make_shared<View>());
  EXPECT_EQ(s.width(), 150);
  const std::string report = ::testing::internal::GetCapturedStderr();

  EXPECT_THAT(report, HasSubstr("Leaving out\n    panel.width == 150\n"));
  EXPECT_THAT(report, HasSubstr("Leaving out\n    panel.width == 130\n"));
  EXPECT_EQ(countOf(report, "Leaving out"), 2u) << report;
}

// Priorities out of range name what was being set, with numbers written the
// same in every locale.
TEST(LayoutPriorityTest, OutOfRangeMessagesReadTheSameInEveryLocale) {
  // Declared ahead of the switch so that its destructor also runs when the assertion below ends
  // the test early.
  const test_support::RestoreLocale restore;
  // Without a decimal comma in force the messages would come out right anyway and the test would
  // show nothing, so it stops here.
  ASSERT_TRUE(test_support::switchToDecimalCommaLocale()) << test_support::kNoCommaLocale;
  auto view = makeView("view");
  auto constraint = size(view, A::Width, 5);
  struct Case {
    std::function<void()> set;
    const char* message;
  };
  // Each value has a fraction, so a locale-dependent format would show as "0,5". The fractions are
  // also exact as floats, so no stray digits appear. The lambdas refer to `view` and `constraint`,
  // which outlive this table.
  const std::vector<Case> cases = {
      {[&] { view->setContentHuggingPriority(0.5f, LayoutConstraintOrientation::Vertical); },
       "content hugging priority of view set to 0.5, outside 1...1000"},
      {[&] {
         view->setContentCompressionResistancePriority(1000.5f,
                                                       LayoutConstraintOrientation::Horizontal);
       },
       "content compression resistance priority of view set to 1000.5, outside 1...1000"},
      {[&] { constraint->setPriority(0.25f); },
       "priority of the constraint view.width == 5 set to 0.25, outside 1...1000"},
  };
  for (const Case& c : cases) {
    try {
      c.set();
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const std::logic_error& error) {
      // Compares the whole text, not a part of it, so an extra or missing word fails as well as a
      // wrong decimal sign.
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace appkit
