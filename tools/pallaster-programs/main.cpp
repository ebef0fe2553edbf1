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
#include "command_line.h"
#include "desktop_sync.h"
#include "field_checks.h"
#include "json_io.h"
#include "listing.h"
#include "terminal_text.h"
#include "programs/programs.h"

namespace {

using namespace programs;
using programs_tool::Escaped;

constexpr int kOk = 0, kStoreError = 1, kBadInput = 2;

// Messages quote titles and paths from the list and from the command line: escaped, they cannot
// reach the terminal as escape sequences.
int BadInput(const std::string& message) {
  std::cerr << "pallaster-programs: " << Escaped(message) << "\n";
  return kBadInput;
}

// A command line that cannot be understood: the message, then the hint at --help.
int BadUsage(const std::string& message) {
  BadInput(message);
  std::cerr << programs_tool::kUsageHint << "\n";
  return kBadInput;
}

// Only StoreFailed counts as trouble with the profile and gives 1; other errors are put down to
// what the user asked for and give 2.
int Failed(Error e, const std::string& what) {
  std::cerr << "pallaster-programs: " << Escaped(what) << ": " << ErrorText(e) << "\n";
  return e == Error::StoreFailed ? kStoreError : kBadInput;
}

// A command's arguments after ParseArgs has sorted them. Option names are kept without their
// leading dashes, so look them up as "title", not "--title".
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
    // Only a leading "--" makes an option, so "-x" is positional. A bare "--" has an empty name,
    // which is in neither list, and is refused as unrecognized.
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
      // A repeated value is an error, so that neither one is dropped without a word. Repeated
      // switches do no harm, as Has only asks whether one is there.
      if (a.values.contains(name)) {
        *error = s + " given twice";
        return std::nullopt;
      }
      // ++i takes the value out of the loop's path. It is used as it stands, even when it starts
      // with dashes: "--parameters --help" stores "--help" under "parameters".
      a.values[name] = in[++i];
    } else if (std::find(switches.begin(), switches.end(), name) != switches.end()) {
      a.switches.push_back(name);
    } else {
      *error = programs_tool::Unrecognized(s);
      return std::nullopt;
    }
  }
  return a;
}

bool Has(const Args& a, const char* sw) { return std::find(a.switches.begin(), a.switches.end(), sw) != a.switches.end(); }

// Builds the byte from 0, not from a group's present flags. group-flags with just --hidden
// therefore passes kFlagHidden alone, and with no switch it passes 0.
uint8_t GroupFlags(const Args& a) {
  uint8_t f = 0;
  if (Has(a, "protected")) f |= kFlagProtected;
  if (Has(a, "hidden")) f |= kFlagHidden;
  if (Has(a, "startup")) f |= kFlagOpenAtStartup;
  if (Has(a, "run-on-open")) f |= kFlagRunOnOpen;
  return f;
}

// Shared by add and change. Add refuses "title" and "executable" itself, because it takes both as
// positional arguments.
const std::vector<std::string> kProgramOptions = {"parameters", "directory", "icon", "environment", "type",
                                                  "title", "executable"};

// Applies program options to a definition; false with a message for a bad value.
bool ApplyProgramOptions(const Args& a, ProgramDefinition& def, std::string* error) {
  // Writes a field only when its option was given, which lets change keep the stored value of the
  // others. An option with an empty value sets an empty text; it does not make the field absent.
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
    // For "3x" strtol stops at the x, so *end is not 0. An empty text would pass that test and
    // read as 0, hence the check of its own. A number too big for a long is clamped by strtol and
    // fails t > 7. The group type is refused because groups have their own commands.
    if (it->second.empty() || *end || t < 0 || t > 7 || t == kTypeGroup || t == 6) {
      *error = "--type must be 0 to 4 or 7";
      return false;
    }
    def.type = static_cast<uint8_t>(t);
  }
  // With neither switch the flag stays as it was. With both, --shown wins because it is applied
  // last. The cast brings the complement, which is computed as an int, back to eight bits.
  if (Has(a, "hidden")) def.flags |= kFlagHidden;
  if (Has(a, "shown")) def.flags &= static_cast<uint8_t>(~kFlagHidden);
  // The checks look at the finished definition, not just at the options given, so change also
  // fails on a stored field that does not pass, even if the command line left it alone.
  if (auto problem = programs_tool::ProgramProblem(def)) {
    *error = "\"" + def.title.value_or("") + "\": " + *problem;
    return false;
  }
  if (auto e = CheckProgram(def); e != Error::None) {
    *error = "\"" + def.title.value_or("") + "\": " + std::string(ErrorText(e));
    return false;
  }
  return true;
}

// Packs a definition into the byte record that AddProgram and ChangeProgram take. The buffer is
// sized from the same definition that is then written, so def must not change between the two
// calls.
std::vector<uint8_t> Record(const ProgramDefinition& def) {
  std::vector<uint8_t> buf(DetailsSize(def));
  WriteDetails(def, buf);
  return buf;
}

// Carries out one command on the program list; Run picks the method, and the method's result
// becomes the exit status. It keeps a reference to the service, which must outlive it.
class Tool {
 public:
  explicit Tool(ProgramListService& s) : s_(s) {}

  int Run(const std::string& cmd, const std::vector<std::string>& rest) {
    std::string error;
    if (cmd == "groups" || cmd == "list" || cmd == "show") return Listing(cmd, rest);
    if (cmd == "add" || cmd == "change") {
      auto a = ParseArgs(rest, kProgramOptions, {"hidden", "shown"}, &error);
      if (!a) return BadUsage(error);
      return cmd == "add" ? Add(*a) : Change(*a);
    }
    // remove, group-rename and group-delete use their words unparsed, so a title that starts with
    // "--" can be given to them. The commands that go through ParseArgs would take such a word for
    // an option.
    if (cmd == "remove") return rest.size() == 2 ? Remove(rest[0], rest[1]) : BadInput("remove needs GROUP TITLE");
    if (cmd == "group-create" || cmd == "group-flags") {
      auto a = ParseArgs(rest, {}, {"protected", "hidden", "startup", "run-on-open"}, &error);
      if (!a) return BadUsage(error);
      if (a->positional.size() != 1) return BadInput(cmd + " needs one TITLE");
      return cmd == "group-create" ? GroupCreate(a->positional[0], GroupFlags(*a))
                                   : GroupSetFlags(a->positional[0], GroupFlags(*a));
    }
    if (cmd == "group-rename") return rest.size() == 2 ? GroupRename(rest[0], rest[1]) : BadInput("group-rename needs OLD NEW");
    if (cmd == "group-delete") return rest.size() == 1 ? GroupDelete(rest[0]) : BadInput("group-delete needs TITLE");
    if (cmd == "export") return rest.size() <= 1 ? Export(rest) : BadInput("export takes at most a FILE");
    if (cmd == "import") {
      auto a = ParseArgs(rest, {}, {"replace"}, &error);
      if (!a) return BadUsage(error);
      if (a->positional.size() != 1) return BadInput("import needs one FILE");
      return Import(a->positional[0], Has(*a, "replace"));
    }
    if (cmd == "sync-desktop" || cmd == "import-desktop") return programs_tool::SyncDesktop(s_, cmd, rest);
    return BadUsage("unknown command \"" + cmd + "\"");
  }

 private:
  // Prints the message for a missing group itself, so callers just return kBadInput. They must
  // test the handle before using it.
  ProgramHandle Group(const std::string& title) {
    ProgramHandle g = s_.FindGroup(title);
    if (g == kNoHandle) std::cerr << "pallaster-programs: no group " << programs_tool::Quoted(title) << "\n";
    return g;
  }

  // groups, list [GROUP] and show GROUP TITLE, each with --json for scripts.
  int Listing(const std::string& cmd, const std::vector<std::string>& rest) {
    std::string error;
    auto a = ParseArgs(rest, {}, {"json"}, &error);
    if (!a) return BadUsage(error);
    const bool json = Has(*a, "json");
    const std::vector<std::string>& names = a->positional;
    if (cmd == "show") {
      if (names.size() != 2) return BadInput("show needs GROUP TITLE");
      ProgramHandle g = Group(names[0]);
      if (!g) return kBadInput;
      ProgramHandle h = s_.FindProgram(g, names[1]);
      if (!h) return BadInput("no program \"" + names[1] + "\" in \"" + names[0] + "\"");
      auto d = s_.Definition(h);
      if (!d) return Failed(d.Failure(), "reading \"" + names[1] + "\"");
      programs_tool::PrintProgram(std::cout, *d, json);
      return kOk;
    }
    if (cmd == "groups" && !names.empty()) return BadInput("groups takes no arguments");
    // groups with a name has already returned above, so this can speak of list alone.
    if (names.size() > 1) return BadInput("list takes at most a group");
    auto snap = s_.Snapshot();
    if (!snap) return Failed(snap.Failure(), "reading the list");
    if (cmd == "groups") {
      programs_tool::PrintGroups(std::cout, *snap, json);
      return kOk;
    }
    // Holds pointers into *snap, so the snapshot must stay alive and unchanged until PrintPrograms
    // is done. Without a name an empty list is a normal result; with one, finding nothing is an
    // error.
    std::vector<const GroupContent*> shown;
    for (const auto& g : *snap)
      if (names.empty() || g.title == names[0]) shown.push_back(&g);
    if (!names.empty() && shown.empty()) return BadInput("no group \"" + names[0] + "\"");
    programs_tool::PrintPrograms(std::cout, shown, json);
    return kOk;
  }

  int Add(const Args& a) {
    if (a.positional.size() != 3) return BadInput("add needs GROUP TITLE EXECUTABLE");
    if (a.values.contains("title") || a.values.contains("executable")) return BadInput("add takes the title and executable as arguments");
    ProgramDefinition def;
    // Set before the options are applied, so that --type can replace it.
    def.type = kTypeDefault;
    def.title = a.positional[1];
    def.executable = a.positional[2];
    std::string error;
    if (!ApplyProgramOptions(a, def, &error)) return BadInput(error);
    // CheckNewProgram is told whether the user chose the type. A false result refuses the program
    // with error; a true one may still leave a note, which is shown as a warning while the program
    // is added.
    if (std::string note; !programs_tool::CheckNewProgram(def, a.values.contains("type"), &error, &note)) {
      std::cerr << "pallaster-programs: " << error << "\n";
      return kStoreError;  // refused as the dialog refuses it
    } else if (!note.empty()) {
      std::cerr << "pallaster-programs: " << note << " (added all the same)\n";
    }
    // The group is looked up after the program has passed its checks, so a bad program is reported
    // even when the group does not exist either.
    ProgramHandle g = Group(a.positional[0]);
    if (!g) return kBadInput;
    if (auto added = s_.AddProgram(Record(def), g); !added) return Failed(added.Failure(), "adding \"" + *def.title + "\"");
    return kOk;
  }

  // Reads the stored definition, lays the given options over it and writes the whole record back,
  // so fields without an option survive. With --title this renames the program; the messages still
  // use the old title, which the user typed.
  int Change(const Args& a) {
    if (a.positional.size() != 2) return BadInput("change needs GROUP TITLE");
    ProgramHandle g = Group(a.positional[0]);
    if (!g) return kBadInput;
    ProgramHandle h = s_.FindProgram(g, a.positional[1]);
    if (!h) return BadInput("no program \"" + a.positional[1] + "\" in \"" + a.positional[0] + "\"");
    auto def = s_.Definition(h);
    if (!def) return Failed(def.Failure(), "reading \"" + a.positional[1] + "\"");
    std::string error;
    if (!ApplyProgramOptions(a, *def, &error)) return BadInput(error);
    if (auto changed = s_.ChangeProgram(h, Record(*def)); !changed)
      return Failed(changed.Failure(), "changing \"" + a.positional[1] + "\"");
    return kOk;
  }

  int Remove(const std::string& group, const std::string& title) {
    ProgramHandle g = Group(group);
    if (!g) return kBadInput;
    ProgramHandle h = s_.FindProgram(g, title);
    if (!h) return BadInput("no program \"" + title + "\" in \"" + group + "\"");
    if (auto removed = s_.RemoveProgram(h); !removed) return Failed(removed.Failure(), "removing \"" + title + "\"");
    return kOk;
  }

  int GroupCreate(const std::string& title, uint8_t flags) {
    if (auto created = s_.CreateGroup(title, flags); !created) return Failed(created.Failure(), "creating \"" + title + "\"");
    return kOk;
  }

  int GroupSetFlags(const std::string& title, uint8_t flags) {
    ProgramHandle g = Group(title);
    if (!g) return kBadInput;
    if (auto set = s_.SetFlags(g, flags); !set) return Failed(set.Failure(), "setting the flags of \"" + title + "\"");
    return kOk;
  }

  // A group is renamed through the same calls as a program. Its definition is read first so that
  // the rest of it goes back unchanged with the new title.
  int GroupRename(const std::string& from, const std::string& to) {
    ProgramHandle g = Group(from);
    if (!g) return kBadInput;
    auto def = s_.Definition(g);
    if (!def) return Failed(def.Failure(), "reading \"" + from + "\"");
    def->title = to;
    if (auto renamed = s_.ChangeProgram(g, Record(*def)); !renamed) return Failed(renamed.Failure(), "renaming \"" + from + "\"");
    return kOk;
  }

  int GroupDelete(const std::string& title) {
    ProgramHandle g = Group(title);
    if (!g) return kBadInput;
    if (auto deleted = s_.DestroyGroup(g); !deleted) return Failed(deleted.Failure(), "deleting \"" + title + "\"");
    return kOk;
  }

  // rest holds at most one name, as Run has checked. The list is read before a file is opened, so
  // a failed read leaves the target and its .tmp neighbour untouched.
  int Export(const std::vector<std::string>& rest) {
    auto snap = s_.Snapshot();
    if (!snap) return Failed(snap.Failure(), "reading the list");
    const nlohmann::ordered_json doc = programs_tool::ToJson(*snap);
    if (rest.empty()) {
      // On standard output, which may be a terminal: plain ASCII, the same document.
      std::cout << doc.dump(2, ' ', true) << "\n";
      // The flush pushes buffered text out, so a failed write shows up here and not after the
      // status has been decided.
      return std::cout.flush() ? kOk : kStoreError;
    }
    const std::string text = doc.dump(2) + "\n";
    // Written beside the target and renamed over it, so a failed export leaves no half file.
    std::string tmp = rest[0] + ".tmp";
    {
      // This one test after the flush covers a failed open as well as a failed write, since both
      // leave the stream in a failed state. The enclosing block closes the file before it is
      // renamed.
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

  // Reads, parses and checks the whole file before the service is asked for anything, so bad input
  // cannot leave the list half changed.
  int Import(const std::string& file, bool replace) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return BadInput("cannot read " + file);
    // The last argument turns parse exceptions off; a syntax error gives a discarded value
    // instead, which must be tested before doc is used.
    nlohmann::ordered_json doc = nlohmann::ordered_json::parse(in, nullptr, false);
    if (doc.is_discarded()) return BadInput(file + " is not valid JSON");
    std::string error;
    auto groups = programs_tool::FromJson(doc, &error);
    if (!groups) return BadInput(file + ": " + error);
    if (replace) {
      if (auto replaced = s_.ReplaceAll(*groups); !replaced) return Failed(replaced.Failure(), "replacing the list from " + file);
      return kOk;
    }
    std::string failedAt;
    // The lambda returns the first failure, which ends both loops and gives Batch the error. It
    // notes the place in failedAt just before, because the error itself does not say which group
    // or program it was about.
    auto imported = s_.Batch([&]() -> ErrorOr<void> {
      for (const auto& g : *groups) {
        // Held as an ErrorOr so that it can take either the found handle or CreateGroup's failure.
        // *h is valid on the next line because FindGroup's plain handle has just been stored. A
        // group that exists keeps its own flags: g.flags is used only when the group is created.
        ErrorOr<ProgramHandle> h = s_.FindGroup(g.title);
        if (*h == kNoHandle) h = s_.CreateGroup(g.title, g.flags);
        if (!h) {
          failedAt = "group \"" + g.title + "\"";
          return h.Failure();
        }
        for (const auto& p : g.programs) {
          if (auto added = s_.AddProgram(Record(p), *h); !added) {
            failedAt = "\"" + *p.title + "\" in \"" + g.title + "\"";
            return added.Failure();
          }
        }
      }
      return {};
    });
    if (!imported) return Failed(imported.Failure(), "importing " + failedAt + " from " + file + " (nothing was imported)");
    return kOk;
  }

  ProgramListService& s_;
};

}  // namespace

// Help, version and a bad command line are answered before a profile is opened, so they work
// without one. For a command, the profile store is opened first, then the program list in it, and
// Tool runs last; a failure in either opening step gives status 1.
int main(int argc, char** argv) {
  using programs_tool::CommandLine;
  const CommandLine line = programs_tool::ParseCommandLine({argv + 1, argv + argc});
  switch (line.action) {
    case CommandLine::Action::Help:
      std::cout << programs_tool::UsageText(profile::DefaultProfilePath());
      return kOk;
    case CommandLine::Action::Version:
      std::cout << programs_tool::VersionText();
      return kOk;
    case CommandLine::Action::Bad:
      return BadUsage(line.error);
    case CommandLine::Action::Run:
      break;
  }
  std::string path = line.profile;
  std::vector<std::string> args = line.command;
  // --profile wins over the default path. The default can be empty too, hence the second test.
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
  // Relies on Action::Run coming with at least the command's name in line.command. The name is
  // taken off, so Tool sees just the arguments.
  std::string cmd = args[0];
  args.erase(args.begin());
  return tool.Run(cmd, args);
}
