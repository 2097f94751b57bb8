// Points, sizes and rectangles in the drawing system's units (points in
// views, pixels in bitmaps), with the operations the keyboard uses on them.
#ifndef PLATFORM_COREGRAPHICS_GEOMETRY_H_
#define PLATFORM_COREGRAPHICS_GEOMETRY_H_

#include <ostream>

namespace coregraphics {

using CGFloat = double;

struct CGPoint {
  CGFloat x = 0;
  CGFloat y = 0;
};

struct CGSize {
  CGFloat width = 0;
  CGFloat height = 0;
};

struct CGRect {
  CGPoint origin;
  CGSize size;
};

inline constexpr CGRect CGRectZero{};

constexpr CGPoint CGPointMake(CGFloat x, CGFloat y) { return CGPoint{x, y}; }
constexpr CGSize CGSizeMake(CGFloat width, CGFloat height) { return CGSize{width, height}; }
constexpr CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height) {
  return CGRect{{x, y}, {width, height}};
}

// The rectangles here never have a negative size, so the edges are the
// origin and the origin plus the size.
constexpr CGFloat CGRectGetMinX(const CGRect& r) { return r.origin.x; }
constexpr CGFloat CGRectGetMinY(const CGRect& r) { return r.origin.y; }
constexpr CGFloat CGRectGetMaxX(const CGRect& r) { return r.origin.x + r.size.width; }
constexpr CGFloat CGRectGetMaxY(const CGRect& r) { return r.origin.y + r.size.height; }
constexpr CGFloat CGRectGetMidX(const CGRect& r) { return r.origin.x + r.size.width / 2; }
constexpr CGFloat CGRectGetMidY(const CGRect& r) { return r.origin.y + r.size.height / 2; }

// The left and top edges belong to the rectangle, the right and bottom ones
// do not.
constexpr bool CGRectContainsPoint(const CGRect& r, const CGPoint& p) {
  return p.x >= CGRectGetMinX(r) && p.x < CGRectGetMaxX(r) && p.y >= CGRectGetMinY(r) &&
         p.y < CGRectGetMaxY(r);
}

constexpr bool operator==(const CGPoint& a, const CGPoint& b) { return a.x == b.x && a.y == b.y; }
constexpr bool operator!=(const CGPoint& a, const CGPoint& b) { return !(a == b); }
constexpr bool operator==(const CGSize& a, const CGSize& b) {
  return a.width == b.width && a.height == b.height;
}
constexpr bool operator!=(const CGSize& a, const CGSize& b) { return !(a == b); }
constexpr bool operator==(const CGRect& a, const CGRect& b) {
  return a.origin == b.origin && a.size == b.size;
}
constexpr bool operator!=(const CGRect& a, const CGRect& b) { return !(a == b); }

inline std::ostream& operator<<(std::ostream& os, const CGPoint& p) {
  return os << "(" << p.x << ", " << p.y << ")";
}
inline std::ostream& operator<<(std::ostream& os, const CGSize& s) {
  return os << "(" << s.width << " x " << s.height << ")";
}
inline std::ostream& operator<<(std::ostream& os, const CGRect& r) {
  return os << "(" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << ", "
            << r.size.height << ")";
}

}  // namespace coregraphics

#endif  // PLATFORM_COREGRAPHICS_GEOMETRY_H_
