// Word-wrapping a panel: words break at spaces, paragraphs at line feeds, and a link's words keep
// their link so that painting, the mouse and Tab can find them.
#include "gpi/text.h"
#include "instance.h"

namespace help::detail {

namespace {

// The link that holds byte `at`, or -1.
int32_t LinkAt(const std::vector<HelpLink>& links, size_t at) {
  for (size_t i = 0; i < links.size(); ++i)
    if (at >= links[i].begin && at < links[i].end) return static_cast<int32_t>(i);
  return -1;
}

// A run of bytes between spaces, cut where a link begins or ends so each piece has one link.
struct Piece {
  size_t begin, end;
  int32_t link;
};

std::vector<Piece> Pieces(const std::vector<HelpLink>& links, size_t begin, size_t end) {
  std::vector<Piece> out;
  size_t at = begin;
  while (at < end) {
    int32_t link = LinkAt(links, at);
    size_t stop = at + 1;
    while (stop < end && LinkAt(links, stop) == link) ++stop;
    out.push_back({at, stop, link});
    at = stop;
  }
  return out;
}

void LayParagraph(const gpi::Ps& ps, Layout& lay, size_t begin, size_t end, bool title) {
  std::string_view text = lay.text;
  int32_t space = gpi::TextWidth(ps, " ");
  // The lines of a list item after its first start under its text, not under the dash.
  int32_t indent = text.substr(begin, end - begin).starts_with("- ") ? gpi::TextWidth(ps, "- ") : 0;
  Line line;
  line.title = title;
  int32_t x = 0;
  size_t at = begin;
  while (at < end) {
    while (at < end && text[at] == ' ') ++at;
    if (at >= end) break;
    size_t wordEnd = at;
    while (wordEnd < end && text[wordEnd] != ' ') ++wordEnd;
    int32_t w = gpi::TextWidth(ps, text.substr(at, wordEnd - at));
    if (!line.segments.empty() && x + space + w > lay.width) {
      lay.lines.push_back(std::move(line));
      line = Line{};
      line.title = title;
      x = indent;
    } else if (!line.segments.empty()) {
      x += space;
    }
    for (const Piece& p : Pieces(lay.links, at, wordEnd)) {
      int32_t pw = gpi::TextWidth(ps, text.substr(p.begin, p.end - p.begin));
      // Words of one link on one line read as one: the space between them belongs to the link.
      Segment* last = line.segments.empty() ? nullptr : &line.segments.back();
      if (last && p.link >= 0 && last->link == p.link && text[p.begin - 1] == ' ') {
        last->end = p.end;
        last->width = x + pw - last->x;
      } else {
        line.segments.push_back({x, pw, p.begin, p.end, p.link});
      }
      x += pw;
    }
    at = wordEnd;
  }
  lay.lines.push_back(std::move(line));
}

}  // namespace

Layout LayOut(const gpi::Ps& ps, const HelpPanel& panel, int32_t width) {
  Layout lay;
  lay.width = width;
  lay.text = panel.title + "\n\n" + panel.text;
  size_t shift = panel.title.size() + 2;
  for (HelpLink l : panel.links) {
    l.begin += shift;
    l.end += shift;
    lay.links.push_back(l);
  }
  size_t at = 0;
  bool first = true;
  while (at <= lay.text.size()) {
    size_t end = lay.text.find('\n', at);
    if (end == std::string::npos) end = lay.text.size();
    LayParagraph(ps, lay, at, end, first);
    first = false;
    at = end + 1;
  }
  return lay;
}

}  // namespace help::detail
