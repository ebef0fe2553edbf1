// Which localised keys a Desktop Entry lookup takes, from the locale the user runs in.
#include <cstdlib>

#include "key_file.h"
#include "xdg/xdg.h"

namespace xdg {

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

}  // namespace

std::vector<std::string> LocaleVariants(std::string_view name) {
  // lang_COUNTRY.ENCODING@MODIFIER: the encoding never takes part in the match.
  std::string_view modifier, country;
  if (size_t at = name.find('@'); at != std::string_view::npos) {
    modifier = name.substr(at + 1);
    name = name.substr(0, at);
  }
  if (size_t dot = name.find('.'); dot != std::string_view::npos) name = name.substr(0, dot);
  if (size_t us = name.find('_'); us != std::string_view::npos) {
    country = name.substr(us + 1);
    name = name.substr(0, us);
  }
  std::vector<std::string> out;
  if (name.empty()) return out;
  const std::string lang(name);
  if (!country.empty() && !modifier.empty()) out.push_back(lang + "_" + std::string(country) + "@" + std::string(modifier));
  if (!country.empty()) out.push_back(lang + "_" + std::string(country));
  if (!modifier.empty()) out.push_back(lang + "@" + std::string(modifier));
  out.push_back(lang);
  return out;
}

std::vector<std::string> LocaleNames() {
  std::string locale = Env("LC_ALL");
  if (locale.empty()) locale = Env("LC_MESSAGES");
  if (locale.empty()) locale = Env("LANG");
  // As gettext does: in the C locale the LANGUAGE list is not looked at.
  if (locale.empty() || locale == "C" || locale == "POSIX" || locale.starts_with("C.")) return {};
  std::vector<std::string> names = detail::SplitList(Env("LANGUAGE"), ':');
  names.push_back(locale);
  std::vector<std::string> out;
  for (const std::string& n : names) {
    for (std::string& v : LocaleVariants(n)) {
      bool seen = false;
      for (const std::string& o : out) seen |= o == v;
      if (!seen) out.push_back(std::move(v));
    }
  }
  return out;
}

}  // namespace xdg
