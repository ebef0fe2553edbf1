// Resources: the menus, accelerator tables, strings and pointers a program brings with it, kept by
// identifier. A program registers its own at start-up (they read as data, not code); the window
// system looks them up when a frame or a dialog asks for one by identifier. They belong to the running
// engine: registered after StartEngine, gone with StopEngine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantry {

// Menu item styles and attributes.
enum : uint16_t {
  MIS_TEXT = 0x0001,
  MIS_SUBMENU = 0x0010,
  MIS_SEPARATOR = 0x0004,
  MIS_SYSCOMMAND = 0x0040,   // choosing it sends VM_SYSCOMMAND instead of VM_COMMAND
  MIS_HELP = 0x0080,         // choosing it sends VM_HELP
};
enum : uint16_t {
  MIA_CHECKED = 0x2000,
  MIA_DISABLED = 0x4000,
  MIA_HILITED = 0x8000,
};

struct MenuItemTemplate {
  uint16_t id = 0;
  std::string text;  // "~" before the mnemonic, "\t" before the accelerator text
  uint16_t style = MIS_TEXT;
  uint16_t attributes = 0;
  std::vector<MenuItemTemplate> submenu;  // with MIS_SUBMENU
};

struct MenuTemplate {
  std::vector<MenuItemTemplate> items;
};

// Accelerator flags.
enum : uint16_t {
  AF_CHAR = 0x0001,        // key is a character
  AF_VIRTUALKEY = 0x0002,  // key is a virtual key
  AF_SHIFT = 0x0008,
  AF_CONTROL = 0x0010,
  AF_ALT = 0x0020,
  AF_SYSCOMMAND = 0x0100,  // the command is a system command
  AF_HELP = 0x0200,        // the command is a help command
};

struct AccelEntry {
  uint16_t flags = AF_VIRTUALKEY;
  uint16_t key = 0;
  uint16_t command = 0;
};

struct AccelTable {
  std::vector<AccelEntry> entries;
};

void RegisterMenu(uint16_t id, MenuTemplate menu);
const MenuTemplate* FindMenu(uint16_t id);
void RegisterAccelTable(uint16_t id, AccelTable table);
const AccelTable* FindAccelTable(uint16_t id);
void RegisterString(uint16_t id, std::string text);
// The string with that identifier, cut to at most maxBytes bytes (never inside a character is the
// caller's concern: strings are registered in the active code page).
std::optional<std::string> LoadString(uint16_t id, size_t maxBytes = 0xFFFF);
// Pointer and icon resources: the bytes of a pointer file (docs/pointer-format.md).
void RegisterPointer(uint16_t id, std::vector<uint8_t> data);
// A pointer whose bytes are made the first time it is looked up: a program that draws its
// pointers in code pays for the ones it shows, not for all of them at start. Made once; no bytes
// is no pointer.
using PointerMaker = std::vector<uint8_t> (*)(uint16_t id);
void RegisterPointer(uint16_t id, PointerMaker make);
const std::vector<uint8_t>* FindPointer(uint16_t id);

}  // namespace vantry
