// How the names of dropped files go into a program's parameters so that each reaches the program
// whole and as it is, whatever bytes it holds.
//
// Parameters are split into arguments at blanks, with double quotes grouping (docs/sessions.md):
// a name goes in as literal text of the argument it stands in, quoted where it needs it, with its
// own double quotes doubled. A command for the command processor's shell ("/c ...", "/k ...") is
// read by the shell, so a name never goes into it at all: the marker becomes a reference to one of
// the shell's arguments ("${1}"), written for the quoting the template has at that place, and the
// name itself becomes that argument.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pallaster {

class NameInserter {
 public:
  explicit NameInserter(bool shellCommand) : shell_(shellCommand) {}

  // Template text, as it stands.
  void Template(std::string_view text);
  // Names where the template has a marker: several names are several arguments (within a quoted
  // part of the template, one argument with the names separated by blanks).
  void Names(const std::vector<std::string>& names);
  // The completed parameters.
  std::string Finish();
  // The shell arguments the references stand for, "${1}" first.
  const std::vector<std::string>& Values() const { return values_; }

 private:
  void Name(const std::string& name);
  void ShellTemplate(std::string_view text);

  enum class Shell { Plain, Single, Double, DollarSingle };
  bool shell_;
  std::string text_;
  std::vector<std::string> values_;
  // The argument splitting at the end of the text: inside a quoted part, and whether that part
  // was opened for a name (closed before the template goes on, unless it opens a part itself).
  bool quoted_ = false;
  bool closePending_ = false;
  // The shell's quoting at the end of the text, and whether a backslash escapes the next byte.
  Shell context_ = Shell::Plain;
  bool escaped_ = false;
};

// Where a wildcard pattern after a marker ends in a shell command: at the first byte that the
// shell reads as more than a character of a word.
bool EndsShellPattern(char c);

}  // namespace pallaster
