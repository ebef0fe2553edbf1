#include "common/context.h"

#include "programs/programs.h"

namespace pallaster {

namespace {

StarterContext gStarter;

}  // namespace

StarterContext& Starter() { return gStarter; }

const gpi::IconPtr& DefaultIconFor(uint8_t type) {
  const StarterContext& sc = gStarter;
  switch (type) {
    case programs::kTypeGroup: return sc.groupIcon;
    case programs::kTypeWindowedText: return sc.windowedTextIcon;
    case programs::kTypeVantry: return sc.vantryIcon;
    case programs::kTypeDosFullScreen: return sc.dosIcon;
    default: return sc.programIcon;
  }
}

}  // namespace pallaster
