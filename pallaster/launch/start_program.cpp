#include "launch/start_program.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "launch/directories.h"
#include "launch/dos.h"
#include "launch/minimize_on_use.h"
#include "launch/parameter_dialogs.h"
#include "launch/parameters.h"
#include "programs/programs.h"
#include "session/session.h"
#include "common/context.h"
#include "common/messages.h"
#include "text/dbcs.h"
#include "vantry/dialog.h"
#include "vantry/other_windows.h"

namespace pallaster {

namespace {

std::string TextOf(DetailsBuffer& buffer, DetailsField field) {
  const char* t = buffer.Text(field);
  return t ? t : "";
}

// The record as the SessionStarter takes it, with the completed parameters.
session::StartRequest RequestOf(DetailsBuffer& buffer) {
  session::StartRequest r;
  r.programType = buffer.bytes[4];
  r.flags = buffer.bytes[5];
  r.title = TextOf(buffer, kFieldTitle);
  r.executable = TextOf(buffer, kFieldExecutable);
  r.workingDirectory = TextOf(buffer, kFieldDirectory);
  r.iconFile = TextOf(buffer, kFieldIcon);
  r.environment = TextOf(buffer, kFieldEnvironment);
  r.position = session::PositionFromBytes(
      std::span<const uint8_t>(buffer.bytes + programs::kDetailsPositionOffset, profile::WindowPos::kSize));
  return r;
}

vantry::StartState StartStateOf(const session::Position& p) {
  vantry::StartState s;
  s.maximized = p.flags & session::kPosMaximized;
  s.minimized = p.flags & session::kPosMinimized;
  // The place the Position dialog gave it (the frame's, on the Vantry screen).
  s.placed = (p.flags & session::kPosSetByHand) && p.cx > 0 && p.cy > 0;
  s.x = p.x;
  s.y = p.y;
  s.cx = p.cx;
  s.cy = p.cy;
  return s;
}

// The process of a session that has just started; 0 when it has already ended.
pid_t PidOf(session::SessionId id) {
  for (const session::SessionInfo& s : session::ListSessions())
    if (s.id == id) return s.pid;
  return 0;
}

// Adds one place for a blank in front of non-empty parameters that do not begin with one.
void LeadWithBlank(char* params) {
  if (!params[0] || params[0] == ' ') return;
  size_t n = std::strlen(params);
  if (n >= kParametersBytes - 1) n = kParametersBytes - 2;  // the last character gives way
  std::memmove(params + 1, params, n);
  params[0] = ' ';
  params[n + 1] = '\0';
}

// A text for standard error that no byte of a title or file name can turn into terminal controls.
std::string Printable(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (c >= 0x20 && c != 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

void Start(vantry::Hwnd window, vantry::Hwnd owner, DetailsBuffer& buffer, const char* params, const char* title,
           bool missingDirectory, std::vector<std::string> values) {
  const uint8_t type = buffer.bytes[4];
  if (DosSupportMode() == kDosSessionInUse &&
      (type == programs::kTypeDosWindowed || type == programs::kTypeDosFullScreen)) {
    buffer.bytes[4] = programs::kTypeDosFullScreen;
    StartDosProgram(owner, buffer);
    return;
  }
  session::StartRequest request = RequestOf(buffer);
  request.commandValues = std::move(values);
  // The user chose to go on without the missing directory: the program starts where we are.
  if (missingDirectory) request.workingDirectory = kernel::CurrentHostDirectory().string();
  if (vantry::QueryPhysKeyState(vantry::VK_CTRL) & 0x8000)
    request.position.flags = static_cast<uint16_t>(request.position.flags + session::kPosMaximized);
  else if (vantry::QueryPhysKeyState(vantry::VK_SHIFT) & 0x8000)
    request.position.flags = static_cast<uint16_t>(request.position.flags + session::kPosMinimized);
  // On a desktop with other programs, the program's first window gets the start state there, and
  // the wait pointer shows until that window comes.
  vantry::OtherWindows* desktop = vantry::QueryOtherWindows();
  if (desktop) request.startupId = desktop->BeginStart(StartStateOf(request.position));
  std::string cause;
  const auto started = session::StartSession(request, params, 0, &cause);
  if (desktop) desktop->Started(request.startupId, started.Ok() ? PidOf(started->id) : 0);
  if (started.Ok()) {
    if (ReadMinimizeOnUse(window)) MinimizeFrame(owner);
    return;
  }
  ReportFailedStart(owner, title, request.executable, cause);
}

}  // namespace

void ReportFailedStart(vantry::Hwnd owner, const char* title, std::string_view executable, std::string_view cause) {
  const std::string path = executable.empty() ? std::string("the command processor") : Printable(executable);
  std::fprintf(stderr, "pallaster: cannot start %s (%s): %s\n", Printable(title).c_str(), path.c_str(),
               Printable(cause).c_str());
  std::fflush(stderr);
  ShowStartFailure(owner, title, cause);
}

void StartProgram(vantry::Hwnd window, std::string_view extra, DetailsBuffer& buffer, const ItemEntry& entry) {
  const DbcsInfo& info = Starter().dbcs;
  const vantry::Hwnd owner = vantry::QueryWindow(window, vantry::Relation::Parent);
  const char* title = entry.title ? entry.title : "";
  WaitPointerOn();
  if (!ReadDefinition(buffer, entry.handle)) {  // 1
    ShowMessage(owner, 231, MessageBoxStyle::StopWithHelp, title);
    return;
  }
  ReplaceAbsentExecutable(buffer);  // 2
  RehomeTexts(buffer);

  char saveArea[kSaveAreaBytes] = {};  // 3
  char* directory = buffer.Text(kFieldDirectory);
  bool missingDirectory = false;
  if (SaveDirectory(directory, saveArea) == kCancelled) {
    WaitPointerOff();
    return;
  }
  if (EnterDirectory(directory, &missingDirectory) == kCancelled) {
    // The drive may already have changed; the process gets its own back all the same.
    RestoreDirectory(saveArea);
    EnterDirectory(Starter().startupDirectory.c_str());
    WaitPointerOff();
    return;
  }

  const std::string extraText(extra);
  char* params = reinterpret_cast<char*>(buffer.bytes + kParametersSlot);
  char prompted[kParametersBytes] = {};
  bool go = true;
  if (findChar(info, params, '[')) {  // 4
    PromptRequest req{buffer.Text(kFieldExecutable), params, prompted};
    if (vantry::DlgBox(vantry::kDesktop, owner, &PROMPTDLGPROC, kPromptDialog, reinterpret_cast<vantry::MParam>(&req)) ==
        1)
      params = prompted;
    else
      go = false;
  }
  if (go) {  // 5
    char* p = params;
    while (*p == ' ') ++p;
    if (p[0] == '?') {
      if (p[1] == '?') {
        p[0] = ' ';
      } else if (vantry::DlgBox(vantry::kDesktop, owner, &PARAMSDLGPROC, kParamsDialog,
                                reinterpret_cast<vantry::MParam>(title)) == 1) {
        WaitPointerOn();
        params[0] = '\0';
        appendBounded(info, params, ParamsResult(), kParametersBytes - 1);
        params[kParametersBytes - 1] = '\0';
      } else {
        go = false;
      }
    }
  }
  std::vector<std::string> values;
  if (go && !SubstituteParameters(buffer.Text(kFieldExecutable), params, extraText.c_str(), values)) {  // 6
    // A dropped name that the parameters cannot hold whole is not passed at all.
    std::string names;
    for (char c : extraText) names += c == '\n' ? ' ' : c;
    ReportFailedStart(owner, title, TextOf(buffer, kFieldExecutable),
                      std::string(std::strerror(ENAMETOOLONG)) + ": " + names);
    go = false;
  }
  if (go) {
    WaitPointerOn();
    LeadWithBlank(params);  // 7
    // The record's parameters and the text handed on are one text, in the parameters slot.
    char* slot = reinterpret_cast<char*>(buffer.bytes + kParametersSlot);
    if (params != slot) {
      std::memcpy(slot, params, kParametersBytes);
      params = slot;
    }
    buffer.SetReference(kFieldParameters, kParametersSlot);
    Start(window, owner, buffer, params, title, missingDirectory, std::move(values));  // 8
  }

  RestoreDirectory(saveArea);  // 9
  EnterDirectory(Starter().startupDirectory.c_str());
  WaitPointerOff();
}

}  // namespace pallaster
