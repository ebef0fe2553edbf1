// The help facility: help tables, help files, help instances and the help window.
//
// A program describes which help panel belongs to which of its windows in a help table: each main row
// names a window identifier (a frame, a dialog, or a message box, whose window identifier is the
// message's string identifier), a subtable and the window's extended-help panel; a subtable maps the
// identifiers of the window's controls and menu items to panels. The panels themselves live in a
// compiled help file (docs/help-format.md), made at build time by tools/helpc from a readable source.
//
// A help instance joins a table and a file. Frames associated with it get help: F1 (through
// TranslateHelpKey in the message loop, and through the dialog help hook in dialogs and message
// boxes) shows the panel of the menu item being selected or of the control with the focus; a window
// or control the table does not know gets the HM_HELPSUBITEM_NOT_FOUND notice, and when the window
// does not show something itself, its extended help is shown. The help window is a standard frame
// with the panel's text, its links, Back and Index.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vantry/vantry.h"

namespace help {

// ---------------------------------------------------------------------------------------------------
// Messages of the help facility (0x0220 to 0x023F).
enum : vantry::Msg {
  // Notices and queries the facility sends to a program's window.
  // The window or control the user asked about has no entry. mp1: lo the window identifier, hi 1 for
  // a menu item, 0 for a control or window; mp2: lo the item or control identifier. Answer 1 when the
  // window showed help itself (else its extended help is shown).
  HM_HELPSUBITEM_NOT_FOUND = 0x0220,
  // Answer the panel number of the window's keys help (0: none).
  HM_QUERY_KEYS_HELP = 0x0221,
  // Sent to the help window's client to follow a link or move in the history (tests, automation).
  HM_FOLLOW_LINK = 0x0222,      // mp1: index of the link in the panel shown
  HM_BACK = 0x0223,
  // mp1: HelpView* to fill with what the help window shows. Answers 1.
  HM_QUERYVIEW = 0x0224,
};

// The class of the help window's client (its frame is a standard frame).
inline constexpr std::string_view kHelpWindowClass = "#helpwindow";

// ---------------------------------------------------------------------------------------------------
// Help tables.
struct HelpSubitem {
  uint16_t id = 0;     // control or menu item identifier
  uint16_t panel = 0;
};

struct HelpTableRow {
  uint16_t windowId = 0;
  uint16_t subtable = 0;
  uint16_t extendedPanel = 0;
};

struct HelpTable {
  std::vector<HelpTableRow> rows;
  std::map<uint16_t, std::vector<HelpSubitem>> subtables;

  const HelpTableRow* FindRow(uint16_t windowId) const;
  // The panel of a control or menu item of that window; nullopt when the table has none.
  std::optional<uint16_t> FindSubitem(uint16_t windowId, uint16_t itemId) const;
};

// A program's help tables by resource identifier, kept as long as the engine runs (none without one).
void RegisterHelpTable(uint16_t id, HelpTable table);
const HelpTable* FindHelpTable(uint16_t id);

// ---------------------------------------------------------------------------------------------------
// Help files.

// A link within a panel's text: the bytes [begin, end) of the text lead to the target panel.
struct HelpLink {
  size_t begin = 0;
  size_t end = 0;
  uint16_t target = 0;
};

// A panel's text is paragraphs separated by line feeds; a link's text is part of it.
struct HelpPanel {
  uint16_t number = 0;
  std::string title;
  std::string text;
  std::vector<HelpLink> links;
};

struct HelpIndexEntry {
  std::string term;
  uint16_t panel = 0;
};

struct HelpFile {
  std::vector<HelpPanel> panels;        // ascending panel numbers
  std::vector<HelpIndexEntry> index;    // sorted by term

  const HelpPanel* Find(uint16_t number) const;
};

// A help file larger than this is not read: no real help file comes near it, and reading a huge one
// whole would cost the program its start.
inline constexpr uint64_t kMaxHelpFileSize = 16u << 20;

// Reads a compiled help file; nullopt with a message in *error when it cannot be read, is larger
// than kMaxHelpFileSize, or is malformed.
std::optional<HelpFile> ReadHelpFile(const std::filesystem::path& path, std::string* error = nullptr);
std::optional<HelpFile> ParseHelpFile(std::string_view bytes, std::string* error = nullptr);
// Writes the compiled form (tools/helpc).
std::string SerializeHelpFile(const HelpFile& file);
// Compiles the readable source form (docs/help-format.md); nullopt with "line N: ..." in *error.
std::optional<HelpFile> CompileHelpSource(std::string_view source, std::string* error = nullptr);

// Where a help file named by a drive path lives on the host: the path through the drive map when the
// file is there; else a file of the same name (any case) in $PALLASTER_HELP_DIR,
// <executable>/../share/pallaster/help, the build tree's share/pallaster/help and the configured
// installation prefix's one.
std::optional<std::filesystem::path> LocateHelpFile(std::string_view drivePath);

// ---------------------------------------------------------------------------------------------------
// Help instances.
using Hhi = uint32_t;  // 0 is none

struct HelpInit {
  const HelpTable* table = nullptr;  // or tableId through RegisterHelpTable
  uint16_t tableId = 0;
  std::string windowTitle;
  std::string helpFile;              // drive path or host path; LocateHelpFile finds it
};

// Creates an instance on the calling thread (which must have a message queue); 0 when the table is
// unknown or the help file cannot be found or read. An instance and its help window are used from
// that thread only.
Hhi CreateHelpInstance(const HelpInit& init);
bool DestroyHelpInstance(Hhi hi);
// Associates a frame with the instance; hi 0 ends the frame's association. Destroying the instance
// ends all of its associations.
bool AssociateHelpInstance(Hhi hi, vantry::Hwnd frame);
// The instance that serves a window: the one associated with it or with an owner or parent of it.
Hhi QueryHelpInstance(vantry::Hwnd window);

// Requests. Each answers true when a panel was shown.
bool DisplayPanel(Hhi hi, uint16_t panel);  // panel 0: help for help
bool ShowExtendedHelp(Hhi hi);
bool ShowKeysHelp(Hhi hi);
bool ShowHelpIndex(Hhi hi);
// Help for a window (dialog, message box or frame) and its identifier: the panel of the control that
// holds the focus (of the window itself when the focus is elsewhere), else the sub-item notice and
// the extended help. This is the dialog help hook; F1 on menu items goes through TranslateHelpKey.
bool HelpForWindow(vantry::Hwnd window, uint16_t windowId);

// For the message loop: when m is F1 going down in a window that has help, the help is shown and the
// answer is true (the message is not to be dispatched).
bool TranslateHelpKey(const vantry::QMsg& m);

// The help window of an instance (0 while it is not shown), and what it shows.
vantry::Hwnd HelpWindow(Hhi hi);
// A link as it shows: its index in the panel and its rectangle in the help window's client.
struct LinkSpot {
  int32_t link = -1;
  vantry::Rect rect;
};
struct HelpView {
  uint16_t panel = 0;          // kIndexPanel for the index
  std::string title;
  int32_t focusedLink = -1;
  size_t linkCount = 0;
  size_t history = 0;          // panels Back can return to
  int32_t topLine = 0;
  int32_t lineCount = 0;
  int32_t visibleLines = 0;
  std::vector<LinkSpot> links;  // the visible pieces of links, top first
};
inline constexpr uint16_t kIndexPanel = 0xFFFF;
bool QueryHelpView(Hhi hi, HelpView& out);

}  // namespace help
