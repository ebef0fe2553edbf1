/*
 * Plays the dragging side of XDND on a connection and a thread of its own. Offer has to come
 * before Start, because the thread reads the offer without a lock. Run sends the messages and
 * waits in Await for the answers; Await also hands selection requests to Serve, since the target
 * may need the names before it can answer a position. The thread fills result_ and sets done_
 * last, so another thread can poll Done while it keeps the target running, then take the result
 * from Wait, which joins.
 */
#include "xdnd_source.h"

#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace host_test {

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> r(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::string(name).size()), name), nullptr),
      &free);
  return r ? r->atom : 0;
}

}  // namespace

XdndSource::XdndSource(const std::string& display) {
  c_ = xcb_connect(display.c_str(), nullptr);
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
  window_ = xcb_generate_id(c_);
  // This window is never mapped: it only owns the selection and is the address to which the target
  // sends its answers.
  xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, 0, nullptr);
  aware_ = Atom(c_, "XdndAware");
  enter_ = Atom(c_, "XdndEnter");
  position_ = Atom(c_, "XdndPosition");
  status_ = Atom(c_, "XdndStatus");
  leave_ = Atom(c_, "XdndLeave");
  drop_ = Atom(c_, "XdndDrop");
  finished_ = Atom(c_, "XdndFinished");
  selection_ = Atom(c_, "XdndSelection");
  typeList_ = Atom(c_, "XdndTypeList");
  copy_ = Atom(c_, "XdndActionCopy");
  uri_ = Atom(c_, "text/uri-list");
}

XdndSource::~XdndSource() {
  // The thread uses c_, so it has to end before the connection closes; destroying a joinable
  // std::thread would also end the program.
  if (thread_.joinable()) thread_.join();
  xcb_disconnect(c_);
}

void XdndSource::Offer(std::string uriList, bool manyTypes) {
  uriList_ = std::move(uriList);
  manyTypes_ = manyTypes;
}

void XdndSource::Start(xcb_window_t target, std::vector<std::pair<int16_t, int16_t>> points, bool drop) {
  thread_ = std::thread([this, target, points = std::move(points), drop] { Run(target, points, drop); });
}

XdndSource::Result XdndSource::Wait() {
  if (thread_.joinable()) thread_.join();
  return result_;
}

void XdndSource::Send(xcb_window_t target, xcb_atom_t type, uint32_t d1, uint32_t d2, uint32_t d3, uint32_t d4) {
  xcb_client_message_event_t ev{};
  ev.response_type = XCB_CLIENT_MESSAGE;
  ev.format = 32;
  ev.window = target;
  ev.type = type;
  ev.data.data32[0] = window_;
  ev.data.data32[1] = d1;
  ev.data.data32[2] = d2;
  ev.data.data32[3] = d3;
  ev.data.data32[4] = d4;
  // With an empty event mask the server delivers the event to the client that created the target
  // window, whatever that client has selected.
  xcb_send_event(c_, 0, target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
  xcb_flush(c_);
}

void XdndSource::Serve(const xcb_selection_request_event_t& r) {
  ++result_.nameRequests;
  xcb_selection_notify_event_t n{};
  n.response_type = XCB_SELECTION_NOTIFY;
  n.time = r.time;
  n.requestor = r.requestor;
  n.selection = r.selection;
  n.target = r.target;
  // A notify without a property tells the requestor it was refused; this stands unless the request
  // is for the URI list.
  n.property = XCB_ATOM_NONE;
  if (r.selection == selection_ && r.target == uri_ && r.property != XCB_ATOM_NONE) {
    // The data is written before the notify goes out, so the requestor finds it when it hears of
    // it.
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r.requestor, r.property, uri_, 8,
                        static_cast<uint32_t>(uriList_.size()), uriList_.data());
    n.property = r.property;
  }
  xcb_send_event(c_, 0, r.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
  xcb_flush(c_);
}

// Waits for a client message of a type, serving requests for the names meanwhile.
bool XdndSource::Await(xcb_atom_t type, uint32_t& flags) {
  // One deadline for the whole wait: other events that arrive do not extend it.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    // Events xcb has already read no longer show on the socket, so its queue is emptied before
    // poll. Client messages of another type are dropped.
    while (auto* ev = xcb_poll_for_event(c_)) {
      std::unique_ptr<xcb_generic_event_t, decltype(&free)> owned(ev, &free);
      // The top bit marks an event sent by another client: a client message, 33, then arrives as
      // 161 and is brought back to 33.
      uint8_t kind = ev->response_type & 0x7F;
      if (kind == XCB_SELECTION_REQUEST) Serve(*reinterpret_cast<xcb_selection_request_event_t*>(ev));
      if (kind == XCB_CLIENT_MESSAGE) {
        auto* m = reinterpret_cast<xcb_client_message_event_t*>(ev);
        if (m->type == type) {
          // Bit 0 of this word means accepted, in the status and the finished message alike.
          flags = m->data.data32[1];
          if (type == finished_) result_.finishedCopy = m->data.data32[2] == copy_;
          return true;
        }
      }
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
    poll(&p, 1, static_cast<int>(left.count()));
  }
}

void XdndSource::Run(xcb_window_t target, std::vector<std::pair<int16_t, int16_t>> points, bool drop) {
  xcb_set_selection_owner(c_, window_, selection_, XCB_CURRENT_TIME);
  // The version sits in the top byte, and bit 0 says that the types are in a property: 0x05000000
  // with the type in the message, 0x05000001 with the list.
  const uint32_t version = 5u << 24;
  if (manyTypes_) {
    const xcb_atom_t types[] = {Atom(c_, "text/plain"), Atom(c_, "UTF8_STRING"), Atom(c_, "STRING"), uri_};
    // The property has to be there before the enter message that refers to it. The URI list comes
    // fourth, after the three types an enter message has room for.
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, typeList_, XCB_ATOM_ATOM, 32, 4, types);
    Send(target, enter_, version | 1, 0, 0, 0);
  } else {
    Send(target, enter_, version, uri_, 0, 0);
  }
  for (auto [x, y] : points) {
    // Packs x above y: (100, 149) becomes 0x00640095. The cast of y keeps a negative value from
    // spilling into the half that holds x.
    Send(target, position_, 0, (static_cast<uint32_t>(x) << 16) | static_cast<uint16_t>(y), XCB_CURRENT_TIME, copy_);
    uint32_t flags = 0;
    // Without an answer the remaining points are given up, so accepted can be shorter than points.
    if (!Await(status_, flags)) break;
    result_.accepted.push_back(flags & 1);
  }
  // The drop is sent even when the last position was refused; the target must then still finish,
  // with the accepted bit clear.
  if (drop) {
    Send(target, drop_, 0, XCB_CURRENT_TIME, 0, 0);
    uint32_t flags = 0;
    result_.finished = Await(finished_, flags);
    result_.finishedAccepted = flags & 1;
  } else {
    Send(target, leave_, 0, 0, 0, 0);
  }
  done_ = true;
}

}  // namespace host_test
