#pragma once

#include <optional>
#include <string>

namespace bridge {

// What the container's artwork file is to hold for an image's bytes, by the
// rule the widget reads it by: an image the widget shows (one of its formats,
// within its caps) passes as it is; one in another format that Qt decodes
// within the same caps becomes a PNG, scaled to the widget's longest side;
// anything else is none. Decoding may take a while: call it off the main
// thread.
std::optional<std::string> artworkForWidget(std::string bytes);

}  // namespace bridge
