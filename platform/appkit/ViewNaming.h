#pragma once

#include <string>

namespace appkit {

class View;

// How messages name a view (the view tree's and the layout's programmer
// errors, constraint descriptions, conflict reports): its identifier, or its
// class and address when it has none; "(none)" for no view.
std::string describeView(const View* view);

}  // namespace appkit
