/*
 * Checks a new program's title, then its path, and stops at the first refusal with the text in
 * *message. The definition is changed only after both have passed, so a refusal leaves it as it
 * was.
 */
#include "add_checks.h"

#include "dialogs/program_checks.h"
#include "kernel/kernel.h"

namespace programs_tool {

bool CheckNewProgram(programs::ProgramDefinition& def, bool typeGiven, std::string* message, std::string* note) {
  pallaster::DbcsInfo info;
  pallaster::initDbcs(info, 0, 0);
  const std::string title = def.title.value_or("");
  if (const uint16_t refused = pallaster::CheckProgramTitle(info, title.c_str())) {
    *message = pallaster::ProgramCheckText(refused, title);
    return false;
  }
  const pallaster::PathCheck checked = pallaster::CheckProgramPath(info, def.executable.value_or(""));
  if (checked.message) {
    *message = pallaster::ProgramCheckText(checked.message, checked.executable);
    return false;
  }
  def.executable = checked.executable;
  if (!typeGiven) def.type = checked.type;
  const auto attributes = kernel::QueryFileAttributes(checked.executable);
  // A directory counts as missing too; the command processor is not looked up.
  if (!checked.shell && (!attributes || (*attributes & kernel::kAttrDirectory)))
    *note = pallaster::ProgramCheckText(244, checked.executable);
  return true;
}

}  // namespace programs_tool
