#include "tools/screens/SvgScreen.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "ui/ScreenKit.h"

namespace rv {
namespace {

std::string golden(const std::string& name) {
  std::ifstream in(std::string(RV_GOLDEN_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A corner of a menu: a double frame in grey on blue with a highlighted letter, a reversed cell
// and a shaded one. Rows 1 to 3, columns 1 to 6:
//   ╔══╗ ·
//   ║A&║▒
//   ╚══╝
ConsoleScreen smallScreen() {
  ConsoleScreen screen;
  setColors(screen, ColorPair{7, 1});
  screen.clearScreen();
  drawFrame(screen, 1, 1, 4, 3, FrameStyle::doubleLine);
  setColors(screen, ColorPair{14, 1});
  screen.moveCursor(2, 2);
  screen.writeText("A");
  setColors(screen, ColorPair{1, 7});
  screen.writeText("&");
  setColors(screen, ColorPair{7, 1});
  screen.moveCursor(2, 5);
  screen.writeText("\xB1");
  screen.moveCursor(1, 6);
  screen.writeText("\xFA");
  return screen;
}

TEST(SvgScreen, ASmallScreenRendersAsItsGoldenPicture) {
  const std::string svg = renderSvg(smallScreen(), ScreenArea{1, 3, 1, 6});
  EXPECT_EQ(svg, golden("small.svg")) << "The picture is now:\n" << svg;
}

}  // namespace
}  // namespace rv
