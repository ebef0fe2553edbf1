// Message boxes: a dialog made in code around a word-wrapped text, an icon and a row of buttons,
// run modally (owner or system modal), answering the button chosen.
#include <algorithm>

#include "builtin.h"
#include "dialog_state.h"
#include "gpi/font.h"
#include "gpi/text.h"
#include "vantry/desktop.h"
#include "vantry/frame.h"

namespace vantry {

using namespace detail;

namespace {

// The tilde marks the mnemonic letter; MessageBox strips it before measuring the text.
std::string_view ButtonText(uint16_t id) {
  switch (id) {
    case MBID_OK: return "OK";
    case MBID_CANCEL: return "Cancel";
    case MBID_ABORT: return "~Abort";
    case MBID_RETRY: return "~Retry";
    case MBID_IGNORE: return "~Ignore";
    case MBID_YES: return "~Yes";
    case MBID_NO: return "~No";
    case MBID_HELP: return "Help";
    case MBID_ENTER: return "~Enter";
    default: return "";
  }
}

bool HasButton(Hwnd box, uint16_t id) { return WindowFromID(box, id) != 0; }

MResult MsgBoxProc(Hwnd box, Msg msg, MParam mp1, MParam mp2) {
  switch (msg) {
    case VM_COMMAND: {
      const uint16_t id = ParamLo(mp1);
      // An id counts as an answer only when the box has a control for it, so a stray command does
      // not close the box. Help does not close it either.
      if (HasButton(box, id) && id != MBID_HELP) {
        DismissDlg(box, id);
        return 0;
      }
      if (id == DID_CANCEL) {
        // Esc without a Cancel button: a box with one button takes it as that button.
        std::vector<uint16_t> buttons;
        for (Hwnd c : QueryDialogItems(box)) {
          const uint16_t cid = QueryWindowId(c);
          if (QueryClassName(c) == kButtonClass && cid != MBID_HELP) buttons.push_back(cid);
        }
        // Help is not counted: a box with OK and Help has just OK in the list, so Esc answers
        // MBID_OK. Yes and No make two entries, and the box stays open.
        if (buttons.size() == 1) DismissDlg(box, buttons.front());
      }
      return 0;
    }
    case VM_HELP:
      RequestHelp(box);
      return 0;
    default:
      return DefDlgProc(box, msg, mp1, mp2);
  }
}

}  // namespace

// The order here is the order of the row from left to right, and the one in which the style's
// default button is counted. Help, when asked for, comes last.
std::vector<uint16_t> MessageBoxButtons(const MessageBoxStyle& style) {
  std::vector<uint16_t> b;
  switch (style.buttons) {
    case MbButtons::Ok: b = {MBID_OK}; break;
    case MbButtons::OkCancel: b = {MBID_OK, MBID_CANCEL}; break;
    case MbButtons::RetryCancel: b = {MBID_RETRY, MBID_CANCEL}; break;
    case MbButtons::AbortRetryIgnore: b = {MBID_ABORT, MBID_RETRY, MBID_IGNORE}; break;
    case MbButtons::YesNo: b = {MBID_YES, MBID_NO}; break;
    case MbButtons::YesNoCancel: b = {MBID_YES, MBID_NO, MBID_CANCEL}; break;
    case MbButtons::Cancel: b = {MBID_CANCEL}; break;
    case MbButtons::Enter: b = {MBID_ENTER}; break;
    case MbButtons::EnterCancel: b = {MBID_ENTER, MBID_CANCEL}; break;
  }
  if (style.help) b.push_back(MBID_HELP);
  return b;
}

uint16_t MessageBox(Hwnd parent, Hwnd owner, std::string_view text, std::string_view caption, uint16_t windowId,
                    const MessageBoxStyle& style) {
  if (!parent) parent = kDesktop;
  gpi::Ps ps;
  ps.font = DialogFont();
  const gpi::FontMetrics fm = gpi::QueryFontMetrics(ps);
  const DialogUnits du = QueryDialogUnits();
  const int32_t lineHeight = fm.maxBaselineExt + fm.externalLeading;
  const int32_t margin = 2 * du.charWidth;
  const Size screen{QuerySysValue(SysValue::ScreenWidth), QuerySysValue(SysValue::ScreenHeight)};
  const int32_t iconSide = style.icon == MbIcon::None ? 0 : 32;
  const int32_t iconGap = iconSide ? margin : 0;

  // The text's lines at the widest a box may be; the box then shrinks to the widest line.
  const int32_t maxTextWidth = std::clamp(screen.cx * 2 / 3 - 2 * margin - iconSide - iconGap, 120, 60 * du.charWidth);
  // The limit above is two thirds of the screen less margins and icon, kept between 120 and 60
  // characters. A screen 1200 wide with characters of 8 and an icon gives 800 - 32 - 32 - 16 =
  // 720, cut to 480.
  int32_t textWidth = 0, lines = 0;
  for (std::string_view rest = text; !rest.empty(); ++lines) {
    const gpi::LineFit fit = gpi::FitLine(ps, rest, maxTextWidth);
    textWidth = std::max(textWidth, fit.width);
    // At least one byte is dropped per line, so the loop ends even when nothing fits the width.
    rest.remove_prefix(std::max<size_t>(fit.length, 1));
  }
  // An empty text still takes the height of one line.
  lines = std::max(lines, 1);
  const int32_t textHeight = lines * lineHeight;

  const std::vector<uint16_t> buttons = MessageBoxButtons(style);
  const int32_t buttonHeight = du.charHeight * 14 / 8;
  const int32_t gap = du.charWidth;
  std::vector<int32_t> widths;
  int32_t rowWidth = 0;
  for (uint16_t id : buttons) {
    // Text plus two characters of room on either side, but no less than ten characters. With
    // characters of 8, a text 24 wide gives 56 and is raised to 80.
    const int32_t w = std::max(gpi::TextWidth(ps, StripMnemonic(ButtonText(id))) + 4 * du.charWidth, 10 * du.charWidth);
    widths.push_back(w);
    // The gap is added only from the second button on: two buttons of 80 with a gap of 8 make a
    // row of 168.
    rowWidth += w + (rowWidth ? gap : 0);
  }

  // The frame first, to learn what its border and title bar take.
  const Hwnd box = CreateDialogWindow(true, kDesktop, owner, caption, {0, 0, 100, 100},
                                      FCF_DLGBORDER | FCF_TITLEBAR | FCF_SYSMENU, windowId, 0);
  if (!box) return MBID_ERROR;
  if (auto s = DialogStateOf(box)) s->moveable = style.moveable;
  if (!style.moveable) EnableWindow(FrameControl(box, FID_TITLEBAR), false);  // no dragging by the title
  const Rect in = FrameInsets(box);
  // Top and bottom insets both hold a border, so their difference is the title bar's height.
  const int32_t titleHeight = in.yTop - in.yBottom;

  gpi::Ps titlePs;
  titlePs.font = gpi::SystemFont();
  const int32_t captionWidth = gpi::TextWidth(titlePs, caption) + 2 * titleHeight;
  // The widest of text with icon, button row and caption sets the width. Two title bar heights are
  // added to the caption as room beside it.
  const int32_t inner = std::max({textWidth + iconSide + iconGap, rowWidth, captionWidth});
  const int32_t cx = std::min(inner + 2 * margin + in.xLeft + in.xRight, screen.cx);
  const int32_t body = std::max(textHeight, iconSide);
  // Adds up the box from the bottom: border, half a margin, buttons, a margin, the taller of text
  // and icon, half a margin, then title bar and border. The positions below use the same sums, so
  // a change here must be made there too.
  const int32_t cy = in.yBottom + margin / 2 + buttonHeight + margin + body + margin / 2 + in.yTop;

  // Centred over the owner's window (the parent when the owner does not show), wholly on the screen.
  const Rect over = PlacementBase(parent, owner);
  const int32_t ox = over.xLeft + (over.Width() - cx) / 2, oy = over.yBottom + (over.Height() - cy) / 2;
  const Rect at = KeepOnScreen({ox, oy, ox + cx, oy + cy});
  SetWindowPos(box, 0, at.xLeft, at.yBottom, cx, cy, SWP_MOVE | SWP_SIZE);
  const int32_t border = in.xLeft;

  // The y axis points up, so the body is laid out downwards from this top edge by subtracting.
  const int32_t bodyTop = cy - in.yTop - margin / 2;
  const int32_t left = border + margin;
  if (iconSide) {
    CreateDialogControl(box, kMessageBoxIconId, kMsgBoxIconClass, "", {left, bodyTop - iconSide, left + iconSide, bodyTop},
                        WS_VISIBLE | static_cast<uint32_t>(style.icon));
  }
  const int32_t textLeft = left + iconSide + iconGap;
  // A text shorter than the icon is centred beside it: 16 high in a body of 32, it starts 8 below
  // the top.
  const int32_t textTop = bodyTop - (body - textHeight) / 2;
  CreateDialogControl(box, kMessageBoxTextId, kStaticClass, text,
                      {textLeft, textTop - textHeight, textLeft + std::max(textWidth, cx - textLeft - border - margin) + 1,
                       textTop},
                      WS_VISIBLE | SS_TEXT | DT_LEFT | DT_WORDBREAK);
  int32_t x = (cx - rowWidth) / 2;
  const int32_t y = in.yBottom + margin / 2;
  const int32_t defaultIndex = std::clamp(style.defaultButton, 1, 3) - 1;
  // Counts the buttons other than Help, and the default is capped at the last of them. With OK,
  // Cancel and Help and defaultButton 3, the index is 2, the cap is 3 - 1 - 1 = 1, and Cancel
  // becomes the default.
  int32_t pressable = 0;
  for (size_t i = 0; i < buttons.size(); ++i) {
    const uint16_t id = buttons[i];
    uint32_t bs = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    if (i == 0) bs |= WS_GROUP;
    if (id == MBID_HELP) {
      bs |= BS_HELP;
    } else if (pressable++ == std::min<int32_t>(defaultIndex, static_cast<int32_t>(buttons.size()) - 1 - style.help)) {
      bs |= BS_DEFAULT;
    }
    CreateDialogControl(box, id, kButtonClass, ButtonText(id), {x, y, x + widths[i], y + buttonHeight}, bs);
    x += widths[i] + gap;
  }

  // Put in place once all controls exist and before the box is shown, so it is there for the first
  // command from the user.
  SubclassWindow(box, MsgBoxProc);
  // The default button has the focus, so that Enter and the space bar both press it.
  Hwnd focus = 0;
  for (Hwnd c : QueryDialogItems(box)) {
    if (SendMsg(c, VM_QUERYDLGCODE) & DLGC_DEFAULT) focus = c;
  }
  ShowWindow(box, true);
  // Without a default button the box itself takes the focus.
  SetFocus(focus ? focus : box);
  if (style.modality == MbModality::System) SetSysModalWindow(box);
  return static_cast<uint16_t>(ProcessDlg(box));
}


}  // namespace vantry
