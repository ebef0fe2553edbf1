#include "windows/file_drop.h"

#include <new>

#include "dialogs/program_dialog.h"
#include "host/file_drop.h"
#include "launch/current_item.h"
#include "launch/open_item.h"
#include "model/itemtable.h"
#include "model/order.h"
#include "startup/context.h"
#include "startup/messages.h"
#include "vantry/dialog.h"
#include "vantry/frame.h"
#include "views/list/list_view.h"

namespace pallaster {

namespace {

constexpr uint16_t kProgramDialog = 1002;
constexpr uint16_t kNewProgram = 102;
// DropTarget's kinds for dropped files.
constexpr uint16_t kDropPrograms = 1;
constexpr uint16_t kDropOtherFiles = 3;

uint16_t DropKind(uint16_t fileKind) { return fileKind == host::kFileKindPrograms ? kDropPrograms : kDropOtherFiles; }

// Blanks and tabs separate arguments and a double quote begins a quoted part: a name holding one
// of them goes in quotes, so that it stays one argument whatever other programs named their files.
// The search is by byte, as the splitting is: no code page has these bytes inside a character.
bool NeedsQuotes(std::string_view name) { return name.find_first_of(" \t\"") != std::string_view::npos; }

void AppendName(std::string& out, std::string_view name) {
  if (!NeedsQuotes(name)) {
    out += name;
    return;
  }
  out += '"';
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// Runs the new-program dialog for a group, prefilled with text; answers whether it ran.
bool RunNewProgramDialog(uint32_t group, const std::string& text) {
  Current().group = group;
  ProgramDialogRequest request;
  request.text = text.c_str();
  request.command = kNewProgram;
  return vantry::DlgBox(vantry::kDesktop, vantry::kDesktop, &CHANGEPROGRAMDLGPROC, kProgramDialog,
                        reinterpret_cast<vantry::MParam>(&request)) != vantry::DID_ERROR;
}

}  // namespace

std::vector<std::string_view> DropPasses(std::string_view names, bool whole) {
  std::vector<std::string_view> passes;
  // A name list may end with a newline, and other programs may send empty lines: neither is a file.
  if (whole) {
    if (!names.empty()) passes.push_back(names);
    return passes;
  }
  while (!names.empty()) {
    const size_t end = names.find('\n');
    const std::string_view name = names.substr(0, end);
    if (!name.empty()) passes.push_back(name);
    if (end == std::string_view::npos) break;
    names.remove_prefix(end + 1);
  }
  return passes;
}

std::optional<std::string> BuildDropParameters(std::string_view text) {
  try {
    std::string out;
    size_t names = 0;
    for (char c : text) names += c == '\n';
    if (!text.empty() && text.back() != '\n') ++names;
    out.reserve(3 * names + text.size() + 1);
    for (std::string_view name : DropPasses(text, false)) {
      AppendName(out, name);
      out += ' ';
    }
    return out;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

std::optional<std::string> QuoteDropName(std::string_view name) {
  std::string out;
  AppendName(out, name);
  if (out.size() + 1 > kDropNameBytes) return std::nullopt;
  return out;
}

vantry::MResult QueryFileDrop(vantry::Hwnd frame, vantry::MParam mp1, vantry::MParam mp2) {
  const vantry::Hwnd client = vantry::FrameControl(frame, vantry::FID_CLIENT);
  if (!client) return 0;
  return DropTarget(client, vantry::ParamPoint(mp2), 0, DropKind(vantry::ParamLo(mp1)), true, nullptr, nullptr);
}

vantry::MResult AcceptFileDrop(vantry::Hwnd frame, vantry::MParam mp1) {
  void* block = reinterpret_cast<void*>(mp1);
  // The record is ours to release whatever happens below.
  struct Release {
    void* block;
    ~Release() { host::ReleaseFileDrop(block); }
  } release{block};

  host::FileDrop drop;
  std::string error;
  if (!block || !host::ReadFileDrop(host::FileDropBytes(block), drop, error)) return 1;

  StarterContext& sc = Starter();
  const vantry::Hwnd client = vantry::FrameControl(frame, vantry::FID_CLIENT);
  int between = 0, index = -1;
  if (!client || !DropTarget(client, drop.at, 0, DropKind(drop.fileKind), true, &between, &index)) return 1;
  vantry::DestroyCursor(client);

  const bool groupList = client == sc.groupListClient;
  const uint32_t windowGroup = vantry::QueryWindowULong(frame, vantry::QWL_USER);
  const bool whole = between == 0 && drop.oneStart != 0;
  bool placed = false;
  for (std::string_view pass : DropPasses(drop.names, whole)) {
    // Dialogs run the queue, and the refreshes they bring move the table: look it up every time.
    ItemTable* table = TableOfClient(client);
    if (!table || index < 0) break;
    const std::string text(pass);
    Current().group = windowGroup;
    if (groupList) {
      // Between the groups, past the last one, there is no group to add the program to.
      if (index >= table->count) break;
      RunNewProgramDialog(table->Entry(index).handle, text);
    } else if (between) {
      Current().program = 0;
      RunNewProgramDialog(windowGroup, text);
      table = TableOfClient(client);
      // The first program added lands where it was dropped; the others stay at the end.
      if (!placed && Current().program && table) {
        placed = true;
        table->current = table->count;
        MoveItem(client, table, Current().program, table->count, index, 0);
      }
    } else if (index >= table->count) {
      break;
    } else if (drop.oneStart) {
      const std::optional<std::string> parameters = BuildDropParameters(text);
      if (!parameters) return 0;
      OpenItem(client, table, index, *parameters);
    } else if (const std::optional<std::string> extra = QuoteDropName(text)) {
      OpenItem(client, table, index, *extra);
    } else {
      // A name too long for the parameters is not passed cut: it would name another file.
      const std::string title = table->Entry(index).title;
      ShowMessage(frame, 264, MessageBoxStyle::StopWithHelp, title.c_str());
    }
  }
  return 1;
}

}  // namespace pallaster
