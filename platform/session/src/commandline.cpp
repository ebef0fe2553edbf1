// Window-system programs run directly; text programs in a terminal emulator; DOS programs in
// DOSBox with the drive map mounted; an empty executable is the user's shell.
#include "commandline.h"

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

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
  if (!s.shell.empty()) return s.shell;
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
// is handed to the shell as its arguments.
std::vector<std::string> ShellCommand(std::string_view parameters) {
  std::string shell = Shell();
  std::string_view text = TrimBlanks(parameters);
  if (text.empty()) return {shell};
  if (StartsWithSwitch(text, 'c')) return {shell, "-c", std::string(TrimBlanks(text.substr(2)))};
  if (StartsWithSwitch(text, 'k')) {
    std::string_view command = TrimBlanks(text.substr(2));
    if (command.empty()) return {shell};
    return {shell, "-c", std::string(command) + "\nexec " + SingleQuoted(shell)};
  }
  std::vector<std::string> argv{shell};
  for (std::string& a : SplitParameters(parameters)) argv.push_back(std::move(a));
  return argv;
}

// The program's host path: a name without drive or separator is searched in the current
// directory and then along PATH.
uint16_t ResolveProgram(std::string_view executable, fs::path& host) {
  std::string_view name = TrimBlanks(executable);
  std::string found(name);
  if (name.find_first_of("\\/:") == std::string_view::npos) {
    if (Error e = kernel::SearchPath(name, found); !kernel::Ok(e)) return Code(e);
  }
  if (Error e = kernel::ResolvePath(found, host); !kernel::Ok(e)) return Code(e);
  return 0;
}

// The same, for a program that another program runs: it must be there and not be a directory.
uint16_t Locate(std::string_view executable, fs::path& host) {
  if (uint16_t e = ResolveProgram(executable, host)) return e;
  std::error_code ec;
  const fs::file_status st = fs::status(host, ec);
  if (!fs::exists(st)) return Code(Error::FileNotFound);
  if (fs::is_directory(st)) return Code(Error::AccessDenied);
  return 0;
}

bool IsXtermLike(std::string_view configured, const fs::path& resolved) {
  auto xterm = [](const std::string& name) {
    return name.starts_with("xterm") || name.starts_with("uxterm") || name.starts_with("lxterm") ||
           name.starts_with("koi8rxterm");
  };
  std::error_code ec;
  fs::path real = fs::canonical(resolved, ec);
  return xterm(fs::path(configured).filename().string()) || xterm(resolved.filename().string()) ||
         (!ec && xterm(real.filename().string()));
}

uint16_t TerminalCommand(const StartRequest& r, bool fullScreen, std::vector<std::string> program,
                         std::vector<std::string>& argv) {
  std::string configured = kernel::CurrentSettings().terminal;
  fs::path terminal;
  if (!configured.empty()) terminal = FindOnPath(configured);
  else if (terminal = FindOnPath("x-terminal-emulator"); terminal.empty()) terminal = FindOnPath("xterm");
  if (terminal.empty()) return Code(Error::FileNotFound);

  argv = {terminal.string()};
  if (!r.title.empty()) argv.insert(argv.end(), {"-T", r.title});
  if (IsXtermLike(configured, terminal)) {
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
  argv.push_back("-e");
  for (std::string& a : program) argv.push_back(std::move(a));
  return 0;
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

uint16_t DosCommand(const StartRequest& r, std::string_view parameters, const fs::path& directory,
                    std::vector<std::string>& argv) {
  fs::path dosbox = DosEmulator();
  if (dosbox.empty()) return Code(Error::FileNotFound);
  argv = {dosbox.string()};
  if (r.programType == kTypeDosFullScreen) argv.push_back("-fullscreen");
  std::vector<std::string> mounts = DosMounts();
  std::vector<std::string> commands;
  std::string drivePath;
  if (kernel::DrivePathFor(directory, drivePath)) {
    commands.insert(commands.end(), {"-c", drivePath.substr(0, 2), "-c", "CD " + drivePath.substr(2)});
  }
  if (!TrimBlanks(r.executable).empty()) {
    fs::path program;
    if (uint16_t e = Locate(r.executable, program)) return e;
    std::string line = DosPath(program, mounts);
    std::string_view params = TrimBlanks(parameters);
    if (!params.empty()) line += " " + std::string(params);
    commands.insert(commands.end(), {"-c", line});
    if (!(r.position.flags & kPosKeepOpen)) commands.insert(commands.end(), {"-c", "EXIT"});
  }
  argv.insert(argv.end(), mounts.begin(), mounts.end());
  argv.insert(argv.end(), commands.begin(), commands.end());
  return 0;
}

}  // namespace

uint16_t BuildLaunch(const StartRequest& r, std::string_view parameters, Launch& launch) {
  launch = {};
  launch.title = r.title;
  if (uint16_t e = MergeEnvironment(r.environment, launch.environment)) return e;

  std::string_view directory = TrimBlanks(r.workingDirectory);
  if (directory.empty()) {
    launch.directory = kernel::CurrentHostDirectory();
  } else {
    if (Error e = kernel::ResolvePath(directory, launch.directory); !kernel::Ok(e)) return Code(e);
    std::error_code ec;
    if (!fs::is_directory(launch.directory, ec)) return Code(Error::PathNotFound);
  }

  bool processor = TrimBlanks(r.executable).empty();
  uint8_t type = r.programType;
  fs::path program;
  if (!processor && type != kTypeDosFullScreen && type != kTypeDosWindowed) {
    // A window-system program is exec'd itself, and the exec tells a missing program (2) and a
    // directory (5) apart as the checks would; that saves a stat on every start.
    if (uint16_t e = type == kTypeWindowSystem ? ResolveProgram(r.executable, program) : Locate(r.executable, program))
      return e;
  }
  if (type == kTypeDefault) {
    uint16_t kind = kernel::kExeWindowApi;
    if (processor) kind = kernel::kExeWindowCompatible;
    else if (!kernel::Ok(kernel::QueryExecutableType(program.string(), kind))) kind = kernel::kExeWindowApi;
    if (kind & kernel::kExeDll) return Code(Error::BadExecutableFormat);
    if (kind & kernel::kExeDos) type = kTypeDosWindowed;
    else if ((kind & 7) == kernel::kExeNotWindowCompatible) type = kTypeFullScreen;
    else if ((kind & 7) == kernel::kExeWindowCompatible) type = kTypeWindowed;
    else type = kTypeWindowSystem;
  }

  Runner runner;
  switch (type) {
    case kTypeFullScreen: case kTypeWindowed: runner = Runner::Terminal; break;
    case kTypeWindowSystem: runner = processor ? Runner::Terminal : Runner::Direct; break;
    case kTypeDosFullScreen: case kTypeDosWindowed: runner = Runner::Dos; break;
    default: return Code(Error::InvalidParameter);
  }

  if (runner == Runner::Dos) {
    StartRequest dos = r;
    dos.programType = type;
    return DosCommand(dos, parameters, launch.directory, launch.argv);
  }
  std::vector<std::string> command;
  if (processor) {
    command = ShellCommand(parameters);
  } else {
    command = {program.string()};
    for (std::string& a : SplitParameters(parameters)) command.push_back(std::move(a));
  }
  if (runner == Runner::Direct) {
    launch.argv = std::move(command);
    return 0;
  }
  return TerminalCommand(r, type == kTypeFullScreen, std::move(command), launch.argv);
}

}  // namespace session::detail
