#pragma once
// The canvas the tool's pictures are drawn on: the map's cells scaled up with
// nearest-neighbour pixels, with a hatched frame one cell wide around the map
// (the outside, which reads black to the library), widened where a mark lies
// further out, and shapes drawn over it in pixel coordinates.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "raster.h"
#include "results.h"

namespace gstool {

struct Point {
  double x;
  double y;
};

Rgb Mix(Rgb under, Rgb over, double alpha);

class Canvas {
 public:
  // A canvas for a map of width x height cells and the marks to be drawn;
  // `scale` is pixels per cell, 0 to pick one. Notes about marks that cannot
  // be drawn are appended to `warnings`.
  Canvas(std::int32_t width, std::int32_t height, const std::vector<Cell>& marks, std::int32_t scale,
         std::vector<std::string>& warnings);

  // Paints every pixel of the map's cells with colourOf(cell x, cell y,
  // pixel x, pixel y), the outside hatched, and the cell borders in a light
  // grid from 6 pixels a cell on (`grid`).
  using CellColour = std::function<Rgb(std::int32_t, std::int32_t, std::int32_t, std::int32_t)>;
  void PaintCells(const CellColour& colourOf, bool grid = true);
  void PaintMap(const Raster& map) {
    PaintCells([&map](std::int32_t x, std::int32_t y, std::int32_t, std::int32_t) { return map.At(x, y); });
  }
  // The hatching of the outside: true on every fourth diagonal of pixels.
  static bool OnHatch(std::int32_t px, std::int32_t py) { return ((px + py) / 3) % 4 == 0; }

  Raster Take() { return std::move(image_); }
  Raster& image() { return image_; }
  double scale() const { return static_cast<double>(scale_); }
  std::int64_t pixelsPerCell() const { return scale_; }
  bool Shows(Cell c) const;
  Point Centre(Cell c) const;
  // The top-left pixel of a cell (which may lie off the canvas).
  std::int64_t Left(Cell c) const { return (c.x - minX_) * scale_; }
  std::int64_t Top(Cell c) const { return (c.y - minY_) * scale_; }

  void TintCell(Cell c, Rgb colour, double alpha);
  void OutlineCell(Cell c, Rgb colour, double thickness);
  // Every pixel whose centre lies within `half` of the segment a-b.
  void Line(Point a, Point b, double half, Rgb colour);
  void Disc(Point centre, double radius, Rgb colour);
  void Ring(Point centre, double inner, double outer, Rgb colour);
  void Triangle(Point a, Point b, Point c, Rgb colour);

 private:
  void Blend(std::int64_t x, std::int64_t y, Rgb colour, double alpha);
  template <typename Inside>
  void ForBox(double x0, double y0, double x1, double y1, Inside inside, Rgb colour);

  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::int64_t minX_ = 0;
  std::int64_t minY_ = 0;
  std::int64_t scale_ = 1;
  Raster image_;
};

// A round marker with a light rim, a little larger than its cell so it stands out.
void Marker(Canvas& canvas, Cell c, Rgb colour);
// A ring around a cell that leaves the cell itself in view.
void RingMarker(Canvas& canvas, Cell c, Rgb colour);
void Arrow(Canvas& canvas, Point from, Point to, Rgb colour);

}  // namespace gstool
