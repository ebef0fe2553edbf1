// A drag source for the tests: another X client that drags files over a window with the XDND protocol
// (version 5), the way a file manager does, and answers the target's request for the names.
#pragma once

#include <xcb/xcb.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace host_test {

class XdndSource {
 public:
  struct Result {
    std::vector<bool> accepted;  // one answer for each position, in order
    bool finished = false;
    bool finishedAccepted = false;
    bool finishedCopy = false;   // the action performed was copy
    int nameRequests = 0;        // how often the target asked for the names
  };

  explicit XdndSource(const std::string& display);
  ~XdndSource();
  // The names offered as "text/uri-list"; manyTypes offers them among four types, which puts the list
  // of types in a property.
  void Offer(std::string uriList, bool manyTypes = false);
  // On a thread of its own: enters target, moves to each root point and waits for the answer, then
  // drops (or leaves) and waits for the end.
  void Start(xcb_window_t target, std::vector<std::pair<int16_t, int16_t>> points, bool drop);
  bool Done() const { return done_; }
  Result Wait();

 private:
  void Run(xcb_window_t target, std::vector<std::pair<int16_t, int16_t>> points, bool drop);
  bool Await(xcb_atom_t type, uint32_t& flags);
  void Serve(const xcb_selection_request_event_t& r);
  void Send(xcb_window_t target, xcb_atom_t type, uint32_t d1, uint32_t d2, uint32_t d3, uint32_t d4);

  xcb_connection_t* c_ = nullptr;
  xcb_window_t window_ = 0;
  std::string uriList_;
  bool manyTypes_ = false;
  xcb_atom_t aware_, enter_, position_, status_, leave_, drop_, finished_, selection_, typeList_, copy_, uri_;
  Result result_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

}  // namespace host_test
