// Exec lines: the Desktop Entry quoting rules and field codes, into the arguments they mean.
#include "xdg/xdg.h"

namespace xdg {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

}  // namespace

std::optional<Command> ExpandExec(std::string_view exec, const ExecContext& context, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<Command> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  Command cmd;
  std::string word;
  bool inWord = false;  // a word has begun: text, quotes or the file code
  std::string why = "an unknown field code in Exec";
  auto finish = [&] {
    if (inWord) cmd.argv.push_back(std::move(word));
    word.clear();
    inWord = false;
  };
  // A field code at exec[i] ('%' there); answers false for an unknown code.
  auto fieldCode = [&](size_t& i, bool quoted) -> bool {
    if (i + 1 == exec.size()) return false;
    const char code = exec[++i];
    switch (code) {
      case '%':
        word += '%';
        inWord = true;
        return true;
      case 'f': case 'F': case 'u': case 'U':
        if (cmd.filesWord >= 0) {
          why = "more than one file field code in Exec";
          return false;
        }
        cmd.filesWord = static_cast<int>(cmd.argv.size());
        cmd.filesAt = word.size();
        inWord = true;
        return true;
      case 'i':
        // Two arguments of their own, or none without an icon.
        if (!context.icon.empty()) {
          if (quoted || !word.empty()) {
            word += context.icon;
            inWord = true;
          } else {
            cmd.argv.emplace_back("--icon");
            cmd.argv.emplace_back(context.icon);
          }
        }
        return true;
      case 'c':
        word += context.name;
        inWord |= !context.name.empty();
        return true;
      case 'k':
        word += context.location;
        inWord |= !context.location.empty();
        return true;
      case 'd': case 'D': case 'n': case 'N': case 'v': case 'm':
        return true;  // deprecated: they stand for nothing
      default:
        return false;
    }
  };
  for (size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    if (IsBlank(c)) {
      finish();
    } else if (c == '"') {
      inWord = true;
      for (++i; i < exec.size() && exec[i] != '"'; ++i) {
        if (exec[i] == '\\' && i + 1 < exec.size() && std::string_view("\"`$\\").find(exec[i + 1]) != std::string_view::npos) {
          word += exec[++i];
        } else if (exec[i] == '%') {
          if (!fieldCode(i, true)) return fail(why);
        } else {
          word += exec[i];
        }
      }
      if (i == exec.size()) return fail("an unclosed double quote in Exec");
    } else if (c == '\'') {
      // Not in the Desktop Entry rules, but written in the wild and read by the shell's rules.
      inWord = true;
      size_t close = exec.find('\'', i + 1);
      if (close == std::string_view::npos) return fail("an unclosed single quote in Exec");
      word.append(exec.substr(i + 1, close - i - 1));
      i = close;
    } else if (c == '\\' && i + 1 < exec.size()) {
      word += exec[++i];
      inWord = true;
    } else if (c == '%') {
      if (!fieldCode(i, false)) return fail(why);
    } else {
      word += c;
      inWord = true;
    }
  }
  finish();
  if (cmd.argv.empty() || cmd.argv[0].empty() || cmd.filesWord == 0) return fail("no program in Exec");
  return cmd;
}

}  // namespace xdg
