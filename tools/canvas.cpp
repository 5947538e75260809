/*
 * Draws the tool's pictures. The Canvas constructor fixes the window of cells to show and the
 * pixels per cell, then allocates the raster. The window is the map plus a one-cell frame, widened
 * toward marks up to kReach cells off the map. PaintCells sets every pixel, so it comes before the
 * shapes. The shape methods then draw in pixel coordinates through ForBox, which tests each pixel
 * centre against the shape. Marker, RingMarker and Arrow build on those shapes.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>

namespace gstool {
namespace {

constexpr std::int64_t kReach = 32;          // cells drawn beyond the map for marks out there
constexpr std::int64_t kTargetSide = 1024;   // automatic scale aims at about this many pixels
constexpr std::int64_t kMaxSide = 8192;      // and never exceeds this

constexpr Rgb kOutside{52, 52, 60};
constexpr Rgb kHatch{84, 84, 96};
constexpr Rgb kGrid{150, 150, 150};
constexpr Rgb kOutline{255, 255, 255};

}  // namespace

// Per channel, the linear blend is rounded to the nearest integer. With alpha 0.25, channels 200
// under and 100 over give 175.
Rgb Mix(Rgb under, Rgb over, double alpha) {
  const auto channel = [alpha](std::uint8_t a, std::uint8_t b) {
    return static_cast<std::uint8_t>(std::lround(a * (1.0 - alpha) + b * alpha));
  };
  return {channel(under.r, over.r), channel(under.g, over.g), channel(under.b, over.b)};
}

Canvas::Canvas(std::int32_t width, std::int32_t height, const std::vector<Cell>& marks, std::int32_t scale,
               std::vector<std::string>& warnings)
    : width_(std::max(width, 0)), height_(std::max(height, 0)) {
  // The window starts one cell before the map and ends at width_/height_, one cell past it, so the
  // one-cell frame is always there. Marks can only widen it. For example, a 10 x 8 map with no
  // marks shows cells -1..10 by -1..8, 12 x 10 cells.
  minX_ = -1;
  minY_ = -1;
  std::int64_t maxX = width_;
  std::int64_t maxY = height_;
  for (const Cell& c : marks) {
    minX_ = std::min<std::int64_t>(minX_, c.x);
    minY_ = std::min<std::int64_t>(minY_, c.y);
    maxX = std::max<std::int64_t>(maxX, c.x);
    maxY = std::max<std::int64_t>(maxY, c.y);
  }
  // When any mark lies beyond kReach, the window is clamped to 32 cells past the map on each side.
  // One warning is added however many marks lie out there.
  if (minX_ < -kReach || minY_ < -kReach || maxX >= width_ + kReach || maxY >= height_ + kReach) {
    minX_ = std::max(minX_, -kReach);
    minY_ = std::max(minY_, -kReach);
    maxX = std::min<std::int64_t>(maxX, width_ + kReach - 1);
    maxY = std::min<std::int64_t>(maxY, height_ + kReach - 1);
    warnings.push_back("marks more than " + std::to_string(kReach) + " cells off the map are not drawn");
  }
  const std::int64_t cellsWide = maxX - minX_ + 1;
  const std::int64_t cellsHigh = maxY - minY_ + 1;
  const std::int64_t side = std::max(cellsWide, cellsHigh);
  // The automatic scale is 1024 / side clamped to 1..32. For example, side 12 gives 32, side 300
  // gives 3, and side 2000 gives 1. The automatic scale therefore never passes the 8192 check
  // below.
  std::int64_t s = scale > 0 ? scale : std::clamp<std::int64_t>(kTargetSide / side, 1, 32);
  // A user scale that is too large is cut with a warning. For example, --scale 64 on side 200
  // gives 12800 pixels, so it becomes 8192 / 200 = 40. At one pixel per cell nothing can be cut.
  if (s * side > kMaxSide && s > 1) {
    const std::int64_t fitted = std::max<std::int64_t>(1, kMaxSide / side);
    if (scale > 0)
      warnings.push_back("scale reduced to " + std::to_string(fitted) + " to keep the picture within " +
                         std::to_string(kMaxSide) + " pixels");
    s = fitted;
  }
  scale_ = s;
  image_ = Raster(static_cast<std::int32_t>(cellsWide * s), static_cast<std::int32_t>(cellsHigh * s));
}

void Canvas::PaintCells(const CellColour& colourOf, bool grid) {
  // Grid lines fall on the first pixel row and column of each cell, blended 25% toward grey, and
  // only from 6 pixels per cell up.
  const bool lines = grid && scale_ >= 6;
  for (std::int32_t y = 0; y < image_.height(); ++y) {
    // Integer division maps a pixel to its cell. Pixels 0..scale-1 belong to the window's first
    // cell, minY_.
    const std::int64_t cy = y / scale_ + minY_;
    for (std::int32_t x = 0; x < image_.width(); ++x) {
      const std::int64_t cx = x / scale_ + minX_;
      Rgb colour;
      if (cx >= 0 && cy >= 0 && cx < width_ && cy < height_) {
        colour = colourOf(static_cast<std::int32_t>(cx), static_cast<std::int32_t>(cy), x, y);
      } else {
        colour = OnHatch(x, y) ? kHatch : kOutside;
      }
      if (lines && (x % scale_ == 0 || y % scale_ == 0)) colour = Mix(colour, kGrid, 0.25);
      image_.Set(x, y, colour);
    }
  }
}

// Checks that the cell's top-left pixel lies inside the image. Because the image holds whole
// cells, a shown cell is shown entirely.
bool Canvas::Shows(Cell c) const {
  return c.x >= minX_ && c.y >= minY_ && (c.x - minX_) * scale_ < image_.width() &&
         (c.y - minY_) * scale_ < image_.height();
}

// For example, the window's first cell at scale 8 has its centre at (4, 4).
Point Canvas::Centre(Cell c) const {
  return {(static_cast<double>(c.x - minX_) + 0.5) * scale(), (static_cast<double>(c.y - minY_) + 0.5) * scale()};
}

void Canvas::TintCell(Cell c, Rgb colour, double alpha) {
  if (!Shows(c)) return;
  const std::int64_t x0 = Left(c);
  const std::int64_t y0 = Top(c);
  for (std::int64_t y = y0; y < y0 + scale_; ++y)
    for (std::int64_t x = x0; x < x0 + scale_; ++x) Blend(x, y, colour, alpha);
}

// Draws a frame t pixels wide around the cell's square and leaves the square itself untouched. A
// thickness below 1 becomes 1, and fractions are truncated.
void Canvas::OutlineCell(Cell c, Rgb colour, double thickness) {
  if (!Shows(c)) return;
  const std::int64_t x0 = Left(c);
  const std::int64_t y0 = Top(c);
  const auto t = static_cast<std::int64_t>(std::max(1.0, thickness));
  for (std::int64_t y = y0 - t; y < y0 + scale_ + t; ++y)
    for (std::int64_t x = x0 - t; x < x0 + scale_ + t; ++x)
      if (x < x0 || y < y0 || x >= x0 + scale_ || y >= y0 + scale_) image_.Plot(x, y, colour);
}

// Projects each pixel centre onto the segment and clamps t to [0, 1], so the ends are rounded. A
// zero-length segment draws a disc of radius `half` around a.
void Canvas::Line(Point a, Point b, double half, Rgb colour) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  ForBox(std::min(a.x, b.x) - half, std::min(a.y, b.y) - half, std::max(a.x, b.x) + half,
         std::max(a.y, b.y) + half, [&](double px, double py) {
           double t = length2 > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / length2 : 0;
           t = std::clamp(t, 0.0, 1.0);
           const double ex = px - (a.x + t * dx);
           const double ey = py - (a.y + t * dy);
           return ex * ex + ey * ey <= half * half;
         },
         colour);
}

// An inner radius of -1 makes Ring's hole test always pass, so the ring has no hole.
void Canvas::Disc(Point centre, double radius, Rgb colour) { Ring(centre, -1, radius, colour); }

// The outer edge is included and the inner edge is excluded.
void Canvas::Ring(Point centre, double inner, double outer, Rgb colour) {
  ForBox(centre.x - outer, centre.y - outer, centre.x + outer, centre.y + outer,
         [&](double px, double py) {
           const double d2 = (px - centre.x) * (px - centre.x) + (py - centre.y) * (py - centre.y);
           return d2 <= outer * outer && (inner < 0 || d2 > inner * inner);
         },
         colour);
}

// A pixel centre is inside when its three edge cross products share a sign, so either winding
// order works. Pixels exactly on an edge count as inside.
void Canvas::Triangle(Point a, Point b, Point c, Rgb colour) {
  const auto side = [](Point p, Point q, double x, double y) { return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x); };
  ForBox(std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y}),
         [&](double px, double py) {
           const double s1 = side(a, b, px, py), s2 = side(b, c, px, py), s3 = side(c, a, px, py);
           return (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
         },
         colour);
}

// The check is needed because TintCell's loops are not clipped to the image.
void Canvas::Blend(std::int64_t x, std::int64_t y, Rgb colour, double alpha) {
  if (!image_.Contains(x, y)) return;
  const auto ix = static_cast<std::int32_t>(x);
  const auto iy = static_cast<std::int32_t>(y);
  image_.Set(ix, iy, Mix(image_.At(ix, iy), colour, alpha));
}

// The box is clipped to the image. A box wholly off the image gives right < left or bottom < top,
// and nothing is drawn.
template <typename Inside>
void Canvas::ForBox(double x0, double y0, double x1, double y1, Inside inside, Rgb colour) {
  const auto first = [](double v) { return static_cast<std::int64_t>(std::floor(v)); };
  const std::int64_t left = std::max<std::int64_t>(0, first(x0));
  const std::int64_t top = std::max<std::int64_t>(0, first(y0));
  const std::int64_t right = std::min<std::int64_t>(image_.width() - 1, first(x1));
  const std::int64_t bottom = std::min<std::int64_t>(image_.height() - 1, first(y1));
  for (std::int64_t y = top; y <= bottom; ++y)
    for (std::int64_t x = left; x <= right; ++x)
      if (inside(static_cast<double>(x) + 0.5, static_cast<double>(y) + 0.5)) image_.Plot(x, y, colour);
}

void Marker(Canvas& canvas, Cell c, Rgb colour) {
  if (!canvas.Shows(c)) return;
  // At scale 20 the radius is 12, past the cell's half-width of 10, and the rim disc drawn first
  // is 14. The coloured disc then covers all but a 2-pixel outline.
  const double radius = std::max(3.0, canvas.scale() * 0.6);
  canvas.Disc(canvas.Centre(c), radius + std::max(1.0, canvas.scale() / 10), kOutline);
  canvas.Disc(canvas.Centre(c), radius, colour);
}

void RingMarker(Canvas& canvas, Cell c, Rgb colour) {
  if (!canvas.Shows(c)) return;
  // The inner radius is at least 0.75 of a cell, so the cell stays visible. The outline ring
  // reaches one pixel past both edges of the coloured ring drawn over it.
  const double inner = std::max(2.0, canvas.scale() * 0.75);
  const double width = std::max(1.5, canvas.scale() / 5);
  canvas.Ring(canvas.Centre(c), inner - 1, inner + width + 1, kOutline);
  canvas.Ring(canvas.Centre(c), inner, inner + width, colour);
}

void Arrow(Canvas& canvas, Point from, Point to, Rgb colour) {
  const double dx = to.x - from.x;
  const double dy = to.y - from.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  // A zero-length arrow draws nothing and avoids dividing by zero.
  if (length <= 0) return;
  const double ux = dx / length, uy = dy / length;
  const double head = std::max(3.0, canvas.scale() * 0.45);
  const double half = std::max(0.75, canvas.scale() / 10);
  const Point base{to.x - ux * head, to.y - uy * head};
  canvas.Line(from, base, half, colour);
  // The tip is at `to`. The two base corners lie 0.6 of the head length on either side,
  // perpendicular to the unit direction (ux, uy).
  canvas.Triangle(to, {base.x - uy * head * 0.6, base.y + ux * head * 0.6},
                  {base.x + uy * head * 0.6, base.y - ux * head * 0.6}, colour);
}

}  // namespace gstool
