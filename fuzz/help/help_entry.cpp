// Help files: the same bytes as a compiled help file and as help source. A compiled file that is
// accepted has its panels in ascending order, links inside their texts and leading to panels that
// exist, and reads back the same once written; a compiled source is such a file too. Refusals say
// why, a source's refusal names its line.
#include <string>
#include <string_view>

#include "fuzz_entries.h"
#include "help/help.h"

namespace fuzz {
namespace {

bool Same(const help::HelpFile& a, const help::HelpFile& b) {
  if (a.panels.size() != b.panels.size() || a.index.size() != b.index.size()) return false;
  for (size_t i = 0; i < a.panels.size(); ++i) {
    const auto &p = a.panels[i], &q = b.panels[i];
    if (p.number != q.number || p.title != q.title || p.text != q.text || p.links.size() != q.links.size())
      return false;
    for (size_t k = 0; k < p.links.size(); ++k)
      if (p.links[k].begin != q.links[k].begin || p.links[k].end != q.links[k].end ||
          p.links[k].target != q.links[k].target)
        return false;
  }
  for (size_t i = 0; i < a.index.size(); ++i)
    if (a.index[i].term != b.index[i].term || a.index[i].panel != b.index[i].panel) return false;
  return true;
}

void RequireSound(const help::HelpFile& file) {
  for (size_t i = 0; i < file.panels.size(); ++i) {
    const help::HelpPanel& p = file.panels[i];
    Require(i == 0 || file.panels[i - 1].number < p.number, "panels are in ascending order, each once");
    size_t lastEnd = 0;
    for (const help::HelpLink& l : p.links) {
      Require(l.begin >= lastEnd && l.begin < l.end && l.end <= p.text.size(), "links lie inside their text, in order");
      Require(file.Find(l.target) != nullptr, "a link leads to a panel of the file");
      lastEnd = l.end;
    }
  }
  for (const help::HelpIndexEntry& e : file.index) Require(file.Find(e.panel) != nullptr, "the index names panels");
  const std::string written = help::SerializeHelpFile(file);
  std::string error;
  const auto again = help::ParseHelpFile(written, &error);
  Require(again.has_value(), "a sound help file can be written and read again");
  Require(Same(*again, file), "a written help file reads back the same");
  Require(help::SerializeHelpFile(*again) == written, "a help file is written the same way twice");
}

}  // namespace

bool Help(std::span<const uint8_t> data) {
  const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
  std::string error;
  const auto file = help::ParseHelpFile(bytes, &error);
  if (file) RequireSound(*file);
  else Require(!error.empty(), "a refused help file says why");

  error.clear();
  const auto compiled = help::CompileHelpSource(bytes, &error);
  if (compiled) RequireSound(*compiled);
  else Require(error.starts_with("line "), "a refused help source names its line");
  return file.has_value() || compiled.has_value();
}

}  // namespace fuzz
