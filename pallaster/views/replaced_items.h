// After a refresh replaced a window's items, its view follows them. The refresh (model/) asks for
// this through the context's seams.
#pragma once

#include "vantry/vantry.h"

namespace pallaster {

// The Icon view places the new items among those that kept their places; the Name and Text views
// take the new scroll range and focus frame; either way the client is painted again.
void ShowReplacedItems(vantry::Hwnd client);

}  // namespace pallaster
