// Shared pieces of the program-list tests: a store and service on a fresh file, records built from
// definitions, and a receiver that collects notices from the watcher thread.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <tuple>

#include "programs/programs.h"
#include "temp_dir.h"

namespace testing_support {

using namespace programs;

inline std::vector<uint8_t> Details(const ProgramDefinition& def) {
  std::vector<uint8_t> buf(DetailsSize(def));
  WriteDetails(def, buf);
  return buf;
}

inline ProgramDefinition Program(std::string title, std::string exe = "/bin/true") {
  ProgramDefinition d;
  d.type = kTypeVantry;
  d.title = std::move(title);
  d.executable = std::move(exe);
  return d;
}

struct Opened {
  std::unique_ptr<profile::ProfileStore> store;
  std::unique_ptr<ProgramListService> service;
};

inline Opened OpenAt(const std::string& path, profile::OpenOptions options = {}) {
  Opened o;
  auto r = profile::ProfileStore::Open(path, std::move(options));
  EXPECT_EQ(r.status, profile::OpenStatus::Ok) << r.message;
  o.store = std::move(r.store);
  if (o.store) o.service = ProgramListService::Open(*o.store);
  EXPECT_TRUE(o.service);
  return o;
}

// (handle, type, flags, title) of every item, through the size-then-buffer protocol.
using Item = std::tuple<ProgramHandle, uint8_t, uint8_t, std::string>;
inline std::vector<Item> Items(ProgramListService& s, ProgramHandle group) {
  const auto sized = s.QueryTitles(group, {});
  EXPECT_TRUE(sized);
  if (!sized || sized->bytes == 0) {
    EXPECT_EQ(sized.ValueOr({}).count, 0u);
    return {};
  }
  std::vector<uint8_t> buf(sized->bytes);
  const auto filled = s.QueryTitles(group, buf);
  EXPECT_TRUE(filled);
  if (!filled) return {};
  EXPECT_EQ(filled->bytes, sized->bytes);
  EXPECT_EQ(filled->count, sized->count);
  auto titles = ReadTitles(buf, filled->count);
  EXPECT_TRUE(titles);
  std::vector<Item> out;
  if (titles) {
    for (const auto& t : *titles) out.emplace_back(t.handle, t.type, t.flags, std::string(t.title));
  }
  return out;
}

inline std::vector<std::string> Titles(ProgramListService& s, ProgramHandle group) {
  std::vector<std::string> out;
  for (const auto& item : Items(s, group)) out.push_back(std::get<3>(item));
  return out;
}

// Collects notices; the watcher thread adds, the test waits.
class Notices {
 public:
  using Notice = std::tuple<uint32_t, uint32_t, uint32_t>;  // window, code, group; code 0 = whole list
  ChangeReceiver OnChange() {
    return [this](uint32_t w, uint32_t code, uint32_t g) { Add({w, code, g}); };
  }
  WholeListReceiver OnWholeList() {
    return [this](uint32_t w) { Add({w, 0, kGroupList}); };
  }
  // Waits until at least n notices arrived (or the time is up) and answers all of them.
  std::vector<Notice> WaitFor(size_t n, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, limit, [&] { return got_.size() >= n; });
    return got_;
  }
  std::vector<Notice> Take() {
    std::lock_guard lock(mutex_);
    auto out = std::move(got_);
    got_.clear();
    return out;
  }

 private:
  void Add(Notice n) {
    std::lock_guard lock(mutex_);
    got_.push_back(n);
    cv_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<Notice> got_;
};

}  // namespace testing_support
