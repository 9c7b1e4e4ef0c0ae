#include "tools/screens/SvgScreen.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>
#include <utility>

#include "ui/Cp437.h"

namespace rv {

namespace {

constexpr int cellWidth = 10;
constexpr int cellHeight = 20;
constexpr double doubleGap = 2;  // a double line's two strokes lie this far each side of centre

// The text console's colours 0 to 15.
constexpr std::array<const char*, 16> palette = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

// The weight of the line leaving a line-drawing glyph's centre in each direction: 0 none,
// 1 single, 2 double.
struct Arms {
  int up, down, left, right;
};

// Code page 437's line-drawing glyphs 179 to 218.
constexpr std::array<Arms, 40> boxGlyphs = {{
    {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 2, 0}, {2, 2, 1, 0}, {0, 2, 1, 0},  // 179-183
    {0, 1, 2, 0}, {2, 2, 2, 0}, {2, 2, 0, 0}, {0, 2, 2, 0}, {2, 0, 2, 0},  // 184-188
    {2, 0, 1, 0}, {1, 0, 2, 0}, {0, 1, 1, 0}, {1, 0, 0, 1}, {1, 0, 1, 1},  // 189-193
    {0, 1, 1, 1}, {1, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}, {1, 1, 0, 2},  // 194-198
    {2, 2, 0, 1}, {2, 0, 0, 2}, {0, 2, 0, 2}, {2, 0, 2, 2}, {0, 2, 2, 2},  // 199-203
    {2, 2, 0, 2}, {0, 0, 2, 2}, {2, 2, 2, 2}, {1, 0, 2, 2}, {2, 0, 1, 1},  // 204-208
    {0, 1, 2, 2}, {0, 2, 1, 1}, {2, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 2},  // 209-213
    {0, 2, 0, 1}, {2, 2, 1, 1}, {1, 1, 2, 2}, {1, 0, 1, 0}, {0, 1, 0, 1},  // 214-218
}};

std::optional<Arms> boxArms(std::uint8_t code) {
  if (code < 179 || code > 218) return std::nullopt;
  return boxGlyphs[code - 179];
}

// A glyph drawn as a filled part of its cell: the part's position and size as fractions of the
// cell. Shades cover the whole cell with a pattern of dots in the text colour instead.
struct Fill {
  double x, y, width, height;
};

std::optional<Fill> blockFill(std::uint8_t code) {
  switch (code) {
    case 219:
      return Fill{0, 0, 1, 1};
    case 220:
      return Fill{0, 0.5, 1, 0.5};
    case 221:
      return Fill{0, 0, 0.5, 1};
    case 222:
      return Fill{0.5, 0, 0.5, 1};
    case 223:
      return Fill{0, 0, 1, 0.5};
    default:
      return std::nullopt;
  }
}

bool isShade(std::uint8_t code) {
  return code >= 176 && code <= 178;
}

// The dots of a shade in its 4 x 4 pixel tile of four 2 x 2 squares: light (176) one square of
// four, medium (177) two on a diagonal, dark (178) three, as a terminal draws them.
constexpr std::array<std::array<std::pair<int, int>, 3>, 3> shadeDots = {{
    {{{0, 0}, {-1, -1}, {-1, -1}}},
    {{{0, 0}, {2, 2}, {-1, -1}}},
    {{{0, 0}, {2, 2}, {2, 0}}},
}};

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// Appends every part in order. Texts are built by appending, not with operator+: g++ 12 at -O2
// warns falsely (-Wrestrict) about "literal" + std::string&&.
template <typename... Parts>
void append(std::string& out, const Parts&... parts) {
  (out.append(parts), ...);
}

void appendGlyph(std::string& out, std::uint8_t code) {
  switch (code) {
    case '&':
      out += "&amp;";
      return;
    case '<':
      out += "&lt;";
      return;
    case '>':
      out += "&gt;";
      return;
    default:
      appendUtf8(cp437ToUnicode(code), out);
  }
}

// How far from the centre, along an arm of `weight`, its stroke on the side whose arm has weight
// `side` starts; negative means it starts beyond the centre. `across` is the heavier of the two
// arms at right angles, `through` whether both of them are there, `opposite` the weight of the
// arm straight on.
double strokeStart(int weight, int side, int across, bool through, int opposite) {
  if (weight == 2 && side > 0) return side == 2 ? doubleGap : 0;
  // A single line that ends on a double line going through touches only its near stroke.
  if (weight == 1 && across == 2 && through && opposite == 0) return doubleGap;
  return across == 2 ? -doubleGap : 0;
}

// One arm of a line-drawing glyph from centre (cx, cy) in direction (dx, dy) to the cell edge.
// `sideA` and `sideB` are the weights of the arms on either side of it, `opposite` of the arm
// straight on.
void appendArm(std::string& d, double cx, double cy, int dx, int dy, int weight, int sideA,
               int sideB, int opposite) {
  const double length = dx != 0 ? cellWidth / 2.0 : cellHeight / 2.0;
  const int across = sideA > sideB ? sideA : sideB;
  const bool through = sideA > 0 && sideB > 0;
  auto stroke = [&](double offset, int side) {
    const double start = strokeStart(weight, side, across, through, opposite);
    // The offset runs at right angles to the arm: across a horizontal arm it moves in y.
    const double ox = dx != 0 ? 0 : offset, oy = dx != 0 ? offset : 0;
    append(d, "M", number(cx + dx * start + ox), " ", number(cy + dy * start + oy));
    append(d, "L", number(cx + dx * length + ox), " ", number(cy + dy * length + oy));
  };
  if (weight == 1) {
    stroke(0, 0);
  } else {
    stroke(-doubleGap, sideA);
    stroke(doubleGap, sideB);
  }
}

std::string boxPath(const Arms& arms, int x, int y) {
  const double cx = x + cellWidth / 2.0, cy = y + cellHeight / 2.0;
  std::string d;
  // Each arm's sides in the order of the offset: above then below, left then right.
  if (arms.up) appendArm(d, cx, cy, 0, -1, arms.up, arms.left, arms.right, arms.down);
  if (arms.down) appendArm(d, cx, cy, 0, 1, arms.down, arms.left, arms.right, arms.up);
  if (arms.left) appendArm(d, cx, cy, -1, 0, arms.left, arms.up, arms.down, arms.right);
  if (arms.right) appendArm(d, cx, cy, 1, 0, arms.right, arms.up, arms.down, arms.left);
  return d;
}

class SvgWriter {
 public:
  SvgWriter(const ConsoleScreen& screen, const ScreenArea& area) : screen_(screen), area_(area) {}

  std::string write() {
    const int width = (area_.lastColumn - area_.firstColumn + 1) * cellWidth;
    const int height = (area_.lastRow - area_.firstRow + 1) * cellHeight;
    out_.clear();
    shades_.clear();
    for (int row = area_.firstRow; row <= area_.lastRow; ++row) backgrounds(row);
    for (int row = area_.firstRow; row <= area_.lastRow; ++row) glyphs(row);
    std::string svg;
    append(svg, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"", number(width), "\" height=\"",
           number(height), "\" viewBox=\"0 0 ", number(width), " ", number(height),
           "\" font-family=\"DejaVu Sans Mono, Menlo, Consolas, monospace\" font-size=\"16\" "
           "shape-rendering=\"crispEdges\">\n");
    append(svg, shadePatterns(), out_, "</svg>\n");
    return svg;
  }

 private:
  int x(int column) const { return (column - area_.firstColumn) * cellWidth; }
  int y(int row) const { return (row - area_.firstRow) * cellHeight; }

  // One rectangle for each run of cells of one background colour.
  void backgrounds(int row) {
    for (int column = area_.firstColumn; column <= area_.lastColumn;) {
      const int colour = screen_.cell(row, column).background;
      int end = column;
      while (end < area_.lastColumn && screen_.cell(row, end + 1).background == colour) ++end;
      append(out_, "<rect x=\"", number(x(column)), "\" y=\"", number(y(row)), "\" width=\"",
             number((end - column + 1) * cellWidth), "\" height=\"", number(cellHeight),
             "\" fill=\"", palette[colour & 7], "\"/>\n");
      column = end + 1;
    }
  }

  // Text glyphs are written in runs of one colour without blanks, stretched to their cells;
  // line-drawing and block glyphs are drawn cell by cell.
  void glyphs(int row) {
    for (int column = area_.firstColumn; column <= area_.lastColumn;) {
      const Cell& cell = screen_.cell(row, column);
      if (const auto arms = boxArms(cell.code)) {
        append(out_, "<path d=\"", boxPath(*arms, x(column), y(row)), "\" stroke=\"",
               palette[cell.text & 15], "\" stroke-width=\"2\" stroke-linecap=\"square\"/>\n");
      } else if (const auto fill = blockFill(cell.code)) {
        append(out_, "<rect x=\"", number(x(column) + fill->x * cellWidth), "\" y=\"",
               number(y(row) + fill->y * cellHeight), "\" width=\"",
               number(fill->width * cellWidth), "\" height=\"", number(fill->height * cellHeight),
               "\" fill=\"", palette[cell.text & 15], "\"/>\n");
      } else if (isShade(cell.code)) {
        shades_.insert({cell.code, cell.text & 15});
        append(out_, "<rect x=\"", number(x(column)), "\" y=\"", number(y(row)), "\" width=\"",
               number(cellWidth), "\" height=\"", number(cellHeight), "\" fill=\"url(#",
               shadeId(cell.code, cell.text & 15), ")\"/>\n");
      } else if (isText(cell.code)) {
        column = textRun(row, column);
        continue;
      }
      ++column;
    }
  }

  static bool isText(std::uint8_t code) {
    return code != ' ' && code != 0 && code != 255 && !boxArms(code) && !blockFill(code) &&
           !isShade(code);
  }

  static std::string shadeId(int code, int colour) {
    return "shade" + std::to_string(code) + "-" + std::to_string(colour);
  }

  // One pattern for each shade and colour the picture uses, tiled from the picture's corner so
  // that neighbouring cells join.
  std::string shadePatterns() const {
    if (shades_.empty()) return {};
    std::string defs = "<defs>\n";
    for (const auto& [code, colour] : shades_) {
      append(defs, "<pattern id=\"", shadeId(code, colour),
             "\" width=\"4\" height=\"4\" patternUnits=\"userSpaceOnUse\">");
      for (const auto& [dx, dy] : shadeDots[static_cast<std::size_t>(code - 176)]) {
        if (dx < 0) continue;
        append(defs, "<rect x=\"", number(dx), "\" y=\"", number(dy),
               "\" width=\"2\" height=\"2\" fill=\"", palette[static_cast<std::size_t>(colour)],
               "\"/>");
      }
      defs += "</pattern>\n";
    }
    return defs + "</defs>\n";
  }

  // Writes the run of text glyphs of one colour that starts at `column`; returns the column
  // after it.
  int textRun(int row, int column) {
    const int colour = screen_.cell(row, column).text;
    int end = column;
    while (end < area_.lastColumn && isText(screen_.cell(row, end + 1).code) &&
           screen_.cell(row, end + 1).text == colour)
      ++end;
    append(out_, "<text x=\"", number(x(column)), "\" y=\"", number(y(row) + cellHeight - 5),
           "\" textLength=\"", number((end - column + 1) * cellWidth), "\" fill=\"",
           palette[colour & 15], "\">");
    for (int c = column; c <= end; ++c) appendGlyph(out_, screen_.cell(row, c).code);
    out_ += "</text>\n";
    return end + 1;
  }

  const ConsoleScreen& screen_;
  ScreenArea area_;
  std::string out_;
  std::set<std::pair<int, int>> shades_;  // the shades drawn: glyph code and text colour
};

}  // namespace

std::string renderSvg(const ConsoleScreen& screen, const ScreenArea& area) {
  return SvgWriter(screen, area).write();
}

}  // namespace rv
