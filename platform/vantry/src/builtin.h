// Registration of the engine's own window classes (called from StartEngine, the lock not held).
#pragma once

namespace vantry::detail {

void RegisterBuiltinClasses();
void RegisterFrameClasses();
void RegisterScrollBarClass();
void RegisterTaskListClass();
void RegisterMenuClasses();
void RegisterDialogClasses();

}  // namespace vantry::detail
