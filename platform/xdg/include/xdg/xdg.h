// The desktop's applications and icon themes: freedesktop Desktop Entry files read for a launcher
// (localised by the user's locale, filtered for the current desktop, shadowed by desktop-file id
// across the XDG data directories), their Exec lines expanded into argument vectors, and icon
// names looked up in the user's icon theme. Nothing here knows the program list; the program list
// turns what is found here into its definitions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace xdg {

// ---- Where things are ---------------------------------------------------------------------
// $XDG_DATA_HOME (default ~/.local/share) followed by $XDG_DATA_DIRS (default
// /usr/local/share:/usr/share), in that order of precedence.
std::vector<std::filesystem::path> DataDirs();
// Each data directory's "applications" folder, in the same order.
std::vector<std::filesystem::path> ApplicationDirs();
// $XDG_CONFIG_HOME (default ~/.config); empty when neither it nor HOME is set.
std::filesystem::path ConfigHome();
// A program name without a slash searched along $PATH; a name with a slash as it stands when it
// is an executable file. None when not found.
std::optional<std::string> FindProgram(std::string_view name);

// ---- Locale ---------------------------------------------------------------------------------
// The locale suffixes to try for a localised key, best first, from LC_ALL, LC_MESSAGES or LANG
// (the first set) and the LANGUAGE list: each name lang_COUNTRY.ENCODING@MODIFIER gives
// lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER, lang (the encoding never counts). Empty for
// the C and POSIX locales, which take the unlocalised keys.
std::vector<std::string> LocaleNames();
// The suffixes one locale name gives, in the order above.
std::vector<std::string> LocaleVariants(std::string_view name);
// $XDG_CURRENT_DESKTOP split at colons.
std::vector<std::string> CurrentDesktops();

// ---- Desktop Entry files --------------------------------------------------------------------
struct DesktopAction {
  std::string id;    // the name after "Desktop Action "
  std::string name;  // localised
  std::string exec;  // as written (string escapes undone, Exec quoting not yet)
  std::string icon;
};

struct DesktopEntry {
  std::string type;
  std::string name, genericName, comment;  // localised
  std::vector<std::string> keywords;       // localised
  std::string exec, tryExec, path, icon;
  std::vector<std::string> categories, onlyShowIn, notShowIn;
  bool terminal = false, noDisplay = false, hidden = false;
  std::vector<DesktopAction> actions;  // in the order of the Actions key; actions without a group left out
};

// Reads a Desktop Entry file's text. Localised keys are taken by the given locale suffixes (best
// first). None (with the reason) when the text has no [Desktop Entry] group or a line that is
// neither a comment, a group header nor a key.
std::optional<DesktopEntry> ParseDesktopEntry(std::string_view text, const std::vector<std::string>& locales,
                                              std::string* error);

// Whether an entry is for the current desktop: OnlyShowIn names one of the desktops (when given),
// and NotShowIn names none of them.
bool ShownIn(const DesktopEntry& entry, const std::vector<std::string>& desktops);

// An Exec line as the arguments it means. The field codes %f %F %u %U (at most one of them) are
// where the files go: filesWord is the argument that holds them and filesAt the byte where they
// are inserted; a code that stands alone as an argument leaves an empty argument there. %i gives
// "--icon" and the icon (nothing without an icon), %c the name, %k the file's location, %% a
// percent sign; the deprecated codes give nothing.
struct Command {
  std::vector<std::string> argv;
  int filesWord = -1;
  size_t filesAt = 0;
};
struct ExecContext {
  std::string_view name, icon, location;
};
// None (with the reason) for an unclosed quote, an unknown field code, a field code inside quotes,
// two file codes, or no program.
std::optional<Command> ExpandExec(std::string_view exec, const ExecContext& context, std::string* error);

// ---- The applications -----------------------------------------------------------------------
// One application found, or one of its actions.
struct Application {
  std::string id;                 // the desktop-file id ("org.gnome.gedit.desktop")
  std::string action;             // empty for the application itself
  std::filesystem::path file;     // the file it came from
  std::string name;               // the title: Name, or "Name – Action" for an action
  std::string genericName, comment;
  std::vector<std::string> keywords, categories;
  Command command;
  std::string path, icon;  // working directory; Icon as written (a name or an absolute file)
  bool terminal = false;
};

struct ApplicationScan {
  std::vector<Application> applications;  // in the order found
  std::vector<std::string> skipped;       // one line per file or action left out, with the reason
  size_t files = 0;                       // .desktop files looked at (shadowed ones not counted)
};

struct ScanOptions {
  std::vector<std::string> locales = LocaleNames();
  std::vector<std::string> desktops = CurrentDesktops();
};

// Reads every .desktop file under each folder (recursively, in name order). The desktop-file id
// is the path below the folder with '/' turned into '-'; an id found in an earlier folder hides
// the same id in later ones, also when the earlier entry is hidden. Left out, with a reason: not
// an application, Hidden, NoDisplay, not shown in the current desktop, TryExec not found, no Name
// or Exec, an Exec that cannot be read.
ApplicationScan ScanApplications(const std::vector<std::filesystem::path>& folders, const ScanOptions& options);

// ---- Icon themes ----------------------------------------------------------------------------
// The icon file formats: PNG (which the graphics layer reads), SVG and XPM (read here), in the
// order a lookup prefers them when one folder holds an icon in several.
inline const std::vector<std::string> kIconExtensions = {".png", ".svg", ".xpm"};

// The icon file for an icon name in the user's theme (the themes it inherits from, hicolor, then
// the pixmaps folders), the image nearest to size x scale pixels; an absolute path as it stands
// when the file exists. Only files whose extension is among `extensions` (of kIconExtensions) are
// taken; where one folder holds the name in several, the first of `extensions`. Empty when none is
// found. The theme folders are read once per process into an index; a theme folder whose time
// stamp changed is read again.
std::string FindIcon(std::string_view name, int size, int scale, const std::vector<std::string>& extensions);
// The theme the user chose: Net/IconThemeName from the XSETTINGS manager when the caller found
// one (SetXSettingsTheme), else the GTK settings files, else the default. The index is built for
// it at the first FindIcon.
std::string IconThemeName();
// What an XSETTINGS manager publishes as Net/IconThemeName; empty for none. Drops the index when
// the theme changes. The X11 host calls it when it finds a manager.
void SetXSettingsTheme(std::string_view theme);
// Net/IconThemeName from the contents of an XSETTINGS manager's _XSETTINGS_SETTINGS property;
// empty when it has none or the data is malformed.
std::string XSettingsIconTheme(std::span<const uint8_t> data);
// Forgets the index; the next lookup reads the theme folders again.
void ForgetIconIndex();

// An SVG icon file rendered into a side x side square (pels 0xAARRGGBB, rows top first), the
// document fitted into it. librsvg is loaded at the first call. False when the file cannot be read
// or rendered, or librsvg is not installed.
bool RenderSvgIcon(const std::string& file, int side, std::vector<uint32_t>& argb);

// ---- XPM icons ------------------------------------------------------------------------------
// XPM icon files hold at most this many bytes, and images at most this many pels a side.
inline constexpr size_t kMaxXpmBytes = 4 << 20;
inline constexpr uint32_t kMaxXpmSide = 1024;

struct XpmImage {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> argb;  // 0xAARRGGBB, rows top first: 0 where transparent, else opaque
  bool hasHotspot = false;
  int32_t hotX = 0, hotY = 0;  // from the top-left corner, inside the image
};

// An XPM 3 file (the C array: a values string "width height colours chars-per-pel [x-hot y-hot]",
// the colour lines, the rows; comments between the strings). A pel's colour is taken from the c
// key, else g, g4, m, the first that reads: "None" or "transparent", "#" and 1 to 4 hexadecimal
// digits a channel, or an X colour name. None, with the reason, for a file that is larger than
// kMaxXpmBytes, wider or taller than kMaxXpmSide, has more colours or characters a pel than an
// icon needs, is cut short, has a row of the wrong length, a pel without a colour line, two colour
// lines for one pel, or a colour in none of those forms. Sizes are checked before any room is made
// for them.
std::optional<XpmImage> DecodeXpm(std::span<const uint8_t> data, std::string* error);

}  // namespace xdg
