// Holds an exclusive lock on an SQLite database from a process of its own, through SQLite alone:
//   reliability_lock_child DB   takes the lock, says "L" (or "F" when it cannot), waits for a byte on
//                               its input, then lets the lock go without having changed anything.
#include <sqlite3.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 2) return 64;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 2;
  const bool locked = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (::write(1, locked ? "L" : "F", 1) != 1) return 4;
  char c;
  if (::read(0, &c, 1) != 1) return 5;
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  return sqlite3_close(db) == SQLITE_OK ? 0 : 6;
}
