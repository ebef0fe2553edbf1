#include "startup/first_start.h"

#include "programs/desktop.h"

namespace pallaster {

namespace {

// The command processor, as the Program Properties dialog stores a path of "*".
programs::ProgramDefinition Shell() {
  programs::ProgramDefinition d;
  d.type = programs::kTypeWindowedText;
  d.title = "Shell";
  d.executable = "";
  return d;
}

}  // namespace

bool FillNewProfile(programs::ProgramListService& list, const std::string& mainGroup) {
  uint32_t count = 0;
  list.QueryTitles(programs::kGroupList, {}, count);
  if (count != 0 || mainGroup.empty()) return true;
  const programs::DesktopPrograms found = programs::FindDesktopPrograms({}, mainGroup);
  if (found.programs.empty()) return true;
  return list.Batch([&] {
    const programs::ProgramHandle main = list.CreateGroup(mainGroup, 0);
    programs::ProgramListService::SyncCounts counts;
    if (main == programs::kNoHandle || !list.SyncSources(found.programs, counts)) return false;
    const programs::ProgramDefinition shell = Shell();
    std::vector<uint8_t> record(programs::DetailsSize(shell));
    programs::WriteDetails(shell, record);
    // A desktop that already calls a program "Shell" keeps its own.
    if (list.FindProgram(main, *shell.title) == programs::kNoHandle && list.AddProgram(record, main) == programs::kNoHandle)
      return list.LastError() != programs::Error::StoreFailed;
    return true;
  });
}

}  // namespace pallaster
