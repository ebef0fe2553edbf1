// Window-system programs run directly; text programs in a terminal emulator; DOS programs in
// DOSBox with the drive map mounted; an empty executable is the user's shell.
#include "commandline.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

#include "executable.h"
#include "kernel/kernel.h"

namespace session::detail {
namespace fs = std::filesystem;
namespace {

using kernel::Code;
using kernel::Error;

enum class Runner { Direct, Terminal, Dos };

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string Shell() {
  const kernel::Settings& s = kernel::CurrentSettings();
  if (!s.shell.empty()) {
    // A shell named without a folder is found along PATH.
    if (s.shell.find('/') == std::string::npos)
      if (fs::path found = FindOnPath(s.shell); !found.empty()) return found.string();
    return s.shell;
  }
  if (const char* sh = std::getenv("SHELL"); sh && *sh == '/') return sh;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_shell && *pw->pw_shell == '/') return pw->pw_shell;
  return "/bin/sh";
}

std::string SingleQuoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

bool StartsWithSwitch(std::string_view text, char letter) {
  return text.size() >= 2 && text[0] == '/' && (text[1] == letter || text[1] == letter - 32) &&
         (text.size() == 2 || text[2] == ' ' || text[2] == '\t');
}

// The command processor: "/c CMD" runs CMD and ends, "/k CMD" runs CMD and stays; anything else
// is handed to the shell as its arguments. The values CMD refers to as "$1", "$2", ... follow it
// as the shell's arguments, so that the shell never reads them as part of a command.
std::vector<std::string> ShellCommand(const std::string& shell, std::string_view parameters,
                                      const std::vector<std::string>& values) {
  std::string_view text = TrimBlanks(parameters);
  if (text.empty()) return {shell};
  std::vector<std::string> argv;
  if (StartsWithSwitch(text, 'c')) {
    argv = {shell, "-c", std::string(TrimBlanks(text.substr(2)))};
  } else if (StartsWithSwitch(text, 'k')) {
    std::string_view command = TrimBlanks(text.substr(2));
    if (command.empty()) return {shell};
    argv = {shell, "-c", std::string(command) + "\nexec " + SingleQuoted(shell)};
  } else {
    argv = {shell};
    for (std::string& a : SplitParameters(parameters)) argv.push_back(std::move(a));
    return argv;
  }
  if (!values.empty()) {
    argv.push_back(shell);  // "$0"
    argv.insert(argv.end(), values.begin(), values.end());
  }
  return argv;
}

// The program's host path: a name without drive or separator is searched in the current
// directory and then along PATH.
Error ResolveProgram(std::string_view executable, fs::path& host, std::string& cause) {
  std::string_view name = TrimBlanks(executable);
  const auto found = name.find_first_of("\\/:") == std::string_view::npos ? kernel::SearchPath(name)
                                                                          : kernel::ErrorOr<std::string>(std::string(name));
  Error e = found.Failure();
  if (found) {
    auto resolved = kernel::ResolvePath(*found);
    if (resolved) {
      host = std::move(*resolved);
      return Error::None;
    }
    e = resolved.Failure();
  }
  cause = CodeCause(e, name);
  return e;
}

// The same, for a program that another program runs: it must be there and not be a directory.
Error Locate(std::string_view executable, fs::path& host, std::string& cause) {
  if (Error e = ResolveProgram(executable, host, cause); !kernel::Ok(e)) return e;
  std::error_code ec;
  const fs::file_status st = fs::status(host, ec);
  if (!fs::exists(st)) {
    cause = Cause(ENOENT, host.string());
    return Error::FileNotFound;
  }
  if (fs::is_directory(st)) {
    cause = Cause(EISDIR, host.string());
    return Error::AccessDenied;
  }
  return Error::None;
}

// How a terminal emulator takes its window title and the program it runs. Debian's
// x-terminal-emulator alternatives, their ".wrapper" scripts among them, take "-T TITLE" and
// "-e PROGRAM ARGUMENTS..." by policy, and so does any terminal not named here; the others name an
// option after which the program and its arguments follow, one each (or they simply follow).
struct TerminalKind {
  std::string_view name;
  std::string_view title;  // the option that sets the title; empty: none
  std::string_view run;    // the option before the program; empty: the program simply follows
  bool xterm;              // takes xterm's options for size, place and state
};
constexpr TerminalKind kTerminals[] = {
    {"xterm", "-T", "-e", true},          {"uxterm", "-T", "-e", true},     {"lxterm", "-T", "-e", true},
    {"koi8rxterm", "-T", "-e", true},     {"gnome-terminal", "--title", "--", false},
    {"xfce4-terminal", "-T", "-x", false}, {"mate-terminal", "-t", "-x", false},
    {"terminator", "-T", "-x", false},    {"konsole", "", "-e", false},     {"alacritty", "-T", "-e", false},
    {"kitty", "-T", "", false},           {"foot", "-T", "", false},
};
constexpr TerminalKind kPolicyTerminal{"", "-T", "-e", false};

const TerminalKind* KindNamed(const std::string& name) {
  for (const TerminalKind& k : kTerminals) {
    // xterm's family also comes as "xterm-dev", "uxterm.sh" and the like.
    if (k.xterm ? name.starts_with(k.name) : name == k.name) return &k;
  }
  return nullptr;
}

// The terminal a name leads to decides: the file its links end at, else the name it was found
// by, else the name configured.
const TerminalKind& KindOf(std::string_view configured, const fs::path& resolved) {
  std::error_code ec;
  const fs::path real = fs::canonical(resolved, ec);
  if (!ec)
    if (const TerminalKind* k = KindNamed(real.filename().string())) return *k;
  if (const TerminalKind* k = KindNamed(resolved.filename().string())) return *k;
  if (const TerminalKind* k = KindNamed(fs::path(configured).filename().string())) return *k;
  return kPolicyTerminal;
}

// The helper that execs its arguments as they are: beside the running executable's folder as
// installed (bin/ and libexec/pallaster/ side by side), else where this build or the install puts it.
fs::path ExecHelper() {
  std::vector<fs::path> places;
  if (fs::path exe = kernel::ExecutableFolder(); !exe.empty())
    places.push_back(exe.parent_path() / "libexec/pallaster/pallaster-exec");
  places.emplace_back(PALLASTER_BUILD_EXEC_HELPER);
  places.emplace_back(PALLASTER_INSTALL_EXEC_HELPER);
  for (const fs::path& p : places)
    if (::access(p.c_str(), X_OK) == 0) return p;
  return {};
}

Error TerminalCommand(const StartRequest& r, bool fullScreen, std::vector<std::string> program,
                         std::vector<std::string>& argv, std::string& cause) {
  std::string configured = kernel::CurrentSettings().terminal;
  fs::path terminal;
  if (!configured.empty()) terminal = FindOnPath(configured);
  else if (terminal = FindOnPath("x-terminal-emulator"); terminal.empty()) terminal = FindOnPath("xterm");
  if (terminal.empty()) {
    cause = Cause(ENOENT, configured.empty() ? "x-terminal-emulator, xterm" : configured, "the terminal");
    return Error::FileNotFound;
  }

  const TerminalKind& kind = KindOf(configured, terminal);
  argv = {terminal.string()};
  if (!r.title.empty() && !kind.title.empty()) argv.insert(argv.end(), {std::string(kind.title), r.title});
  if (kind.xterm) {
    const Position& p = r.position;
    if ((p.flags & kPosSetByHand) && p.cx > 0 && p.cy > 0) {
      // xterm sizes in characters of its default 6 by 13 font and places from the top left.
      std::string geometry = std::to_string(std::max(1, p.cx / 6)) + "x" + std::to_string(std::max(1, p.cy / 13));
      if (int height = kernel::CurrentSettings().screenHeight; height > 0)
        geometry += "+" + std::to_string(std::max(0, int{p.x})) + "+" + std::to_string(std::max(0, height - p.y - p.cy));
      argv.insert(argv.end(), {"-geometry", geometry});
    }
    if (fullScreen) argv.push_back("-fullscreen");
    if (p.flags & kPosMaximized) argv.push_back("-maximized");
    if (p.flags & kPosMinimized) argv.push_back("-iconic");
    if (p.flags & kPosKeepOpen) argv.push_back("-hold");
  }
  if (!kind.run.empty()) argv.emplace_back(kind.run);
  // Given one word after "-e" that it cannot exec, xterm (and terminals like it) hands that word
  // to a shell as a command: a program alone goes through a helper that only execs it.
  if (kind.run == "-e" && program.size() == 1) {
    const fs::path helper = ExecHelper();
    if (helper.empty()) {
      cause = Cause(ENOENT, "pallaster-exec", "the helper that starts a program in a terminal");
      return Error::FileNotFound;
    }
    argv.push_back(helper.string());
  }
  for (std::string& a : program) argv.push_back(std::move(a));
  return Error::None;
}

}  // namespace

fs::path DosEmulator() {
  std::string configured = kernel::CurrentSettings().dosbox;
  return FindOnPath(configured.empty() ? "dosbox" : configured);
}

std::vector<std::string> DosMounts() {
  std::vector<std::string> out;
  for (const auto& [letter, root] : kernel::CurrentSettings().drives) {
    std::error_code ec;
    // A directory whose name holds a double quote cannot be written in a DOSBox command.
    if (!fs::is_directory(root, ec) || root.string().find('"') != std::string::npos) continue;
    out.insert(out.end(), {"-c", "MOUNT " + std::string(1, letter) + " \"" + root.string() + "\""});
  }
  return out;
}

namespace {

// A drive path for DOSBox; a host path outside every drive is reached through drive Y:.
std::string DosPath(const fs::path& host, std::vector<std::string>& mounts) {
  std::string drivePath;
  if (kernel::DrivePathFor(host, drivePath)) return drivePath;
  if (!kernel::CurrentSettings().drives.contains('Y') && host.parent_path().string().find('"') == std::string::npos) {
    mounts.insert(mounts.end(), {"-c", "MOUNT Y \"" + host.parent_path().string() + "\""});
    return "Y:\\" + host.filename().string();
  }
  return host.string();
}

Error DosCommand(const StartRequest& r, std::string_view parameters, const fs::path& directory,
                    std::vector<std::string>& argv, std::string& cause) {
  fs::path dosbox = DosEmulator();
  if (dosbox.empty()) {
    const std::string configured = kernel::CurrentSettings().dosbox;
    cause = Cause(ENOENT, configured.empty() ? "dosbox" : configured, "the DOS emulator");
    return Error::FileNotFound;
  }
  argv = {dosbox.string()};
  if (r.programType == programs::kTypeDosFullScreen) argv.push_back("-fullscreen");
  std::vector<std::string> mounts = DosMounts();
  std::vector<std::string> commands;
  std::string drivePath;
  if (kernel::DrivePathFor(directory, drivePath)) {
    commands.insert(commands.end(), {"-c", drivePath.substr(0, 2), "-c", "CD " + drivePath.substr(2)});
  }
  if (!TrimBlanks(r.executable).empty()) {
    fs::path program;
    if (Error e = Locate(r.executable, program, cause); !kernel::Ok(e)) return e;
    std::string line = DosPath(program, mounts);
    std::string_view params = TrimBlanks(parameters);
    if (!params.empty()) line += " " + std::string(params);
    commands.insert(commands.end(), {"-c", line});
    if (!(r.position.flags & kPosKeepOpen)) commands.insert(commands.end(), {"-c", "EXIT"});
  }
  argv.insert(argv.end(), mounts.begin(), mounts.end());
  argv.insert(argv.end(), commands.begin(), commands.end());
  return Error::None;
}

}  // namespace

Error BuildLaunch(const StartRequest& r, std::string_view parameters, Launch& launch, std::string& cause) {
  launch = {};
  launch.title = r.title;
  // The start-up id goes over whatever the program's own entries or this process say.
  const bool idOk = std::all_of(r.startupId.begin(), r.startupId.end(), [](char ch) { return ch > ' ' && ch < 0x7F; });
  if (!idOk) {
    cause = CodeCause(Error::InvalidParameter, "the start-up id");
    return Error::InvalidParameter;
  }
  const std::string environment =
      r.startupId.empty() ? r.environment : r.environment + "\nDESKTOP_STARTUP_ID=" + r.startupId;
  if (Error e = MergeEnvironment(environment, launch.environment); !kernel::Ok(e)) {
    cause = CodeCause(e, "an environment entry without a name or without \"=\"");
    return e;
  }

  std::string_view directory = TrimBlanks(r.workingDirectory);
  if (!directory.empty()) {
    auto resolved = kernel::ResolvePath(directory);
    if (!resolved) {
      cause = CodeCause(resolved.Failure(), directory, "the working directory");
      return resolved.Failure();
    }
    launch.directory = std::move(*resolved);
    std::error_code ec;
    if (!fs::is_directory(launch.directory, ec)) {
      cause = Cause(ENOENT, launch.directory.string(), "the working directory");
      return Error::PathNotFound;
    }
  }

  bool processor = TrimBlanks(r.executable).empty();
  uint8_t type = r.programType;
  fs::path program;
  if (!processor && type != programs::kTypeDosFullScreen && type != programs::kTypeDosWindowed) {
    if (Error e = Locate(r.executable, program, cause); !kernel::Ok(e)) return e;
  }
  if (type == programs::kTypeDefault) {
    const uint16_t kind = processor ? kernel::kExeWindowCompatible
                                    : kernel::QueryExecutableType(program.string()).ValueOr(kernel::kExeWindowApi);
    if (kind & kernel::kExeDll) {
      cause = Cause(ENOEXEC, program.string(), "a shared library");
      return Error::BadExecutableFormat;
    }
    if (kind & kernel::kExeDos) type = programs::kTypeDosWindowed;
    else if ((kind & 7) == kernel::kExeNotWindowCompatible) type = programs::kTypeFullScreenText;
    else if ((kind & 7) == kernel::kExeWindowCompatible) type = programs::kTypeWindowedText;
    else type = programs::kTypeVantry;
  }

  Runner runner;
  switch (type) {
    case programs::kTypeFullScreenText: case programs::kTypeWindowedText: runner = Runner::Terminal; break;
    case programs::kTypeVantry: runner = processor ? Runner::Terminal : Runner::Direct; break;
    case programs::kTypeDosFullScreen: case programs::kTypeDosWindowed: runner = Runner::Dos; break;
    default:
      cause = Cause(EINVAL, "program type " + std::to_string(type));
      return Error::InvalidParameter;
  }

  if (runner == Runner::Dos) {
    // DOS programs see drives only: without a working directory they start in the current one.
    if (directory.empty()) launch.directory = kernel::CurrentHostDirectory();
    StartRequest dos = r;
    dos.programType = type;
    return DosCommand(dos, parameters, launch.directory, launch.argv, cause);
  }
  // A Linux program without a working directory starts in the user's home, as from a desktop.
  if (directory.empty()) launch.directory = kernel::HomeDirectory();

  // Whatever runs the program, it must be able to: nothing is started for one that cannot be.
  std::vector<std::string> command;
  if (processor) {
    const std::string shell = Shell();
    if (Error e = CheckExecutable(shell, cause, "the command processor"); !kernel::Ok(e)) return e;
    command = ShellCommand(shell, parameters, r.commandValues);
  } else {
    if (Error e = CheckExecutable(program, cause); !kernel::Ok(e)) return e;
    command = {program.string()};
    for (std::string& a : SplitParameters(parameters)) command.push_back(std::move(a));
  }
  if (runner == Runner::Direct) {
    launch.argv = std::move(command);
    return Error::None;
  }
  launch.role = "the terminal";
  return TerminalCommand(r, type == programs::kTypeFullScreenText, std::move(command), launch.argv, cause);
}

}  // namespace session::detail
