// Reading the "text/uri-list" that other programs send with a file drag: lines of URIs separated by
// CR LF (a bare LF is taken too), comment lines starting with '#'.
#include <cctype>
#include <optional>

#include "host/file_drop.h"

namespace host {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Only s is lowered, so prefix must already be in lower case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

// The path of a local file URI, percent-decoded; a reason in error otherwise.
std::optional<std::string> LocalPath(std::string_view uri, std::string_view hostName, std::string& error) {
  constexpr std::string_view kScheme = "file://";
  if (!StartsWithNoCase(uri, kScheme)) {
    error = "only files can be dropped here, not \"" + std::string(uri.substr(0, 80)) + "\"";
    return std::nullopt;
  }
  uri.remove_prefix(kScheme.size());
  size_t slash = uri.find('/');
  std::string_view host = uri.substr(0, slash);
  if (slash == std::string_view::npos || (!host.empty() && host != "localhost" && host != hostName)) {
    error = "only files of this computer can be dropped here";
    return std::nullopt;
  }
  std::string_view raw = uri.substr(slash);
  std::string path;
  for (size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '%') {
      // Both digits must lie inside the text, so "%4" at the end fails. The second is read only
      // once the first is valid, which keeps the index in range.
      int hi = i + 2 < raw.size() ? HexValue(raw[i + 1]) : -1;
      int lo = hi >= 0 ? HexValue(raw[i + 2]) : -1;
      if (lo < 0) {
        error = "a dropped file's address has a bad escape";
        return std::nullopt;
      }
      // "%41" gives 4 * 16 + 1 = 65, the letter A; the loop's own step then passes the third
      // character.
      c = static_cast<char>(hi * 16 + lo);
      i += 2;
    } else if (c == '?' || c == '#') {
      error = "a dropped file's address has a query or fragment";
      return std::nullopt;
    }
    // Tested after decoding, so "%0A" is refused like a bare newline: names are separated by
    // newlines and ended by a NUL in the drop record. A decoded "%3F" does pass, as only a literal
    // '?' starts a query.
    if (c == '\0' || c == '\n' || c == '\r') {
      error = "a dropped file's name holds a control character that names cannot hold here";
      return std::nullopt;
    }
    path.push_back(c);
  }
  if (path.size() > kMaxDroppedPathBytes) {
    error = "a dropped file's path is longer than " + std::to_string(kMaxDroppedPathBytes) + " bytes";
    return std::nullopt;
  }
  return path;
}

}  // namespace

// All or nothing: one bad line empties paths and fails the whole list, with the reason in error.
bool ParseUriList(std::string_view text, std::string_view hostName, std::vector<std::string>& paths,
                  std::string& error) {
  paths.clear();
  if (text.size() > kMaxDroppedNamesBytes) {
    error = "too many files were dropped at once";
    return false;
  }
  // Some senders end the data with a NUL.
  while (!text.empty() && text.back() == '\0') text.remove_suffix(1);
  size_t total = 0;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    // A last line without LF uses up the text, which ends the loop. The line stays valid, since
    // both views look into the caller's buffer.
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    auto path = LocalPath(line, hostName, error);
    if (!path) {
      paths.clear();
      return false;
    }
    // The extra byte counts the separator or final NUL after each name: "/a" and "/bc" make 3 + 4
    // = 7.
    total += path->size() + 1;
    paths.push_back(std::move(*path));
  }
  // Reached with text that was empty or held just blank and comment lines.
  if (paths.empty()) {
    error = "the drag holds no file names";
    return false;
  }
  if (total > kMaxDroppedNamesBytes) {
    paths.clear();
    error = "too many files were dropped at once";
    return false;
  }
  return true;
}

}  // namespace host
