// Starting one program item: its definition read into a DetailsBuffer, its working directory made
// current, its parameters completed, then the start through the SessionStarter or the DOS session,
// and the process's own directories put back.
#pragma once

#include <string_view>

#include "launch/details_buffer.h"
#include "model/itemtable.h"
#include "vantry/vantry.h"

namespace pallaster {

// window: the client that shows the item; extra: text for the "%" markers (may be empty).
void StartProgram(vantry::Hwnd window, std::string_view extra, DetailsBuffer& buffer, const ItemEntry& entry);

// A program that did not start: message 264 owned by `owner` with the cause as its last line, and
// the title, the program's path and the cause on standard error.
void ReportFailedStart(vantry::Hwnd owner, const char* title, std::string_view executable, std::string_view cause);

}  // namespace pallaster
