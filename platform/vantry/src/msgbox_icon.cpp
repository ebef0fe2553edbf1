// The icon of a message box: a disc in the kind's colour with its sign (?, !, i, or a bar for stop).
// Its kind is the low bits of its style (the MbIcon value).
#include "builtin.h"
#include "dialog_state.h"
#include "gpi/font.h"
#include "gpi/text.h"

namespace vantry::detail {

namespace {

MResult MsgBoxIconProc(Hwnd hwnd, Msg msg, MParam mp1, MParam mp2) {
  switch (msg) {
    case VM_QUERYDLGCODE:
      return DLGC_STATIC;
    case VM_PAINT: {
      Rect r;
      gpi::Ps ps = BeginControlPaint(hwnd, r);
      gpi::FontAttrs big;
      big.faceName = "Helv";
      big.maxBaselineExt = 24;
      if (gpi::CreateLogFont(ps, 1, big) != gpi::FontMatch::Error) gpi::SetCharSet(ps, 1);
      ps.colorMode = gpi::ColorMode::Rgb;  // the sign colours are fixed, not system colours
      gpi::FillRect(ps, r, Sys(SysColor::DialogBackground));
      const auto kind = static_cast<MbIcon>(QueryWindowStyle(hwnd) & 0xF);
      gpi::Color color = 0x0000C0;
      std::string_view sign = "i";
      switch (kind) {
        case MbIcon::Question: color = 0x008000; sign = "?"; break;
        case MbIcon::Warning: color = 0xD0A000; sign = "!"; break;
        case MbIcon::Critical: color = 0xC00000; sign = ""; break;
        default: break;
      }
      const int32_t d = std::min(r.Width(), r.Height());
      FillDisc(ps, {0, 0}, d, gpi::RgbValue(0x000000));
      FillDisc(ps, {1, 1}, d - 2, gpi::RgbValue(color));
      if (sign.empty()) {
        gpi::FillRect(ps, {d / 4, d / 2 - 3, d - d / 4, d / 2 + 3}, gpi::RgbValue(0xFFFFFF));
      } else {
        gpi::DrawText(ps, sign, {0, 0, d, d}, gpi::RgbValue(0xFFFFFF), gpi::RgbValue(color),
                      gpi::kTextCenter | gpi::kTextVCenter);
      }
      EndPaint(ps);
      return 0;
    }
    default:
      return DefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

void RegisterMsgBoxIconClass() { RegisterClass(0, kMsgBoxIconClass, MsgBoxIconProc, 0, 0); }

}  // namespace vantry::detail
