// The two dialogs that complete parameters at start time: dialog 1008 asks for the text of a
// prompt marker, dialog 1014 for the whole parameters.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/state.h"
#include "vantry/vantry.h"

namespace pallaster {

inline constexpr uint16_t kPromptDialog = 1008;
inline constexpr uint16_t kParamsDialog = 1014;

// Creation data of dialog 1008: the record's executable (shown in the dialog), the parameters and
// the 260-byte area the completed parameters go to.
struct PromptRequest {
  const char* executable = nullptr;
  char* parameters = nullptr;
  char* result = nullptr;
};

// What dialog 1014 leaves for its caller: the typed parameters (kParamsResultBytes).
char* ParamsResult();

// Registers both templates with the window system.
void RegisterParameterDialogs();

// Dialog 1008; creation data: a PromptRequest. Ends with 1 when the result holds the completed
// parameters, 0 when the start is to be given up.
vantry::MResult PROMPTDLGPROC(vantry::Hwnd dlg, vantry::Msg msg, vantry::MParam mp1, vantry::MParam mp2);
// Dialog 1014; creation data: the item's title. Ends with 1 when ParamsResult holds the typed text.
vantry::MResult PARAMSDLGPROC(vantry::Hwnd dlg, vantry::Msg msg, vantry::MParam mp1, vantry::MParam mp2);

}  // namespace pallaster
