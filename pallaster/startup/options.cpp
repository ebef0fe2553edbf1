#include "startup/options.h"

#include <charconv>

namespace pallaster {

namespace {
bool ParseSize(const std::string& s, vantry::Size& out) {
  size_t x = s.find('x');
  if (x == std::string::npos) return false;
  int w = 0, h = 0;
  auto r1 = std::from_chars(s.data(), s.data() + x, w);
  auto r2 = std::from_chars(s.data() + x + 1, s.data() + s.size(), h);
  if (r1.ec != std::errc() || r1.ptr != s.data() + x || r2.ec != std::errc() || r2.ptr != s.data() + s.size())
    return false;
  out = {w, h};
  return true;
}
}  // namespace

bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error) {
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& v) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      v = args[++i];
      return true;
    };
    std::string v;
    if (a == "/d") {
      out.quitAllowed = true;  // byte for byte: "/D" is not the switch
    } else if (a == "--headless") {
      out.headless = true;
    } else if (a == "--no-import") {
      out.noImport = true;
    } else if (a == "--has-x11-host") {
      out.hasX11HostQuery = true;
    } else if (a == "--profile") {
      if (!value(out.profile)) return false;
    } else if (a == "--script") {
      if (!value(out.script)) return false;
      out.headless = true;
    } else if (a == "--screen") {
      if (!value(v)) return false;
      if (!ParseSize(v, out.screen)) {
        error = "--screen wants WIDTHxHEIGHT, such as 1024x768";
        return false;
      }
    } else if (a == "--scale") {
      if (!value(v)) return false;
      auto r = std::from_chars(v.data(), v.data() + v.size(), out.scale);
      if (r.ec != std::errc() || r.ptr != v.data() + v.size() || out.scale < 1 || out.scale > 8) {
        error = "--scale wants a whole number from 1 to 8";
        return false;
      }
    }
  }
  return true;
}

}  // namespace pallaster
