// The standard controls: push buttons, check boxes, radio buttons, group boxes, static texts and
// icons, entry fields, list boxes and drop-down list combination boxes. Each is a window of its own
// class. A control tells its owner (the dialog) what happens through VM_COMMAND (push buttons),
// VM_HELP (help-style push buttons) and VM_CONTROL (mp1: lo the control's identifier, hi the
// notification code; mp2: the control's window).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "vantry/vantry.h"

namespace vantry {

inline constexpr std::string_view kButtonClass = "#button";
inline constexpr std::string_view kStaticClass = "#static";
inline constexpr std::string_view kEntryFieldClass = "#entryfield";
inline constexpr std::string_view kListBoxClass = "#listbox";
inline constexpr std::string_view kComboBoxClass = "#combobox";

// Button styles (the low 16 bits of a button's style).
inline constexpr uint32_t BS_PUSHBUTTON = 0;
inline constexpr uint32_t BS_CHECKBOX = 1;
inline constexpr uint32_t BS_AUTOCHECKBOX = 2;
inline constexpr uint32_t BS_RADIOBUTTON = 3;
inline constexpr uint32_t BS_AUTORADIOBUTTON = 4;
inline constexpr uint32_t BS_PRIMARYSTYLES = 0x000F;
inline constexpr uint32_t BS_HELP = 0x0100;     // a push button that sends VM_HELP instead of VM_COMMAND
inline constexpr uint32_t BS_DEFAULT = 0x0400;  // the push button that Enter presses

// Static styles: one kind, plus text placement for texts.
inline constexpr uint32_t SS_TEXT = 1;
inline constexpr uint32_t SS_GROUPBOX = 2;
inline constexpr uint32_t SS_ICON = 3;
inline constexpr uint32_t SS_KINDS = 0x000F;
inline constexpr uint32_t DT_LEFT = 0x0000;
inline constexpr uint32_t DT_CENTER = 0x0100;
inline constexpr uint32_t DT_RIGHT = 0x0200;
inline constexpr uint32_t DT_VCENTER = 0x0400;
inline constexpr uint32_t DT_MNEMONIC = 0x2000;   // "~" marks a mnemonic (Alt and the letter focus the control after the text)
inline constexpr uint32_t DT_WORDBREAK = 0x4000;  // as many lines as the text needs, broken between words

// Entry field styles.
inline constexpr uint32_t ES_LEFT = 0;
inline constexpr uint32_t ES_MARGIN = 0x0008;    // a border around the field
inline constexpr uint32_t ES_READONLY = 0x0040;

// List box styles.
inline constexpr uint32_t LS_SORTASCENDING = 0x0010;  // every item is inserted in ascending order of its text

// Combination box styles.
inline constexpr uint32_t CBS_DROPDOWNLIST = 0x0004;  // a list to choose from; the text cannot be typed

// Messages of the controls (0x0110 to 0x017F).
// Buttons.
inline constexpr Msg BM_CLICK = 0x0110;          // acts as if the user pressed the button
inline constexpr Msg BM_QUERYCHECK = 0x0111;     // answers 0 or 1
inline constexpr Msg BM_SETCHECK = 0x0112;       // mp1: 0 or 1; answers the previous state
inline constexpr Msg BM_QUERYCHECKINDEX = 0x0113;  // radio buttons: the index of the checked one in the group, -1 (0xFFFF) none
inline constexpr Msg BM_SETDEFAULT = 0x0114;     // mp1: 1 makes the push button the default one, 0 takes it away
inline constexpr Msg BM_QUERYHILITE = 0x0115;

// Entry fields.
inline constexpr Msg EM_SETTEXTLIMIT = 0x0120;   // mp1: bytes. Answers 0 (refusing) when the text is already longer.
inline constexpr Msg EM_QUERYTEXTLIMIT = 0x0121;
inline constexpr Msg EM_SETSEL = 0x0122;         // mp1: lo first byte, hi end byte (0xFFFF: the end)
inline constexpr Msg EM_QUERYSEL = 0x0123;       // answers lo first byte, hi end byte
inline constexpr Msg EM_QUERYCHANGED = 0x0124;   // answers 1 when the text changed since the last query
inline constexpr Msg EM_SETREADONLY = 0x0125;    // mp1: 1 read-only; answers the previous setting
inline constexpr Msg EM_QUERYREADONLY = 0x0126;
inline constexpr Msg EM_SETINSERTMODE = 0x0127;  // mp1: 1 insert, 0 overwrite; answers the previous mode
inline constexpr Msg EM_QUERYINSERTMODE = 0x0128;

// List boxes and combination boxes.
inline constexpr Msg LM_INSERTITEM = 0x0130;     // mp1: index or LIT_END / LIT_SORTASCENDING; mp2: const std::string_view*.
                            // Answers the index of the item, LIT_ERROR on failure.
inline constexpr Msg LM_DELETEITEM = 0x0131;     // mp1: index; answers the number of items left
inline constexpr Msg LM_DELETEALL = 0x0132;
inline constexpr Msg LM_QUERYITEMCOUNT = 0x0133;
inline constexpr Msg LM_SELECTITEM = 0x0134;     // mp1: index (LIT_NONE: no selection); mp2: 1 select, 0 deselect
inline constexpr Msg LM_QUERYSELECTION = 0x0135; // answers the selected index or LIT_NONE
inline constexpr Msg LM_QUERYITEMTEXT = 0x0136;  // mp1: index; mp2: std::string* to fill; answers 1
inline constexpr Msg LM_SETITEMTEXT = 0x0137;    // mp1: index; mp2: const std::string_view*
inline constexpr Msg LM_SETITEMHANDLE = 0x0138;  // mp1: index; mp2: the handle (any value the program keeps with the item)
inline constexpr Msg LM_QUERYITEMHANDLE = 0x0139;
inline constexpr Msg LM_SETTOPINDEX = 0x013A;
inline constexpr Msg LM_QUERYTOPINDEX = 0x013B;
inline constexpr Msg LM_SEARCHSTRING = 0x013C;   // mp1: first index to look at; mp2: const std::string_view* prefix
                            // (case-insensitive); answers the index or LIT_NONE

// Statics.
inline constexpr Msg SM_SETHANDLE = 0x0150;      // icons: mp1 const gpi::Icon* (kept alive by the caller), 0 for none
inline constexpr Msg SM_QUERYHANDLE = 0x0151;

// Indices of LM_INSERTITEM and answers of the list messages.
inline constexpr uint16_t LIT_END = 0xFFFF;
inline constexpr uint16_t LIT_SORTASCENDING = 0xFFFE;
inline constexpr uint16_t LIT_NONE = 0xFFFF;
inline constexpr uint16_t LIT_ERROR = 0xFFFD;

// Notification codes (the high word of VM_CONTROL's mp1).
inline constexpr uint16_t BN_CLICKED = 1;      // check boxes and radio buttons
inline constexpr uint16_t BN_DBLCLICKED = 2;
inline constexpr uint16_t EN_SETFOCUS = 0x0001;
inline constexpr uint16_t EN_KILLFOCUS = 0x0002;
inline constexpr uint16_t EN_CHANGE = 0x0004;
inline constexpr uint16_t EN_OVERFLOW = 0x0010;  // typed or pasted text did not fit the limit and was refused
inline constexpr uint16_t LN_SELECT = 1;
inline constexpr uint16_t LN_SETFOCUS = 2;
inline constexpr uint16_t LN_KILLFOCUS = 3;
inline constexpr uint16_t LN_ENTER = 5;          // double click or Enter on an item
inline constexpr uint16_t CBN_EFCHANGE = 1;      // the combination box's text changed (another item was chosen)
inline constexpr uint16_t CBN_LBSELECT = 4;
inline constexpr uint16_t CBN_SHOWLIST = 6;

// Convenience calls on a list or combination box window.
uint16_t InsertListItem(Hwnd box, std::string_view text, uint16_t index = LIT_END);
std::string QueryListItemText(Hwnd box, uint16_t index);
uint16_t QueryListSelection(Hwnd box);
bool SelectListItem(Hwnd box, uint16_t index, bool select = true);
uint16_t QueryListItemCount(Hwnd box);

}  // namespace vantry
