#pragma once

#include <QJsonObject>

#include "platform/appkit/View.h"

namespace host {

// The widget's view tree as JSON, for tests and scripts that drive the real
// window:
//
//   {"width": W, "height": H, "scale": N,
//    "views": {"root": {...}, "titleLabel": {...}, ...}}
//
// Each view that has an identifier (the widget names its content views by
// their field names) appears under it, with "class", "frame" ([x, y, w, h] in
// the root's coordinates, y down), "hidden", and what applies to it:
// "string" (text fields), "value" (sliders), "image" and "imageState" (image
// views: whether pixels are drawn, and "shown", "decoding", "failed" or "none"
// for the image set last), and "animations" (layer-backed views: the keys of
// the layer's running animations).
QJsonObject describeViewTree(appkit::View& root, double scale);

// The description as one line of JSON text, ending in a newline.
QByteArray viewTreeJSON(appkit::View& root, double scale);

}  // namespace host
