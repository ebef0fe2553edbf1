// A program's parameters text split into the arguments of the process: the arguments must be what
// the text says by the quoting rules, so writing each one quoted and splitting again gives them back.
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_entries.h"
#include "session/session.h"

namespace fuzz {
namespace {

std::string Quoted(const std::vector<std::string>& arguments) {
  std::string out;
  for (const std::string& a : arguments) {
    if (!out.empty()) out += ' ';
    out += '"';
    for (char c : a) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    out += '"';
  }
  return out;
}

}  // namespace

bool SplitParameters(std::span<const uint8_t> data) {
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  const std::vector<std::string> arguments = session::SplitParameters(text);
  size_t bytes = 0;
  for (const std::string& a : arguments) bytes += a.size();
  Require(bytes <= text.size(), "arguments hold no more than the text");
  if (text.find('"') == std::string_view::npos) {
    for (const std::string& a : arguments)
      Require(!a.empty() && a.find_first_of(" \t") == std::string::npos, "without quotes blanks only separate");
  }
  Require(session::SplitParameters(Quoted(arguments)) == arguments, "quoted arguments split back the same");
  return !arguments.empty();
}

}  // namespace fuzz
