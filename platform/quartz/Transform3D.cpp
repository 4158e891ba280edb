/*
 * Does matrix arithmetic by copying the named fields into a 4 by 4 array, looping over rows and
 * columns, and copying the result back. Each function returns a new value and leaves its inputs
 * alone.
 */
#include "platform/quartz/Transform3D.h"

#include <QTransform>
#include <array>

namespace quartz {

namespace {
using Rows = std::array<std::array<double, 4>, 4>;

Rows rows(const Transform3D& t) {
  return {{{t.m11, t.m12, t.m13, t.m14},
           {t.m21, t.m22, t.m23, t.m24},
           {t.m31, t.m32, t.m33, t.m34},
           {t.m41, t.m42, t.m43, t.m44}}};
}

Transform3D fromRows(const Rows& r) {
  return Transform3D{r[0][0], r[0][1], r[0][2], r[0][3], r[1][0], r[1][1], r[1][2], r[1][3],
                     r[2][0], r[2][1], r[2][2], r[2][3], r[3][0], r[3][1], r[3][2], r[3][3]};
}
}  // namespace

Transform3D Transform3D::makeTranslation(double tx, double ty, double tz) {
  Transform3D t;
  t.m41 = tx;
  t.m42 = ty;
  t.m43 = tz;
  return t;
}

QTransform Transform3D::toQTransform() const {
  // The third row and column drop out. The fourth column becomes the projective one, and m41 and
  // m42 the shift.
  return QTransform(m11, m12, m14, m21, m22, m24, m41, m42, m44);
}

Transform3D concat(const Transform3D& a, const Transform3D& b) {
  const Rows ra = rows(a);
  const Rows rb = rows(b);
  Rows out{};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k) sum += ra[i][k] * rb[k][j];
      out[i][j] = sum;
    }
  }
  return fromRows(out);
}

Transform3D translate(const Transform3D& t, double tx, double ty, double tz) {
  // The order decides the distance: with a scale of 2 and a shift of 10, x = 1 lands at 22, not
  // 12.
  return concat(Transform3D::makeTranslation(tx, ty, tz), t);
}

Transform3D interpolate(const Transform3D& from, const Transform3D& to, double fraction) {
  const Rows a = rows(from);
  const Rows b = rows(to);
  Rows out{};
  for (int i = 0; i < 4; ++i) {
    // Blending entries does not turn a rotation: halfway to 180 degrees, 1 and -1 meet at 0 and
    // the layer collapses. Fractions outside 0 to 1 extrapolate.
    for (int j = 0; j < 4; ++j) out[i][j] = a[i][j] + (b[i][j] - a[i][j]) * fraction;
  }
  return fromRows(out);
}

std::ostream& operator<<(std::ostream& out, const Transform3D& t) {
  const Rows r = rows(t);
  out << "[";
  for (int i = 0; i < 4; ++i) {
    out << (i ? "; " : "");
    for (int j = 0; j < 4; ++j) out << (j ? " " : "") << r[i][j];
  }
  return out << "]";
}

}  // namespace quartz
