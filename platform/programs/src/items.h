// A program's row in program_items, written by the service's add and by the sync.
#pragma once

#include "profile/statement.h"
#include "programs/programs.h"

namespace programs::detail {

inline constexpr const char* kInsertItem =
    "INSERT INTO program_items(handle, grp, type, flags, title, executable, parameters, directory,"
    " icon, environment, position) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)";

// Runs a statement prepared from kInsertItem (reset first) for the program; true when it was stored.
inline bool InsertItem(profile::Statement& st, ProgramHandle handle, ProgramHandle group, const ProgramDefinition& def) {
  std::vector<uint8_t> position(profile::WindowPos::kSize);
  profile::WriteWindowPos(def.position, position);
  st.Reset();
  st.Bind(1, static_cast<int64_t>(handle));
  st.Bind(2, static_cast<int64_t>(group));
  st.Bind(3, static_cast<int64_t>(def.type));
  st.Bind(4, static_cast<int64_t>(def.flags));
  st.Bind(5, def.title);
  st.Bind(6, def.executable);
  st.Bind(7, def.parameters);
  st.Bind(8, def.directory);
  st.Bind(9, def.icon);
  st.Bind(10, def.environment);
  st.Bind(11, position);
  return st.Run();
}

}  // namespace programs::detail
