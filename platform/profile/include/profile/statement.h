// A prepared SQLite statement with its parameters always bound, never spliced into the SQL text.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace profile {

// Statements kept prepared for reuse, one per SQL text: preparing is about half the cost of a
// small query. Used under the store's mutex, like the connection itself.
class StatementCache {
 public:
  explicit StatementCache(sqlite3* db) : db_(db) {}
  ~StatementCache() {
    for (auto& [sql, e] : kept_) sqlite3_finalize(e.stmt);
  }
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;

  // The kept statement for the text, or, while that one is in use further up the stack, one of its
  // own; null when the text cannot be prepared.
  sqlite3_stmt* Take(const char* sql) {
    auto it = kept_.find(std::string_view(sql));
    if (it == kept_.end()) it = kept_.emplace(sql, Kept{}).first;
    Kept& k = it->second;
    sqlite3_stmt* st = nullptr;
    if (k.busy) {
      if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) == SQLITE_OK) return st;
      sqlite3_finalize(st);
      return nullptr;
    }
    if (!k.stmt && sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &k.stmt, nullptr) != SQLITE_OK) {
      sqlite3_finalize(k.stmt);
      k.stmt = nullptr;
      return nullptr;
    }
    k.busy = true;
    return k.stmt;
  }
  // The kept statement is reset and waits for its next use; any other is finalized.
  void Give(const char* sql, sqlite3_stmt* st) {
    if (!st) return;
    auto it = kept_.find(std::string_view(sql));
    if (it == kept_.end() || it->second.stmt != st) {
      sqlite3_finalize(st);
      return;
    }
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    it->second.busy = false;
  }

 private:
  struct Kept {
    sqlite3_stmt* stmt = nullptr;
    bool busy = false;
  };
  sqlite3* db_;
  std::map<std::string, Kept, std::less<>> kept_;
};

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { ok_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) == SQLITE_OK; }
  // A statement of the cache, given back to it (reset) at the end of its scope; sql must outlive it.
  Statement(StatementCache& cache, const char* sql) : cache_(&cache), sql_(sql) {
    stmt_ = cache.Take(sql);
    ok_ = stmt_ != nullptr;
  }
  ~Statement() {
    if (cache_) cache_->Give(sql_, stmt_);
    else sqlite3_finalize(stmt_);
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool Ok() const { return ok_; }

  // Parameters are numbered from 1, as in SQLite. Texts are bound as blobs so that they compare
  // byte for byte.
  void Bind(int i, int64_t v) { Check(sqlite3_bind_int64(stmt_, i, v)); }
  void Bind(int i, std::span<const uint8_t> v) {
    Check(sqlite3_bind_blob64(stmt_, i, v.empty() ? "" : static_cast<const void*>(v.data()), v.size(), SQLITE_TRANSIENT));
  }
  void Bind(int i, std::string_view v) {
    Bind(i, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(v.data()), v.size()));
  }
  void Bind(int i, const std::string& v) { Bind(i, std::string_view(v)); }
  void Bind(int i, const char* v) { Bind(i, std::string_view(v)); }
  void Bind(int i, const std::vector<uint8_t>& v) { Bind(i, std::span<const uint8_t>(v)); }
  void Bind(int i, const std::optional<std::string>& v) {
    if (v) Bind(i, std::string_view(*v));
    else Check(sqlite3_bind_null(stmt_, i));
  }

  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step() { return ok_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
  // Steps to the next row; false at the end and on an error.
  bool Row() { return Step() == SQLITE_ROW; }
  // Steps a statement that returns no rows; true when it completed.
  bool Run() { return Step() == SQLITE_DONE; }
  void Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }

  int64_t Int(int col) const { return sqlite3_column_int64(stmt_, col); }
  bool IsNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
  std::span<const uint8_t> Blob(int col) const {
    const void* p = sqlite3_column_blob(stmt_, col);
    int n = sqlite3_column_bytes(stmt_, col);
    if (!p || n <= 0) return {};
    return {static_cast<const uint8_t*>(p), static_cast<size_t>(n)};
  }
  std::string Text(int col) const {
    auto b = Blob(col);
    return {reinterpret_cast<const char*>(b.data()), b.size()};
  }
  std::optional<std::string> OptText(int col) const {
    if (IsNull(col)) return std::nullopt;
    return Text(col);
  }

 private:
  void Check(int rc) {
    if (rc != SQLITE_OK) ok_ = false;
  }
  sqlite3_stmt* stmt_ = nullptr;
  bool ok_ = false;
  StatementCache* cache_ = nullptr;
  const char* sql_ = nullptr;
};

}  // namespace profile
