#include "startup/starter.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <system_error>

#include "desktop/shutdown_dialogs.h"
#include "dialogs/templates.h"
#include "gpi/font.h"
#include "help/help.h"
#include "kernel/kernel.h"
#include "kernel/settings.h"
#include "launch/dos.h"
#include "launch/parameter_dialogs.h"
#include "model/programlist.h"
#include "profile/profile.h"
#include "programs/programs.h"
#include "resources/help/help_table.h"
#include "resources/resources.h"
#include "common/context.h"
#include "startup/first_start.h"
#include "startup/item_dump.h"
#include "startup/seams.h"
#include "common/messages.h"
#include "text/dbcs.h"
#include "vantry/frame.h"
#include "vantry/resources.h"
#include "views/icon/icon_view.h"
#include "windows/commands.h"
#include "windows/item_window.h"

namespace pallaster {

namespace {


constexpr size_t kTextSlot = 260;

// Holds the lock for the rest of the process; false when another process holds it.
bool TakeInstanceLock(const std::string& profilePath) {
  // The lock file sits beside the profile, whose folder may not exist before the first start.
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(profilePath).parent_path(), ec);
  const std::string path = InstanceLockPath(profilePath);
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return true;  // no lock file to be had (read-only folder): nothing to compare with
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  Starter().instanceLock = fd;
  return true;
}

void ReleaseInstanceLock() {
  if (Starter().instanceLock >= 0) ::close(Starter().instanceLock);
  Starter().instanceLock = -1;
}

int CannotStart() {
  ShowMessage(0, 234, MessageBoxStyle::Stop, nullptr);
  return 0;
}

void HideStartupWindows() {
  StarterContext& sc = Starter();
  if (ItemTable* groups = TableOfClient(sc.groupListClient))
    for (int i = 0; i < groups->count; ++i)
      if (const vantry::Hwnd w = groups->Entry(i).window; w && vantry::IsWindow(w)) vantry::ShowWindow(w, false);
  if (sc.groupListFrame && vantry::IsWindow(sc.groupListFrame)) vantry::ShowWindow(sc.groupListFrame, false);
}

std::string CurrentDriveAndDirectory() {
  const int drive = kernel::QueryCurrentDrive();
  const std::string dir = drive < 1 || drive > 26 ? "" : kernel::QueryCurrentDirectory(drive).ValueOr("");
  std::string out;
  out += static_cast<char>('A' + std::max(0, drive - 1));
  out += ":\\";
  out += dir;
  out.resize(cutAtChar(Starter().dbcs, out, kTextSlot - 1));
  return out;
}

uint16_t ReadMinimizeOnRun() {
  uint8_t b[2] = {};
  auto n = Starter().profile ? Starter().profile->ReadBinary("VY_ProgramStarter", "MinimizeOnRun", b) : std::nullopt;
  return n && *n == 2 && (b[0] | b[1]) ? 8 : 0;
}

}  // namespace

std::string InstanceLockPath(const std::string& profilePath) { return profilePath + ".lock"; }

namespace {

int StartUpSteps(const StartupSettings& settings) {
  StarterContext& sc = Starter();
  sc = StarterContext{};
  sc.quitAllowed = settings.quitAllowed ? 1 : 0;
  sc.iconFinder = settings.iconFinder;
  sc.messageBoxShower = settings.messageBoxShower;
  sc.deferTitleMeasuring = settings.deferTitleMeasuring;
  InstallSeams(sc);
  SetReminimizePending(true);
  // The program's resources are data the window system looks up by identifier.
  RegisterProgramResources(CommandTable(), PullDownTable());
  RegisterParameterDialogs();
  RegisterShutdownDialogs();
  RegisterDialogTemplates();

  sc.anchor = vantry::Initialize();                        // 1
  if (!sc.anchor) return 0;
  sc.queue = vantry::CreateMsgQueue(sc.anchor);            // 2
  if (!sc.queue) return 0;
  vantry::CancelShutdown(sc.queue, true);                  // 3
  if (settings.desktopReady) settings.desktopReady();
  initDbcs(sc.dbcs, 0, 0);                                 // 4
  InstallTextCodec(sc.dbcs.codePage);
  sc.arrowPointer = vantry::QuerySysPointer(gpi::SystemPointer::Arrow);  // 5
  sc.waitPointer = vantry::QuerySysPointer(gpi::SystemPointer::Wait);
  sc.noDropPointer = vantry::QuerySysPointer(gpi::SystemPointer::NoDrop);
  // 6: the program's pointers are made when first asked for (ProgramPointer).
  WaitPointerOn();                                         // 7

  using vantry::QuerySysValue;                             // 8
  using vantry::SysValue;
  sc.borderWidth = QuerySysValue(SysValue::BorderWidth);
  sc.borderHeight = QuerySysValue(SysValue::BorderHeight);
  sc.iconWidth = QuerySysValue(SysValue::IconWidth);
  sc.iconHeight = QuerySysValue(SysValue::IconHeight);
  sc.doubleClickX = QuerySysValue(SysValue::DoubleClickWidth);
  sc.doubleClickY = QuerySysValue(SysValue::DoubleClickHeight);
  sc.vScrollWidth = QuerySysValue(SysValue::VScrollWidth);
  sc.hScrollHeight = QuerySysValue(SysValue::HScrollHeight);

  sc.caption = vantry::LoadString(201, kTextSlot - 1).value_or("");  // 9
  sc.helpTitle = vantry::LoadString(253, kTextSlot - 1).value_or("");
  sc.groupTitlePrefix = vantry::LoadString(254, kTextSlot - 1).value_or("");

  {                                                        // 10
    gpi::Ps ps = vantry::GetPS(vantry::kDesktop);
    const gpi::FontMetrics fm = gpi::QueryFontMetrics(ps);
    sc.charWidth = fm.averageCharWidth;
    sc.lineHeight = fm.maxBaselineExt + fm.externalLeading;
    vantry::ReleasePS(ps);
  }
  ComputeIconMetrics();                                    // 11

  sc.scratchHeap = std::make_unique<vantry::Heap>();       // 12
  sc.titleHeap = std::make_unique<vantry::Heap>();

  if (!vantry::RegisterClass(sc.anchor, kStarterWindowClass, &GROUPWNDPROC, vantry::CS_SYNCPAINT, 4) ||  // 13
      !vantry::RegisterClass(sc.anchor, kFakeDesktopClass, &FAKEDESKTOPWNDPROC, 0, 0))
    return CannotStart();
  // 14: help is optional: without the instance the program runs on, and help commands do nothing.
  help::RegisterHelpTable(850, PallasterHelpTable(CommandTable(), PullDownTable()));
  sc.helpInstance = help::CreateHelpInstance({nullptr, 850, sc.helpTitle, "C:\\ELVANE\\HELP\\TOLMARH.HLP"});

  sc.highlightText = vantry::QuerySysColor(vantry::SysColor::HighlightForeground);  // 15
  sc.highlightBackground = vantry::QuerySysColor(vantry::SysColor::HighlightBackground);

  // The profile holds the groups and programs; a second Pallaster on it is refused.
  const std::string path = settings.profilePath.empty() ? profile::DefaultProfilePath() : settings.profilePath;
  if (path.empty()) return CannotStart();
  if (!TakeInstanceLock(path)) {
    ShowMessage(0, 233, MessageBoxStyle::Stop, nullptr);
    return 0;
  }
  profile::OpenResult opened = profile::ProfileStore::Open(path, settings.profileOptions);
  if (!opened.store) return CannotStart();
  sc.openedProfile = std::move(opened.store);
  sc.openedProgramList = programs::ProgramListService::Open(*sc.openedProfile);
  if (!sc.openedProgramList) return CannotStart();
  sc.profile = sc.openedProfile.get();
  sc.programList = sc.openedProgramList.get();
  AddItemWindowDumpSection();
  // A failed fill leaves the empty first start of before: "Main Group" is made below.
  if (settings.importDesktop && kernel::CurrentSettings().importDesktop)
    FillNewProfile(*sc.programList, vantry::LoadString(202, programs::kMaxTitle).value_or(""));

  if (!CreateItemWindow(programs::kGroupList, sc.caption.c_str(), nullptr)) return CannotStart();  // 16

  sc.systemVersion = kernel::QueryVersion();               // 17
  StartDosSessionEntry();
  DetectDosSupport();
  if (ItemTable* t = TableOfClient(sc.groupListClient)) {
    if (ReadMinimizeOnRun()) t->flags |= kTableMinimizeOnUse;
    t->flags |= kTableMinimizeKnown;
  }

  vantry::SetWindowPos(sc.groupListFrame, vantry::kTop, 0, 0, 0, 0,  // 18
                       vantry::SWP_ZORDER | vantry::SWP_ACTIVATE);
  RegisterStarter(sc.groupListFrame);
  kernel::SetErrorPopups(false);

  sc.startupDirectory = CurrentDriveAndDirectory();        // 19

  if (!OpenStartupGroups()) return CannotStart();          // 20
  // The profile's full check has run beside the steps since its open. A damaged profile stops the
  // start here as it would have at the open: its windows go before anything of them is drawn.
  if (sc.profile->Damaged()) {
    HideStartupWindows();
    return CannotStart();
  }

  WaitPointerOff();                                        // 21
  return 1;
}

}  // namespace

int StartUp(const StartupSettings& settings) {
  // Nothing that start-up reads (a profile, a help file, resources) may end the process with an
  // exception: running out of memory or a library's error is a start that cannot go on.
  try {
    return StartUpSteps(settings);
  } catch (const std::exception&) {
  }
  if (!Starter().anchor || !Starter().queue) return 0;  // no window system to tell it with
  try {
    CannotStart();
  } catch (const std::exception&) {
  }
  return 0;
}

void MessageLoop(void (*idle)()) {
  StarterContext& sc = Starter();
  for (;;) {
    vantry::QMsg m;
    for (;;) {
      if (idle && !vantry::PeekMsg(sc.anchor, m, false)) idle();
      if (!vantry::GetMsg(sc.anchor, m)) break;
      if (!help::TranslateHelpKey(m)) vantry::DispatchMsg(sc.anchor, m);
    }
    if (sc.quitAllowed) return;
  }
}

void ExitSequence() {
  StarterContext& sc = Starter();
  if (sc.helpInstance) help::DestroyHelpInstance(sc.helpInstance);
  sc.helpInstance = 0;
  UnregisterStarter();
  EndDosSupport();
  if (sc.groupListFrame && vantry::IsWindow(sc.groupListFrame)) vantry::DestroyWindow(sc.groupListFrame);
  sc.groupListFrame = sc.groupListClient = 0;
  sc.scratchHeap.reset();
  sc.titleHeap.reset();
  sc.programList = nullptr;
  sc.profile = nullptr;
  sc.openedProgramList.reset();
  sc.openedProfile.reset();
  ReleaseInstanceLock();
  if (sc.queue) vantry::DestroyMsgQueue(sc.queue);
  sc.queue = 0;
  if (sc.anchor) vantry::Terminate(sc.anchor);
  sc.anchor = 0;
}

}  // namespace pallaster
