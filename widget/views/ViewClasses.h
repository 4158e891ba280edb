#pragma once

namespace widget::views {

// Registers the widget's view classes that an interface file may name
// ("CustomTextField", "TodaySlider") in appkit::ViewClassRegistry::shared().
// Call it before loading an interface file; calling it again does nothing.
// (A registration inside each class's own source would be dropped by the
// linker, as nothing else refers to CustomTextField.)
void registerViewClasses();

}  // namespace widget::views
