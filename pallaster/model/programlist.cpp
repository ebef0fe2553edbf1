/*
 * Turns the program list service's callbacks into posted messages and fetches a group's titles
 * into a heap the caller picks. The service comes from Starter(); where there is none, the calls
 * answer false or Failed, or do nothing. A TitleList remembers the heap its block came from, so
 * ReleaseTitleList needs no other argument, and after Ok the caller owes that release.
 */
#include "model/programlist.h"

#include "common/context.h"
#include "vantry/frame.h"

namespace pallaster {

bool RegisterStarter(vantry::Hwnd frame) {
  programs::ProgramListService* service = Starter().programList;
  if (!service) return false;
  // Notices arrive on the service's watcher thread; posting hands them to the window thread.
  const vantry::Hwnd client = vantry::FrameControl(frame, vantry::FID_CLIENT);
  return service
      ->RegisterStarter(
          frame,
          [client](uint32_t, uint32_t code, uint32_t group) { vantry::PostMsg(client, PM_PROGRAMLISTCHANGE, code, group); },
          [client](uint32_t) { vantry::PostMsg(client, PM_WHOLELISTCHANGED); })
      .Ok();
}

void UnregisterStarter() {
  if (Starter().programList) Starter().programList->UnregisterStarter();
}

TitleQuery QueryTitleList(uint32_t group, vantry::Heap& heap, TitleList& out) {
  out = TitleList{};
  programs::ProgramListService* service = Starter().programList;
  if (!service) return TitleQuery::Failed;
  const auto sized = service->QueryTitles(group, {});
  const uint32_t bytes = sized ? sized->bytes : 0;
  if (bytes == 0) return TitleQuery::Empty;
  auto* block = static_cast<uint8_t*>(heap.Allocate(bytes));
  if (!block) return TitleQuery::NoRoom;
  // Filled in before the second query so that a failure there can free the block through
  // ReleaseTitleList; count stays 0 until the records have arrived.
  out = {block, bytes, 0, &heap};
  const auto filled = service->QueryTitles(group, {block, bytes});
  if (!filled || filled->bytes == 0) {
    ReleaseTitleList(out);
    return TitleQuery::Failed;
  }
  out.count = filled->count;
  return TitleQuery::Ok;
}

void ReleaseTitleList(TitleList& list) {
  if (list.block && list.heap) list.heap->Free(list.block);
  list = TitleList{};
}

}  // namespace pallaster
