#pragma once

#include <ostream>

class QTransform;

namespace quartz {

// A 4 by 4 layer transform for row vectors: a point p maps to p * M, so the
// translation lies in the last row (m41, m42, m43) and in a product a * b the
// transform a applies first.
struct Transform3D {
  double m11 = 1, m12 = 0, m13 = 0, m14 = 0;
  double m21 = 0, m22 = 1, m23 = 0, m24 = 0;
  double m31 = 0, m32 = 0, m33 = 1, m34 = 0;
  double m41 = 0, m42 = 0, m43 = 0, m44 = 1;

  static Transform3D identity() { return Transform3D{}; }
  static Transform3D makeTranslation(double tx, double ty, double tz);
  bool isIdentity() const { return *this == identity(); }

  // The plane part (x and y; z is dropped), for painting.
  QTransform toQTransform() const;

  friend bool operator==(const Transform3D&, const Transform3D&) = default;
};

// a, then b.
Transform3D concat(const Transform3D& a, const Transform3D& b);
// `t` moved by (tx, ty, tz): the translation applies first, then `t`.
Transform3D translate(const Transform3D& t, double tx, double ty, double tz);
// Entry by entry, `fraction` 0 giving `from` and 1 giving `to`; exact for the
// translations and scales that layers animate.
Transform3D interpolate(const Transform3D& from, const Transform3D& to, double fraction);

std::ostream& operator<<(std::ostream& out, const Transform3D& t);

}  // namespace quartz
