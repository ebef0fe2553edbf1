// A profile file as found at start-up, whatever it holds: a file that is not a profile must be
// reported and left exactly as it was; a profile, however damaged inside, must give answers or
// failures, never a crash, to the reads Pallaster makes first.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_entries.h"
#include "programs/programs.h"

namespace fuzz {
namespace {

// A folder of its own, made by the constructor and removed with everything in it by the
// destructor. ProfileFile keeps one for the whole run and calls Profile for each input.
class Folder {
 public:
  Folder() {
    const char* env = std::getenv("TMPDIR");
    // /dev/shm is taken first where it exists, then TMPDIR if it is set and not empty, then /tmp.
    const std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : (env && *env ? env : "/tmp");
    std::string tmpl = base + "/pallaster-fuzz-profile-XXXXXX";
    // mkdtemp replaces the six X's inside tmpl itself, so path_ can only be set after this call.
    Require(mkdtemp(tmpl.data()) != nullptr, "the temporary folder can be made");
    path_ = tmpl;
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  // A folder holding only the profile with these bytes.
  std::string Profile(std::span<const uint8_t> data) {
    std::error_code ec;
    // Files that a store left beside the profile on an earlier input go too, so that each input is
    // judged by its own bytes.
    for (const auto& e : std::filesystem::directory_iterator(path_)) std::filesystem::remove(e.path(), ec);
    const std::string file = (path_ / "profile.db").string();
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // The bytes must have left the stream's buffer before the store opens the file, and a failed
    // write shows up here.
    Require(static_cast<bool>(out.flush()), "the profile can be written");
    return file;
  }

 private:
  std::filesystem::path path_;
};

std::vector<uint8_t> Bytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

bool ProfileFile(std::span<const uint8_t> data) {
  // Static, so one folder serves every input of the process and goes at normal exit.
  static Folder folder;
  const std::string file = folder.Profile(data);
  profile::OpenOptions options;
  options.busyTimeoutMs = 0;
  profile::OpenResult opened = profile::ProfileStore::Open(file, options);
  if (opened.status != profile::OpenStatus::Ok) {
    Require(!opened.store && !opened.message.empty(), "a refused profile gives a message and no store");
    const std::vector<uint8_t> now = Bytes(file);
    // The form of equal with both ends compares lengths too, so a file that was cut or has grown
    // also fails.
    Require(std::equal(now.begin(), now.end(), data.begin(), data.end()), "a refused profile is left untouched");
    return false;
  }
  // The store belongs to opened. The service is declared after it and so is destroyed before it.
  profile::ProfileStore& store = *opened.store;
  (void)store.Read("VY_ProgramStarter", "WindowPos");
  (void)store.ReadInt("VY_ProgramStarter", "AutoArrange", 0);
  for (const std::string& key : store.Keys("VY_ProgramStarter")) (void)store.QuerySize("VY_ProgramStarter", key);
  auto service = programs::ProgramListService::Open(store);
  // The profile itself did open, so the input counts as accepted even without a program list.
  if (!service) return true;
  // The first call, with an empty buffer, asks for the size and count. A failure becomes zero
  // bytes, which skips the block below.
  const auto sized = service->QueryTitles(programs::kGroupList, {}).ValueOr({});
  std::vector<uint8_t> titles(sized.bytes);
  // Records are read only if the second call fills exactly the size promised. A damaged profile
  // may fail here, but titles that were delivered must be readable.
  if (!titles.empty() && service->QueryTitles(programs::kGroupList, titles).ValueOr({}).bytes == titles.size()) {
    const auto groups = programs::ReadTitles(titles, sized.count);
    Require(groups.has_value(), "the service's title records read back");
    for (const programs::TitleEntry& g : *groups) {
      const auto n = service->QueryTitles(g.handle, {}).ValueOr({});
      std::vector<uint8_t> items(n.bytes);
      if (!items.empty() && service->QueryTitles(g.handle, items).ValueOr({}).bytes == items.size()) {
        const auto programs = programs::ReadTitles(items, n.count);
        Require(programs.has_value(), "the service's title records read back");
        for (const programs::TitleEntry& p : *programs) {
          // The same two calls for a definition: a failed size query gives 0 and the program is
          // passed over.
          std::vector<uint8_t> details(service->QueryDefinition(p.handle, {}).ValueOr(0));
          if (!details.empty() && service->QueryDefinition(p.handle, details).ValueOr(0) == details.size())
            Require(programs::ReadDetails(details).has_value(), "the service's details records read back");
        }
      }
    }
  }
  (void)service->Snapshot();
  return true;
}

}  // namespace fuzz
