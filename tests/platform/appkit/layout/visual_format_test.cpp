// Visual format strings: the constraints each one yields, in order and form,
// and the messages of malformed strings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/appkit/View.h"
#include "platform/appkit/layout/LayoutConstraint.h"
#include "tests/support/CommaLocale.h"

namespace appkit {
namespace {

using A = LayoutAttribute;
using R = LayoutRelation;

// A constraint written with view names; "" stands for no item.
struct Expected {
  // No two items may be mixed up here: the first item is the one whose attribute is set, so "root"
  // comes first in the rows for a trailing or bottom '|'.
  std::string first;
  A firstAttribute;
  R relation;
  std::string second;
  A secondAttribute;
  double constant;
  // Rows leave off the trailing fields, which then take these defaults: {"a", A::Top, eq, "root",
  // A::Top, 20} means priority 1000 and multiplier 1.0. Keep defaulted fields last, or the shorter
  // rows would fill the wrong ones.
  float priority = 1000;
  double multiplier = 1.0;
};

// Gives each test its own small view tree and the dictionary that format strings look names up in.
// The root is left out of the dictionary, so a format reaches it only through '|', as the
// superview of the named views.
class VisualFormatTest : public ::testing::Test {
 protected:
  VisualFormatTest() {
    root_->setIdentifier("root");
    // The same name serves as identifier and as dictionary key, so a view found through the format
    // can be turned back into the name that the expected rows use.
    for (const char* name : {"albumArt", "clippedLabelHolder", "titleLabel", "artistLabel",
                             "albumLabel", "prevButton", "playButton", "nextButton", "elapsedLabel",
                             "seekSlider", "remainingLabel", "a", "b", "c"}) {
      auto view = std::make_shared<View>();
      view->setIdentifier(name);
      root_->addSubview(view);
      views_[name] = view;
    }
    // In the dictionary but never added to a superview: "|[loose]" therefore gets past the name
    // lookup and fails on the '|' itself.
    views_["loose"] = loose_;
    loose_->setIdentifier("loose");
  }

  // A null item gives the empty string, which is how an expected row writes a constraint with no
  // second item, such as a fixed width.
  std::string nameOf(const std::shared_ptr<View>& view) const {
    return view ? view->identifier() : std::string();
  }

  // Parses the format and compares the result with the rows index by index, so the order of the
  // constraints counts as well as their content.
  void expectConstraints(const std::string& format, LayoutFormatOptions options,
                         const LayoutMetrics& metrics, const std::vector<Expected>& expected) {
    SCOPED_TRACE(format);
    const auto constraints =
        LayoutConstraint::constraintsWithVisualFormat(format, options, metrics, views_);
    // Must stay fatal, since the loop below indexes constraints by the length of expected. It
    // returns from this helper only, so a caller's loop still goes on to its next format.
    ASSERT_EQ(constraints.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(constraints[i]->description());
      const Expected& e = expected[i];
      EXPECT_EQ(nameOf(constraints[i]->firstItem()), e.first);
      EXPECT_EQ(constraints[i]->firstAttribute(), e.firstAttribute);
      EXPECT_EQ(constraints[i]->relation(), e.relation);
      EXPECT_EQ(nameOf(constraints[i]->secondItem()), e.second);
      EXPECT_EQ(constraints[i]->secondAttribute(), e.secondAttribute);
      // Exact comparison of floating values holds because the tables use numbers with an exact
      // binary form, such as 12.5 and 0.25.
      EXPECT_EQ(constraints[i]->multiplier(), e.multiplier);
      EXPECT_EQ(constraints[i]->constant(), e.constant);
      EXPECT_EQ(constraints[i]->priority(), e.priority);
      // Parsing only makes the constraints; none of them may be active in the views yet.
      EXPECT_FALSE(constraints[i]->isActive());
    }
  }

  std::shared_ptr<View> root_ = std::make_shared<View>();
  std::shared_ptr<View> loose_ = std::make_shared<View>();
  LayoutViews views_;
  // The negative gap checks that a sign survives the metric lookup: albumLabel's top is expected
  // at artistLabel's bottom - 1, a slight overlap.
  const LayoutMetrics metrics_ = {
      {"gapTitleArtist", 4.0f}, {"gapArtistAlbum", -1.0f}, {"albumSize", 86.0f}};
};

TEST_F(VisualFormatTest, TheWidgetsFormatStrings) {
  const A none = A::NotAnAttribute;
  const R eq = R::Equal;
  struct Case {
    const char* format;
    LayoutFormatOptions options;
    // Rows with false are parsed with an empty metrics dictionary, which shows that they need no
    // metric.
    bool withMetrics;
    std::vector<Expected> constraints;
  };
  // Constraints come in reading order, the link to the previous view before the view's own size,
  // with alignment last. For the prevButton row with options 1024 that is width 27, gap 15, width
  // 16, gap 15, width 27, then the two CenterY pairs. At the closing '|' the superview is the
  // first item, so "-30-|" becomes root.trailing = clippedLabelHolder.trailing + 30 and the
  // constant stays positive.
  const std::vector<Case> cases = {
      {"[albumArt(==albumSize)]-16-[clippedLabelHolder]-30-|",
       0,
       true,
       {{"albumArt", A::Width, eq, "", none, 86},
        {"clippedLabelHolder", A::Leading, eq, "albumArt", A::Trailing, 16},
        {"root", A::Trailing, eq, "clippedLabelHolder", A::Trailing, 30}}},
      {"V:[titleLabel]-(==gapTitleArtist)-[artistLabel]-(==gapArtistAlbum)-[albumLabel]",
       0,
       true,
       {{"artistLabel", A::Top, eq, "titleLabel", A::Bottom, 4},
        {"albumLabel", A::Top, eq, "artistLabel", A::Bottom, -1}}},
      {"V:[prevButton]-18-|", 0, false, {{"root", A::Bottom, eq, "prevButton", A::Bottom, 18}}},
      {"[prevButton(==27)]-15-[playButton(==16)]-15-[nextButton(==27)]",
       1024,
       false,
       {{"prevButton", A::Width, eq, "", none, 27},
        {"playButton", A::Leading, eq, "prevButton", A::Trailing, 15},
        {"playButton", A::Width, eq, "", none, 16},
        {"nextButton", A::Leading, eq, "playButton", A::Trailing, 15},
        {"nextButton", A::Width, eq, "", none, 27},
        {"playButton", A::CenterY, eq, "prevButton", A::CenterY, 0},
        {"nextButton", A::CenterY, eq, "playButton", A::CenterY, 0}}},
      {"V:|-16-[elapsedLabel]-8-[albumArt(==albumSize)]",
       0,
       true,
       {{"elapsedLabel", A::Top, eq, "root", A::Top, 16},
        {"albumArt", A::Top, eq, "elapsedLabel", A::Bottom, 8},
        {"albumArt", A::Height, eq, "", none, 86}}},
      {"|-32-[elapsedLabel]-6-[seekSlider]-6-[remainingLabel]-19-|",
       0,
       false,
       {{"elapsedLabel", A::Leading, eq, "root", A::Leading, 32},
        {"seekSlider", A::Leading, eq, "elapsedLabel", A::Trailing, 6},
        {"remainingLabel", A::Leading, eq, "seekSlider", A::Trailing, 6},
        {"root", A::Trailing, eq, "remainingLabel", A::Trailing, 19}}},
  };
  for (const Case& c : cases) {
    expectConstraints(c.format, c.options, c.withMetrics ? metrics_ : LayoutMetrics{},
                      c.constraints);
  }
}

TEST_F(VisualFormatTest, Syntax) {
  const A none = A::NotAnAttribute;
  const R eq = R::Equal;
  // The names serve in different places: "<=m@p" takes its constant from m and its priority from
  // p, giving 12.5 at 600, while big stands as a plain limit of 250.
  const LayoutMetrics metrics = {{"m", 12.5}, {"p", 600}, {"big", 250}};
  struct Case {
    const char* format;
    LayoutFormatOptions options;
    std::vector<Expected> constraints;
  };
  // Every predicate in a list makes a constraint of its own, so "(>=8,==m@250)" gives two between
  // the same pair of edges. A predicate without a relation means equality, and a name there may be
  // a metric or a view: "b(m)" is a width of 12.5, "a(==b)" a width equal to b's. Alignment goes
  // attribute by attribute, all tops before all bottoms, and the baseline option yields Bottom. A
  // lone "[a]" has no pair to align, hence its empty list.
  const std::vector<Case> cases = {
      // Standard spacing: 8 between views, 20 to the superview.
      {"|-[a]-[b]-|",
       0,
       {{"a", A::Leading, eq, "root", A::Leading, 20},
        {"b", A::Leading, eq, "a", A::Trailing, 8},
        {"root", A::Trailing, eq, "b", A::Trailing, 20}}},
      // Adjacency: no space at all.
      {"H:|[a][b]|",
       0,
       {{"a", A::Leading, eq, "root", A::Leading, 0},
        {"b", A::Leading, eq, "a", A::Trailing, 0},
        {"root", A::Trailing, eq, "b", A::Trailing, 0}}},
      {"V:|-[a]-|",
       0,
       {{"a", A::Top, eq, "root", A::Top, 20}, {"root", A::Bottom, eq, "a", A::Bottom, 20}}},
      {"V:|-(>=5)-[a]-(<=m@p)-|",
       0,
       {{"a", A::Top, R::GreaterThanOrEqual, "root", A::Top, 5},
        {"root", A::Bottom, R::LessThanOrEqual, "a", A::Bottom, 12.5, 600}}},
      // A list of predicates on a view and on a connection.
      {"[a(>=50,<=100@750)]-(>=8,==m@250)-[b]",
       0,
       {{"a", A::Width, R::GreaterThanOrEqual, "", none, 50},
        {"a", A::Width, R::LessThanOrEqual, "", none, 100, 750},
        {"b", A::Leading, R::GreaterThanOrEqual, "a", A::Trailing, 8},
        {"b", A::Leading, eq, "a", A::Trailing, 12.5, 250}}},
      // A view's size equal to another's; a bare metric; a negative constant.
      {"[a(==b)]-m-[b(m)]-(-5)-[c(<=big@p)]",
       0,
       {{"a", A::Width, eq, "b", A::Width, 0},
        {"b", A::Leading, eq, "a", A::Trailing, 12.5},
        {"b", A::Width, eq, "", none, 12.5},
        {"c", A::Leading, eq, "b", A::Trailing, -5},
        {"c", A::Width, R::LessThanOrEqual, "", none, 250, 600}}},
      {"V:[a(>=b@999)]", 0, {{"a", A::Height, R::GreaterThanOrEqual, "b", A::Height, 0, 999}}},
      {"[a(0.25)]-1.5e1-[b(+3)]",
       0,
       {{"a", A::Width, eq, "", none, 0.25},
        {"b", A::Leading, eq, "a", A::Trailing, 15},
        {"b", A::Width, eq, "", none, 3}}},
      // Alignment pairs each view with the one before it.
      {"[a][b][c]",
       kLayoutFormatAlignAllTop | kLayoutFormatAlignAllBaseline,
       {{"b", A::Leading, eq, "a", A::Trailing, 0},
        {"c", A::Leading, eq, "b", A::Trailing, 0},
        {"b", A::Top, eq, "a", A::Top, 0},
        {"c", A::Top, eq, "b", A::Top, 0},
        {"b", A::Bottom, eq, "a", A::Bottom, 0},
        {"c", A::Bottom, eq, "b", A::Bottom, 0}}},
      {"V:[a]-[b]",
       kLayoutFormatAlignAllLeading | kLayoutFormatAlignAllCenterX,
       {{"b", A::Top, eq, "a", A::Bottom, 8},
        {"b", A::Leading, eq, "a", A::Leading, 0},
        {"b", A::CenterX, eq, "a", A::CenterX, 0}}},
      {"[a]", kLayoutFormatAlignAllCenterY, {}},
  };
  for (const Case& c : cases) expectConstraints(c.format, c.options, metrics, c.constraints);
}

// Under a decimal comma, strtod would read "12.5" as 12.
TEST_F(VisualFormatTest, NumbersReadTheSameInEveryLocale) {
  // Made before the locale is switched and kept for the whole test, so its lifetime also covers an
  // early return from one of the ASSERT lines.
  const test_support::RestoreLocale restore;
  ASSERT_TRUE(test_support::switchToDecimalCommaLocale()) << test_support::kNoCommaLocale;
  // Without this check a switch that had no effect would let a parser built on strtod pass
  // unnoticed.
  ASSERT_EQ(std::strtod("12.5", nullptr), 12.0);  // the locale does bite
  // A decimal point stands in each place that takes a number: a size, a gap and a priority. Cut
  // off at the point, they would come out as 12, 0 and 999.
  const auto constraints = LayoutConstraint::constraintsWithVisualFormat(
      "[a(==12.5)]-0.75-[b(>=1e1@999.5)]", 0, {}, views_);
  ASSERT_EQ(constraints.size(), 3u);
  EXPECT_EQ(constraints[0]->constant(), 12.5);
  EXPECT_EQ(constraints[1]->constant(), 0.75);
  EXPECT_EQ(constraints[2]->constant(), 10.0);
  // The priority is a float, and 999.5 has an exact float form, so plain equality works.
  EXPECT_EQ(constraints[2]->priority(), 999.5f);
}

// Each message has a fixed prefix, the reason, the format string on a line of its own and a caret
// below it. The caret's indent is the byte offset of the fault: in "[a]-8[b]" it is 5, the '['
// that stands where a '-' is due.
TEST_F(VisualFormatTest, MalformedStringsSayWhatAndWhere) {
  const LayoutMetrics metrics = {{"m", 4}};
  struct Case {
    const char* format;
    LayoutFormatOptions options;
    const char* message;
  };
  // The caret marks the start of the faulty token, as in "[a(==50@1001)]", where offset 8 is the
  // first digit of the priority. At the end of the string it stands one past the last character,
  // and for faults in the options it stands at offset 0, even after a "V:" prefix. A lone '>' is
  // no relation, so "(>50)" fails at the '>' as a missing operand.
  const std::vector<Case> cases = {
      {"", 0, "expected '[' or '|'\n\n^"},
      {"H:", 0, "expected '[' or '|'\nH:\n  ^"},
      {"[a]-[nope]", 0, "'nope' is not a key in the views dictionary\n[a]-[nope]\n     ^"},
      {"[a(==nope)]", 0,
       "'nope' is not a key in the metrics dictionary nor in the views dictionary\n"
       "[a(==nope)]\n     ^"},
      {"[a]-(==nope)-[b]", 0,
       "'nope' is not a key in the metrics dictionary\n[a]-(==nope)-[b]\n       ^"},
      {"[a]-(==b)-[c]", 0,
       "a view name ('b') may only be used in a view's predicate\n[a]-(==b)-[c]\n       ^"},
      {"[a", 0, "expected ']'\n[a\n  ^"},
      {"[]", 0, "expected a view name\n[]\n ^"},
      {"[a]-", 0, "expected a view or '|' after '-'\n[a]-\n    ^"},
      {"[a]-8-", 0, "expected a view or '|' after the connection\n[a]-8-\n      ^"},
      {"[a]-8[b]", 0, "expected '-'\n[a]-8[b]\n     ^"},
      {"[a]--[b]", 0, "expected a number or a metric name\n[a]--[b]\n    ^"},
      {"[a]|[b]", 0, "'|' may only begin or end a format string\n[a]|[b]\n   ^"},
      {"[a] [b]", 0, "expected '[', '|' or '-'\n[a] [b]\n   ^"},
      {"[a(>50)]", 0, "expected a number, a metric name or a view name\n[a(>50)]\n   ^"},
      {"[a(==50@1001)]", 0, "a priority must be from 1 to 1000\n[a(==50@1001)]\n        ^"},
      {"[a(==50@0.5)]", 0, "a priority must be from 1 to 1000\n[a(==50@0.5)]\n        ^"},
      {"[a]-1e999-[b]", 0, "number out of range\n[a]-1e999-[b]\n    ^"},
      {"[a(==5,)]", 0, "expected a number, a metric name or a view name\n[a(==5,)]\n       ^"},
      {"|[loose]", 0,
       "unable to interpret '|' character, because the related view has no superview\n"
       "|[loose]\n^"},
      {"[a][b]", kLayoutFormatAlignAllLeft,
       "options ask to align the views on a horizontal edge or centre, which a horizontal "
       "format cannot do\n[a][b]\n^"},
      {"V:[a][b]", kLayoutFormatAlignAllCenterY,
       "options ask to align the views on a vertical edge or centre, which a vertical format "
       "cannot do\nV:[a][b]\n^"},
      {"[a][b]", 1u << 16, "unsupported options\n[a][b]\n^"},
      {"[a]-[\xC3\xA9]", 0, "expected a view name\n[a]-[\xC3\xA9]\n     ^"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    try {
      // The result is dropped, because only the exception matters; getting past this call is the
      // failure.
      LayoutConstraint::constraintsWithVisualFormat(c.format, c.options, metrics, views_);
      ADD_FAILURE() << "no error for " << c.format;
    } catch (const std::logic_error& error) {
      // The whole text is compared, so a change to the wording, the quoted format or the caret's
      // column shows up here.
      EXPECT_EQ(std::string(error.what()),
                std::string("Unable to parse constraint format: ") + c.message);
    }
  }
}

}  // namespace
}  // namespace appkit
