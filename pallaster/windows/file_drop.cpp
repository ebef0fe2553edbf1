#include "windows/file_drop.h"

#include <new>
#include <span>

#include "dialogs/program_dialog.h"
#include "host/file_drop.h"
#include "launch/current_item.h"
#include "launch/open_item.h"
#include "model/held_items.h"
#include "model/itemtable.h"
#include "model/order.h"
#include "common/context.h"
#include "common/messages.h"
#include "vantry/dialog.h"
#include "vantry/frame.h"
#include "views/list/list_view.h"

namespace pallaster {

namespace {

constexpr uint16_t kProgramDialog = 1002;
// DropTarget's kinds for dropped files.
constexpr uint16_t kDropPrograms = 1;
constexpr uint16_t kDropOtherFiles = 3;

uint16_t DropKind(uint16_t fileKind) { return fileKind == host::kFileKindPrograms ? kDropPrograms : kDropOtherFiles; }

// Runs the new-program dialog for a group, prefilled with text, over the frame the files were
// dropped on (which owns it, so that it opens there); answers whether it ran.
bool RunNewProgramDialog(vantry::Hwnd frame, uint32_t group, const std::string& text) {
  Current().group = group;
  ProgramDialogRequest request;
  request.text = text.c_str();
  request.command = kCmdNewProgram;
  return vantry::DlgBox(vantry::kDesktop, frame, &CHANGEPROGRAMDLGPROC, kProgramDialog,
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
    out.reserve(text.size() + 1);
    for (std::string_view name : DropPasses(text, false)) {
      out += name;
      out += '\n';
    }
    return out;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

vantry::MResult QueryFileDrop(vantry::Hwnd frame, vantry::MParam mp1, vantry::MParam mp2) {
  const vantry::Hwnd client = vantry::FrameControl(frame, vantry::FID_CLIENT);
  const ItemTable* table = TableOfClient(client);
  if (!table) return 0;
  return DropTarget(client, *table, vantry::ParamPoint(mp2), 0, DropKind(vantry::ParamLo(mp1)), true, nullptr, nullptr);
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
  const ItemTable* items = TableOfClient(client);
  int between = 0, index = -1;
  if (!items || !DropTarget(client, *items, drop.at, 0, DropKind(drop.fileKind), true, &between, &index)) return 1;
  vantry::DestroyCursor(client);

  const bool groupList = client == sc.groupListClient;
  const uint32_t windowGroup = vantry::QueryWindowULong(frame, vantry::QWL_USER);
  const bool whole = between == 0 && drop.oneStart != 0;
  // Each pass runs a dialog or a start, whose loops may close the window or rebuild its items: the
  // item dropped on (or, between items, the one the drop came before) is held by its handle, so
  // that no pass reaches another item. When it has gone, the drop goes no further; between items
  // the drop then had no place, and the programs added stay at the end.
  HeldItems target(client, std::span<const int>(&index, 1));
  const bool atEnd = target.IndexOf(0) < 0;  // between items: after the last one
  bool placed = false;
  for (std::string_view pass : DropPasses(drop.names, whole)) {
    ItemTable* table = target.Table();
    if (!table || index < 0) break;
    const std::string text(pass);
    Current().group = windowGroup;
    if (between && !groupList) {
      Current().program = 0;
      RunNewProgramDialog(frame, windowGroup, text);
      table = target.Table();
      // The first program added lands where it was dropped; the others stay at the end.
      if (!placed && Current().program && table) {
        placed = true;
        const int to = atEnd ? table->count : target.IndexOf(0);
        table->current = table->count;
        if (to >= 0) MoveItem(client, table, Current().program, table->count, to, 0);
      }
      continue;
    }
    // Between the groups, past the last one, there is no group to add the program to.
    const int i = target.IndexOf(0);
    if (i < 0) break;
    if (groupList) {
      RunNewProgramDialog(frame, table->Entry(i).handle, text);
    } else if (drop.oneStart) {
      const std::optional<std::string> parameters = BuildDropParameters(text);
      if (!parameters) return 0;
      OpenItem(client, table, i, *parameters);
    } else {
      // A name too long for the parameters is refused by the start, never passed cut.
      OpenItem(client, table, i, text);
    }
  }
  return 1;
}

}  // namespace pallaster
