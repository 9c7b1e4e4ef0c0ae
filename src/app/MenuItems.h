#pragma once

#include <array>
#include <string_view>

namespace rv {

struct Session;
class FileSource;

// A menu item's procedure. It runs until the technician leaves it and then returns to the menu.
// `files` is the working directory's file source; only the restore reads it.
using Procedure = void (*)(Session& session, FileSource& files);

// One row of the main menu.
struct MenuItem {
  std::string_view menuText;  // exactly 27 characters: two blanks, the name, blanks
  std::string_view heading;   // shown on row 6 while the procedure runs
  int headingColumn;
  Procedure procedure;  // null while the item has no procedure: it returns at once to the menu
  // The radio's test state is reset once more after the procedure (the squelch receive set-up).
  bool resetsTestStateAfter = false;
};

inline constexpr int menuItemCount = 8;
using MenuTable = std::array<MenuItem, menuItemCount>;

// The program's eight items, item 1 first.
const MenuTable& menuItems();
// Item `number` (1 to 8) of `table`. Any other number gives null.
const MenuItem* menuItem(const MenuTable& table, int number);

// Lets a procedure that needs only the session stand in the item table.
template <void (*procedure)(Session&)>
void sessionOnly(Session& session, FileSource&) {
  procedure(session);
}

}  // namespace rv
