/*
 * Builds message texts, shows them as boxes and switches the wait pointer. A text is loaded by
 * number, gets its insert in place of "%0" and, for 264, six further strings; the box then goes to
 * the installed shower or, without one, to the window system. RecordMessageBox is such a shower:
 * it stores boxes under a lock for ShownMessages to return. Caption, insert slot, shower and
 * pointer state all live in the StarterContext.
 */
#include "common/messages.h"

#include <array>
#include <mutex>

#include "common/context.h"
#include "vantry/dialog.h"
#include "vantry/resources.h"

namespace pallaster {

namespace {

std::vector<uint16_t> ButtonsOf(BoxButtons b) {
  switch (b) {
    case BoxButtons::Ok: return {kBoxOk};
    case BoxButtons::OkCancel: return {kBoxOk, kBoxCancel};
    case BoxButtons::RetryCancel: return {kBoxRetry, kBoxCancel};
    case BoxButtons::AbortRetryIgnore: return {kBoxAbort, kBoxRetry, kBoxIgnore};
    case BoxButtons::YesNo: return {kBoxYes, kBoxNo};
    case BoxButtons::YesNoCancel: return {kBoxYes, kBoxNo, kBoxCancel};
    case BoxButtons::Cancel: return {kBoxCancel};
    case BoxButtons::Enter: return {kBoxEnter};
    case BoxButtons::EnterCancel: return {kBoxEnter, kBoxCancel};
  }
  // Reached only by a value outside the enumeration.
  return {kBoxOk};
}

vantry::MessageBoxStyle PlatformStyle(const BoxStyle& s) {
  vantry::MessageBoxStyle out;
  out.buttons = s.buttons;
  out.icon = s.icon;
  out.defaultButton = s.defaultButton;
  out.help = s.help;
  out.modality = s.systemModal ? vantry::MbModality::System : vantry::MbModality::Owner;
  out.moveable = s.moveable;
  return out;
}

uint16_t PlatformBox(const ShownMessage& box) {
  return vantry::MessageBox(vantry::kDesktop, box.owner, box.text, box.caption, box.id, PlatformStyle(box.style));
}

uint16_t Show(const ShownMessage& box) {
  const MessageBoxShower shower = Starter().messageBoxShower;
  return shower ? shower(box) : PlatformBox(box);
}

// Appends up to `room` bytes of src to out, never ending inside a double-byte character.
void AppendWithin(std::string& out, std::string_view src, size_t limit) {
  // The limit bounds the whole of out, not the bytes added: with 518 bytes in out and a limit of
  // 519, a double-byte character no longer fits and copying stops there.
  const DbcsInfo& info = Starter().dbcs;
  size_t i = 0;
  while (i < src.size()) {
    // A lead byte that ends the text has no partner and is copied as a single byte.
    const size_t n = IsLeadByte(info, static_cast<uint8_t>(src[i])) && i + 1 < src.size() ? 2 : 1;
    if (out.size() + n > limit) return;
    out.append(src.substr(i, n));
    i += n;
  }
}

// Every "%0" replaced by the slot's text; other inserts stay as they are. At most limit - 1 bytes.
std::string Substitute(std::string_view text, const char* insert, size_t limit) {
  std::string out;
  const size_t max = limit - 1;
  for (size_t i = 0; i < text.size() && out.size() < max;) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '0') {
      // The insert is copied without being scanned, so a "%0" inside a title stays as text and
      // cannot expand again.
      AppendWithin(out, insert, max);
      i += 2;
      continue;
    }
    const size_t n = IsLeadByte(Starter().dbcs, static_cast<uint8_t>(text[i])) && i + 1 < text.size() ? 2 : 1;
    if (out.size() + n > max) break;
    out.append(text.substr(i, n));
    i += n;
  }
  return out;
}

}  // namespace

// The number in each row is the default button counted from 1: Confirm's 2 selects No of Yes and
// No, so Enter does not confirm.
BoxStyle StyleOf(MessageBoxStyle style) {
  switch (style) {
    case MessageBoxStyle::Stop: return {BoxButtons::Cancel, BoxIcon::Critical, 1, false};
    case MessageBoxStyle::StopWithHelp: return {BoxButtons::Cancel, BoxIcon::Critical, 1, true};
    case MessageBoxStyle::Confirm: return {BoxButtons::YesNo, BoxIcon::Warning, 2, true};
    case MessageBoxStyle::ConfirmOrCancel: return {BoxButtons::YesNoCancel, BoxIcon::Warning, 2, true};
    case MessageBoxStyle::RetryDrive: return {BoxButtons::OkCancel, BoxIcon::Warning, 1, false};
    case MessageBoxStyle::AcceptOrCancel: return {BoxButtons::OkCancel, BoxIcon::Critical, 1, false};
  }
  return {};
}

const char* SubstitutionSlot(uint32_t n) { return n == 0 ? Starter().substitutionSlot : nullptr; }
// Only the pointer is kept, so the text must stay alive for as long as the slot may be read.
void SetSubstitutionSlot(const char* text) { Starter().substitutionSlot = text; }

// A string that cannot be loaded counts as empty, and a null insert leaves any "%0" in the text.
std::string MessageText(uint16_t id, const char* insert) {
  std::string text = vantry::LoadString(id, kMessageLoadBytes - 1).value_or("");
  if (insert) {
    // The slot has to be set before either branch below substitutes.
    SetSubstitutionSlot(insert);
    // The group list client answers the window system's request for the insert; before it
    // exists the text is filled here, by the same rule.
    if (const vantry::Hwnd answerer = Starter().groupListClient; answerer && vantry::IsWindow(answerer))
      text = vantry::SubstituteString(answerer, text, kMessageSubstituteBytes).text;
    else
      text = Substitute(text, SubstitutionSlot(0), kMessageSubstituteBytes);
  }
  // The six explanations, 265 to 270, each start a new line. Every append shares the limit of 1819
  // bytes, so an overlong text loses its end.
  if (id == 264) {
    std::string compound;
    AppendWithin(compound, text, kCompoundMessageBytes - 1);
    for (uint16_t more = 265; more <= 270; ++more) {
      AppendWithin(compound, "\n", kCompoundMessageBytes - 1);
      AppendWithin(compound, vantry::LoadString(more, kMessageLoadBytes - 1).value_or(""), kCompoundMessageBytes - 1);
    }
    text = std::move(compound);
  }
  return text;
}

uint16_t ShowMessage(vantry::Hwnd owner, uint16_t id, MessageBoxStyle style, const char* insert) {
  ShownMessage box;
  box.owner = owner;
  box.id = id;
  box.caption = Starter().caption;
  box.text = MessageText(id, insert);
  box.style = StyleOf(style);
  return Show(box);
}

// Shows message 264 with the cause as an extra last line. The cause comes after the explanations,
// so it is the first to be cut when space runs out.
uint16_t ShowStartFailure(vantry::Hwnd owner, const char* title, std::string_view cause) {
  ShownMessage box;
  box.owner = owner;
  box.id = 264;
  box.caption = Starter().caption;
  box.text = MessageText(264, title);
  if (!cause.empty()) {
    AppendWithin(box.text, "\n", kCompoundMessageBytes - 1);
    AppendWithin(box.text, cause, kCompoundMessageBytes - 1);
  }
  box.style = StyleOf(MessageBoxStyle::StopWithHelp);
  return Show(box);
}

void SetMessageBoxShower(MessageBoxShower shower) { Starter().messageBoxShower = shower; }

// Without the window system's box, a box is remembered and answers as if Enter was pressed.
uint16_t RecordMessageBox(const ShownMessage& box) {
  {
    // The inner block releases the lock before the answer is chosen, which needs only the box
    // itself.
    ShownBoxes& shown = *Starter().shownBoxes;
    std::lock_guard lk(shown.mu);
    shown.boxes.push_back(box);
  }
  const auto buttons = ButtonsOf(box.style.buttons);
  // Turns the button number into an index: 2 with Yes and No gives index 1, No. A 0 wraps to a
  // huge index and, like a number past the end, falls back to the first button.
  const size_t i = static_cast<size_t>(box.style.defaultButton - 1);
  return i < buttons.size() ? buttons[i] : buttons.front();
}

std::vector<ShownMessage> ShownMessages() {
  // The copy is made under the lock, so callers can go through it while further boxes are
  // recorded.
  ShownBoxes& shown = *Starter().shownBoxes;
  std::lock_guard lk(shown.mu);
  return shown.boxes;
}

void ClearShownMessages() {
  ShownBoxes& shown = *Starter().shownBoxes;
  std::lock_guard lk(shown.mu);
  shown.boxes.clear();
}

void WaitPointerOn() {
  StarterContext& sc = Starter();
  vantry::SetPointer(sc.waitPointer);
  // Raise the visibility only where it was lowered (a system without a mouse hides the pointer),
  // so that WaitPointerOff's lowering never hides a pointer that was showing before.
  if (sc.pointerShown == 0 && vantry::QuerySysValue(vantry::SysValue::PointerLevel) > 0) {
    // pointerShown remembers this one raise, so a second WaitPointerOn does not raise the level
    // again and a single WaitPointerOff undoes it.
    vantry::ShowPointer(true);
    sc.pointerShown = 1;
  }
}

void WaitPointerOff() {
  StarterContext& sc = Starter();
  // Without a raise to undo, only the arrow is restored.
  if (sc.pointerShown != 0) {
    vantry::ShowPointer(false);
    sc.pointerShown = 0;
  }
  vantry::SetPointer(sc.arrowPointer);
}

}  // namespace pallaster
