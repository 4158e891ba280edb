// The looks' contrast: every colour the widget shows, as it reaches the
// screen over its opaque panel, against what it stands on, by the WCAG
// relative-luminance ratio. The light look matches the dark look's figures;
// the high-contrast looks put text at 21:1 and the bar at 3:1 or more.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "platform/appkit/drawing/Appearance.h"
#include "platform/appkit/images/Image.h"
#include "widget/views/TodayPalette.h"

namespace widget::views {

namespace {

using appkit::Appearance;

// Channels run from 0 to 255, held as doubles so that blending can work on them without integer
// truncation.
struct Rgb {
  double r, g, b;
};

// Undoes the sRGB encoding for one channel and returns 0 to 1. The cut-off of 0.04045 lies at
// about level 10.3, so levels 0 to 10 take the straight-line branch and the rest the power curve.
double linear(double level) {
  const double v = level / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
// The three weights add up to 1, so white has luminance 1 and black 0.
double luminance(Rgb c) {
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}
// The lighter colour goes on top whichever argument it is, so the order does not matter and the
// ratio is never below 1. White on black gives 1.05 / 0.05 = 21, the highest possible value.
double contrast(Rgb a, Rgb b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Rounds to whole 8-bit levels and drops the alpha, so a translucent colour needs alphaOf and one
// of the blends below as well.
Rgb levels(const appkit::Color& c) {
  return {std::round(c.redComponent() * 255.0), std::round(c.greenComponent() * 255.0),
          std::round(c.blueComponent() * 255.0)};
}
double alphaOf(const appkit::Color& c) {
  return c.alphaComponent();
}

// What a colour of `alpha` comes to over an opaque `under`, laid over it or
// blended as the look's vibrant views are.
Rgb over(Rgb c, double alpha, Rgb under) {
  const auto one = [&](double s, double d) { return std::round(s * alpha + d * (1.0 - alpha)); };
  return {one(c.r, under.r), one(c.g, under.g), one(c.b, under.b)};
}
Rgb vibrant(Rgb c, double alpha, Rgb under, const Appearance& look) {
  const auto one = [&](double s, double d) {
    // PlusLighter adds the scaled source to the background and caps the sum: 100 at alpha 0.5 over
    // 30 gives 80. The other blend multiplies, so at full alpha 100 over 200 gives 78, black gives
    // 0 and white leaves the background unchanged.
    return look.vibrancyBlend() == quartz::VibrancyBlend::PlusLighter
               ? std::min(255.0, std::round(s * alpha) + d)
               : std::round(s * alpha * d / 255.0 + d * (1.0 - alpha));
  };
  return {one(c.r, under.r), one(c.g, under.g), one(c.b, under.b)};
}
Rgb grey(int level) {
  return {double(level), double(level), double(level)};
}

// The ink of a button image as drawn in the look: its most opaque pixel.
Rgb buttonInk(const char* name, const Appearance& look) {
  const auto image = appkit::Image::imageNamed(name);
  // A missing image counts as black instead of being dereferenced.
  if (!image) return {};
  const QImage pixels =
      image->forAppearance(look).bestRepresentationForScale(1.0).pixels.convertToFormat(
          QImage::Format_ARGB32);
  // Starts fully transparent, so any visible pixel replaces it. The strict comparison keeps the
  // first of several equally opaque pixels, and ARGB32 holds colours that are not premultiplied,
  // so the channels can be read as they are.
  QRgb ink = 0;
  for (int y = 0; y < pixels.height(); ++y) {
    for (int x = 0; x < pixels.width(); ++x) {
      if (qAlpha(pixels.pixel(x, y)) > qAlpha(ink)) ink = pixels.pixel(x, y);
    }
  }
  return {double(qRed(ink)), double(qGreen(ink)), double(qBlue(ink))};
}

// Each pair the widget shows, named, with its ratio in a look.
std::map<std::string, double> figures(const Appearance& look) {
  const Appearance::Palette& p = look.palette();
  const TodayPalette& today = todayPaletteFor(look);
  const Rgb panel = levels(p.windowBackground);
  std::map<std::string, double> f;
  // The track labels are plain greys at full alpha, but they still pass through the look's vibrant
  // blend before being measured.
  const auto line = [&](int level) { return vibrant(grey(level), 1.0, panel, look); };
  f["title"] = contrast(line(today.title), panel);
  f["artist"] = contrast(line(today.artist), panel);
  f["album"] = contrast(line(today.album), panel);
  f["time labels"] = contrast(vibrant(levels(p.label), alphaOf(p.label), panel, look), panel);
  f["buttons"] = contrast(buttonInk("ncplay", look), panel);
  f["pushed buttons"] = contrast(buttonInk("ncplay_pushed", look), panel);
  const SliderBarGreys& bar = today.bar;
  // The bar's greys are measured as given, without the vibrant blend used for the labels.
  f["bar played, row 1"] = contrast(grey(bar.played[0]), panel);
  f["bar played, row 2"] = contrast(grey(bar.played[1]), panel);
  f["bar unplayed, row 1"] = contrast(grey(bar.unplayed[0]), panel);
  f["bar unplayed, row 2"] = contrast(grey(bar.unplayed[1]), panel);
  for (std::size_t i = 0; i < 5; ++i) {
    f["bar played, 2x stop " + std::to_string(i + 1)] =
        contrast(grey(bar.playedGradient[i]), panel);
    f["bar unplayed, 2x stop " + std::to_string(i + 1)] =
        contrast(grey(bar.unplayedGradient[i]), panel);
  }
  f["bar played against unplayed"] = contrast(grey(bar.played[0]), grey(bar.unplayed[0]));
  f["focus ring"] = contrast(over(levels(p.focusRing), alphaOf(p.focusRing), panel), panel);
  // Tooltip and menu colours are compared with their own backgrounds, not with the panel.
  f["tooltip text"] = contrast(levels(p.toolTipText), levels(p.toolTipBackground));
  f["tooltip border"] = contrast(levels(p.toolTipBorder), levels(p.toolTipBackground));
  f["menu text"] = contrast(levels(p.menuText), levels(p.menuBackground));
  f["menu disabled text"] = contrast(levels(p.disabledMenuText), levels(p.menuBackground));
  f["menu selected text"] = contrast(levels(p.selectedMenuText), levels(p.selectedMenuBackground));
  f["menu selection"] = contrast(levels(p.selectedMenuBackground), levels(p.menuBackground));
  f["menu separator"] = contrast(levels(p.menuSeparator), levels(p.menuBackground));
  return f;
}

std::shared_ptr<Appearance> named(std::string_view name) {
  return Appearance::appearanceNamed(name);
}

TEST(LookContrastTest, TheLightLookHasTheDarkLooksContrastRatios) {
  const auto dark = figures(*named(appkit::kAppearanceNameVibrantDark));
  const auto light = figures(*named(appkit::kAppearanceNameVibrantLight));
  std::cout << std::fixed << std::setprecision(2);
  for (const auto& [pair, ratio] : dark) {
    SCOPED_TRACE(pair);
    // Compares the ratios by proportion, so the tolerance is 3% at every contrast: a dark figure
    // of 10:1 accepts a light one from 9.7 to 10.3.
    EXPECT_NEAR(light.at(pair) / ratio, 1.0, 0.03)
        << "dark " << ratio << ":1, light " << light.at(pair) << ":1";
    std::cout << "[ contrast ] " << pair << ": dark " << ratio << ", light " << light.at(pair)
              << "\n";
  }
}

TEST(LookContrastTest, HighContrastPutsTextAtFullContrastAndTheBarAtThreeToOne) {
  for (const auto name : {appkit::kAppearanceNameAccessibilityHighContrastVibrantDark,
                          appkit::kAppearanceNameAccessibilityHighContrastVibrantLight}) {
    SCOPED_TRACE(std::string(name));
    const auto look = named(name);
    // Equal colours mean that the panel does not turn translucent, which the figures depend on
    // because they assume an opaque panel.
    EXPECT_EQ(look->palette().windowBackground, look->palette().translucentWindowBackground)
        << "opaque where the desktop composites too";
    EXPECT_EQ(alphaOf(look->palette().windowBackground), 1.0f);
    const auto f = figures(*look);
    for (const char* text : {"title", "artist", "album", "time labels", "tooltip text", "menu text",
                             "menu selected text"}) {
      // Only pure black against pure white reaches 21, so any grey in either colour fails this.
      // Disabled menu text is not in the list and is not held to it.
      EXPECT_DOUBLE_EQ(f.at(text), 21.0) << text;
    }
    for (const auto& [pair, ratio] : f) {
      // A prefix test: it picks up both rows, all the 2x stops and also "bar played against
      // unplayed", so the two parts of the bar must stand apart from each other as well as from
      // the panel.
      if (pair.rfind("bar ", 0) == 0) {
        EXPECT_GE(ratio, 3.0) << pair;
      }
    }
    std::cout << "[ contrast ] " << name << ": buttons " << f.at("buttons") << ", pushed "
              << f.at("pushed buttons") << ", bar played " << f.at("bar played, row 1")
              << ", unplayed " << f.at("bar unplayed, row 1") << ", against each other "
              << f.at("bar played against unplayed") << "\n";
  }
}

}  // namespace

}  // namespace widget::views
