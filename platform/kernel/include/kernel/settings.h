// The platform's settings: where the drives live, the code page, DOS support, configured modules
// and the programs that text and DOS sessions run in. docs/drives.md and docs/sessions.md
// describe the config file and the environment variables.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace kernel {

struct Settings {
  // Drive letter ('A' to 'Z') to host directory. C: defaults to a per-user directory.
  std::map<char, std::filesystem::path> drives;
  // The drive that is current at start; 0 picks C: when mapped, else the first mapped drive.
  char startDrive = 0;
  // 0 takes the code page from the locale.
  uint16_t codePage = 0;
  // Byte 27 of the global information: 0 when DOS programs are supported, non-zero when not.
  uint8_t dosSupportByte = 0;
  // Names of the modules that exist beyond those the platform registers (for example "RUDIVO").
  std::vector<std::string> modules;
  // Terminal emulator for text programs; empty: x-terminal-emulator, else xterm, from PATH.
  std::string terminal;
  // DOS emulator command for DOS programs and the DOS session; empty: dosbox from PATH.
  std::string dosbox;
  // The command processor; empty: $SHELL, else the user's login shell, else /bin/sh.
  std::string shell;
  // Height of the screen that initial positions refer to (their origin is the lower-left
  // corner); 0 when unknown, which passes sizes but not positions to terminals.
  int screenHeight = 0;
  // Whether a new profile is filled from the desktop's applications at the first start.
  bool importDesktop = true;
};

// Built-in defaults, then the config file, then the environment. Each line of the config file
// that cannot be used is described in `problems` (when given) and otherwise ignored.
Settings LoadSettings(std::vector<std::string>* problems = nullptr);

// Reads settings from a config file's text onto `settings`; answers the problems found.
std::vector<std::string> ApplyConfigText(std::string_view text, Settings& settings);

// Makes `settings` the ones in force and resets the drive state (current drive and the current
// directory of every drive) and the active code page. Called once at start-up, and by tests.
void Configure(const Settings& settings);

// The settings in force; LoadSettings() is applied on first use when Configure was never called.
const Settings& CurrentSettings();

// The user's home folder: $HOME, else the password database's, else /tmp.
std::filesystem::path HomeDirectory();

// The default per-user directory of drive C: ($XDG_DATA_HOME or ~/.local/share)/pallaster/drives/c.
std::filesystem::path DefaultDriveC();

// The config file read by LoadSettings: $PALLASTER_PLATFORM_CONF, else
// ($XDG_CONFIG_HOME or ~/.config)/pallaster/platform.conf.
std::filesystem::path ConfigFilePath();

}  // namespace kernel
