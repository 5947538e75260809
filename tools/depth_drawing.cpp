/*
 * Turns a flood's depth field into a picture. DrawDepth finds the farthest depth and paints every
 * cell through a Canvas: reached cells get a DepthColour from their depth divided by that farthest
 * depth, and other cells get a shade based on their colour on the read map. It then marks the
 * start with a rimmed disc and hands the canvas's raster to WithKey. WithKey copies the picture
 * onto a taller raster and draws the ramp bar and its two labels below it, using DrawText with the
 * built-in 5 x 7 glyph table.
 */
#include "depth_drawing.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "canvas.h"

namespace gstool {
namespace {

// Viridis at 0, 0.1, ..., 1.
constexpr std::array<Rgb, 11> kRamp{{{68, 1, 84},
                                     {72, 36, 117},
                                     {65, 68, 135},
                                     {53, 95, 141},
                                     {42, 120, 142},
                                     {33, 145, 140},
                                     {34, 168, 132},
                                     {68, 191, 112},
                                     {122, 209, 81},
                                     {189, 223, 38},
                                     {253, 231, 37}}};

// Floor the flood did not reach; kUnreachedHatch is the shade used on the pixels Canvas::OnHatch
// picks.
constexpr Rgb kUnreached{214, 214, 218};
constexpr Rgb kUnreachedHatch{196, 196, 202};
constexpr Rgb kWall{40, 40, 46};
constexpr Rgb kOre{0, 0, 0};
constexpr Rgb kKeyBackground{52, 52, 60};
constexpr Rgb kKeyText{230, 230, 235};
constexpr Rgb kStartRim{0, 0, 0};
constexpr Rgb kStartFill{255, 255, 255};

// 5 x 7 glyphs, one byte a row, the low 5 bits from the left (bit 4).
struct Glyph {
  char c;
  std::array<std::uint8_t, 7> rows;
};
// Covers only the digits, the letters of "step" and "steps", and space; FindGlyph returns null for
// any other character.
constexpr std::array<Glyph, 15> kGlyphs{{
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'s', {0x00, 0x00, 0x0E, 0x10, 0x0E, 0x01, 0x1E}},
    {'t', {0x08, 0x08, 0x1C, 0x08, 0x08, 0x09, 0x06}},
    {'e', {0x00, 0x00, 0x0E, 0x11, 0x1F, 0x10, 0x0E}},
    {'p', {0x00, 0x00, 0x1E, 0x11, 0x1E, 0x10, 0x10}},
    {' ', {0, 0, 0, 0, 0, 0, 0}},
}};

// Linear scan of the table; returns null for a character without a glyph, which DrawText then
// skips.
const Glyph* FindGlyph(char c) {
  for (const Glyph& g : kGlyphs)
    if (g.c == c) return &g;
  return nullptr;
}

std::int64_t TextWidth(const std::string& text, std::int64_t size) {
  // Each glyph takes 5 columns plus a 1-column gap, scaled by size, and the last gap is dropped:
  // "0" at size 2 is 1*6*2-2 = 10 pixels, and "12 steps" at size 2 is 8*6*2-2 = 94.
  return text.empty() ? 0 : static_cast<std::int64_t>(text.size()) * 6 * size - size;
}

void DrawText(Raster& image, const std::string& text, std::int64_t left, std::int64_t top, std::int64_t size,
              Rgb colour) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Glyph* glyph = FindGlyph(text[i]);
    // A missing glyph still leaves a blank of its width, because x0 counts from the character's
    // index i.
    if (glyph == nullptr) continue;
    const std::int64_t x0 = left + static_cast<std::int64_t>(i) * 6 * size;
    for (std::int64_t row = 0; row < 7; ++row)
      for (std::int64_t column = 0; column < 5; ++column)
        if ((glyph->rows[static_cast<std::size_t>(row)] >> (4 - column) & 1) != 0)
          for (std::int64_t y = 0; y < size; ++y)
            for (std::int64_t x = 0; x < size; ++x) image.Plot(x0 + column * size + x, top + row * size + y, colour);
  }
}

// The key: a bar of the ramp with 0 under its left end and the farthest
// depth under its right end, in a strip added below the picture. Labels
// shrink (and lose their unit) to fit a narrow picture; nothing is added to
// a picture too narrow for the bar.
Raster WithKey(Raster picture, std::int32_t farthest) {
  const std::int64_t width = picture.width();
  // Below 64 pixels no key is drawn, and a negative farthest (nothing reached) also returns the
  // picture unchanged.
  if (width < 64 || farthest < 0) return picture;
  // The bar's height is also every margin: width 480 gives max(10, 6) = 10, so the bar runs from x
  // 10 to 469.
  const std::int64_t bar = std::max<std::int64_t>(width / 48, 6);
  const std::int64_t margin = bar;
  const std::int64_t left = margin;
  const std::int64_t right = width - margin;
  // The largest labels that fit with a gap of two glyphs between them.
  std::int64_t text = std::max<std::int64_t>(2, bar / 6);
  const std::string number = std::to_string(farthest);
  std::string far = number + (farthest == 1 ? " step" : " steps");
  // The 12 * text term is the gap of two 6-column glyph cells between the "0" label and the far
  // label.
  const auto fits = [&] { return TextWidth("0", text) + TextWidth(far, text) + 12 * text <= right - left; };
  while (!fits() && text > 1) --text;
  if (!fits()) far = number;
  while (!fits() && text > 1) --text;
  const bool labelled = fits();
  // Strip height is a margin, the bar, half a margin and 7 glyph rows when labelled, then a
  // margin; width 480 with size-2 labels gives 10+10+5+14+10 = 49.
  const std::int64_t height = margin + bar + (labelled ? margin / 2 + 7 * text : 0) + margin;
  // The new raster starts filled with the key background; the picture is then copied into its top
  // rows.
  Raster out(static_cast<std::int32_t>(width), static_cast<std::int32_t>(picture.height() + height), kKeyBackground);
  for (std::int32_t y = 0; y < picture.height(); ++y)
    for (std::int32_t x = 0; x < picture.width(); ++x) out.Set(x, y, picture.At(x, y));
  const std::int64_t top = picture.height() + margin;
  for (std::int64_t x = left; x < right; ++x) {
    // Maps the bar's first column to 0 and its last column (right - 1) to 1; the guard avoids
    // dividing by zero for a one-pixel bar.
    const double t = right - left > 1 ? static_cast<double>(x - left) / static_cast<double>(right - left - 1) : 0;
    for (std::int64_t y = top; y < top + bar; ++y) out.Plot(x, y, DepthColour(t));
  }
  if (labelled) {
    const std::int64_t labels = top + bar + margin / 2;
    DrawText(out, "0", left, labels, text, kKeyText);
    // Right-aligned, so the far label ends where the bar ends.
    DrawText(out, far, right - TextWidth(far, text), labels, text, kKeyText);
  }
  return out;
}

}  // namespace

Rgb DepthColour(double t) {
  // Spreads t over the 10 intervals between the 11 ramp entries; a t outside 0..1 is clamped
  // first.
  const double at = std::clamp(t, 0.0, 1.0) * static_cast<double>(kRamp.size() - 1);
  // The min keeps i + 1 inside the array at t = 1: at = 10 gives i = 9 with fraction 1, the last
  // entry. At t = 0.37, at = 3.7, so i = 3 and fraction 0.7 goes to Mix with entries 3 and 4.
  const auto i = std::min(static_cast<std::size_t>(at), kRamp.size() - 2);
  return Mix(kRamp[i], kRamp[i + 1], at - static_cast<double>(i));
}

Raster DrawDepth(const Raster& read, const DepthField& field, Cell start, std::int32_t scale,
                 std::vector<std::string>& warnings) {
  const std::optional<Farthest> farthest = FindFarthest(field);
  // The divisor for the ramp is the farthest depth. It is 1 when nothing was reached or only the
  // start (depth 0) was, so the division never uses zero.
  const double span = farthest && farthest->depth > 0 ? farthest->depth : 1;
  Canvas canvas(read.width(), read.height(), {start}, scale, warnings);
  canvas.PaintCells(
      [&](std::int32_t x, std::int32_t y, std::int32_t px, std::int32_t py) {
        const std::int32_t depth = field.At(x, y);
        // A negative depth marks a cell the flood did not reach; a reached cell gets depth / span,
        // which is 0 at the start and 1 at the farthest cell.
        if (depth >= 0) return DepthColour(depth / span);
        const Rgb colour = read.At(x, y);
        // Unreached cells fall back to their colour on the read map: white floor is hatched, black
        // becomes ore, and anything else is wall.
        if (colour == Rgb{255, 255, 255}) return Canvas::OnHatch(px, py) ? kUnreachedHatch : kUnreached;
        return colour == Rgb{0, 0, 0} ? kOre : kWall;
      },
      false);
  if (canvas.Shows(start)) {
    // Large enough to find on a picture of a large map at one pixel a cell.
    const double side = std::max(canvas.image().width(), canvas.image().height());
    // The radius is the largest of 3 pixels, 0.55 of a cell, and 1/150 of the picture's longer
    // side; a 3000-pixel picture at one pixel a cell gets radius 20.
    const double radius = std::max({3.0, canvas.scale() * 0.55, side / 150});
    // The black disc is drawn first and larger, so the white disc drawn over it leaves a rim at
    // least 1.5 pixels wide.
    canvas.Disc(canvas.Centre(start), radius + std::max(1.5, canvas.scale() / 6), kStartRim);
    canvas.Disc(canvas.Centre(start), radius, kStartFill);
  }
  // Passing -1 when nothing was reached makes WithKey add no key.
  return WithKey(canvas.Take(), farthest ? farthest->depth : -1);
}

}  // namespace gstool
