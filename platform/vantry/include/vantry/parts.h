// Objects that other libraries keep for as long as the engine runs (the help facility's instances
// and tables): each kind is made at its first use and ended by StopEngine, so the next StartEngine
// begins without them.
#pragma once

#include <memory>
#include <typeindex>

namespace vantry {

// The running engine's object of a kind, made by `make` the first time; null when no engine runs.
void* EngineObject(std::type_index kind, std::shared_ptr<void> (*make)());

// Each kind guards its own contents.
template <class T>
T* EngineObject() {
  return static_cast<T*>(EngineObject(typeid(T), []() -> std::shared_ptr<void> { return std::make_shared<T>(); }));
}

}  // namespace vantry
