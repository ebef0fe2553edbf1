// The file drag-over query and the file drop message, as the windows under the pointer get them.
#include <sys/stat.h>

#include "host/file_drop.h"

namespace host {

vantry::Hwnd QueryFileDragOver(vantry::Point at, uint16_t fileKind) {
  // Files go to the top-level window (a frame), which hands them on to its client as it sees fit.
  vantry::Hwnd target = vantry::WindowFromPoint(vantry::kDesktop, at, false);
  if (!target || target == vantry::kDesktop || !vantry::IsWindowEnabled(target)) return 0;
  vantry::MResult r = vantry::SendMsg(target, vantry::kMsgFileDragOver, vantry::MakeParam(fileKind, 0),
                                      vantry::PointParam(at));
  return r ? target : 0;
}

bool DeliverFileDrop(vantry::Hwnd target, const FileDrop& drop) {
  void* record = NewFileDrop(drop);
  if (!record) return false;
  // Posted, not sent: taking a drop may run dialogs, which must not run inside the host's event
  // handling. The window releases the record.
  if (vantry::PostMsg(target, vantry::kMsgFileDrop, reinterpret_cast<vantry::MParam>(record), 0)) return true;
  ReleaseFileDrop(record);
  return false;
}

bool IsProgramFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH));
}

uint16_t FileKindOf(std::span<const std::string> paths) {
  if (paths.empty()) return kFileKindOther;
  for (const std::string& p : paths)
    if (!IsProgramFile(p)) return kFileKindOther;
  return kFileKindPrograms;
}

}  // namespace host
