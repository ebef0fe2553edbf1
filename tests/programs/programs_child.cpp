// Helper run by the program-list tests as a separate process.
//   programs_child DB add GROUP TITLE    adds a program to the group (handle in decimal)
//   programs_child DB create-group TITLE
//   programs_child DB lock               locks, says "L", waits for a byte on its input, unlocks
//   programs_child DB add-many GROUP     adds "P0" to "P999", saying "r" after the first
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "programs/programs.h"

int main(int argc, char** argv) {
  if (argc < 3) return 64;
  auto r = profile::ProfileStore::Open(argv[1]);
  if (!r.store) return 2;
  auto service = programs::ProgramListService::Open(*r.store);
  if (!service) return 2;
  std::string cmd = argv[2];
  if (cmd == "add" && argc == 5) {
    programs::ProgramDefinition def;
    def.type = programs::kTypeVantry;
    def.title = argv[4];
    def.executable = "/bin/true";
    std::vector<uint8_t> buf(programs::DetailsSize(def));
    programs::WriteDetails(def, buf);
    return service->AddProgram(buf, static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10))).ValueOr(0) ? 0 : 1;
  }
  if (cmd == "add-many" && argc == 4) {
    auto group = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10));
    for (int i = 0; i < 1000; ++i) {
      if (i == 1 && ::write(1, "r", 1) != 1) return 4;
      programs::ProgramDefinition def;
      def.type = programs::kTypeVantry;
      def.title = "P" + std::to_string(i);
      def.executable = "/bin/true";
      std::vector<uint8_t> buf(programs::DetailsSize(def));
      programs::WriteDetails(def, buf);
      if (!service->AddProgram(buf, group)) return 1;
    }
    return 0;
  }
  if (cmd == "create-group" && argc == 4) return service->CreateGroup(argv[3], 0).ValueOr(0) ? 0 : 1;
  if (cmd == "lock" && argc == 3) {
    if (::write(1, service->Lock() ? "L" : "F", 1) != 1) return 4;
    char c;
    if (::read(0, &c, 1) != 1) return 5;
    return service->Unlock() ? 0 : 6;
  }
  return 64;
}
