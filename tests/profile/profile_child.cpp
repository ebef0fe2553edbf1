// Helper run by the profile tests as a separate process.
//   profile_child write1000 DB   writes a thousand records, saying "r" after the first one
//   profile_child lock DB        locks, writes "locked" under the lock, says "L", waits for a byte
//                                on its input, unlocks
//   profile_child readonly DB    expects the store to open read-only with the record A/K holding
//                                "kept", every write to fail and the record to stay; says what it
//                                found when it does not
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "profile/profile.h"

int main(int argc, char** argv) {
  if (argc != 3) return 64;
  auto r = profile::ProfileStore::Open(argv[2], {.writeFault = {}, .busyTimeoutMs = 200});
  if (!r.store) {
    std::printf("%s\n", r.message.c_str());
    return 2;
  }
  auto& store = *r.store;
  if (std::strcmp(argv[1], "write1000") == 0) {
    for (int i = 0; i < 1000; ++i) {
      if (i == 1 && ::write(1, "r", 1) != 1) return 4;
      // Each value is copies of one byte whose size and key follow from that byte, so a torn or
      // misplaced value shows.
      uint8_t fill = static_cast<uint8_t>(i % 250);
      std::vector<uint8_t> value(3000 + fill % 7, fill);
      if (!store.WriteBinary("Kill", "k" + std::to_string(i % 10), value)) return 3;
    }
    return 0;
  }
  if (std::strcmp(argv[1], "lock") == 0) {
    bool ok = store.Lock() && store.Lock() && store.WriteText("A", "K", "locked") && store.Unlock();
    if (::write(1, ok ? "L" : "F", 1) != 1) return 4;
    char c;
    if (::read(0, &c, 1) != 1) return 5;
    return store.Unlock() ? 0 : 6;
  }
  if (std::strcmp(argv[1], "readonly") == 0) {
    const bool readOnly = store.ReadOnly();
    const std::string before = store.ReadText("A", "K", "<missing>");
    const bool wrote = store.WriteText("A", "K", "changed") || store.WriteText("B", "New", "x");
    const std::string after = store.ReadText("A", "K", "<missing>");
    std::printf("read-only %d, before %s, a write %s, after %s\n", readOnly, before.c_str(),
                wrote ? "took" : "failed", after.c_str());
    return readOnly && before == "kept" && !wrote && after == "kept" ? 0 : 3;
  }
  return 64;
}
