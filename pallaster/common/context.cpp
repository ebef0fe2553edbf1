/*
 * Holds the process's single StarterContext and fills its pointer icons on demand.
 */
#include "common/context.h"

#include "programs/programs.h"
#include "vantry/resources.h"

namespace pallaster {

namespace {

StarterContext gStarter;

}  // namespace

StarterContext& Starter() { return gStarter; }

const gpi::IconPtr& ProgramPointer(uint16_t id) {
  static const gpi::IconPtr kNone;
  // The array has 11 slots and slot 0 is never used: id 10 passes, id 11 gives the null icon.
  if (id == 0 || id >= gStarter.pointers.size()) return kNone;
  gpi::IconPtr& icon = gStarter.pointers[id];
  // When no resource is found the slot stays null, so the next request looks again.
  if (!icon)
    if (const std::vector<uint8_t>* data = vantry::FindPointer(id)) icon = gpi::IconFromData(*data);
  return icon;
}

const gpi::IconPtr& DefaultIconFor(uint8_t type) {
  switch (type) {
    case programs::kTypeGroup: return ProgramPointer(2);
    case programs::kTypeWindowedText: return ProgramPointer(4);
    case programs::kTypeVantry: return ProgramPointer(5);
    case programs::kTypeDosFullScreen: return ProgramPointer(7);
    default: return ProgramPointer(3);
  }
}

}  // namespace pallaster
