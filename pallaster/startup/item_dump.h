// The "itemWindows" section of the automation dump: every item window with its items.
#pragma once

#include <nlohmann/json.hpp>

namespace pallaster {

nlohmann::json DumpItemWindows();
void AddItemWindowDumpSection();

}  // namespace pallaster
