// A session of many minutes in one run: Pallaster on the headless engine opens and closes a group
// window, drags programs within and between list views, adds, deletes and starts programs (real
// child processes) and switches views, while another process keeps changing the same store with
// pallaster-programs. At the end the store must be sound and readable, the windows must show what
// it holds, and nothing may be left over: windows, timers, queues, file descriptors, sessions or
// child processes.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "dialogs/templates.h"
#include "icon_fixture.h"
#include "session/session.h"
#include "vantry/dialog.h"

extern char** environ;

namespace {

using pallaster::Starter;
using Clock = std::chrono::steady_clock;

int SoakSeconds() {
  const char* s = std::getenv("PALLASTER_SOAK_SECONDS");
  const int n = s ? std::atoi(s) : 0;
  return n > 0 ? n : 30;
}

size_t OpenDescriptors() {
  size_t n = 0;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (const dirent* e = ::readdir(d)) n += e->d_name[0] != '.';
    ::closedir(d);
  }
  return n - 1;  // the one opendir holds
}

std::string DescriptorList() {
  std::string out;
  for (int fd = 0; fd < 1024; ++fd) {
    char target[512];
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
    if (n > 0) out += std::to_string(fd) + " " + std::string(target, static_cast<size_t>(n)) + "\n";
  }
  return out;
}

// Children of this process that exist now, running or not yet reaped.
std::vector<pid_t> Children() {
  std::vector<pid_t> out;
  const pid_t self = ::getpid();
  DIR* d = ::opendir("/proc");
  if (!d) return out;
  while (const dirent* e = ::readdir(d)) {
    const pid_t pid = std::atoi(e->d_name);
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int ppid = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == self) out.push_back(pid);
  }
  ::closedir(d);
  return out;
}

// Runs the program-list tool as a process of its own; its exit status, or -1 when it died.
int RunTool(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string IntegrityCheck(const std::string& path) {
  sqlite3* db = nullptr;
  std::string answer = "cannot open";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      answer = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return answer;
}

uint16_t AnswerYes(const pallaster::ShownMessage&) { return pallaster::kBoxYes; }

// Keys for the dialog a command opens, typed from inside its modal loop: each field emptied and
// given its text, then Enter. A dialog still open a few rounds later is counted and ended.
constexpr vantry::Msg kTypeKeys = vantry::kMsgUser + 0x91;
constexpr vantry::Msg kEndLeftOpen = vantry::kMsgUser + 0x92;
std::vector<std::pair<uint16_t, std::string>> gFields;
int gLeftOpen = 0;

vantry::Hwnd TopDialog() {
  vantry::Hwnd top = 0;
  for (vantry::Hwnd d : vantry::QueryOpenDialogs())
    if (vantry::IsWindowVisible(d)) top = d;
  return top;
}

vantry::MResult KeysProc(vantry::Hwnd hwnd, vantry::Msg msg, vantry::MParam mp1, vantry::MParam mp2) {
  if (msg == kTypeKeys) {
    // One field a round: the typed keys are queued input, handled before the next round.
    const vantry::Hwnd dlg = TopDialog();
    const size_t field = static_cast<size_t>(mp1);
    if (dlg && field < gFields.size()) {
      const auto& [id, text] = gFields[field];
      vantry::SetDlgItemText(dlg, id, "");
      vantry::SetFocus(vantry::DialogItemWindow(dlg, id));
      for (char c : text) vantry::InjectChar(static_cast<uint8_t>(c));
      vantry::PostMsg(hwnd, kTypeKeys, field + 1);
      return 0;
    }
    if (dlg) {
      vantry::InjectKey(vantry::VK_NEWLINE, '\r', 0, false);
      vantry::InjectKey(vantry::VK_NEWLINE, '\r', 0, true);
    }
    vantry::PostMsg(hwnd, kEndLeftOpen, 0);
    return 0;
  }
  if (msg == kEndLeftOpen) {
    if (mp1 < 4) {
      vantry::PostMsg(hwnd, kEndLeftOpen, mp1 + 1);
      return 0;
    }
    for (vantry::Hwnd d : vantry::QueryOpenDialogs()) {
      if (!vantry::IsWindowVisible(d)) continue;
      ++gLeftOpen;
      vantry::DismissDlg(d, 0);
    }
    return 0;
  }
  return vantry::DefWindowProc(hwnd, msg, mp1, mp2);
}

class Soak : public pallaster_test::IconTest {
 protected:
  void Command(vantry::Hwnd client, uint16_t command) {
    vantry::SendMsg(client, vantry::VM_COMMAND, command, vantry::MakeParam(vantry::CMDSRC_MENU, 0));
  }
  // A command whose dialog is answered by keys.
  void CommandWithKeys(vantry::Hwnd client, uint16_t command, std::vector<std::pair<uint16_t, std::string>> fields) {
    if (!keys_) {
      vantry::RegisterClass(Starter().anchor, "SoakKeys", &KeysProc, 0, 0);
      vantry::CreateStruct cs;
      cs.parent = vantry::kObject;
      cs.className = "SoakKeys";
      keys_ = vantry::CreateWindow(cs);
      ASSERT_TRUE(keys_);
    }
    gFields = std::move(fields);
    vantry::PostMsg(keys_, kTypeKeys, 0);
    Command(client, command);
    Idle();
  }
  // Selects a group in the group list window, once the window shows it; false when it never does.
  bool SelectGroup(const std::string& title) {
    for (int round = 0; round < 200; ++round) {
      pallaster::ItemTable* groups = GroupList();
      for (int i = 0; i < groups->count; ++i)
        if (title == groups->Entry(i).title) {
          // As a click selects: a refresh of the window puts the selection back on `current`.
          groups->selected = groups->current = static_cast<int16_t>(i);
          return true;
        }
      Settle();
    }
    return false;
  }
  std::string GroupTitles() {
    std::string out;
    const pallaster::ItemTable* g = GroupList();
    for (int i = 0; g && i < g->count; ++i)
      out += std::string(g->Entry(i).title) + (g->Entry(i).window ? "(open) " : " ");
    return out;
  }
  // Puts the windows where the drags expect them.
  void Place() {
    PlaceClient(Frame("Work"), 20, 300, 300, Rows(12, Table(Client("Work"))->rowHeight));
    PlaceClient(Frame("Play"), 400, 300, 300, Rows(12, Table(Client("Play"))->rowHeight));
    const int32_t w = 3 * M().cellWidth + 5, h = 3 * M().cellHeight;
    PlaceClient(Frame("Icons"), 20, 40, w, h);
    PlaceClient(Frame(named_), 500, 40, w, h);
  }
  // A button-2 drag in the steps Drag makes, with the input coming from a thread of its own while
  // this thread runs its message loop. A press that lands on an Icon-view window starts that view's
  // drag, a modal loop on this thread; its release then still comes. Each step waits until the
  // whole system is idle, as the steps of Drag do.
  void DragFromOtherThread(gpi::Point from, gpi::Point to) {
    struct Step {
      gpi::Point at;
      vantry::MouseAction action;
      int button;
    };
    std::vector<Step> steps{{from, vantry::MouseAction::Move, 0}, {from, vantry::MouseAction::Down, 2}};
    for (int s = 1; s <= 4; ++s)
      steps.push_back({{from.x + (to.x - from.x) * s / 4, from.y + (to.y - from.y) * s / 4}, vantry::MouseAction::Move, 0});
    steps.push_back({to, vantry::MouseAction::Up, 2});
    constexpr vantry::Msg kInputDone = vantry::kMsgUser + 0x93;
    std::atomic<bool> done{false}, stuck{false};
    const vantry::Hmq queue = Starter().queue;
    std::thread input([&] {
      // Idle once is what a step needs; the other process's notices may make it busy again at
      // once, so the answer that ended the wait is the one that counts.
      auto waitIdle = [&] {
        const auto giveUp = Clock::now() + std::chrono::seconds(10);
        bool idle = vantry::SystemIdle();
        while (!idle && Clock::now() < giveUp) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          idle = vantry::SystemIdle();
        }
        if (!idle) stuck = true;
      };
      for (const Step& s : steps) {
        waitIdle();
        vantry::InjectMouse(s.at, s.action, s.button);
      }
      waitIdle();
      done = true;
      vantry::PostQueueMsg(queue, kInputDone);  // wakes the loop below
    });
    // The wake-up is posted after `done` is set, so whichever loop takes it, this one ends.
    while (!done) {
      vantry::QMsg m;
      if (vantry::GetMsg(Starter().anchor, m) && m.msg != kInputDone) vantry::DispatchMsg(Starter().anchor, m);
    }
    input.join();
    EXPECT_FALSE(stuck) << "the system never became idle between the steps of a drag";
    Idle();
  }
  vantry::Hwnd keys_ = 0;
  std::string named_ = "Named";
  // Messages and notices handled, and whatever the other process did arrived.
  void Settle() {
    for (int i = 0; i < 10; ++i) {
      Idle();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  std::vector<std::string> Stored(const std::string& group) { return ListTest::Stored(group); }
};

TEST_F(Soak, AButton2DragPressedOnAnIconViewWindowEndsWithItsRelease) {
  // The press lands on an icon of an Icon-view window, whose drag is a modal loop on the main
  // thread: a release injected from the main thread after an idle wait would never come.
  StartWith({{"Work", {"Editor", "Clock"}},
             {"Play", {"Chess", "Cards"}, pallaster::kViewText},
             {"Icons", {"Paint", "Notes", "Tiles"}, pallaster::kViewIcon},
             {"Named", {"Maps"}, pallaster::kViewIcon}});
  pallaster::SetMessageBoxShower(&AnswerYes);
  Place();
  DragFromOtherThread(IconAt(Client("Icons"), "Paint"), OnScreen(Client("Named"), {10, 10}));
  EXPECT_EQ(vantry::QueryCapture(), 0u) << "the drag has ended";
  // The drop at the release moved the program to the other Icon view window.
  std::vector<std::string> named;
  for (int i = 0; i < 300; ++i) {
    named = Stored("Named");
    if (std::find(named.begin(), named.end(), "Paint") != named.end()) break;
    Settle();
  }
  EXPECT_NE(std::find(named.begin(), named.end(), "Paint"), named.end()) << testing::PrintToString(named);
}

TEST_F(Soak, ASessionUnderLoadLeavesASoundStoreAndNothingBehind) {
  StartWith({{"Work", {"Editor", "Clock", "Mail", "News"}},
             {"Play", {"Chess", "Cards"}, pallaster::kViewText},
             {"Misc", {"Calc"}, pallaster::kViewName, 0},
             {"Ext", {}, pallaster::kViewName, 0},
             {"Icons", {"Paint", "Notes", "Tiles"}, pallaster::kViewIcon},
             {"Named", {"Maps"}, pallaster::kViewIcon}});
  pallaster::SetMessageBoxShower(&AnswerYes);
  Place();
  // What is made once and then kept is made before the counts are taken: the session starter's
  // reaper (a thread and an eventfd) on the first start, the store's commit signal file on the
  // first write.
  Command(Client("Work"), 101);
  CommandWithKeys(Client("Work"), 102, {{pallaster::kProgramTitleField, "Dialog first"}, {pallaster::kProgramPathField, "/bin/true"}});
  Command(Client("Work"), pallaster::kViewText);
  Command(Client("Work"), pallaster::kViewName);
  for (int i = 0; i < 500 && !session::ListSessions().empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  Settle();
  const vantry::EngineCounts baseline = vantry::QueryEngineCounts();
  const size_t baselineFds = OpenDescriptors();
  const std::string baselineList = DescriptorList();

  // The other process: adds and removes programs of "Ext" and renames it back and forth.
  std::atomic<bool> stop{false};
  std::atomic<int> toolRuns{0}, toolFailures{0};
  std::thread other([&] {
    std::string group = "Ext";
    for (int i = 0; !stop; ++i) {
      std::vector<std::string> args{PROGRAMS_TOOL, "--profile", profilePath_};
      if (i % 10 == 9) {
        const std::string renamed = group == "Ext" ? "Ext Renamed" : "Ext";
        args.insert(args.end(), {"group-rename", group, renamed});
        group = renamed;
      } else if (i % 2 == 0) {
        args.insert(args.end(), {"add", group, "Tool " + std::to_string(i), "/bin/true"});
      } else {
        args.insert(args.end(), {"remove", group, "Tool " + std::to_string(i - 5)});
      }
      const int status = RunTool(args);
      ++toolRuns;
      // Removing a program that an earlier step did not add is refused as bad input (status 2).
      if (status != 0 && !(status == 2 && args[3] == "remove")) ++toolFailures;
    }
  });

  // PALLASTER_SOAK_SEED replays a run that failed; the steps still depend on timing.
  const char* seedText = std::getenv("PALLASTER_SOAK_SEED");
  const unsigned seed = seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10))
                                 : static_cast<unsigned>(std::random_device{}());
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  const auto end = Clock::now() + std::chrono::seconds(SoakSeconds());
  int steps = 0, added = 0, started = 0, renames = 0;
  std::vector<int> history;
  // A run that hangs says where, long before the test's own time limit: the step under way and
  // the seed, then an abort that leaves a core to look at.
  std::atomic<int> stepNow{-1}, stepsNow{0};
  std::mutex watchMu;
  std::condition_variable watchCv;
  bool finished = false;
  std::thread watchdog([&] {
    std::unique_lock lk(watchMu);
    if (watchCv.wait_for(lk, std::chrono::seconds(SoakSeconds() + 300), [&] { return finished; })) return;
    std::fprintf(stderr, "soak: no end after %d s, in a step of kind %d after %d steps (seed %u)\n",
                 SoakSeconds() + 300, stepNow.load(), stepsNow.load(), seed);
    std::abort();
  });
  struct WatchdogEnd {
    std::mutex& mu;
    std::condition_variable& cv;
    bool& finished;
    std::thread& watchdog;
    ~WatchdogEnd() {
      {
        std::lock_guard lk(mu);
        finished = true;
      }
      cv.notify_all();
      watchdog.join();
    }
  } watchdogEnd{watchMu, watchCv, finished, watchdog};
  while (Clock::now() < end) {
    ++steps;
    stepsNow = steps;
    const std::string name = pick(2) ? "Work" : "Play";
    const vantry::Hwnd client = Client(name);
    pallaster::ItemTable* t = Table(client);
    if (!t) {
      stop = true;
      other.join();
      FAIL() << name << " has no window; the last steps: " << testing::PrintToString(history) << "; groups "
             << GroupTitles();
    }
    // A row to drag from or to: one the window shows (a view with taller rows shows fewer).
    auto shownRow = [&](vantry::Hwnd c) {
      const int i = pick(std::max<int>(Table(c)->count, 1));
      return pallaster::RowRect(c, *pallaster::TableOfClient(c), i, true).visible ? i : -1;
    };
    const int kindOfStep = pick(13);
    stepNow = kindOfStep;
    history.push_back(kindOfStep);
    if (history.size() > 12) history.erase(history.begin());
    switch (kindOfStep) {
      case 0: {  // a drag within the window
        const int from = shownRow(client), to = shownRow(client);
        if (t->count >= 2 && from >= 0 && to >= 0) DragFromOtherThread(TitleOf(client, from), TitleOf(client, to));
        break;
      }
      case 1: {  // a drag to the other window, where the program moves
        const vantry::Hwnd target = Client(name == "Work" ? "Play" : "Work");
        const int from = shownRow(client), to = shownRow(target);
        if (t->count >= 2 && Table(target)->count < 10 && from >= 0 && to >= 0)
          DragFromOtherThread(TitleOf(client, from), TitleOf(target, to));
        break;
      }
      case 2:  // a program added, as the New dialog does it
        if (t->count < 10) Service().AddProgram(Program("Soak " + std::to_string(added++)), Service().FindGroup(name)).ValueOr(0);
        break;
      case 3:  // the selected program deleted
        if (t->count > 2) Command(client, 104);
        break;
      case 4:  // the selected program started: /bin/true as a real process
        // Programs added through the dialog are text programs, which would start a terminal.
        if (t->count > 0 && session::ListSessions().size() < 8 && t->selected >= 0 &&
            t->selected < t->count && !std::string_view(t->Entry(t->selected).title).starts_with("Dialog")) {
          Command(client, 101);
          ++started;
        }
        break;
      case 5:  // the other list view
        Command(client, t->viewMode == pallaster::kViewName ? pallaster::kViewText : pallaster::kViewName);
        break;
      case 6: {  // "Misc" opened from the group list, or closed again
        if (const vantry::Hwnd misc = Frame("Misc")) {
          vantry::SendMsg(misc, vantry::VM_SYSCOMMAND, vantry::SC_CLOSE, vantry::MakeParam(vantry::CMDSRC_MENU, 0));
        } else {
          pallaster::ItemTable* groups = GroupList();
          for (int i = 0; i < groups->count; ++i)
            if (std::string_view(groups->Entry(i).title) == "Misc") groups->selected = static_cast<int16_t>(i);
          Command(Starter().groupListClient, 207);
        }
        break;
      }
      case 7: {  // an icon dragged within its window, or to the other Icon view window (Alt copies)
        const bool fromIcons = pick(2);
        const vantry::Hwnd source = Client(fromIcons ? "Icons" : named_);
        const vantry::Hwnd otherIcons = Client(fromIcons ? named_ : "Icons");
        pallaster::ItemTable* st = Table(source);
        if (!st || st->count == 0) break;
        const int i = pick(st->count);
        const gpi::Rect r = st->Entry(i).iconRect;
        const gpi::Point from = OnScreen(source, {(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2});
        gpi::Rect shown;
        vantry::QueryWindowRect(source, shown);
        if (!shown.Contains(vantry::MapPoint(vantry::kDesktop, source, from))) break;
        const int kind = pick(3);  // 0 within, 1 move, 2 copy
        if (kind > 0 && Table(otherIcons)->count >= 8) break;
        const vantry::Hwnd target = kind == 0 ? source : otherIcons;
        const gpi::Point to = OnScreen(target, {10 + pick(2 * M().cellWidth), 10 + pick(2 * M().cellHeight)});
        DragIcon(from, to, 1, [&] {
          if (kind == 2) vantry::InjectKey(vantry::VK_ALT, 0, 0, false);
        });
        if (kind == 2) {
          vantry::InjectKey(vantry::VK_ALT, 0, 0, true);
          Idle();
          // A lone Alt going up brings the menu bar into menu mode; a click in the window ends it.
          Mouse(OnScreen(target, {2, 2}), vantry::MouseAction::Move);
          Mouse(OnScreen(target, {2, 2}), vantry::MouseAction::Down, 1);
          Mouse(OnScreen(target, {2, 2}), vantry::MouseAction::Up, 1);
        }
        break;
      }
      case 8: {  // the group with the Icon view window renamed through its Properties dialog
        const std::string renamed = named_ == "Named" ? "Named Again" : "Named";
        if (!SelectGroup(named_)) {
          ADD_FAILURE() << "the group list never showed " << named_;
          break;
        }
        CommandWithKeys(Starter().groupListClient, 204, {{pallaster::kGroupNameControl, renamed}});
        named_ = renamed;
        ++renames;
        break;
      }
      case 9:  // a program added through the program dialog
        if (t->count < 10) {
          CommandWithKeys(client, 102, {{pallaster::kProgramTitleField, "Dialog " + std::to_string(added++)},
                                        {pallaster::kProgramPathField, "/bin/true"}});
        }
        break;
      case 10: {  // tile, cascade or arrange icons, then the windows go back to their places
        static constexpr uint16_t kArrange[] = {301, 302, 303};
        Command(Starter().groupListClient, kArrange[pick(3)]);
        Settle();
        Place();
        break;
      }
      case 11:  // the icon positions saved
        Command(Client(pick(2) ? "Icons" : named_), 406);
        break;
      default:  // a selection moves by keyboard
        vantry::SetFocus(client);
        Key(pick(2) ? vantry::VK_DOWN : vantry::VK_UP);
        break;
    }
    Settle();
  }
  stop = true;
  other.join();
  std::printf("soak: %d steps in %d s, %d programs started, %d renames, %d runs of the other process (seed %u)\n",
              steps, SoakSeconds(), started, renames, toolRuns.load(), seed);
  RecordProperty("steps", steps);
  RecordProperty("started", started);
  RecordProperty("toolRuns", toolRuns.load());
  EXPECT_EQ(toolFailures, 0) << "the other process always got its changes in";
  EXPECT_GT(toolRuns, 0);
  EXPECT_EQ(gLeftOpen, 0) << "every dialog answered by keys did its change and ended";
  EXPECT_EQ(Service().FindGroup(named_) != 0, true) << "the renames took";

  // Every change has reached the windows: each shows exactly what the store holds.
  if (const vantry::Hwnd misc = Frame("Misc"))
    vantry::SendMsg(misc, vantry::VM_SYSCOMMAND, vantry::SC_CLOSE, vantry::MakeParam(vantry::CMDSRC_MENU, 0));
  for (int i = 0; i < 100 && (Shown(Client("Work")) != Stored("Work") || Shown(Client("Play")) != Stored("Play")); ++i)
    Settle();
  for (const char* g : {"Work", "Play"}) EXPECT_EQ(Shown(Client(g)), Stored(g)) << g;
  for (const std::string& g : {std::string("Icons"), named_}) {
    auto shown = Shown(Client(g)), stored = Stored(g);
    std::sort(shown.begin(), shown.end());
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(shown, stored) << g;
  }

  // Nothing left over.
  for (int i = 0; i < 500 && !session::ListSessions().empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(session::ListSessions().empty()) << "every started program has ended and been reaped";
  for (int i = 0; i < 100 && !Children().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(Children().empty()) << "no child process is left, running or unreaped";
  Settle();
  const vantry::EngineCounts now = vantry::QueryEngineCounts();
  EXPECT_EQ(now.windows, baseline.windows);
  EXPECT_EQ(now.timers, baseline.timers);
  EXPECT_EQ(now.queues, baseline.queues);
  EXPECT_EQ(now.anchors, baseline.anchors);
  EXPECT_EQ(OpenDescriptors(), baselineFds) << "at the start:\n" << baselineList << "now:\n" << DescriptorList();

  // The store is sound and reads whole through a service of its own.
  pallaster::ExitSequence();
  EXPECT_EQ(IntegrityCheck(profilePath_), "ok");
  auto opened = profile::ProfileStore::Open(profilePath_);
  ASSERT_TRUE(opened.store) << opened.message;
  auto service = programs::ProgramListService::Open(*opened.store);
  ASSERT_TRUE(service);
  auto all = service->Snapshot();
  ASSERT_TRUE(all);
  for (const programs::GroupContent& g : *all) {
    const uint32_t handle = service->FindGroup(g.title);
    ASSERT_TRUE(handle) << g.title;
    EXPECT_EQ(service->QueryTitles(handle, {}).ValueOr({}).count, g.programs.size()) << g.title;
    for (const programs::ProgramDefinition& p : g.programs) EXPECT_TRUE(p.title && !p.title->empty()) << g.title;
  }
}

}  // namespace
