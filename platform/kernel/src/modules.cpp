// Modules by name: the platform's registry of entry points, plus the names the settings add.
#include <algorithm>
#include <map>
#include <mutex>

#include "kernel/kernel.h"
#include "state.h"

namespace kernel {
namespace {

// Gives out handles for modules that were registered in the process or merely named in the
// settings, and finds entry addresses through them. A handle stands for an upper-case name, not
// for a Module, so each lookup sees the registration current at that moment. The one shared
// Registry is used under its mutex.
struct Module {
  std::string name;
  std::map<std::string, void*, std::less<>> entries;
};

struct Registry {
  std::mutex mutex;
  std::vector<Module> modules;                 // registered
  std::map<ModuleHandle, std::string> loaded;  // handle to upper-case name
  ModuleHandle next = 1;
};

Registry& Modules() {
  // Never deleted, so calls made while static objects are being destroyed still find it.
  static Registry& r = *new Registry;
  return r;
}

}  // namespace

void RegisterModule(std::string_view name, std::map<std::string, void*, std::less<>> entries) {
  Registry& r = Modules();
  std::lock_guard lock(r.mutex);
  std::string upper = detail::UpperAscii(name);
  // Registering a name again replaces its entries; handles already given out then find the new
  // ones.
  std::erase_if(r.modules, [&](const Module& m) { return m.name == upper; });
  r.modules.push_back({upper, std::move(entries)});
}

ErrorOr<ModuleHandle> LoadModule(std::string_view name) {
  std::string upper = detail::UpperAscii(name);
  bool configured = false;
  for (const std::string& m : CurrentSettings().modules) configured = configured || detail::EqualNoCase(m, name);
  Registry& r = Modules();
  std::lock_guard lock(r.mutex);
  bool registered = std::any_of(r.modules.begin(), r.modules.end(), [&](const Module& m) { return m.name == upper; });
  if (!registered && !configured) return Error::ModuleNotFound;
  // Loading the same name twice gives two handles, each to be freed by itself.
  const ModuleHandle module = r.next++;
  r.loaded[module] = upper;
  return module;
}

ErrorOr<void*> QueryEntryAddress(ModuleHandle module, std::string_view entry) {
  Registry& r = Modules();
  std::lock_guard lock(r.mutex);
  auto it = r.loaded.find(module);
  if (it == r.loaded.end()) return Error::InvalidHandle;
  for (const Module& m : r.modules) {
    if (m.name != it->second) continue;
    if (auto e = m.entries.find(entry); e != m.entries.end()) return e->second;
  }
  // Also the answer for a module known only from the settings, which loads but has no entries.
  return Error::EntryNotFound;
}

ErrorOr<void> FreeModule(ModuleHandle module) {
  Registry& r = Modules();
  std::lock_guard lock(r.mutex);
  return r.loaded.erase(module) ? Error::None : Error::InvalidHandle;
}

}  // namespace kernel
