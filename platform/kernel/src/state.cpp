/*
 * Keeps the one process-wide KernelState and fills it from a Settings value, under the state's
 * mutex. Configure does so with the settings it is given; otherwise the first CurrentSettings call
 * loads them. Both end in Reset, which also derives the current drive and the code page, the
 * latter from the locale variables if the settings name none.
 */
#include "state.h"

#include <cstdlib>

#include "kernel/codepage.h"

namespace kernel::detail {
namespace {

void Reset(KernelState& state, const Settings& settings) {
  state.settings = settings;
  state.configured = true;
  auto c = settings.drives.find('C');
  state.driveCIsDefault = c != settings.drives.end() && c->second == DefaultDriveC();
  // Reconfiguring forgets each drive's current directory and any host directory.
  state.drives = DriveState{};
  char start = settings.startDrive;
  if (start == 0 || !settings.drives.contains(start)) {
    // An unset or unmapped start drive falls back to C, then to the lowest mapped letter: with
    // only D and F mapped, a start drive of E becomes D. With no drives at all it is C.
    start = settings.drives.contains('C') ? 'C' : (settings.drives.empty() ? 'C' : settings.drives.begin()->first);
  }
  // Drives are numbered from 1 for A, so C gives 3.
  state.drives.current = start - 'A' + 1;
  state.codePage = settings.codePage != 0 ? settings.codePage : CodePageFromLocale();
}

}  // namespace

KernelState& State() {
  static KernelState& state = *new KernelState;
  return state;
}

void EnsureConfigured(KernelState& state) {
  // LoadSettings runs with the mutex held, and that mutex is not recursive, so nothing it calls
  // may use CurrentSettings or Configure.
  if (!state.configured) Reset(state, LoadSettings());
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

// The first variable that is not empty wins; an empty one counts as unset.
std::string LocaleName() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    if (const char* v = std::getenv(name); v && *v) return v;
  }
  return "C";
}

uint16_t CodePageFromLocale() {
  std::string name = UpperAscii(LocaleName());
  size_t dot = name.find('.');
  // Takes the part between the dot and an optional '@' modifier. "en_US.utf-8" gives "UTF-8",
  // which the erasures below turn into "UTF8". Without an '@' the count is too large and substr
  // stops at the end.
  std::string set = dot == std::string::npos ? "" : name.substr(dot + 1, name.find('@', dot) - dot - 1);
  std::erase(set, '-');
  std::erase(set, '_');
  if (set == "UTF8") return kCodePageUtf8;
  if (set == "CP437" || set == "IBM437") return kCodePage437;
  if (set == "CP850" || set == "IBM850") return kCodePage850;
  if (set == "CP932" || set == "SJIS" || set == "SHIFTJIS" || set == "IBM943") return kCodePage932;
  // Reached for a locale without a character set, such as "C", and for sets not listed above.
  return kCodePage850;
}

}  // namespace kernel::detail

namespace kernel {

void Configure(const Settings& settings) {
  detail::KernelState& state = detail::State();
  std::lock_guard lock(state.mutex);
  detail::Reset(state, settings);
}

const Settings& CurrentSettings() {
  detail::KernelState& state = detail::State();
  std::lock_guard lock(state.mutex);
  detail::EnsureConfigured(state);
  return state.settings;
}

}  // namespace kernel
