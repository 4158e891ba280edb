/*
 * Plain value types for points, sizes and rectangles in doubles, with the edge and overlap
 * arithmetic on top. A Rect stores an origin and a size; its far edges and middles are computed on
 * each call, so they cannot fall out of step.
 */
#pragma once

#include <algorithm>
#include <ostream>

namespace foundation {

struct Point {
  double x = 0.0;
  double y = 0.0;
  // Compares the doubles exactly, without tolerance for rounding.
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  double width = 0.0;
  double height = 0.0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  Point origin;
  Size size;

  Rect() = default;
  Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}

  double x() const { return origin.x; }
  double y() const { return origin.y; }
  double width() const { return size.width; }
  double height() const { return size.height; }
  double minX() const { return origin.x; }
  double minY() const { return origin.y; }
  double maxX() const { return origin.x + size.width; }
  double maxY() const { return origin.y + size.height; }
  double midX() const { return origin.x + size.width / 2.0; }
  double midY() const { return origin.y + size.height / 2.0; }
  bool isEmpty() const { return size.width <= 0.0 || size.height <= 0.0; }
  // The near edges belong to the rectangle, the far ones do not: (0, 0, 10, 10) contains (0, 0)
  // but not (10, 5), so neighbours never both claim a shared edge.
  bool containsPoint(Point p) const {
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
  }
  Rect intersection(const Rect& other) const {
    const double x0 = std::max(minX(), other.minX());
    const double y0 = std::max(minY(), other.minY());
    const double x1 = std::min(maxX(), other.maxX());
    const double y1 = std::min(maxY(), other.maxY());
    // Rectangles that merely touch count as disjoint and give the zero Rect, not an empty one at
    // the place of contact. (0, 0, 10, 10) with (6, 4, 10, 10) gives (6, 4, 4, 6).
    if (x1 <= x0 || y1 <= y0) return Rect();
    return Rect(x0, y0, x1 - x0, y1 - y0);
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Readable values in test failures and messages.
inline std::ostream& operator<<(std::ostream& out, const Point& p) {
  return out << "(" << p.x << ", " << p.y << ")";
}
inline std::ostream& operator<<(std::ostream& out, const Size& s) {
  return out << "(" << s.width << " x " << s.height << ")";
}
inline std::ostream& operator<<(std::ostream& out, const Rect& r) {
  return out << "(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}

}  // namespace foundation
