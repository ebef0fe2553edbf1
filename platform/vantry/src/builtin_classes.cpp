// The window classes every program has: registered once when the engine starts. Each part of the
// engine that brings a class adds its registration here.
#include "builtin.h"

namespace vantry::detail {

void RegisterBuiltinClasses() {
  RegisterFrameClasses();
  RegisterScrollBarClass();
  RegisterTaskListClass();
  RegisterMenuClasses();
  RegisterDialogClasses();
}

}  // namespace vantry::detail
