// SQL helpers on a raw connection, inside the profile library only.
#pragma once

#include <sqlite3.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error_or.h"

namespace profile::detail {

// The platform's code for an SQLite result code (plain or extended): None for success.
kernel::Error FromSqlite(int rc);
// Why the connection's last call failed; StoreFailed when SQLite itself recorded no failure (a
// statement that stopped at an unexpected row).
kernel::Error LastFailure(sqlite3* db);

// Runs one SQL statement without parameters (schema and transaction control only).
kernel::ErrorOr<void> Exec(sqlite3* db, const char* sql);

std::vector<std::string> MissingColumns(sqlite3* db, std::string_view table, std::span<const std::string_view> columns);

}  // namespace profile::detail
