#include "integrity_check.h"

#include "profile/statement.h"

namespace profile {

CheckAnswer QuickCheck(sqlite3* db) {
  Statement st(db, "PRAGMA quick_check");
  const int rc = st.Step();
  if (rc == SQLITE_ROW) return st.Text(0) == "ok" ? CheckAnswer::Sound : CheckAnswer::Damaged;
  const int code = sqlite3_errcode(db) & 0xff;
  return code == SQLITE_CORRUPT || code == SQLITE_NOTADB ? CheckAnswer::Damaged : CheckAnswer::None;
}

BackgroundCheck::BackgroundCheck(const std::string& target, int flags) {
  flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
  if (sqlite3_open_v2(target.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
    return;
  }
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);  // it only reads
  // A moment's wait while another process recovers the log; longer would only delay the answer
  // that the first write then takes under its own lock.
  sqlite3_busy_timeout(db_, 200);
  thread_ = std::jthread([this](std::stop_token stop) {
    // A store closed before the answer came stops the check: by the stop asked for, looked at
    // before it begins and now and then while it runs, and by the interrupt.
    sqlite3_progress_handler(
        db_, 1000, [](void* token) { return static_cast<std::stop_token*>(token)->stop_requested() ? 1 : 0; }, &stop);
    // The check reads each page about once: a cache of its own would only add to the peak memory.
    // Set here, as the connection's first statement reads the schema, which the opening thread
    // need not wait for.
    if (!stop.stop_requested()) sqlite3_exec(db_, "PRAGMA cache_size=16", nullptr, nullptr, nullptr);
    if (!stop.stop_requested()) answer_ = QuickCheck(db_);
    sqlite3_progress_handler(db_, 0, nullptr, nullptr);
  });
}

BackgroundCheck::~BackgroundCheck() {
  if (thread_.joinable()) {
    thread_.request_stop();
    sqlite3_interrupt(db_);
    thread_.join();
  }
  if (db_) sqlite3_close_v2(db_);
}

CheckAnswer BackgroundCheck::Answer() {
  if (thread_.joinable()) thread_.join();
  return answer_;
}

}  // namespace profile
