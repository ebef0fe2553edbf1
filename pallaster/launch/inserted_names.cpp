#include "launch/inserted_names.h"

#include <cstring>

namespace pallaster {

namespace {

// Blanks and tabs separate arguments and a double quote begins a quoted part: a name holding one
// goes in quotes. The search is by byte, as the splitting is.
bool NeedsQuotes(std::string_view name) { return name.empty() || name.find_first_of(" \t\"") != std::string_view::npos; }

void AppendDoubled(std::string& out, std::string_view name) {
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
}

}  // namespace

bool EndsShellPattern(char c) { return c != '\0' && std::strchr(" \t\n\"'`$;&|<>()\\", c) != nullptr; }

void NameInserter::Template(std::string_view text) {
  if (text.empty()) return;
  if (shell_) {
    ShellTemplate(text);
    return;
  }
  if (closePending_) {
    closePending_ = false;
    // The template's own quoted part goes on where the name's ends: one part instead of two, as
    // two quotes side by side would be read as a quote character.
    if (text.front() == '"') text.remove_prefix(1);
    else text_ += '"', quoted_ = false;
  }
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    text_ += c;
    if (c != '"') continue;
    if (quoted_ && i + 1 < text.size() && text[i + 1] == '"') text_ += text[++i];
    else quoted_ = !quoted_;
  }
}

void NameInserter::ShellTemplate(std::string_view text) {
  text_ += text;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (escaped_) {
      escaped_ = false;
      continue;
    }
    switch (context_) {
      case Shell::Plain:
        if (c == '\\') escaped_ = true;
        else if (c == '\'') context_ = i > 0 && text[i - 1] == '$' ? Shell::DollarSingle : Shell::Single;
        else if (c == '"') context_ = Shell::Double;
        break;
      case Shell::Single:
        if (c == '\'') context_ = Shell::Plain;
        break;
      case Shell::DollarSingle:
        if (c == '\\') escaped_ = true;
        else if (c == '\'') context_ = Shell::Plain;
        break;
      case Shell::Double:
        if (c == '\\') escaped_ = true;
        else if (c == '"') context_ = Shell::Plain;
        break;
    }
  }
}

void NameInserter::Name(const std::string& name) {
  if (shell_) {
    values_.push_back(name);
    const std::string ref = "${" + std::to_string(values_.size()) + "}";
    // Within quotes the reference is expanded where it stands; elsewhere it is quoted, so that
    // the value stays one word and is never taken for a pattern of file names.
    switch (context_) {
      case Shell::Plain: text_ += '"' + ref + '"'; break;
      case Shell::Double: text_ += ref; break;
      case Shell::Single: text_ += "'\"" + ref + "\"'"; break;
      case Shell::DollarSingle: text_ += "'\"" + ref + "\"$'"; break;
    }
    escaped_ = false;  // a backslash before the marker took the reference's first byte
    return;
  }
  if (quoted_) {
    AppendDoubled(text_, name);
    return;
  }
  if (!NeedsQuotes(name)) {
    text_ += name;
    return;
  }
  // A quoted part that has just ended goes on instead of a new one beginning beside it.
  if (!text_.empty() && text_.back() == '"') text_.pop_back();
  else text_ += '"';
  AppendDoubled(text_, name);
  quoted_ = true;
  closePending_ = true;
}

void NameInserter::Names(const std::vector<std::string>& names) {
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) {
      if (shell_) text_ += ' ';
      else Template(" ");
    }
    Name(names[i]);
  }
}

std::string NameInserter::Finish() {
  if (closePending_) {
    text_ += '"';
    closePending_ = false;
    quoted_ = false;
  }
  return text_;
}

}  // namespace pallaster
