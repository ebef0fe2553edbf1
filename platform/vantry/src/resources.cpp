/*
 * Keeps menus, accelerator tables, strings and pointer images in maps by 16-bit id, under one
 * mutex held for each look-up and change. Registering an id again replaces its entry. Menus,
 * tables and pointers are handed out as addresses inside the maps, while strings are copied. A
 * pointer may be registered as a maker, which the first look-up runs to fill in the data.
 */
#include "vantry/resources.h"

#include <map>
#include <mutex>

#include "engine.h"
#include "gpi/text.h"

namespace vantry {

namespace {

struct Store {
  std::mutex mu;
  std::map<uint16_t, MenuTemplate> menus;
  std::map<uint16_t, AccelTable> accels;
  std::map<uint16_t, std::string> strings;
  struct Pointer {
    std::vector<uint8_t> data;
    PointerMaker make = nullptr;  // until the first look-up
    bool made = false;
  };
  std::map<uint16_t, Pointer> pointers;
};

Store& S() { return detail::Part<Store>(); }

// Nodes of a std::map do not move when others are inserted, so the address outlives the lock.
// Registering the same id again assigns to the very object it points to.
template <typename T>
const T* Find(std::map<uint16_t, T>& m, uint16_t id) {
  std::lock_guard lk(S().mu);
  auto it = m.find(id);
  return it == m.end() ? nullptr : &it->second;
}

}  // namespace

// Entries are never erased while the engine runs, so the references handed out stay valid.
void RegisterMenu(uint16_t id, MenuTemplate menu) {
  std::lock_guard lk(S().mu);
  S().menus[id] = std::move(menu);
}
const MenuTemplate* FindMenu(uint16_t id) { return Find(S().menus, id); }

void RegisterAccelTable(uint16_t id, AccelTable table) {
  std::lock_guard lk(S().mu);
  S().accels[id] = std::move(table);
}
const AccelTable* FindAccelTable(uint16_t id) { return Find(S().accels, id); }

void RegisterString(uint16_t id, std::string text) {
  std::lock_guard lk(S().mu);
  S().strings[id] = std::move(text);
}

std::optional<std::string> LoadString(uint16_t id, size_t maxBytes) {
  std::lock_guard lk(S().mu);
  auto it = S().strings.find(id);
  if (it == S().strings.end()) return std::nullopt;
  return it->second.substr(0, gpi::CutAtChar(it->second, maxBytes));  // never half a character
}

void RegisterPointer(uint16_t id, std::vector<uint8_t> data) {
  std::lock_guard lk(S().mu);
  S().pointers[id] = {std::move(data), nullptr, false};
}

void RegisterPointer(uint16_t id, PointerMaker make) {
  std::lock_guard lk(S().mu);
  S().pointers[id] = {{}, make, false};
}

const std::vector<uint8_t>* FindPointer(uint16_t id) {
  std::lock_guard lk(S().mu);
  auto it = S().pointers.find(id);
  if (it == S().pointers.end()) return nullptr;
  Store::Pointer& p = it->second;
  if (p.make) {
    // Makers only convert drawings; they never come back here, so the lock may stay held.
    p.data = p.make(id);
    // Cleared even if the maker returned nothing, so it runs once for each registration.
    p.make = nullptr;
    p.made = true;
  }
  // Only an empty result from a maker counts as not found; bytes registered directly are returned
  // even when empty.
  return p.made && p.data.empty() ? nullptr : &p.data;
}

}  // namespace vantry
