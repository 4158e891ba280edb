/*
 * Checks that CustomTextField still paints its text but leaves the graphics context with font
 * smoothing disallowed, and that the class registry can build the widget's view classes by name.
 */
#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>

#include "platform/appkit/ClassRegistry.h"
#include "platform/appkit/drawing/GraphicsContext.h"
#include "widget/views/CustomTextField.h"
#include "widget/views/TodaySlider.h"
#include "widget/views/TodaySliderCell.h"
#include "widget/views/ViewClasses.h"

namespace widget::views {

namespace {
// Draws a field straight into a context and reports whether font smoothing
// was still allowed afterwards, and whether any text was drawn.
template <class Field>
std::pair<bool, bool> drawField() {
  auto field = std::make_shared<Field>();
  field->setBezeled(false);
  field->setStringValue("Album");
  field->setFrame(appkit::Rect(0, 0, 60, 20));
  QImage image(60, 20, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  appkit::GraphicsContext context(painter, 1.0);
  context.setFlipped(true);
  // drawRect takes no context argument, so this scope makes the test's context the current one for
  // the call.
  appkit::GraphicsContext::CurrentScope current(context);
  field->drawRect(field->bounds());
  painter.end();
  bool inked = false;
  for (int y = 0; y < 20; ++y) {
    // The image starts fully transparent, so one pixel more than half opaque is enough to show
    // that text was drawn.
    for (int x = 0; x < 60; ++x) inked = inked || qAlpha(image.pixel(x, y)) > 128;
  }
  return {context.allowsFontSmoothing(), inked};
}
}  // namespace

TEST(CustomTextFieldTest, DrawsAsATextFieldWithFontSmoothingSwitchedOff) {
  // The pair reads smoothing allowed, then text drawn. The plain field below is the control: it
  // leaves smoothing allowed.
  EXPECT_EQ(drawField<CustomTextField>(), std::make_pair(false, true));
  EXPECT_EQ(drawField<appkit::TextField>(), std::make_pair(true, true));
}

TEST(CustomTextFieldTest, InterfaceFilesCanNameTheWidgetsViewClasses) {
  registerViewClasses();
  registerViewClasses();  // a second call changes nothing
  auto& registry = appkit::ViewClassRegistry::shared();
  EXPECT_NE(std::dynamic_pointer_cast<CustomTextField>(registry.makeInstance("CustomTextField")),
            nullptr);
  auto slider = std::dynamic_pointer_cast<TodaySlider>(registry.makeInstance("TodaySlider"));
  ASSERT_NE(slider, nullptr);
  // A slider made by name must already carry its custom cell.
  EXPECT_NE(std::dynamic_pointer_cast<TodaySliderCell>(slider->cell()), nullptr);
}

}  // namespace widget::views
