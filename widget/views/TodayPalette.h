#pragma once

#include <string_view>

#include "platform/appkit/drawing/Appearance.h"
#include "platform/appkit/drawing/Color.h"
#include "widget/views/SliderBar.h"

namespace widget::views {

// The widget's own colours in each look. The dark look is the widget's as it
// always was; the light one stands against its panel with the contrast
// ratios the dark one has against its own, and the high-contrast ones put
// every text at full contrast and the bar at 4.6:1 or more.
struct TodayPalette {
  // Whole levels over 255 of the track lines' greys.
  int title;
  int artist;
  int album;
  SliderBarGreys bar;
  // The appearance the slider's knob is drawn in: Aqua on the dark panel;
  // elsewhere Aqua's high-contrast form, whose outline shows on a light one.
  std::string_view knobAppearance;
};

// The palette for a window's look: the light and high-contrast looks have
// their own; any other (a window without a look draws in Aqua) the dark one.
const TodayPalette& todayPaletteFor(const appkit::Appearance& appearance);

// The track lines' colours, worked out for the look they are drawn in.
appkit::Color todayTitleColor();
appkit::Color todayArtistColor();
appkit::Color todayAlbumColor();

}  // namespace widget::views
