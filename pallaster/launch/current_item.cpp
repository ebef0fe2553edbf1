/*
 * Hands out the current item kept in Starter() and replaces its title, emptying it first because
 * appendBounded appends.
 */
#include "launch/current_item.h"

#include "common/context.h"
#include "text/dbcs.h"

namespace pallaster {

CurrentItem& Current() { return Starter().current; }

void SetCurrentTitle(const char* title) {
  CurrentItem& c = Current();
  c.title[0] = '\0';
  appendBounded(Starter().dbcs, c.title, title ? title : "", sizeof c.title - 1);
  c.title[sizeof c.title - 1] = '\0';
}

}  // namespace pallaster
