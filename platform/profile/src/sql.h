// SQL helpers on a raw connection, inside the profile library only.
#pragma once

#include <sqlite3.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace profile::detail {

// Runs one SQL statement without parameters (schema and transaction control only).
bool Exec(sqlite3* db, const char* sql);

std::vector<std::string> MissingColumns(sqlite3* db, std::string_view table, std::span<const std::string_view> columns);

}  // namespace profile::detail
