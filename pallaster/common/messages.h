// Message boxes from the string table, the "%0" substitution slot, and the wait pointer.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "vantry/dialog.h"
#include "vantry/vantry.h"

namespace pallaster {

// A message box's look and buttons, in the window system's terms.
using BoxButtons = vantry::MbButtons;
using BoxIcon = vantry::MbIcon;
struct BoxStyle {
  BoxButtons buttons = BoxButtons::Ok;
  BoxIcon icon = BoxIcon::None;
  int defaultButton = 1;
  bool help = false;
  bool systemModal = false;
  bool moveable = true;
  friend bool operator==(const BoxStyle&, const BoxStyle&) = default;
};

// The styles the program uses.
enum class MessageBoxStyle { Stop, StopWithHelp, Confirm, ConfirmOrCancel, RetryDrive, AcceptOrCancel };
BoxStyle StyleOf(MessageBoxStyle style);

// Results of a box.
enum : uint16_t {
  kBoxOk = vantry::MBID_OK, kBoxCancel = vantry::MBID_CANCEL, kBoxAbort = vantry::MBID_ABORT,
  kBoxRetry = vantry::MBID_RETRY, kBoxIgnore = vantry::MBID_IGNORE, kBoxYes = vantry::MBID_YES,
  kBoxNo = vantry::MBID_NO, kBoxHelp = vantry::MBID_HELP, kBoxEnter = vantry::MBID_ENTER,
  kBoxError = vantry::MBID_ERROR,
};

inline constexpr size_t kMessageLoadBytes = 260;       // a loaded string, terminator included
inline constexpr size_t kMessageSubstituteBytes = 520; // the substituted text, terminator included
inline constexpr size_t kCompoundMessageBytes = 1820;  // message 264 with its six explanations

// Shows string `id` in a box owned by `owner` (0: none), with `insert` for "%0" when given.
// Answers the button chosen.
uint16_t ShowMessage(vantry::Hwnd owner, uint16_t id, MessageBoxStyle style, const char* insert);

// Message 264 for a program that did not start (style stop with help), with the system's cause as
// one more line after the six explanations.
uint16_t ShowStartFailure(vantry::Hwnd owner, const char* title, std::string_view cause);

// The text ShowMessage shows: loaded, substituted and, for 264, compounded.
std::string MessageText(uint16_t id, const char* insert);

// The substitution slot: the text that answers a request for insert n (only 0 is ever filled).
const char* SubstitutionSlot(uint32_t n);
void SetSubstitutionSlot(const char* text);

// Where boxes are shown: the window system's message box, or another shower. StartupSettings gives
// it; SetMessageBoxShower changes it in a running start (nullptr: the window system's).
// RecordMessageBox keeps each box and answers its default button without waiting, for runs where
// nobody answers.
struct ShownMessage {
  vantry::Hwnd owner = 0;
  uint16_t id = 0;
  std::string caption;
  std::string text;
  BoxStyle style;
};
using MessageBoxShower = uint16_t (*)(const ShownMessage& box);
void SetMessageBoxShower(MessageBoxShower shower);
uint16_t RecordMessageBox(const ShownMessage& box);
// The boxes RecordMessageBox kept; boxes may come from any thread.
struct ShownBoxes {
  std::mutex mu;
  std::vector<ShownMessage> boxes;
};
// Boxes kept by the recording shower, oldest first.
std::vector<ShownMessage> ShownMessages();
void ClearShownMessages();

void WaitPointerOn();
void WaitPointerOff();

}  // namespace pallaster
