// Dropped names in program parameters. The input is the names (one per line) or a template, a NUL
// byte and the names. Whatever the names hold (blanks, quotes, backslashes, "$(...)", backquotes):
// - for a program, the completed parameters split into exactly the arguments the template says,
//   each name whole inside its argument (a model of the splitting with the names as literal text);
// - for the command processor's command, no byte of any name is in the command text: the text is
//   the same whatever the names are, and the names arrive as the shell's arguments, in order.
// A start that cannot pass its names whole is refused, never cut. Answers whether either start
// took the names.
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_entries.h"
#include "launch/parameters.h"
#include "session/session.h"
#include "common/context.h"
#include "text/dbcs.h"
#include "windows/file_drop.h"

namespace fuzz {
namespace {

using pallaster::kParametersBytes;

// The arguments of the template by the splitting rules, with each "%" taking the names as literal
// text: outside quotes the first name continues the argument and each further one is an argument of
// its own; inside quotes they join it, separated by blanks. Only templates whose markers have no
// pattern are modelled (a marker followed by a blank, a double quote or the end).
std::vector<std::string> Model(std::string_view params, const std::vector<std::string>& names) {
  std::vector<std::string> args;
  std::string current;
  bool in = false, quoted = false;
  for (size_t i = 0; i < params.size(); ++i) {
    const char c = params[i];
    if (c == '%') {
      for (size_t n = 0; n < names.size(); ++n) {
        if (n > 0 && !quoted) {
          args.push_back(std::move(current));
          current.clear();
        } else if (n > 0) {
          current += ' ';
        }
        current += names[n];
        in = true;
      }
    } else if (quoted) {
      if (c != '"') current += c;
      else if (i + 1 < params.size() && params[i + 1] == '"') current += '"', ++i;
      else quoted = false;
    } else if (c == ' ' || c == '\t') {
      if (in) args.push_back(std::move(current));
      current.clear();
      in = false;
    } else {
      in = true;
      if (c == '"') quoted = true;
      else current += c;
    }
  }
  if (in) args.push_back(std::move(current));
  return args;
}

bool Substitute(const char* exe, const std::string& params, const std::string& extra, std::string& result,
                std::vector<std::string>& values) {
  char area[kParametersBytes] = {};
  params.copy(area, kParametersBytes - 1);
  if (!pallaster::SubstituteParameters(exe, area, extra.c_str(), values)) return false;
  Require(std::string_view(area).size() < kParametersBytes, "a result fits its area");
  result = area;
  return true;
}

}  // namespace

bool DropParameters(std::span<const uint8_t> data) {
  // Markers are found by character; in a single-byte code page every byte is one.
  pallaster::initDbcs(pallaster::Starter().dbcs, 437, 0);
  std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  std::string params;
  if (const size_t nul = text.find('\0'); nul != std::string_view::npos) {
    params = std::string(text.substr(0, std::min<size_t>(nul, kParametersBytes - 1)));
    text.remove_prefix(nul + 1);
    text = text.substr(0, text.find('\0'));
  }
  // Markers followed by a pattern are reshaped by the kernel's name editing, which the model
  // leaves out: give every marker a blank after it unless a double quote or the end follows.
  std::string modelled;
  for (size_t i = 0; i < params.size(); ++i) {
    modelled += params[i];
    if (params[i] == '%' && i + 1 < params.size() && params[i + 1] != ' ' && params[i + 1] != '"') modelled += ' ';
  }
  // (After a marker, a double quote ends an empty pattern, which edits nothing.)
  modelled = modelled.substr(0, kParametersBytes - 1);

  const auto joined = pallaster::BuildDropParameters(text);
  Require(joined.has_value(), "small texts always join");
  std::vector<std::string> names;
  for (std::string_view name : pallaster::DropPasses(text, false)) names.emplace_back(name);

  std::string result;
  std::vector<std::string> values;
  bool started = false;
  if (Substitute("PROGRAM", modelled, *joined, result, values)) {
    started = true;
    Require(values.empty(), "a program gets no shell arguments");
    // (Without names, markers go by the template's own rules, which the parameters target checks.)
    if (!names.empty()) {
      const std::string model = modelled.find('%') == std::string::npos ? modelled + " %" : modelled;
      Require(session::SplitParameters(result) == Model(model, names), "every name is whole in its argument");
    }
  }

  // The same names as a command for the command processor: the command text never holds them.
  const std::string command = "/c " + params.substr(0, kParametersBytes - 4);
  std::string same(*joined);
  for (char& c : same)
    if (c != '\n') c = 'n';
  std::string withNames, withPlain;
  std::vector<std::string> plainValues;
  const bool a = Substitute("", command, *joined, withNames, values);
  const bool b = Substitute("", command, same, withPlain, plainValues);
  Require(a == b, "names of the same lengths are refused alike");
  if (a) {
    Require(withNames == withPlain, "no byte of a name is in the command");
    Require(values.size() == plainValues.size(), "every marker takes every name");
    if (command.find('%') == std::string::npos)
      Require(values == names, "without a marker the names follow, in order");
  }
  return started || a;
}

}  // namespace fuzz
