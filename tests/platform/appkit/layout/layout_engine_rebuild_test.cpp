// The layout engine after an internal solver error: the error stays inside,
// the engine is built again for the tree, says so once on standard error, and
// the layout comes out as a fresh engine would make it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/View.h"
#include "platform/appkit/layout/LayoutConstraint.h"
#include "platform/appkit/layout/LayoutEngine.h"

namespace appkit {
namespace {

using A = LayoutAttribute;
using R = LayoutRelation;

std::shared_ptr<LayoutConstraint> equal(const std::shared_ptr<View>& a, A attrA,
                                        const std::shared_ptr<View>& b, A attrB, double constant) {
  return LayoutConstraint::constraintWithItem(a, attrA, R::Equal, b, attrB, 1.0, constant);
}

int occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A root 200 x 100 that keeps its frame, and a box placed in it.
struct Tree {
  Tree() {
    root->setIdentifier("root");
    root->setFrame(Rect(0, 0, 200, 100));
    box->setIdentifier("box");
    box->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(box);
    pull->setPriority(250);
    root->addConstraints({left, equal(box, A::Top, root, A::Top, 5), width,
                          equal(box, A::Height, nullptr, A::NotAnAttribute, 40), pull});
  }

  std::shared_ptr<View> root = std::make_shared<View>();
  std::shared_ptr<View> box = std::make_shared<View>();
  std::shared_ptr<LayoutConstraint> left = equal(box, A::Left, root, A::Left, 10);
  std::shared_ptr<LayoutConstraint> width = equal(box, A::Width, nullptr, A::NotAnAttribute, 120);
  // Gives way to `left`.
  std::shared_ptr<LayoutConstraint> pull = equal(box, A::Left, root, A::Left, 50);
};

struct FaultCase {
  const char* name;
  bool laidOutBefore;  // whether the engine exists when the fault comes
  std::function<void(Tree&)> change;
  Rect expected;
};

TEST(LayoutEngineRebuild, AnInternalSolverErrorIsReportedOnceAndLaidOutAfresh) {
  const std::vector<FaultCase> cases = {
      {"building the engine", false, [](Tree&) {}, Rect(10, 5, 120, 40)},
      {"a constant change", true, [](Tree& t) { t.left->setConstant(30); }, Rect(30, 5, 120, 40)},
      {"removing a constraint, then adding one", true,
       [](Tree& t) {
         t.root->removeConstraint(t.width);
         t.root->addConstraint(equal(t.box, A::Width, nullptr, A::NotAnAttribute, 70));
       },
       Rect(10, 5, 70, 40)},
      {"a priority change", true, [](Tree& t) { t.pull->setPriority(300); }, Rect(10, 5, 120, 40)},
      {"a new frame for the root", true, [](Tree& t) { t.root->setFrame(Rect(0, 0, 300, 100)); },
       Rect(10, 5, 120, 40)},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    Tree tree;
    if (c.laidOutBefore) tree.root->layoutSubtreeIfNeeded();
    int faults = 1;
    LayoutEngine::injectSolverFault = [&faults] { return faults > 0 && faults-- > 0; };
    ::testing::internal::CaptureStderr();
    EXPECT_NO_THROW({
      c.change(tree);
      tree.root->layoutSubtreeIfNeeded();
    });
    tree.left->setConstant(tree.left->constant());  // and it goes on working
    tree.root->layoutSubtreeIfNeeded();
    const std::string output = ::testing::internal::GetCapturedStderr();
    LayoutEngine::injectSolverFault = nullptr;
    EXPECT_EQ(faults, 0) << "the fault never came";
    EXPECT_EQ(occurrences(output, "The layout solver failed"), 1) << output;
    EXPECT_EQ(tree.box->frame(), c.expected);
  }
}

}  // namespace
}  // namespace appkit
