/*
 * Client messages move the one drag in drag_ through its life, and the SelectionNotify that
 * answers the request for names resumes what waited for them. A position or drop that comes while
 * the names are on their way is only marked. HandleSelectionNotify then answers the position
 * before the drop, so that the drop finds the target the position chose. A new enter replaces the
 * drag; a leave or a finished drop clears it.
 */
#include "xdnd.h"

#include <unistd.h>

#include <array>

#include "host/file_drop.h"
#include "xcb_util.h"

namespace host::x11 {

namespace {

constexpr uint32_t kVersion = 5;
constexpr uint32_t kOldestVersion = 3;
// In 32-bit units, one for each atom: a type listed after the 64th is not found.
constexpr uint32_t kMaxOfferedTypes = 64;

}  // namespace

// The atoms are matched to the members by place alone, so kNames, the member order and this list
// must change together.
XdndAtoms XdndAtoms::Intern(AtomCache& cache) {
  const auto a = cache.Get(kNames);
  return {a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12]};
}

XdndTarget::XdndTarget(xcb_connection_t* c, AtomCache& atoms, xcb_window_t window, uint16_t oneStart, Hooks hooks)
    : c_(c), window_(window), oneStart_(oneStart), hooks_(std::move(hooks)), atoms_(XdndAtoms::Intern(atoms)) {
  // Zero-filled and passed one byte short, so a name cut at the limit still ends in a zero. On
  // failure hostName_ stays empty.
  std::array<char, 256> name{};
  if (gethostname(name.data(), name.size() - 1) == 0) hostName_ = name.data();
}

void XdndTarget::Advertise(xcb_window_t window) {
  const uint32_t version = kVersion;
  xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window, atoms_.aware, XCB_ATOM_ATOM, 32, 1, &version);
}

bool XdndTarget::OffersUriList(xcb_window_t source, const uint32_t* data) {
  const std::span<const uint32_t, 5> enter(data, 5);
  // With bit 0 clear, the types are in data[2] to data[4] and no round trip is needed.
  if (!(data[1] & 1)) return XdndOffersType(enter, {}, atoms_.uriList);
  // More than three types: the list is a property of the source window.
  auto cookie = xcb_get_property(c_, 0, source, atoms_.typeList, XCB_ATOM_ATOM, 0, kMaxOfferedTypes);
  XPtr<xcb_get_property_reply_t> r(xcb_get_property_reply(c_, cookie, nullptr));
  if (!r || r->format != 32) return false;
  auto* types = static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
  const auto n = static_cast<size_t>(xcb_get_property_value_length(r.get())) / 4;
  return XdndOffersType(enter, {types, n}, atoms_.uriList);
}

// XDND messages that are ignored, such as those of a stale drag, still return true: they are used
// up here.
bool XdndTarget::HandleClientMessage(const xcb_client_message_event_t& ev) {
  const xcb_atom_t t = ev.type;
  if (t != atoms_.enter && t != atoms_.position && t != atoms_.leave && t != atoms_.drop) return false;
  if (ev.format != 32 || !Ours(ev.window)) return true;
  const uint32_t* d = ev.data.data32;
  const xcb_window_t source = d[0];
  if (t == atoms_.enter) {
    // The version is the top byte: 0x05000001 gives 5, and its bit 0 says that there is a type
    // list.
    uint32_t version = d[1] >> 24;
    drag_.reset();
    if (version < kOldestVersion) return true;  // too old to speak to: ignored, as the protocol asks
    Drag drag;
    drag.source = source;
    drag.window = ev.window;
    drag.offersFiles = OffersUriList(source, d);
    drag_ = std::move(drag);
    return true;
  }
  if (!drag_ || source != drag_->source || ev.window != drag_->window) return true;  // not the drag in progress
  if (t == atoms_.leave) {
    drag_.reset();
  } else if (t == atoms_.position) {
    // x is the high half and y the low one, both signed: 0x0064FFFF is x 100, y -1.
    drag_->rootX = static_cast<int16_t>(d[2] >> 16);
    drag_->rootY = static_cast<int16_t>(d[2] & 0xFFFF);
    // Data leaves None here and does not return to it within a drag, so a refused one is not asked
    // for again.
    if (drag_->offersFiles && drag_->data == Data::None) {
      drag_->data = Data::Requested;
      drag_->requestTime = d[3];
      xcb_convert_selection(c_, drag_->window, atoms_.selection, atoms_.uriList, atoms_.property, d[3]);
      xcb_flush(c_);
    }
    // Further positions meanwhile only overwrite rootX and rootY; one status then answers for the
    // latest place.
    if (drag_->data == Data::Requested) {
      drag_->positionWaiting = true;  // answered when the names are in
      return true;
    }
    Position();
  } else {
    if (drag_->data == Data::Requested) {
      drag_->dropWaiting = true;
      return true;
    }
    Drop();
  }
  return true;
}

bool XdndTarget::HandleSelectionNotify(const xcb_selection_notify_event_t& ev) {
  if (!Ours(ev.requestor) || ev.selection != atoms_.selection) return false;
  if (!drag_ || drag_->data != Data::Requested || ev.requestor != drag_->window) return true;
  // Owners should answer with the time of the request; some answer with "current time".
  if (ev.time != drag_->requestTime && ev.time != XCB_CURRENT_TIME) return true;
  if (ev.property == XCB_ATOM_NONE) {
    drag_->data = Data::Refused;
    if (hooks_.notice) hooks_.notice("a file drag was refused: the dragging program gave no file names");
  } else {
    ReadNames(ev.property);
  }
  if (drag_->positionWaiting) {
    drag_->positionWaiting = false;
    Position();
  }
  // drag_ is tested again because Position can end the drag.
  if (drag_ && drag_->dropWaiting) Drop();
  return true;
}

void XdndTarget::ReadNames(xcb_atom_t property) {
  // One byte more than the limit tells a list that is too long from one that just fits.
  const uint32_t words = static_cast<uint32_t>(kMaxDroppedNamesBytes / 4 + 1);
  auto cookie = xcb_get_property(c_, 1, drag_->window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, words);
  XPtr<xcb_get_property_reply_t> r(xcb_get_property_reply(c_, cookie, nullptr));
  std::string error;
  // The INCR type announces a transfer in pieces, which is not followed but refused as too long.
  const bool tooLong = r && (r->type == atoms_.incr || r->bytes_after > 0);
  if (tooLong) {
    error = "too many files were dropped at once";
    xcb_delete_property(c_, drag_->window, property);  // the server keeps what was not read
  } else if (!r || r->format != 8) {
    error = "the dragging program gave no file names";
  } else {
    std::string_view text(static_cast<const char*>(xcb_get_property_value(r.get())),
                          static_cast<size_t>(xcb_get_property_value_length(r.get())));
    if (ParseUriList(text, hostName_, drag_->paths, error)) {
      drag_->kind = FileKindOf(drag_->paths);
      drag_->data = Data::Ready;
      return;
    }
  }
  // Failures to read or parse all end here; later positions are then answered with a refusal.
  drag_->data = Data::Refused;
  if (hooks_.notice) hooks_.notice("a file drag was refused: " + error);
}

void XdndTarget::Position() {
  const xcb_window_t source = drag_->source;
  vantry::Point at;
  vantry::Hwnd target = 0;
  // target stays 0, a refusal, when the names are not ready or the point is outside the desktop.
  if (drag_->data == Data::Ready && hooks_.toDesktop(drag_->rootX, drag_->rootY, at))
    target = QueryFileDragOver(at, drag_->kind);
  // The window's answer may have handled messages, and with them the end of this drag.
  if (!drag_ || drag_->source != source) return;
  drag_->at = at;
  drag_->target = target;
  SendStatus(target != 0);
}

// Finished is sent whether or not a window took the files. The target is checked again, since it
// may have been destroyed after the last position. Paths are joined without a closing newline: /a
// and /b become "/a\n/b".
void XdndTarget::Drop() {
  bool taken = false;
  if (drag_->data == Data::Ready && drag_->target && vantry::IsWindow(drag_->target)) {
    std::string names;
    for (const std::string& p : drag_->paths) {
      if (!names.empty()) names.push_back('\n');
      names += p;
    }
    taken = DeliverFileDrop(drag_->target, FileDrop{drag_->at, drag_->kind, oneStart_, std::move(names)});
  }
  SendFinished(taken);
  drag_.reset();
}

// The flags are 3 when accepted and 2 when refused; the two zeros after them are an empty
// rectangle.
void XdndTarget::SendStatus(bool accept) {
  // Bit 1: positions are wanted everywhere, since each window decides for itself.
  SendClientMessage(c_, drag_->source, atoms_.status,
                    {drag_->window, (accept ? 1u : 0u) | 2u, 0, 0, accept ? atoms_.actionCopy : xcb_atom_t{XCB_ATOM_NONE}});
  xcb_flush(c_);
}

void XdndTarget::SendFinished(bool accepted) {
  SendClientMessage(c_, drag_->source, atoms_.finished,
                    {drag_->window, accepted ? 1u : 0u, accepted ? atoms_.actionCopy : xcb_atom_t{XCB_ATOM_NONE}, 0, 0});
  // SendClientMessage only queues the message, so it is flushed here for the waiting source.
  xcb_flush(c_);
}

}  // namespace host::x11
