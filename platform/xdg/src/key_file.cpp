/*
 * Parses key-file text in one pass, then answers lookups on the result. ParseKeyFile cuts the text
 * into trimmed lines and stores views of names, keys and values, group by group; the first
 * malformed line ends the parse with no partial result. Find picks a group, and its readers go
 * through Raw, unescaping and splitting anew at each read.
 */
#include "key_file.h"

namespace xdg::detail {

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string UnescapeString(std::string_view v) {
  std::string out;
  out.reserve(v.size());
  for (size_t i = 0; i < v.size(); ++i) {
    // A backslash that ends the value escapes nothing and is kept; this test also stops ++i below
    // from stepping past the end.
    if (v[i] != '\\' || i + 1 == v.size()) {
      out += v[i];
      continue;
    }
    switch (char c = v[++i]) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      default: out += '\\'; out += c; break;  // for the list and Exec rules that follow
    }
  }
  return out;
}

std::vector<std::string> SplitList(std::string_view v, char sep) {
  std::vector<std::string> out;
  std::string item;
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '\\' && i + 1 < v.size() && v[i + 1] == sep) {
      item += sep;
      ++i;
    } else if (v[i] == sep) {
      if (!item.empty()) out.push_back(std::move(item));
      // A moved-from string has no specified content, so it is emptied before the next item.
      item.clear();
    } else {
      item += v[i];
    }
  }
  if (!item.empty()) out.push_back(std::move(item));
  return out;
}

// An absent key gives nullopt, while "Key=" gives an empty view; the locale readers depend on the
// difference.
std::optional<std::string_view> KeyGroup::Raw(std::string_view key) const {
  for (auto it = keys.rbegin(); it != keys.rend(); ++it)
    if (it->first == key) return it->second;
  return std::nullopt;
}

std::string KeyGroup::String(std::string_view key) const {
  auto v = Raw(key);
  return v ? UnescapeString(*v) : std::string();
}

std::string KeyGroup::Localised(std::string_view key, const std::vector<std::string>& locales) const {
  std::string localised;
  for (const std::string& l : locales) {
    localised.assign(key).append("[").append(l).append("]");
    // A localised key that is present but empty still wins over later locales and the plain key.
    if (auto v = Raw(localised)) return UnescapeString(*v);
  }
  return String(key);
}

std::vector<std::string> KeyGroup::List(std::string_view key) const {
  auto v = Raw(key);
  // Unescaping leaves "\;" as it is, so SplitList still sees it: "a\;b;c" gives "a;b" and "c".
  return v ? SplitList(UnescapeString(*v), ';') : std::vector<std::string>();
}

std::vector<std::string> KeyGroup::LocalisedList(std::string_view key, const std::vector<std::string>& locales) const {
  std::string localised;
  for (const std::string& l : locales) {
    localised.assign(key).append("[").append(l).append("]");
    if (auto v = Raw(localised)) return SplitList(UnescapeString(*v), ';');
  }
  return List(key);
}

bool KeyGroup::Boolean(std::string_view key) const {
  auto v = Raw(key);
  // Compared as written, so "True" is false, as is an absent key.
  return v && (*v == "true" || *v == "1");
}

const KeyGroup* KeyFile::Find(std::string_view name) const {
  for (const KeyGroup& g : groups)
    if (g.name == name) return &g;
  return nullptr;
}

std::optional<KeyFile> ParseKeyFile(std::string_view text, std::string* error) {
  KeyFile file;
  KeyGroup* current = nullptr;
  size_t start = 0, lineNumber = 0;
  auto fail = [&](const char* why) -> std::optional<KeyFile> {
    if (error) *error = "line " + std::to_string(lineNumber) + ": " + why;
    return std::nullopt;
  };
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = Trim(text.substr(start, end - start));
    // Without a final newline this becomes text.size() + 1, which ends the loop.
    start = end + 1;
    ++lineNumber;
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      // The size test refuses "[]", so a group name has at least one character.
      if (line.back() != ']' || line.size() < 3) return fail("a group header without its closing bracket");
      std::string_view name = line.substr(1, line.size() - 2);
      current = nullptr;
      for (KeyGroup& g : file.groups)
        if (g.name == name) current = &g;
      if (!current) {
        // Growing the vector can move the groups, so the pointer is taken from the new element.
        current = &file.groups.emplace_back(KeyGroup{name, {}});
        current->keys.reserve(64);
      }
      continue;
    }
    // The first '=' splits the line: "Exec=a b=c" has the value "a b=c".
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return fail("neither a group, a key nor a comment");
    if (!current) return fail("a key before the first group");
    std::string_view key = Trim(line.substr(0, eq));
    if (key.empty()) return fail("a key without a name");
    current->keys.emplace_back(key, Trim(line.substr(eq + 1)));
  }
  return file;
}

}  // namespace xdg::detail
