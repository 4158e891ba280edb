/*
 * Checks text from the attributed string up to the pixels a text field leaves in a window. The
 * first tests cover sizes, runs and copies of attributed strings; the next ones cover how a field
 * turns its string, font and colour into such a text, and what size it asks for. Where the result
 * can only be seen, the field is rendered to an image and its ink is measured. The last test
 * changes a label inside a window and compares layout, frame count, damaged area and picture,
 * using a manual clock. Expected widths and heights come from the font itself.
 */
#include <gtest/gtest.h>
#include <QImage>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/appkit/ViewRendering.h"
#include "platform/appkit/controls/TextField.h"
#include "platform/appkit/desktop/Window.h"
#include "platform/appkit/drawing/Appearance.h"
#include "platform/appkit/drawing/AttributedString.h"
#include "platform/appkit/layout/LayoutConstraint.h"
#include "platform/foundation/RunLoop.h"
#include "tests/platform/appkit/ManualTime.h"
#include "tests/platform/appkit/draw_test_support.h"

using appkit::inkBounds;
using appkit::ManualTime;

using appkit::AttributedString;
using appkit::Color;
using appkit::Font;
using appkit::TextAttributes;
using appkit::TextField;

namespace {
// Fonts need the application object, so they are made on first use.
const Font& bodyFont() {
  static const Font font = Font::fontWithName("DejaVuSans", 13);
  return font;
}
const Color kRed = Color::colorWithDeviceRed(1, 0, 0, 1);
const Color kGrey = Color::colorWithDeviceWhite(238 / 255.0f, 1);

std::shared_ptr<TextField> label(const std::string& text) {
  auto field = std::make_shared<TextField>();
  field->setBezeled(false);
  field->setBordered(false);
  field->setEditable(false);
  field->setDrawsBackground(false);
  field->setFont(bodyFont());
  field->setStringValue(text);
  // Asked for after the font and the text, because both decide it.
  const auto size = field->intrinsicContentSize();
  field->setFrame(appkit::Rect(0, 0, size.width, size.height));
  return field;
}
}  // namespace

TEST(TextAttributedStringTest, SizeIsTheOneLineWidthAndTheFontsLineHeight) {
  const AttributedString text("Hello", TextAttributes{bodyFont(), kRed});
  EXPECT_DOUBLE_EQ(text.size().width, bodyFont().widthOfString("Hello"));
  EXPECT_DOUBLE_EQ(text.size().height, bodyFont().lineHeight());
  // With no run there is no font to give a line height, so even the height is 0.
  EXPECT_EQ(AttributedString().size(), (foundation::Size{0, 0}));
  // Runs in different fonts add their widths.
  auto twoFonts = AttributedString("ab", TextAttributes{bodyFont(), {}}).mutableCopy();
  const Font big = Font::fontWithName("DejaVuSans", 26);
  twoFonts->appendAttributedString(AttributedString("cd", TextAttributes{big, {}}));
  EXPECT_NEAR(twoFonts->size().width, bodyFont().widthOfString("ab") + big.widthOfString("cd"),
              1e-9);
  // The tallest font sets the height of the line; heights are not added up as widths are.
  EXPECT_DOUBLE_EQ(twoFonts->size().height, big.lineHeight());
}

TEST(TextAttributedStringTest, AppendedCharactersTakeTheAttributesOfTheCharacterBefore) {
  auto text = AttributedString("plain ", TextAttributes{bodyFont(), kGrey}).mutableCopy();
  text->appendAttributedString(AttributedString("red", TextAttributes{bodyFont(), kRed}));
  text->mutableString().appendString(" more");
  EXPECT_EQ(text->string(), "plain red more");
  // The appended characters join the run before them instead of starting a third: "red" and "
  // more" make 3 + 5 = 8 units.
  ASSERT_EQ(text->runs().size(), 2u);
  EXPECT_EQ(text->attributesAtIndex(0).foregroundColor, kGrey);
  EXPECT_EQ(text->attributesAtIndex(text->length() - 1).foregroundColor, kRed);
  EXPECT_EQ(text->runs()[1].length, 8u);

  // Nothing before: the characters have no attributes.
  appkit::MutableAttributedString empty;
  empty.mutableString().appendString("x");
  EXPECT_EQ(empty.attributesAtIndex(0), TextAttributes{});
}

TEST(TextAttributedStringTest, CopiesAreIndependent) {
  const AttributedString original("V", TextAttributes{bodyFont(), kRed});
  auto editable = original.mutableCopy();
  auto editableString = editable->mutableString();
  editableString.appendString(" ");
  // Taken between two appends. The mutable string stays tied to the text it came from, so the
  // later "V" shows in both of those, but not in this copy or in the original.
  const auto snapshot = editable->copy();
  editableString.appendString("V");
  EXPECT_EQ(original.string(), "V");
  EXPECT_EQ(snapshot->string(), "V ");
  EXPECT_EQ(editable->string(), "V V");
  EXPECT_EQ(editableString.length(), 3u);
  EXPECT_EQ(editable->attributesAtIndex(2).font, bodyFont());
  // Lengths count UTF-16 units, as the platform's strings do.
  EXPECT_EQ(AttributedString("é𝄞").length(), 3u);
}

TEST(TextFieldTest, StringValueIsPlainTextInTheFieldsFontAndColour) {
  auto field = label("");
  field->setTextColor(kRed);
  field->setStringValue("<b>Intro</b>");
  EXPECT_EQ(field->stringValue(), "<b>Intro</b>");
  const auto text = field->attributedStringValue();
  // Three units for the opening tag, five for the word and four for the closing tag, so nothing
  // was parsed away.
  EXPECT_EQ(text->length(), 12u);
  EXPECT_EQ(text->attributesAtIndex(0), (TextAttributes{bodyFont(), kRed}));

  // Every character is drawn: markup read as such would leave only "Intro".
  const auto size = field->intrinsicContentSize();
  // The frame still has the size of the empty text, so it has to grow before the ink is measured.
  field->setFrame(appkit::Rect(0, 0, size.width, size.height));
  const QRect ink = inkBounds(appkit::renderViewToImage(*field, 1.0), 60);
  EXPECT_GT(ink.width(), bodyFont().widthOfString("<b>Intro</b>") - 4);
  EXPECT_GT(ink.width(), bodyFont().widthOfString("Intro") + 20);
}

TEST(TextFieldTest, IntrinsicSizeFollowsTheTextAndHoldsVertically) {
  auto field = label("");
  const auto empty = field->intrinsicContentSize();
  field->setStringValue("Some longer title");
  const auto longer = field->intrinsicContentSize();
  // The width is rounded up before the 4 points are added: a text 100.2 wide would give 101 + 4 =
  // 105.
  EXPECT_EQ(longer.width, std::ceil(bodyFont().widthOfString("Some longer title")) + 4.0);
  EXPECT_EQ(longer.height, empty.height);
  // An empty field still asks for a full line, so a label keeps its height when its text comes and
  // goes.
  EXPECT_EQ(empty.height, std::ceil(bodyFont().lineHeight()));
  field->setFont(Font::fontWithName("DejaVuSans", 26));
  EXPECT_GT(field->intrinsicContentSize().height, longer.height);
  EXPECT_GT(field->intrinsicContentSize().width, longer.width);

  using appkit::LayoutConstraintOrientation;
  // 1000 is the required priority: no optional constraint can make the field taller or shorter
  // than its line.
  EXPECT_EQ(field->contentHuggingPriorityForOrientation(LayoutConstraintOrientation::Vertical),
            1000.0f);
  EXPECT_EQ(field->contentCompressionResistancePriorityForOrientation(
                LayoutConstraintOrientation::Vertical),
            1000.0f);
}

TEST(TextFieldTest, SetFontAndColourRestyleTheWholeText) {
  auto field = label("abc");
  const Font big = Font::fontWithName("DejaVuSans", 20);
  field->setFont(big);
  field->setTextColor(kGrey);
  // The text was there before the font and the colour, so both setters have to reach the
  // characters already set, up to the last one at index 2. Each must also leave the other's
  // attribute alone.
  EXPECT_EQ(field->attributedStringValue()->attributesAtIndex(2), (TextAttributes{big, kGrey}));
  EXPECT_EQ(field->stringValue(), "abc");
}

TEST(TextFieldTest, DefaultTextColourFollowsTheCurrentAppearance) {
  auto field = label("Default");
  struct Case {
    std::string_view appearance;
    bool lightInk;
  };
  for (const Case& c :
       {Case{appkit::kAppearanceNameAqua, false}, Case{appkit::kAppearanceNameVibrantDark, true}}) {
    // The field is made once and never given a colour. The same field must come out dark, then
    // light, so the default has to be looked up at drawing time and not stored when the text is
    // set.
    appkit::Appearance::setCurrentAppearance(appkit::Appearance::appearanceNamed(c.appearance));
    const QImage image = appkit::renderViewToImage(*field, 1.0);
    const QRect ink = inkBounds(image, 200);
    // Without ink the loops would not run, and the starting values 0 and 255 would pass either
    // check below.
    ASSERT_FALSE(ink.isEmpty());
    // The darkest fully inked pixel tells black text from white.
    int lightest = 0, darkest = 255;
    for (int y = ink.top(); y <= ink.bottom(); ++y) {
      for (int x = ink.left(); x <= ink.right(); ++x) {
        const QColor pixel = QColor::fromRgba(image.pixel(x, y));
        // Pixels on the edges of glyphs are only partly covered and say little about the text's
        // colour, so they are left out.
        if (pixel.alpha() < 200) continue;
        const int unpremultiplied = pixel.red() * 255 / pixel.alpha();
        lightest = std::max(lightest, unpremultiplied);
        darkest = std::min(darkest, unpremultiplied);
      }
    }
    if (c.lightInk) {
      EXPECT_GT(darkest, 200) << c.appearance;
    } else {
      EXPECT_LT(lightest, 50) << c.appearance;
    }
  }
  // The current appearance is held outside the field and outlives this test, so it is reset for
  // the tests that follow.
  appkit::Appearance::setCurrentAppearance(nullptr);
}

TEST(TextFieldTest, DrawsBackgroundOnlyWhenAsked) {
  auto field = label("x");
  field->setFrame(appkit::Rect(0, 0, 40, 20));
  // The bottom right pixel of a 40 by 20 field lies well away from the letter, so it shows the
  // background alone.
  EXPECT_EQ(qAlpha(appkit::renderViewToImage(*field, 1.0).pixel(39, 19)), 0);
  field->setDrawsBackground(true);
  field->setBackgroundColor(kRed);
  EXPECT_EQ(appkit::renderViewToImage(*field, 1.0).pixel(39, 19), qRgb(255, 0, 0));
}

namespace {
// A time label as the widget makes one, in a window of its own, held at its
// own size by the layout.
struct TimeLabelWindow {
  explicit TimeLabelWindow(double scale, const std::string& text) {
    window->setFrame(appkit::Rect(0, 0, 120, 30));
    window->setBackingScaleFactor(scale);
    // The widget's look: light text added onto the dark background.
    window->setAppearance(appkit::Appearance::appearanceNamed(appkit::kAppearanceNameVibrantDark));
    window->setContentView(root);
    field->setBezeled(false);
    field->setBordered(false);
    field->setEditable(false);
    field->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(field);
    using appkit::LayoutAttribute;
    for (const auto attribute : {LayoutAttribute::Left, LayoutAttribute::Top}) {
      root->addConstraint(appkit::LayoutConstraint::constraintWithItem(
          field, attribute, appkit::LayoutRelation::Equal, root, attribute, 1.0, 7.0));
    }
    field->setStringValue(text);
    // An empty delivery lets the window lay out and draw its first frame, so a test starts from a
    // settled picture.
    foundation::RunLoop::deliver([] {});
  }
  std::shared_ptr<appkit::Window> window = std::make_shared<appkit::Window>();
  std::shared_ptr<appkit::View> root = std::make_shared<appkit::View>();
  std::shared_ptr<TextField> field = std::make_shared<TextField>();
};
}  // namespace

// A second of play changes a time label's text; when its size stays, the
// layout is left alone and only the glyphs that differ are drawn again, and
// the window shows what a window drawn afresh with the new text shows.
TEST(TextFieldTest, ANewTextOfTheSameSizeIsDrawnAloneWhereItDiffers) {
  ManualTime time;
  for (const double scale : {1.0, 2.0}) {
    // Seconds whose text keeps the label's size, and one that does not.
    std::vector<std::pair<std::string, std::string>> sameSize;
    std::optional<std::pair<std::string, std::string>> resized;
    // Runs from 1:40 to 2:40. Which steps keep the size depends on the widths of the font's
    // digits, so they are found by trying them in a window at this scale.
    for (int second = 100; second < 160; ++second) {
      const auto text = [](int s) {
        // Seconds below ten get a leading zero: 125 gives "2:05".
        return std::to_string(s / 60) + ":" + (s % 60 < 10 ? "0" : "") + std::to_string(s % 60);
      };
      TimeLabelWindow probe(scale, text(second));
      const auto size = probe.field->intrinsicContentSize();
      probe.field->setStringValue(text(second + 1));
      if (probe.field->intrinsicContentSize() == size) {
        sameSize.emplace_back(text(second), text(second + 1));
      } else if (!resized) {
        resized.emplace(text(second), text(second + 1));
      }
    }
    // With too few pairs the loop below would check next to nothing, and the end of the test needs
    // a value in `resized`.
    ASSERT_GE(sameSize.size(), 5u);
    ASSERT_TRUE(resized.has_value());
    for (const auto& [before, after] : sameSize) {
      SCOPED_TRACE(before + " to " + after + " at scale " + std::to_string(scale));
      TimeLabelWindow shown(scale, before);
      const auto frames = shown.window->framesProduced();
      shown.field->setStringValue(after);
      // Asked before the delivery, since a layout done there could clear the flag and hide the
      // fault.
      EXPECT_FALSE(shown.root->needsLayout()) << "laid out again at the same size";
      time.loop->advanceBy(1.0);
      foundation::RunLoop::deliver([] {});
      // Exactly one frame: the change has to be drawn, and drawn once.
      ASSERT_EQ(shown.window->framesProduced(), frames + 1);
      // The minutes and the colon stay as they were drawn.
      const QRect damage = shown.window->lastFrameDamage().boundingRect();
      const appkit::Rect field = shown.field->frame();
      EXPECT_GT(damage.left(), field.x() + shown.field->horizontalInset() + 4);
      EXPECT_LE(damage.right(), std::ceil(field.maxX()));
      // Compares whole pictures, so remains of the old digits outside the redrawn part would show.
      EXPECT_EQ(shown.window->currentFrame(), TimeLabelWindow(scale, after).window->currentFrame());
    }
    TimeLabelWindow shown(scale, resized->first);
    shown.field->setStringValue(resized->second);
    EXPECT_TRUE(shown.root->needsLayout()) << "a new size is laid out";
  }
}
