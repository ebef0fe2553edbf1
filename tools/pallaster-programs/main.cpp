// pallaster-programs: the user's program list from the command line. See docs/program-list.md.
//
// Exit status: 0 done, 1 the profile could not be opened, read or written (or add refused the
// program as the Program Properties dialog does), 2 bad command line or bad input. Whatever fails, nothing is written.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "add_checks.h"
#include "desktop_sync.h"
#include "json_io.h"
#include "programs/programs.h"

namespace {

using namespace programs;

constexpr int kOk = 0, kStoreError = 1, kBadInput = 2;

const char* kUsage =
    "usage: pallaster-programs [--profile FILE] COMMAND [ARGUMENTS]\n"
    "  groups                              list the groups\n"
    "  list [GROUP]                        list the programs of one group, or of all groups\n"
    "  show GROUP TITLE                    show one program's definition\n"
    "  add GROUP TITLE EXECUTABLE [OPTIONS]\n"
    "  change GROUP TITLE [OPTIONS] [--title NEW] [--executable PATH]\n"
    "      OPTIONS: --parameters TEXT --directory DIR --icon FILE --environment TEXT\n"
    "               --type N (0-4, 7) --hidden --shown\n"
    "  remove GROUP TITLE\n"
    "  group-create TITLE [--protected] [--hidden] [--startup] [--run-on-open]\n"
    "  group-rename OLD NEW\n"
    "  group-flags TITLE [--protected] [--hidden] [--startup] [--run-on-open]   (sets exactly these)\n"
    "  group-delete TITLE\n"
    "  export [FILE]                       the whole list as JSON (standard output without FILE)\n"
    "  import FILE [--replace]             add the groups and programs of a JSON file, or replace all\n"
    "  sync-desktop [--dir DIR]...         bring in the desktop's applications, grouped by main category,\n"
    "                                      and keep them in line with their files (alias: import-desktop)\n";

int BadInput(const std::string& message) {
  std::cerr << "pallaster-programs: " << message << "\n";
  return kBadInput;
}

int Failed(ProgramListService& s, const std::string& what) {
  Error e = s.LastError();
  std::cerr << "pallaster-programs: " << what << ": " << ErrorText(e) << "\n";
  return e == Error::StoreFailed ? kStoreError : kBadInput;
}

std::string FlagText(uint8_t flags) {
  std::string out;
  auto add = [&](uint8_t bit, const char* name) {
    if (flags & bit) out += std::string(out.empty() ? "" : ",") + name;
  };
  add(kFlagProtected, "protected");
  add(kFlagHidden, "hidden");
  add(kFlagOpenAtStartup, "startup");
  add(kFlagRunOnOpen, "run-on-open");
  return out.empty() ? "-" : out;
}

struct Args {
  std::vector<std::string> positional;
  std::map<std::string, std::string> values;
  std::vector<std::string> dirs;  // --dir may be given many times; kept in order
  std::vector<std::string> switches;
};

// Splits arguments into positional ones, "--name VALUE" options and "--name" switches.
std::optional<Args> ParseArgs(const std::vector<std::string>& in, const std::vector<std::string>& valued,
                              const std::vector<std::string>& switches, std::string* error) {
  Args a;
  for (size_t i = 0; i < in.size(); ++i) {
    const std::string& s = in[i];
    if (s.rfind("--", 0) != 0) {
      a.positional.push_back(s);
      continue;
    }
    std::string name = s.substr(2);
    if (std::find(valued.begin(), valued.end(), name) != valued.end()) {
      if (i + 1 == in.size()) {
        *error = s + " needs a value";
        return std::nullopt;
      }
      if (name == "dir") {
        a.dirs.push_back(in[++i]);
        continue;
      }
      if (a.values.contains(name)) {
        *error = s + " given twice";
        return std::nullopt;
      }
      a.values[name] = in[++i];
    } else if (std::find(switches.begin(), switches.end(), name) != switches.end()) {
      a.switches.push_back(name);
    } else {
      *error = "unknown option " + s;
      return std::nullopt;
    }
  }
  return a;
}

bool Has(const Args& a, const char* sw) { return std::find(a.switches.begin(), a.switches.end(), sw) != a.switches.end(); }

uint8_t GroupFlags(const Args& a) {
  uint8_t f = 0;
  if (Has(a, "protected")) f |= kFlagProtected;
  if (Has(a, "hidden")) f |= kFlagHidden;
  if (Has(a, "startup")) f |= kFlagOpenAtStartup;
  if (Has(a, "run-on-open")) f |= kFlagRunOnOpen;
  return f;
}

const std::vector<std::string> kProgramOptions = {"parameters", "directory", "icon", "environment", "type",
                                                  "title", "executable"};

// Applies program options to a definition; false with a message for a bad value.
bool ApplyProgramOptions(const Args& a, ProgramDefinition& def, std::string* error) {
  auto set = [&](const char* name, std::optional<std::string>& field) {
    if (auto it = a.values.find(name); it != a.values.end()) field = it->second;
  };
  set("title", def.title);
  set("executable", def.executable);
  set("parameters", def.parameters);
  set("directory", def.directory);
  set("icon", def.icon);
  set("environment", def.environment);
  if (auto it = a.values.find("type"); it != a.values.end()) {
    char* end = nullptr;
    long t = std::strtol(it->second.c_str(), &end, 10);
    if (it->second.empty() || *end || t < 0 || t > 7 || t == kTypeGroup || t == 6) {
      *error = "--type must be 0 to 4 or 7";
      return false;
    }
    def.type = static_cast<uint8_t>(t);
  }
  if (Has(a, "hidden")) def.flags |= kFlagHidden;
  if (Has(a, "shown")) def.flags &= static_cast<uint8_t>(~kFlagHidden);
  if (auto e = CheckProgram(def); e != Error::None) {
    *error = "\"" + def.title.value_or("") + "\": " + std::string(ErrorText(e));
    return false;
  }
  return true;
}

std::vector<uint8_t> Record(const ProgramDefinition& def) {
  std::vector<uint8_t> buf(DetailsSize(def));
  WriteDetails(def, buf);
  return buf;
}

void PrintProgram(const ProgramDefinition& d) {
  auto line = [](const char* name, const std::optional<std::string>& v) {
    if (v) std::cout << "  " << name << ": " << *v << "\n";
  };
  std::cout << d.title.value_or("") << "\n  type: " << int(d.type) << "\n  flags: " << FlagText(d.flags) << "\n";
  line("executable", d.executable);
  line("parameters", d.parameters);
  line("directory", d.directory);
  line("icon", d.icon);
  line("environment", d.environment);
}

class Tool {
 public:
  explicit Tool(ProgramListService& s) : s_(s) {}

  int Run(const std::string& cmd, const std::vector<std::string>& rest) {
    std::string error;
    if (cmd == "groups") return rest.empty() ? Groups() : BadInput("groups takes no arguments");
    if (cmd == "list") return rest.size() <= 1 ? List(rest) : BadInput("list takes at most a group");
    if (cmd == "show") return rest.size() == 2 ? Show(rest[0], rest[1]) : BadInput("show needs GROUP TITLE");
    if (cmd == "add" || cmd == "change") {
      auto a = ParseArgs(rest, kProgramOptions, {"hidden", "shown"}, &error);
      if (!a) return BadInput(error);
      return cmd == "add" ? Add(*a) : Change(*a);
    }
    if (cmd == "remove") return rest.size() == 2 ? Remove(rest[0], rest[1]) : BadInput("remove needs GROUP TITLE");
    if (cmd == "group-create" || cmd == "group-flags") {
      auto a = ParseArgs(rest, {}, {"protected", "hidden", "startup", "run-on-open"}, &error);
      if (!a) return BadInput(error);
      if (a->positional.size() != 1) return BadInput(cmd + " needs one TITLE");
      return cmd == "group-create" ? GroupCreate(a->positional[0], GroupFlags(*a))
                                   : GroupSetFlags(a->positional[0], GroupFlags(*a));
    }
    if (cmd == "group-rename") return rest.size() == 2 ? GroupRename(rest[0], rest[1]) : BadInput("group-rename needs OLD NEW");
    if (cmd == "group-delete") return rest.size() == 1 ? GroupDelete(rest[0]) : BadInput("group-delete needs TITLE");
    if (cmd == "export") return rest.size() <= 1 ? Export(rest) : BadInput("export takes at most a FILE");
    if (cmd == "import") {
      auto a = ParseArgs(rest, {}, {"replace"}, &error);
      if (!a) return BadInput(error);
      if (a->positional.size() != 1) return BadInput("import needs one FILE");
      return Import(a->positional[0], Has(*a, "replace"));
    }
    if (cmd == "sync-desktop" || cmd == "import-desktop") return programs_tool::SyncDesktop(s_, cmd, rest);
    return BadInput("unknown command \"" + cmd + "\"\n" + kUsage);
  }

 private:
  ProgramHandle Group(const std::string& title) {
    ProgramHandle g = s_.FindGroup(title);
    if (g == kNoHandle) std::cerr << "pallaster-programs: no group \"" << title << "\"\n";
    return g;
  }

  int Groups() {
    auto snap = s_.Snapshot();
    if (!snap) return Failed(s_, "reading the list");
    for (const auto& g : *snap) std::cout << g.title << "\t" << FlagText(g.flags) << "\t" << g.programs.size() << "\n";
    return kOk;
  }

  int List(const std::vector<std::string>& rest) {
    auto snap = s_.Snapshot();
    if (!snap) return Failed(s_, "reading the list");
    bool found = false;
    for (const auto& g : *snap) {
      if (!rest.empty() && g.title != rest[0]) continue;
      found = true;
      std::cout << g.title << "\n";
      for (const auto& p : g.programs) {
        std::cout << "  " << p.title.value_or("") << "\t" << p.executable.value_or("") << "\t"
                  << p.parameters.value_or("") << "\n";
      }
    }
    if (!rest.empty() && !found) return BadInput("no group \"" + rest[0] + "\"");
    return kOk;
  }

  int Show(const std::string& group, const std::string& title) {
    ProgramHandle g = Group(group);
    if (!g) return kBadInput;
    ProgramHandle h = s_.FindProgram(g, title);
    if (!h) return BadInput("no program \"" + title + "\" in \"" + group + "\"");
    auto d = s_.Definition(h);
    if (!d) return Failed(s_, "reading \"" + title + "\"");
    PrintProgram(*d);
    return kOk;
  }

  int Add(const Args& a) {
    if (a.positional.size() != 3) return BadInput("add needs GROUP TITLE EXECUTABLE");
    if (a.values.contains("title") || a.values.contains("executable")) return BadInput("add takes the title and executable as arguments");
    ProgramDefinition def;
    def.type = kTypeDefault;
    def.title = a.positional[1];
    def.executable = a.positional[2];
    std::string error;
    if (!ApplyProgramOptions(a, def, &error)) return BadInput(error);
    if (std::string note; !programs_tool::CheckNewProgram(def, a.values.contains("type"), &error, &note)) {
      std::cerr << "pallaster-programs: " << error << "\n";
      return kStoreError;  // refused as the dialog refuses it
    } else if (!note.empty()) {
      std::cerr << "pallaster-programs: " << note << " (added all the same)\n";
    }
    ProgramHandle g = Group(a.positional[0]);
    if (!g) return kBadInput;
    if (s_.AddProgram(Record(def), g) == kNoHandle) return Failed(s_, "adding \"" + *def.title + "\"");
    return kOk;
  }

  int Change(const Args& a) {
    if (a.positional.size() != 2) return BadInput("change needs GROUP TITLE");
    ProgramHandle g = Group(a.positional[0]);
    if (!g) return kBadInput;
    ProgramHandle h = s_.FindProgram(g, a.positional[1]);
    if (!h) return BadInput("no program \"" + a.positional[1] + "\" in \"" + a.positional[0] + "\"");
    auto def = s_.Definition(h);
    if (!def) return Failed(s_, "reading \"" + a.positional[1] + "\"");
    std::string error;
    if (!ApplyProgramOptions(a, *def, &error)) return BadInput(error);
    if (!s_.ChangeProgram(h, Record(*def))) return Failed(s_, "changing \"" + a.positional[1] + "\"");
    return kOk;
  }

  int Remove(const std::string& group, const std::string& title) {
    ProgramHandle g = Group(group);
    if (!g) return kBadInput;
    ProgramHandle h = s_.FindProgram(g, title);
    if (!h) return BadInput("no program \"" + title + "\" in \"" + group + "\"");
    if (!s_.RemoveProgram(h)) return Failed(s_, "removing \"" + title + "\"");
    return kOk;
  }

  int GroupCreate(const std::string& title, uint8_t flags) {
    if (s_.CreateGroup(title, flags) == kNoHandle) return Failed(s_, "creating \"" + title + "\"");
    return kOk;
  }

  int GroupSetFlags(const std::string& title, uint8_t flags) {
    ProgramHandle g = Group(title);
    if (!g) return kBadInput;
    if (!s_.SetFlags(g, flags)) return Failed(s_, "setting the flags of \"" + title + "\"");
    return kOk;
  }

  int GroupRename(const std::string& from, const std::string& to) {
    ProgramHandle g = Group(from);
    if (!g) return kBadInput;
    auto def = s_.Definition(g);
    if (!def) return Failed(s_, "reading \"" + from + "\"");
    def->title = to;
    if (!s_.ChangeProgram(g, Record(*def))) return Failed(s_, "renaming \"" + from + "\"");
    return kOk;
  }

  int GroupDelete(const std::string& title) {
    ProgramHandle g = Group(title);
    if (!g) return kBadInput;
    if (!s_.DestroyGroup(g)) return Failed(s_, "deleting \"" + title + "\"");
    return kOk;
  }

  int Export(const std::vector<std::string>& rest) {
    auto snap = s_.Snapshot();
    if (!snap) return Failed(s_, "reading the list");
    std::string text = programs_tool::ToJson(*snap).dump(2) + "\n";
    if (rest.empty()) {
      std::cout << text;
      return std::cout.flush() ? kOk : kStoreError;
    }
    // Written beside the target and renamed over it, so a failed export leaves no half file.
    std::string tmp = rest[0] + ".tmp";
    {
      std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
      out << text;
      if (!out.flush()) {
        std::remove(tmp.c_str());
        std::cerr << "pallaster-programs: cannot write " << rest[0] << "\n";
        return kStoreError;
      }
    }
    if (std::rename(tmp.c_str(), rest[0].c_str()) != 0) {
      std::remove(tmp.c_str());
      std::cerr << "pallaster-programs: cannot write " << rest[0] << "\n";
      return kStoreError;
    }
    return kOk;
  }

  int Import(const std::string& file, bool replace) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return BadInput("cannot read " + file);
    nlohmann::ordered_json doc = nlohmann::ordered_json::parse(in, nullptr, false);
    if (doc.is_discarded()) return BadInput(file + " is not valid JSON");
    std::string error;
    auto groups = programs_tool::FromJson(doc, &error);
    if (!groups) return BadInput(file + ": " + error);
    if (replace) {
      if (!s_.ReplaceAll(*groups)) return Failed(s_, "replacing the list from " + file);
      return kOk;
    }
    std::string failedAt;
    bool ok = s_.Batch([&] {
      for (const auto& g : *groups) {
        ProgramHandle h = s_.FindGroup(g.title);
        if (h == kNoHandle) h = s_.CreateGroup(g.title, g.flags);
        if (h == kNoHandle) {
          failedAt = "group \"" + g.title + "\"";
          return false;
        }
        for (const auto& p : g.programs) {
          if (s_.AddProgram(Record(p), h) == kNoHandle) {
            failedAt = "\"" + *p.title + "\" in \"" + g.title + "\"";
            return false;
          }
        }
      }
      return true;
    });
    if (!ok) return Failed(s_, "importing " + failedAt + " from " + file + " (nothing was imported)");
    return kOk;
  }

  ProgramListService& s_;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string path;
  if (args.size() >= 2 && args[0] == "--profile") {
    path = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    std::cerr << kUsage;
    return args.empty() ? kBadInput : kOk;
  }
  if (path.empty()) path = profile::DefaultProfilePath();
  if (path.empty()) return BadInput("no profile: set XDG_CONFIG_HOME or HOME, or give --profile FILE");
  auto opened = profile::ProfileStore::Open(path);
  if (!opened.store) {
    std::cerr << "pallaster-programs: " << opened.message << "\n";
    return kStoreError;
  }
  std::string message;
  auto service = ProgramListService::Open(*opened.store, &message);
  if (!service) {
    std::cerr << "pallaster-programs: " << message << "\n";
    return kStoreError;
  }
  Tool tool(*service);
  std::string cmd = args[0];
  args.erase(args.begin());
  return tool.Run(cmd, args);
}
