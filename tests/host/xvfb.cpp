/*
 * Runs a private Xvfb process for a test and changes the size of an X screen through RandR. Start
 * gives the child the write end of a pipe, waits on the read end for the display number and builds
 * display_ from it. Stop ends the process whose id Start left in pid_. ResizeXScreen shares no
 * state with the class and works on the connection it is given.
 */
#include "xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/randr.h>

#include <cstdlib>
#include <vector>

extern char** environ;

namespace host_test {

bool Xvfb::Start(int width, int height, std::string& error, bool overTcp) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    error = "no pipe";
    return false;
  }
  // Xvfb writes the display number it chose to this descriptor, so parallel tests never collide.
  int child = fcntl(fds[1], F_DUPFD, 10);  // a copy without close-on-exec
  std::string fd = std::to_string(child), screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-noreset"};
  if (overTcp) args.insert(args.end(), {"-listen", "tcp", "-ac"});
  else args.insert(args.end(), {"-nolisten", "tcp"});
  std::vector<char*> argv;
  // argv points into the strings of args, so args must not change until the spawn is done.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  int rc = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With both write ends closed here, an Xvfb that exits early gives end of file at once instead
  // of a wait for the timeout.
  close(child);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    // A failed spawn leaves pid_ unspecified; -1 keeps Stop from signalling a stranger.
    pid_ = -1;
    error = "Xvfb cannot be started";
    return false;
  }
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  // The number may come in pieces, so reading goes on to the newline. The ten seconds apply to
  // each wait, not to the whole loop.
  while (poll(&p, 1, 10000) > 0) {
    char buf[16];
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    number.append(buf, static_cast<size_t>(n));
    if (number.find('\n') != std::string::npos) break;
  }
  close(fds[0]);
  while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
  if (number.empty()) {
    error = "Xvfb did not start";
    // pid_ stays set, so Stop or the destructor still ends the silent child.
    return false;
  }
  display_ = ":" + number;
  return true;
}

void Xvfb::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  // Reaps the child so that no zombie remains; pid_ = -1 then makes a second Stop do nothing.
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

bool ResizeXScreen(xcb_connection_t* c, uint16_t width, uint16_t height) {
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  std::free(xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
  auto* res = xcb_randr_get_screen_resources_reply(c, xcb_randr_get_screen_resources(c, root), nullptr);
  if (!res) return false;
  const xcb_randr_crtc_t* crtcs = xcb_randr_get_screen_resources_crtcs(res);
  // Mode 0 with no outputs switches a CRTC off. crtcs points into res, which is therefore freed
  // only after the loop.
  for (int i = 0; i < res->num_crtcs; ++i)
    std::free(xcb_randr_set_crtc_config_reply(c, xcb_randr_set_crtc_config(c, crtcs[i], XCB_CURRENT_TIME,
                                                                             res->config_timestamp, 0, 0, 0,
                                                                             XCB_RANDR_ROTATION_ROTATE_0, 0, nullptr),
                                              nullptr));
  std::free(res);
  // Millimetres at 96 dots an inch.
  const auto mm = [](uint16_t px) { return static_cast<uint32_t>(px * 254 / 960); };
  xcb_generic_error_t* e = xcb_request_check(c, xcb_randr_set_screen_size_checked(c, root, width, height, mm(width), mm(height)));
  const bool resized = e == nullptr;
  std::free(e);
  return resized;
}

}  // namespace host_test
