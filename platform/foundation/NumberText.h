#pragma once

#include <string>

namespace foundation {

// `value` in fixed notation with six decimals, as C's "%f" writes it in the C
// locale: rounded at the sixth decimal, at least one digit before the point, a
// minus sign for negatives, and always a full stop, whatever the process
// locale is.
std::string fixedNotation(double value);

}  // namespace foundation
