/*
 * Looks up the terminal's terminfo entry and copies it into a TerminalCodes: fixed texts,
 * functions for cursor motions that take arguments, and tables for colours and line-drawing
 * characters. The lookups read the entry that setupterm makes current, so loadTerminalCodes calls
 * it first. A missing text capability becomes an empty text or function, which the painter tests
 * for before use.
 */
#include "platform/terminal/TerminalCodes.h"

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <ncursesw/term.h>
#include <unistd.h>

#include <string_view>

namespace rv {
namespace {

// A capability text without its padding delays ("$<2>"), which only matter on real hardware
// terminals of old.
std::string withoutPadding(const char* value) {
  // tigetstr returns null for a capability the entry lacks and -1 for a name that is no text
  // capability.
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  std::string text;
  // "a$<5>b" gives "a", skips up to and including ">", then gives "b": "ab". A delay that is never
  // closed drops the rest.
  for (std::string_view rest = value; !rest.empty();) {
    const std::size_t delay = rest.find("$<");
    text += rest.substr(0, delay);
    if (delay == std::string_view::npos) break;
    const std::size_t end = rest.find('>', delay);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return text;
}

std::string capability(const char* name) {
  return withoutPadding(tigetstr(name));
}

// A parameterised capability; empty when the terminal lacks it.
std::function<std::string(int, int)> withTwo(const char* name) {
  const std::string format = capability(name);
  if (format.empty()) return nullptr;
  // The lambda keeps its own copy of the format; the result is copied at once because tiparm
  // reuses its buffer.
  return [format](int a, int b) { return withoutPadding(tiparm(format.c_str(), a, b)); };
}

std::function<std::string(int)> withOne(const char* name) {
  const std::string format = capability(name);
  if (format.empty()) return nullptr;
  return [format](int a) { return withoutPadding(tiparm(format.c_str(), a)); };
}

void loadColors(TerminalCodes& codes) {
  codes.colors = tigetnum("colors");
  const std::string setaf = capability("setaf");
  const std::string setab = capability("setab");
  // Also catches the negative number tigetnum returns when the entry names no colours.
  if (codes.colors < 8 || setaf.empty() || setab.empty()) {
    codes.colors = 0;
    return;
  }
  // An entry with 256 colours fills 16 text colours but still only 8 backgrounds.
  const int texts = codes.colors >= 16 ? 16 : 8;
  for (int i = 0; i < texts; ++i) {
    codes.foreground[static_cast<std::size_t>(i)] = withoutPadding(tiparm(setaf.c_str(), i));
  }
  for (int i = 0; i < 8; ++i) {
    codes.background[static_cast<std::size_t>(i)] = withoutPadding(tiparm(setab.c_str(), i));
  }
}

void loadLineDrawing(TerminalCodes& codes) {
  codes.lineDrawingOn = capability("smacs");
  codes.lineDrawingOff = capability("rmacs");
  codes.enableLineDrawing = capability("enacs");
  const std::string pairs = capability("acsc");
  // The text is pairs: "qDx3" stores 'D' under 'q' and '3' under 'x'. An odd last character is
  // ignored.
  for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
    const auto letter = static_cast<unsigned char>(pairs[i]);
    if (letter < codes.lineDrawing.size()) codes.lineDrawing[letter] = pairs[i + 1];
  }
}

}  // namespace

bool loadTerminalCodes(TerminalCodes& codes) {
  int error = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) return false;
  // Clears what an earlier load left; after a failed setupterm the caller's codes stay untouched.
  codes = TerminalCodes{};
  codes.moveTo = withTwo("cup");
  codes.moveToRow = withOne("vpa");
  codes.moveToColumn = withOne("hpa");
  codes.left = capability("cub1");
  codes.down = capability("cud1");
  codes.plain = capability("sgr0");
  codes.bold = capability("bold");
  codes.reverse = capability("rev");
  codes.clear = capability("clear");
  codes.hideCursor = capability("civis");
  codes.showCursor = capability("cnorm");
  codes.enterFullScreen = capability("smcup");
  codes.leaveFullScreen = capability("rmcup");
  codes.autoMargins = tigetflag("am") > 0;
  codes.delayedWrap = tigetflag("xenl") > 0;
  codes.entryRows = tigetnum("lines");
  codes.entryColumns = tigetnum("cols");
  loadColors(codes);
  loadLineDrawing(codes);
  return true;
}

void unloadTerminalCodes() {
  if (cur_term != nullptr) del_curterm(cur_term);
  cur_term = nullptr;
}

}  // namespace rv
