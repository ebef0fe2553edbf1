/*
 * Turns the --dir arguments into a directory list, collects the desktop's applications from it and
 * hands them to the service in a single SyncSources call. Skipped entries and errors go to stderr
 * and the counts to stdout, so the summary can be captured alone. The exit status is 0 when the
 * sync succeeds, even with entries skipped.
 */
#include "desktop_sync.h"

#include <iostream>

#include "programs/desktop.h"
#include "terminal_text.h"

namespace programs_tool {

int SyncDesktop(programs::ProgramListService& service, const std::string& command, const std::vector<std::string>& args) {
  std::vector<std::filesystem::path> dirs;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--dir" || i + 1 == args.size()) {
      std::cerr << "pallaster-programs: " << command << " takes only --dir DIR options\n";
      return 2;
    }
    // Steps over the value, so the loop's own increment lands on the next option.
    dirs.emplace_back(args[++i]);
  }
  programs::DesktopPrograms found = programs::FindDesktopPrograms(dirs);
  for (const std::string& s : found.skipped) std::cerr << "pallaster-programs: skipped " << Escaped(s) << "\n";
  const auto synced = service.SyncSources(found.programs);
  if (!synced) {
    const programs::Error e = synced.Failure();
    std::cerr << "pallaster-programs: syncing the desktop's applications: " << programs::ErrorText(e)
              << " (nothing was changed)\n";
    // Status 1 is kept for a failed store; other errors share 2 with a bad command line.
    return e == programs::Error::StoreFailed ? 1 : 2;
  }
  const programs::ProgramListService::SyncCounts& counts = *synced;
  for (const std::string& s : counts.skipped) std::cerr << "pallaster-programs: skipped " << Escaped(s) << "\n";
  std::cout << "added " << counts.added << ", updated " << counts.updated << ", removed " << counts.removed
            << ", unchanged " << counts.unchanged << ", left to their user " << counts.users << "; "
            << found.skipped.size() + counts.skipped.size() << " skipped\n";
  return 0;
}

}  // namespace programs_tool
