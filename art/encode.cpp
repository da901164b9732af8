// Picture files from canvases; see art_encode.h.
#include "art/encode.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "art/image_writers.h"

namespace art {

namespace {

// Clamps, then rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
uint8_t to8(float v) { return static_cast<uint8_t>(clamp01(v) * 255.f + 0.5f); }

// Colours are counted in 6-bit-per-channel cells; the palette is made from
// the cells' average colours, so fine gradients keep their exact tones.
constexpr int kBits = 6;
// 2^18 = 262144 cells, one per 6-bit triple.
constexpr int kCells = 1 << (3 * kBits);

struct Cell {
  uint32_t count = 0;
  double r = 0, g = 0, b = 0;  // sums of 8-bit values
};

// Takes the top 6 bits of each channel, with red highest. For example, (255, 0, 4) maps to 63 <<
// 12 | 0 << 6 | 1.
int cellOf(uint8_t r, uint8_t g, uint8_t b) {
  return (r >> (8 - kBits)) << (2 * kBits) | (g >> (8 - kBits)) << kBits | (b >> (8 - kBits));
}

// A set of colour cells to be split or turned into one palette entry. An error of -1 marks a box
// that cannot be split.
struct Box {
  std::vector<int> cells;
  double error = 0;  // count-weighted spread, for choosing the next split
  int axis = 0;
};

}  // namespace

// Pure black pixels skip the cells and get index 0. Median cut then splits the box with the
// largest spread at its count-weighted median along its widest axis. It stops at the slot count or
// when no box can be split; each box's weighted mean becomes one palette entry.
void quantize(const Canvas& c, std::vector<uint8_t>* indices, std::vector<uint8_t>* palette) {
  const size_t n = c.px.size();
  std::vector<std::array<uint8_t, 3>> rgb(n);
  std::vector<Cell> cells(kCells);
  bool hasBlack = false;
  for (size_t i = 0; i < n; ++i) {
    rgb[i] = {to8(c.px[i].r), to8(c.px[i].g), to8(c.px[i].b)};
    if (rgb[i][0] == 0 && rgb[i][1] == 0 && rgb[i][2] == 0) {
      hasBlack = true;
      continue;
    }
    Cell& cell = cells[cellOf(rgb[i][0], rgb[i][1], rgb[i][2])];
    cell.count++, cell.r += rgb[i][0], cell.g += rgb[i][1], cell.b += rgb[i][2];
  }
  std::vector<int> used;
  for (int i = 0; i < kCells; ++i)
    if (cells[i].count) used.push_back(i);

  std::vector<std::array<float, 3>> means(kCells);
  for (int cell : used) {
    const Cell& k = cells[cell];
    means[cell] = {static_cast<float>(k.r / k.count), static_cast<float>(k.g / k.count), static_cast<float>(k.b / k.count)};
  }
  auto mean = [&](int cell, int axis) { return means[cell][axis]; };
  auto measure = [&](Box& box) {
    double best = -1;
    for (int axis = 0; axis < 3; ++axis) {
      double s = 0, s2 = 0, w = 0;
      for (int cell : box.cells) {
        double v = mean(cell, axis), k = cells[cell].count;
        s += v * k, s2 += v * v * k, w += k;
      }
      // The count-weighted sum of squares about the mean, that is w times the variance of the cell
      // means along this axis.
      double spread = s2 - s * s / w;
      if (spread > best) best = spread, box.axis = axis;
    }
    // A single-cell box gets -1, so it is never picked for a split.
    box.error = box.cells.size() > 1 ? best : -1;
  };

  // With black present, one slot is held back for index 0.
  const int slots = hasBlack ? 255 : 256;
  std::vector<Box> boxes;
  if (!used.empty()) {
    boxes.push_back({used, 0, 0});
    measure(boxes[0]);
  }
  while (static_cast<int>(boxes.size()) < slots) {
    size_t pick = 0;
    for (size_t i = 1; i < boxes.size(); ++i)
      if (boxes[i].error > boxes[pick].error) pick = i;
    // With no used cells, boxes is empty and the loop ends without reading boxes[pick].
    if (boxes.empty() || boxes[pick].error <= 0) break;
    Box& box = boxes[pick];
    const int axis = box.axis;
    // Ties are broken by cell index, so the order, and hence the palette, is reproducible.
    std::sort(box.cells.begin(), box.cells.end(), [&](int a, int b) {
      double va = mean(a, axis), vb = mean(b, axis);
      return va != vb ? va < vb : a < b;
    });
    uint64_t total = 0, half = 0;
    for (int cell : box.cells) total += cells[cell].count;
    size_t split = 0;
    // Takes cells while the first half stays at or below half the total, and always leaves at
    // least one cell for the other half. Example: counts 5, 1, 4 (total 10) split as {5} and {1,
    // 4}.
    while (split + 1 < box.cells.size() && (half + cells[box.cells[split]].count) * 2 <= total)
      half += cells[box.cells[split++]].count;
    // Keeps the first half non-empty when the first cell alone outweighs half the total.
    split = std::max<size_t>(split, 1);
    Box other{std::vector<int>(box.cells.begin() + split, box.cells.end()), 0, 0};
    box.cells.resize(split);
    measure(box);
    measure(other);
    boxes.push_back(std::move(other));
  }

  // 256 entries of RGB; entries past the last colour stay zero.
  palette->assign(768, 0);
  std::vector<std::array<double, 3>> colours;
  if (hasBlack) colours.push_back({0, 0, 0});
  for (const Box& box : boxes) {
    double r = 0, g = 0, b = 0, w = 0;
    for (int cell : box.cells) r += cells[cell].r, g += cells[cell].g, b += cells[cell].b, w += cells[cell].count;
    colours.push_back({r / w, g / w, b / w});
  }
  for (size_t i = 0; i < colours.size(); ++i)
    for (int k = 0; k < 3; ++k) (*palette)[3 * i + k] = static_cast<uint8_t>(std::lround(colours[i][k]));

  // Each cell maps to its nearest palette colour (by its own average).
  std::vector<uint8_t> nearest(kCells, 0);
  // Matching runs against the rounded palette values actually written.
  std::vector<float> pal(palette->begin(), palette->end());
  for (int cell : used) {
    float best = 1e30f;
    const float r = means[cell][0], g = means[cell][1], b = means[cell][2];
    for (size_t i = 0; i < colours.size(); ++i) {
      float dr = r - pal[3 * i], dg = g - pal[3 * i + 1], db = b - pal[3 * i + 2];
      // Green weighs most and blue least. Index 0 (black) is a candidate too, so a very dark cell
      // may map to it.
      float d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
      if (d < best) best = d, nearest[cell] = static_cast<uint8_t>(i);
    }
  }
  indices->resize(n);
  for (size_t i = 0; i < n; ++i) {
    bool black = rgb[i][0] == 0 && rgb[i][1] == 0 && rgb[i][2] == 0;
    (*indices)[i] = black ? 0 : nearest[cellOf(rgb[i][0], rgb[i][1], rgb[i][2])];
  }
}

PackFile pcxFile(const std::string& path, const Canvas& c) {
  std::vector<uint8_t> indices, palette;
  quantize(c, &indices, &palette);
  return {path, encodePcx(c.w, c.h, indices.data(), palette.data())};
}

PackFile tgaRgbFile(const std::string& path, const Canvas& c, TgaKind kind) {
  // Three bytes per pixel in r, g, b order, as handed to encodeTga.
  std::vector<uint8_t> px(c.px.size() * 3);
  for (size_t i = 0; i < c.px.size(); ++i)
    px[3 * i] = to8(c.px[i].r), px[3 * i + 1] = to8(c.px[i].g), px[3 * i + 2] = to8(c.px[i].b);
  return {path, encodeTga(c.w, c.h, 3, px.data(), kind == TgaKind::Rle)};
}

PackFile tgaCutoutFile(const std::string& path, const Canvas& c, const Mask& shape, TgaKind kind) {
  // Spread the shape's colours outward: each pass gives an uncovered pixel
  // the average of its covered neighbours.
  Canvas col = c;
  std::vector<float> known(shape.v.size());
  // Coverage above 0.02 counts as part of the shape and keeps its colour.
  for (size_t i = 0; i < known.size(); ++i) known[i] = shape.v[i] > 0.02f ? 1.f : 0.f;
  for (int pass = 0; pass < 3; ++pass) {
    // Each pass reads only the previous pass's known pixels and colours, so colour spreads at most
    // one pixel per pass, three in all, diagonals included.
    std::vector<float> next = known;
    Canvas grown = col;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        size_t i = static_cast<size_t>(y) * c.w + x;
        if (known[i] > 0) continue;
        Rgb sum;
        float w = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= c.w || ny >= c.h) continue;
            size_t j = static_cast<size_t>(ny) * c.w + nx;
            if (known[j] > 0) sum = sum + col.px[j], w += 1;
          }
        if (w > 0) grown.px[i] = sum * (1 / w), next[i] = 1;
      }
    col = grown;
    known = next;
  }
  std::vector<uint8_t> px(c.px.size() * 4);
  for (size_t i = 0; i < c.px.size(); ++i) {
    // Pixels still unreached after three passes are written black.
    Rgb v = known[i] > 0 ? col.px[i] : Rgb{};
    // Coverage 0.5 maps to alpha 0.35, the test's threshold.
    float alpha = clamp01(0.35f + (0.5f - shape.v[i]) * 1.3f);
    px[4 * i] = to8(v.r), px[4 * i + 1] = to8(v.g), px[4 * i + 2] = to8(v.b), px[4 * i + 3] = to8(alpha);
  }
  return {path, encodeTga(c.w, c.h, 4, px.data(), kind == TgaKind::Rle)};
}

}  // namespace art
