// The key-file format of Desktop Entry and icon theme files: "[Group]" headers, "Key=Value"
// lines, comments and blank lines. Values are kept as written, as views into the text, which must
// outlive the KeyFile; the readers undo the escapes. Files hold a few dozen keys, so a group is a
// list searched from its end (a repeated key keeps its last value), which costs less than a map.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xdg::detail {

struct KeyGroup {
  std::string_view name;
  std::vector<std::pair<std::string_view, std::string_view>> keys;

  std::optional<std::string_view> Raw(std::string_view key) const;
  // The value with the string escapes (\s \n \t \r \\) undone; empty when absent.
  std::string String(std::string_view key) const;
  // The value for the first locale suffix that has one ("Name[de_DE]"), else the plain key.
  std::string Localised(std::string_view key, const std::vector<std::string>& locales) const;
  // A list value split at unescaped semicolons, empty items left out.
  std::vector<std::string> List(std::string_view key) const;
  std::vector<std::string> LocalisedList(std::string_view key, const std::vector<std::string>& locales) const;
  // "true" or "1".
  bool Boolean(std::string_view key) const;
};

struct KeyFile {
  std::vector<KeyGroup> groups;  // in file order; a repeated group is merged into the first
  const KeyGroup* Find(std::string_view name) const;
};

// None (with the reason and line number) for a line that is neither a comment, a group header
// nor a key, or a key before the first group.
std::optional<KeyFile> ParseKeyFile(std::string_view text, std::string* error);

std::string UnescapeString(std::string_view value);
std::vector<std::string> SplitList(std::string_view value, char separator);

}  // namespace xdg::detail
