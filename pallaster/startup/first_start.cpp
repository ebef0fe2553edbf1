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
  const auto groups = list.QueryTitles(programs::kGroupList, {});
  if ((groups && groups->count != 0) || mainGroup.empty()) return true;
  const programs::DesktopPrograms found = programs::FindDesktopPrograms({}, mainGroup);
  if (found.programs.empty()) return true;
  return list
      .Batch([&]() -> programs::ErrorOr<void> {
        const auto main = list.CreateGroup(mainGroup, 0);
        if (!main) return main.Failure();
        if (auto synced = list.SyncSources(found.programs); !synced) return synced.Failure();
        const programs::ProgramDefinition shell = Shell();
        std::vector<uint8_t> record(programs::DetailsSize(shell));
        programs::WriteDetails(shell, record);
        // A desktop that already calls a program "Shell" keeps its own; one the list refuses is
        // left out, and only a store that fails undoes the rest.
        if (list.FindProgram(*main, *shell.title) != programs::kNoHandle) return {};
        const auto added = list.AddProgram(record, *main);
        if (!added && added.Failure() == programs::Error::StoreFailed) return added.Failure();
        return {};
      })
      .Ok();
}

}  // namespace pallaster
