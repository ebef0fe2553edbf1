// The insides of help instances, shared by the requests and the help window.
#pragma once

#include <vector>

#include "gpi/gpi.h"
#include "help/help.h"

namespace help::detail {

// One piece of a laid-out line: bytes [begin, end) of the layout's text at x, of a link or not.
struct Segment {
  int32_t x = 0;
  int32_t width = 0;
  size_t begin = 0;
  size_t end = 0;
  int32_t link = -1;
};

struct Line {
  std::vector<Segment> segments;
  bool title = false;
};

// A panel word-wrapped to a width: the text shown (the title, a blank line, the panel's text) and
// its lines.
struct Layout {
  std::string text;
  std::vector<HelpLink> links;  // offsets into text
  std::vector<Line> lines;
  int32_t width = 0;
};

// Lays out a panel's title and text for lines `width` pels wide in the space's font.
Layout LayOut(const gpi::Ps& ps, const HelpPanel& panel, int32_t width);

struct Instance {
  Hhi id = 0;
  vantry::Hab hab = 0;
  HelpTable table;
  HelpFile file;
  std::string title;
  std::vector<vantry::Hwnd> frames;
  // The help window and what it shows.
  vantry::Hwnd frame = 0;
  vantry::Hwnd client = 0;
  HelpPanel shown;
  std::vector<uint16_t> history;
  Layout layout;
  int32_t topLine = 0;
  int32_t focusedLink = -1;
  uint32_t displays = 0;  // counts panels shown, so a notice handler that showed one can be told
};

Instance* Find(Hhi hi);

// The help window (help_window.cpp).
bool ShowPanel(Instance& in, uint16_t panel, bool remember);
void CloseHelpWindow(Instance& in);
void DescribeView(Instance& in, HelpView& out);

}  // namespace help::detail
