// The group list window's dialogs: New Group (1004), Delete Group (1005) and the group's
// Properties (1006). Each gets a DetailsBuffer as creation data and ends with 1.
#pragma once

#include "vantry/vantry.h"

namespace pallaster {

vantry::MResult ADDGROUPDLGPROC(vantry::Hwnd hwnd, vantry::Msg msg, vantry::MParam mp1, vantry::MParam mp2);
vantry::MResult DELETEGROUPDLGPROC(vantry::Hwnd hwnd, vantry::Msg msg, vantry::MParam mp1, vantry::MParam mp2);
vantry::MResult RENAMEGROUPDLGPROC(vantry::Hwnd hwnd, vantry::Msg msg, vantry::MParam mp1, vantry::MParam mp2);

}  // namespace pallaster
