// Pallaster: the program starter of the Vantry window system.
//
// main chooses the host (the user's X session or a headless screen), starts the window system on it,
// and runs Pallaster's message loop. With --script the headless session is driven by an automation
// script (docs/automation.md) and ends when the script does.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "desktop/shutdown.h"
#include "desktop/started_programs.h"
#include "automation/automation.h"
#include "vantry/desktop.h"
#include "vantry/tasklist.h"
#include "host/host.h"
#include "launch/program_icon.h"
#include "profile/profile.h"
#include "model/refresh.h"
#include "startup/options.h"
#include "common/context.h"
#include "startup/starter.h"
#include "vantry/vantry.h"

namespace {

int Fail(const std::string& message, int status) {
  std::fprintf(stderr, "pallaster: %s\n", message.c_str());
  return status;
}

}  // namespace

// Whatever goes wrong before or after the window system runs (start-up has its own boundary, which
// shows 234), the process ends with a line on standard error instead of an abort.
int main(int argc, char** argv) try {
  pallaster::Options opt;
  std::string error;
  if (!pallaster::ParseOptions(std::vector<std::string>(argv, argv + argc), opt, error))
    return Fail(error + "\n" + std::string(pallaster::kUsageHint), 2);
  if (opt.help) {
    std::fputs(pallaster::UsageText(profile::DefaultProfilePath()).c_str(), stdout);
    return 0;
  }
  if (opt.version) {
    std::fputs(pallaster::VersionText().c_str(), stdout);
    return 0;
  }
  if (opt.hasX11HostQuery) return host::X11HostAvailable() ? 0 : 1;
  // A termination request ends the process at once: every record is already written as a whole
  // transaction, and started programs run in process groups of their own.
  std::signal(SIGTERM, [](int) { std::_Exit(0); });

  std::vector<automation::ScriptCommand> script;
  if (!opt.script.empty()) {
    std::ifstream f(opt.script, std::ios::binary);
    if (!f) return Fail("cannot read the script " + opt.script, 2);
    std::stringstream text;
    text << f.rdbuf();
    automation::ScriptError se;
    if (!automation::ParseScript(text.str(), script, se))
      return Fail(opt.script + ":" + std::to_string(se.line) + ": " + se.message, 2);
  }

  // The window that hears of the host window's close; set on the main thread, read on the input
  // thread. Declared before the host, so it outlives it.
  std::atomic<vantry::Hwnd> closeTarget{0};
  host::HostOptions ho;
  ho.headless = opt.headless || !host::X11HostAvailable();
  ho.screen = opt.screen;
  ho.fitWorkArea = !opt.screenGiven;
  ho.desktopMode = opt.desktopMode;
  ho.scale = opt.scale;
  // Closing the host window closes the whole screen: Pallaster asks as Shutdown does, then ends.
  // Until start-up is through there is nothing to ask with, and a close waits for the next one.
  ho.onCloseRequested = [&closeTarget] {
    if (const vantry::Hwnd client = closeTarget.load()) vantry::PostMsg(client, pallaster::PM_CLOSESCREEN);
  };
  // Without its display the desktop is gone, and so is the session.
  ho.onDisplayLost = [] {
    std::fflush(nullptr);
    std::_Exit(1);
  };
  auto screenHost = host::CreateHost(ho, error);
  if (!screenHost) return Fail(error, 2);
  if (!vantry::StartEngine(*screenHost)) return Fail("the window system did not start", 1);

  if (!opt.script.empty()) {
    auto* headless = dynamic_cast<host::HeadlessHost*>(screenHost.get());
    automation::RunScript(*headless, std::move(script), [](int status) {
      // The script is the session: when it ends, the process ends, whatever windows are open.
      std::fflush(nullptr);
      std::_Exit(status);
    });
  }

  pallaster::StartupSettings settings;
  settings.quitAllowed = opt.quitAllowed;
  settings.profilePath = opt.profile;
  settings.importDesktop = !opt.noImport;
  // Items find their own icons (tests leave them at their types' default icons).
  settings.iconFinder = &pallaster::FindProgramIcon;
  // The desktop's own parts live on the main thread once it has its queue: the task list window,
  // and the end of the programs started from here when the desktop shuts down.
  settings.desktopReady = [] {
    vantry::TaskListWindow();
    vantry::SetSessionShutdownHook(&pallaster::EndStartedPrograms);
    automation::AddTaskListDumpSection();
    automation::AddMenuDumpSection();
    automation::AddDialogDumpSection();
    automation::AddHelpDumpSection();
  };
  // Pallaster runs for as long as the desktop does: the quit message ends the loop only when "/d"
  // allowed it. A failed start-up skips the loop.
  if (pallaster::StartUp(settings)) {
    closeTarget = pallaster::Starter().groupListClient;
    // The icons read from files are kept for the next start once the first pictures are up.
    pallaster::MessageLoop(&pallaster::SaveIconCache);
    closeTarget = 0;
  }
  pallaster::ExitSequence();
  vantry::StopEngine();
  return 0;
} catch (const std::exception& e) {
  std::fprintf(stderr, "pallaster: %s\n", e.what());  // no allocation: memory may be what ran out
  return 1;
}
