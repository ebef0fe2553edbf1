// The readable help source and its compilation into panels, links and an index
// (docs/help-format.md).
#include <algorithm>
#include <cctype>
#include <charconv>

#include "help/help.h"

namespace help {

namespace {

// Compiles help source line by line into a HelpFile. Run splits the source and passes each line to
// Line, which starts a panel, adds an index term or joins text to the last panel, with AppendText
// cutting out the links. Link targets are only noted on the way; Finish checks them and then sorts
// panels and index. The first error clears ok_, which stops the work and makes Run return nothing.
// The length limit here holds for titles and index terms alike.
constexpr size_t kMaxTitle = 255;

// Holds indices rather than pointers, since the vectors of panels and links move their elements as
// they grow. The line is kept for an error found only in Finish.
struct PendingLink {
  size_t panelIndex = 0;
  size_t linkIndex = 0;
  int line = 0;
};

class Compiler {
 public:
  std::optional<HelpFile> Run(std::string_view source, std::string* error) {
    size_t at = 0;
    while (at <= source.size() && ok_) {
      size_t end = source.find('\n', at);
      if (end == std::string_view::npos) end = source.size();
      std::string_view line = source.substr(at, end - at);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      ++lineNo_;
      Line(line);
      if (end == source.size()) break;
      at = end + 1;
    }
    if (ok_) Finish();
    if (!ok_) {
      if (error) *error = error_;
      return std::nullopt;
    }
    return std::move(file_);
  }

 private:
  // Keeps the first error only and takes its line from lineNo_.
  void Error(std::string message) {
    if (!ok_) return;
    ok_ = false;
    error_ = "line " + std::to_string(lineNo_) + ": " + std::move(message);
  }

  static std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
  }

  // Directives and comments count only in the first column; indented, they are text. A comment or
  // :index line leaves inParagraph_ alone, so the text around it still joins into one paragraph.
  void Line(std::string_view line) {
    if (!line.empty() && line.front() == '#') return;
    if (line.starts_with(":panel")) return StartPanel(Trim(line.substr(6)));
    if (line.starts_with(":index")) return AddIndex(Trim(line.substr(6)));
    if (line.starts_with(":")) return Error("unknown directive \"" + std::string(line) + "\"");
    std::string_view text = Trim(line);
    if (text.empty()) {
      inParagraph_ = false;
      return;
    }
    if (file_.panels.empty()) return Error("text before the first :panel");
    HelpPanel& p = file_.panels.back();
    bool item = text.starts_with("- ");
    if (item || !inParagraph_) {
      // Items in a row are one line feed apart, other paragraphs two: "- a", "- b", a blank line
      // and "c" give "- a\n- b\n\nc". A plain line straight after an item continues that item.
      if (!p.text.empty()) p.text += (item && lastWasItem_) ? "\n" : "\n\n";
      lastWasItem_ = item;
    } else {
      p.text += ' ';
    }
    inParagraph_ = true;
    AppendText(p, text);
  }

  // Copies text into the panel, turning "{text|N}" into a link.
  void AppendText(HelpPanel& p, std::string_view text) {
    // Each round handles one link: in an empty panel "See {Copying|12} now" becomes "See Copying
    // now" with the link [4, 11) to panel 12.
    while (!text.empty() && ok_) {
      size_t open = text.find_first_of("{}");
      if (open == std::string_view::npos) {
        p.text += text;
        return;
      }
      if (text[open] == '}') return Error("\"}\" without \"{\"");
      p.text += text.substr(0, open);
      size_t close = text.find('}', open);
      if (close == std::string_view::npos) return Error("link without \"}\"");
      std::string_view body = text.substr(open + 1, close - open - 1);
      // The last bar separates the target, so a label may contain bars itself: "{a|b|7}" shows
      // "a|b".
      size_t bar = body.rfind('|');
      if (bar == std::string_view::npos) return Error("link without \"|panel\"");
      std::string_view label = Trim(body.substr(0, bar));
      if (label.empty() || label.find('{') != std::string_view::npos) return Error("link without text");
      auto target = Number(Trim(body.substr(bar + 1)));
      if (!target) return Error("link target is not a panel number");
      HelpLink link{p.text.size(), p.text.size() + label.size(), *target};
      p.text += label;
      p.links.push_back(link);
      pending_.push_back({file_.panels.size() - 1, p.links.size() - 1, lineNo_});
      text.remove_prefix(close + 1);
    }
  }

  // The whole string must be digits: "12x" and "" are refused. 65534 is the highest number
  // accepted, because 65535 is kIndexPanel.
  static std::optional<uint16_t> Number(std::string_view s) {
    unsigned v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || ptr != s.data() + s.size() || s.empty() || v >= kIndexPanel) return std::nullopt;
    return static_cast<uint16_t>(v);
  }

  void StartPanel(std::string_view rest) {
    size_t space = rest.find(' ');
    auto number = Number(rest.substr(0, space));
    if (!number) return Error("\":panel\" needs a number below 65535");
    std::string_view title = space == std::string_view::npos ? std::string_view() : Trim(rest.substr(space));
    if (title.empty()) return Error("panel " + std::to_string(*number) + " has no title");
    if (title.size() > kMaxTitle) return Error("panel title is longer than 255 bytes");
    for (const HelpPanel& p : file_.panels)
      if (p.number == *number) return Error("panel " + std::to_string(*number) + " is defined twice");
    HelpPanel p;
    p.number = *number;
    p.title = title;
    file_.panels.push_back(std::move(p));
    // Without this reset, the first text of the panel could be taken as the continuation of the
    // previous panel's paragraph.
    inParagraph_ = false;
    lastWasItem_ = false;
  }

  void AddIndex(std::string_view term) {
    if (file_.panels.empty()) return Error("\":index\" before the first :panel");
    if (term.empty() || term.size() > kMaxTitle) return Error("index term is empty or longer than 255 bytes");
    file_.index.push_back({std::string(term), file_.panels.back().number});
  }

  void Finish() {
    // Must run before the sort below, because panelIndex counts panels in source order.
    for (const PendingLink& l : pending_) {
      uint16_t target = file_.panels[l.panelIndex].links[l.linkIndex].target;
      bool found = std::any_of(file_.panels.begin(), file_.panels.end(),
                               [&](const HelpPanel& p) { return p.number == target; });
      if (!found) {
        // Error reports lineNo_, which by now stands at the end of the source, so it is set back
        // to the link's line.
        lineNo_ = l.line;
        return Error("link to panel " + std::to_string(target) + ", which is not defined");
      }
    }
    // HelpFile::Find and ParseHelpFile both need this order; the source may define panels in any
    // order.
    std::stable_sort(file_.panels.begin(), file_.panels.end(),
                     [](const HelpPanel& a, const HelpPanel& b) { return a.number < b.number; });
    // Folds case byte by byte for comparison only. "Copy" and "copy" compare equal, and the stable
    // sort leaves them in source order.
    auto folded = [](const std::string& s) {
      std::string out;
      for (char c : s) out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
      return out;
    };
    std::stable_sort(file_.index.begin(), file_.index.end(),
                     [&](const HelpIndexEntry& a, const HelpIndexEntry& b) { return folded(a.term) < folded(b.term); });
  }

  HelpFile file_;
  std::vector<PendingLink> pending_;
  int lineNo_ = 0;
  bool inParagraph_ = false;
  bool lastWasItem_ = false;
  bool ok_ = true;
  std::string error_;
};

}  // namespace

std::optional<HelpFile> CompileHelpSource(std::string_view source, std::string* error) {
  return Compiler().Run(source, error);
}

}  // namespace help
