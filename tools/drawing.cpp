/*
 * Draws search results over the map through a Canvas. DrawPath and DrawOre paint the map and then
 * layer their result on top. DrawReading shows the read map with rings at the start and goal. Each
 * function passes the cells it will mark to the Canvas constructor along with the scale and
 * warnings. Drawing follows a fixed order, so later marks lie over earlier ones.
 */
#include "drawing.h"

#include <algorithm>

#include "canvas.h"

namespace gstool {
namespace {

constexpr Rgb kPathFill{120, 170, 255};
constexpr Rgb kPathLine{20, 60, 200};
constexpr Rgb kStart{20, 170, 60};
constexpr Rgb kGoal{220, 30, 30};
constexpr Rgb kOreCell{255, 165, 0};
constexpr Rgb kOreMark{235, 0, 200};
constexpr Rgb kWaypointLine{255, 120, 0};
constexpr Rgb kWaypointRim{120, 40, 0};

// The straight walks between waypoints: a thick orange line over the path,
// with a dark-rimmed disc at each waypoint between start and goal.
void DrawWaypoints(Canvas& canvas, const std::vector<Cell>& waypoints) {
  // The waypoint line's half-width is a fifth of a cell, at least 1 pixel; a segment is skipped
  // when either of its ends is not shown.
  const double half = std::max(1.0, canvas.scale() / 5);
  for (std::size_t i = 1; i < waypoints.size(); ++i) {
    if (canvas.Shows(waypoints[i - 1]) && canvas.Shows(waypoints[i]))
      canvas.Line(canvas.Centre(waypoints[i - 1]), canvas.Centre(waypoints[i]), half, kWaypointLine);
  }
  const double radius = std::max(2.5, canvas.scale() * 0.4);
  // Only interior waypoints get a disc; the first and last waypoints are left to the start and
  // goal markers.
  for (std::size_t i = 1; i + 1 < waypoints.size(); ++i) {
    if (!canvas.Shows(waypoints[i])) continue;
    canvas.Disc(canvas.Centre(waypoints[i]), radius + std::max(1.0, canvas.scale() / 10), kWaypointRim);
    canvas.Disc(canvas.Centre(waypoints[i]), radius, kWaypointLine);
  }
}

}  // namespace

Raster DrawPath(const Raster& map, const PathReport& report, std::int32_t scale, std::vector<std::string>& warnings) {
  std::vector<Cell> marks = report.cells;
  marks.push_back(report.start);
  marks.push_back(report.goal);
  Canvas canvas(map.width(), map.height(), marks, scale, warnings);
  canvas.PaintMap(map);
  const bool waypoints = report.waypoints && !report.waypoints->empty();
  // With waypoints, the path's tint is weaker (0.4 instead of 0.55) and its line thinner (scale/14
  // instead of scale/8).
  for (const Cell& c : report.cells) canvas.TintCell(c, kPathFill, waypoints ? 0.4 : 0.55);
  const double half = std::max(0.75, canvas.scale() / (waypoints ? 14 : 8));
  for (std::size_t i = 1; i < report.cells.size(); ++i) {
    if (canvas.Shows(report.cells[i - 1]) && canvas.Shows(report.cells[i]))
      canvas.Line(canvas.Centre(report.cells[i - 1]), canvas.Centre(report.cells[i]), half, kPathLine);
  }
  if (waypoints) DrawWaypoints(canvas, *report.waypoints);
  // The start and goal markers come after the path and waypoints, so they lie on top; the goal
  // marker is drawn last of all.
  Marker(canvas, report.start, kStart);
  // The nearest reachable cell, where the path ends short of the goal.
  if (!report.reachesGoal && !report.cells.empty()) RingMarker(canvas, report.cells.back(), kGoal);
  Marker(canvas, report.goal, kGoal);
  return canvas.Take();
}

Raster DrawOre(const Raster& map, const OreReport& report, std::int32_t scale, std::vector<std::string>& warnings) {
  std::vector<Cell> marks{report.start};
  // Assigned and read only when report.hit is set.
  Cell ore;
  if (report.hit) {
    ore = OrePixel(*report.hit);
    marks.push_back(report.hit->cell);
    marks.push_back(ore);
  }
  Canvas canvas(map.width(), map.height(), marks, scale, warnings);
  canvas.PaintMap(map);
  if (report.hit) {
    canvas.TintCell(report.hit->cell, kOreCell, 0.8);
    // The ore pixel gets an outline rather than a fill; the arrow below runs from the hit cell's
    // centre to it.
    canvas.OutlineCell(ore, kOreMark, std::max(1.0, canvas.scale() / 8));
  }
  Marker(canvas, report.start, kStart);
  if (report.hit && canvas.Shows(report.hit->cell) && canvas.Shows(ore))
    Arrow(canvas, canvas.Centre(report.hit->cell), canvas.Centre(ore), kOreMark);
  return canvas.Take();
}

Raster DrawReading(const Raster& read, const std::vector<Cell>& marks, const std::vector<Cell>& ringed,
                   std::int32_t scale, std::vector<std::string>& warnings) {
  Canvas canvas(read.width(), read.height(), marks, scale, warnings);
  canvas.PaintMap(read);
  // The goal ring is drawn first and the start ring after it, so the start's ring lies on top when
  // both are the same cell.
  if (ringed.size() > 1) RingMarker(canvas, ringed[1], kGoal);
  if (!ringed.empty()) RingMarker(canvas, ringed[0], kStart);
  return canvas.Take();
}

}  // namespace gstool
