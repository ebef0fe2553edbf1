// File drags from another program (XDND): the window under the pointer is asked with the file
// drag-over query, its answer is the feedback the dragging program sees, and a drop delivers the file
// drop message with its record.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "x11_fixture.h"
#include "xdnd_source.h"

namespace host_test {
namespace {

using namespace vantry;
namespace fs = std::filesystem;

// Gives each test a folder with two executable files, a plain one and a subfolder, and drags names
// from it over one window. The source runs on its own thread while the test's thread keeps the
// host going.
class XdndTest : public X11Test {
 protected:
  void SetUp() override {
    X11Test::SetUp();
    // The skip in the base class returns only from the base SetUp, so this one has to stop by
    // itself.
    if (IsSkipped()) return;
    char tmpl[] = "/tmp/pallaster-xdnd-XXXXXX";
    // mkdtemp writes the real name into tmpl, so dir_ is set only afterwards; if it fails, dir_
    // stays empty and TearDown removes nothing.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    File("prog one", 0755);
    File("prog2", 0755);
    File("notes.txt", 0644);
    fs::create_directory(dir_ + "/folder");
  }
  void TearDown() override {
    X11Test::TearDown();
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  void File(const std::string& name, mode_t mode) {
    std::ofstream(dir_ + "/" + name) << "x";
    // A file made by ofstream has no execute permission. The mode is set explicitly because the
    // tests expect it to tell programs from other files.
    chmod((dir_ + "/" + name).c_str(), mode);
  }
  void OpenWithWindow(uint16_t oneStart = 0) {
    auto o = DefaultOptions();
    o.fileDropOneStart = oneStart;
    // The callback writes to a member of this class, which is destroyed before the base's host_.
    // The base TearDown closes the host while notices_ still exists.
    o.onNotice = [this](std::string_view text) { notices_.emplace_back(text); };
    Open(o);
    // The points (60, 60), (100, 90) and (120, 100) used below lie in this window; (300, 220) lies
    // on the bare desktop.
    win_ = MakeWindow({40, 40, 200, 160}, 0x808080);
    PumpIdle(50);
  }
  std::pair<int16_t, int16_t> Root(Point desktop) {
    int16_t x = 0, y = 0;
    RootOf(desktop, x, y);
    return {x, y};
  }
  // Drags the list over the points (desktop coordinates) and drops or leaves.
  XdndSource::Result Drag(const std::string& uriList, std::vector<Point> points, bool drop = true,
                          bool manyTypes = false) {
    XdndSource source(xvfb_->Display());
    source.Offer(uriList, manyTypes);
    std::vector<std::pair<int16_t, int16_t>> roots;
    for (Point p : points) roots.push_back(Root(p));
    source.Start(host_->XWindow(), roots, drop);
    // The host answers the source only while this thread pumps, so calling Wait straight away
    // would leave the source to run into its timeouts. The 8 seconds leave room for one answer
    // that takes the full 5 seconds of Await.
    PumpUntil([&] { return source.Done(); }, 8000);
    PumpIdle(50);  // the drop message is posted
    return source.Wait();
  }
  // Escapes nothing: a name with a space has to be passed as "prog%20one".
  std::string Uri(const std::string& name) { return "file://" + dir_ + "/" + name; }

  std::string dir_;
  Hwnd win_ = 0;
  std::vector<std::string> notices_;
};

TEST_F(XdndTest, TwoProgramsDraggedOverAWindowAndDropped) {
  OpenWithWindow();
  auto r = Drag(Uri("prog%20one") + "\r\n" + Uri("prog2") + "\r\n", {{60, 60}, {100, 90}});
  EXPECT_EQ(r.accepted, (std::vector<bool>{true, true}));
  EXPECT_TRUE(r.finished && r.finishedAccepted && r.finishedCopy);
  EXPECT_EQ(r.nameRequests, 1);  // the names are fetched once per drag

  // The lock is held to the end of the test, so the events are filtered here by hand; Take would
  // lock the same mutex again.
  std::lock_guard lk(Rec().mu);
  std::vector<Event> file;
  for (const Event& e : Rec().events)
    if (e.msg == kMsgFileDragOver || e.msg == kMsgFileDrop) file.push_back(e);
  // One query for each of the two positions and one drop: the drop itself does not ask the window
  // again.
  ASSERT_EQ(file.size(), 3u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(file[i].hwnd, win_);
    EXPECT_EQ(file[i].msg, kMsgFileDragOver);
    EXPECT_EQ(ParamLo(file[i].mp1), host::kFileKindPrograms);
  }
  EXPECT_EQ(ParamPoint(file[0].mp2), (Point{60, 60}));
  EXPECT_EQ(ParamPoint(file[1].mp2), (Point{100, 90}));
  EXPECT_EQ(file[2].msg, kMsgFileDrop);
  EXPECT_EQ(file[2].hwnd, win_);
  ASSERT_EQ(Rec().drops.size(), 1u) << (Rec().dropErrors.empty() ? "" : Rec().dropErrors[0]);
  const host::FileDrop& d = Rec().drops[0];
  EXPECT_EQ(d.at, (Point{100, 90}));
  EXPECT_EQ(d.fileKind, host::kFileKindPrograms);
  EXPECT_EQ(d.oneStart, 0);
  // The names arrive as plain paths, with %20 decoded to a space and a newline between them but
  // none after the last.
  EXPECT_EQ(d.names, dir_ + "/prog one\n" + dir_ + "/prog2");
}

struct KindCase {
  const char* name;
  std::vector<std::string> files;
  uint16_t kind;
  // Lets a failure message show the case by its name instead of by its raw bytes.
  friend void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }
};

class XdndKindTest : public XdndTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(XdndKindTest, FileKindSaysWhetherEveryFileIsAProgram) {
  OpenWithWindow();
  std::string list, names;
  for (const std::string& f : GetParam().files) {
    list += Uri(f) + "\r\n";
    names += (names.empty() ? "" : "\n") + dir_ + "/" + f;
  }
  auto r = Drag(list, {{100, 90}});
  EXPECT_TRUE(r.finishedAccepted);
  // Take locks the recorder itself, so it has to run before the lock below.
  auto q = Rec().Take(kMsgFileDragOver);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(ParamLo(q[0].mp1), GetParam().kind);
  std::lock_guard lk(Rec().mu);
  ASSERT_EQ(Rec().drops.size(), 1u);
  EXPECT_EQ(Rec().drops[0].fileKind, GetParam().kind);
  EXPECT_EQ(Rec().drops[0].names, names);
}

// One file that is not a program makes the whole drag "other". A folder counts as other although
// folders normally carry execute permission, and a name with no file behind it is still delivered,
// also as other.
INSTANTIATE_TEST_SUITE_P(Kinds, XdndKindTest,
                         ::testing::Values(KindCase{"OneProgram", {"prog2"}, host::kFileKindPrograms},
                                           KindCase{"ProgramAndData", {"prog2", "notes.txt"}, host::kFileKindOther},
                                           KindCase{"Folder", {"folder"}, host::kFileKindOther},
                                           KindCase{"Missing", {"gone"}, host::kFileKindOther}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(XdndTest, RefusingWindowGetsNoDrop) {
  OpenWithWindow();
  // Set after SetUp, which puts it back to true for each test.
  Rec().acceptFiles = false;
  auto r = Drag(Uri("prog2") + "\r\n", {{100, 90}});
  EXPECT_EQ(r.accepted, (std::vector<bool>{false}));
  // The source drops in spite of the refusal, and the host has to answer so that the source does
  // not wait in vain.
  EXPECT_TRUE(r.finished);
  EXPECT_FALSE(r.finishedAccepted);
  EXPECT_EQ(Rec().Take(kMsgFileDragOver).size(), 1u);
  EXPECT_TRUE(Rec().Take(kMsgFileDrop).empty());
}

TEST_F(XdndTest, OverTheDesktopNothingTakesFiles) {
  OpenWithWindow();
  auto r = Drag(Uri("prog2") + "\r\n", {{300, 220}});
  EXPECT_EQ(r.accepted, (std::vector<bool>{false}));
  EXPECT_FALSE(r.finishedAccepted);
  EXPECT_TRUE(Rec().Take(kMsgFileDragOver).empty());
  EXPECT_TRUE(Rec().Take(kMsgFileDrop).empty());
}

TEST_F(XdndTest, AnswerFollowsTheWindowUnderThePointer) {
  OpenWithWindow();
  auto r = Drag(Uri("prog2") + "\r\n", {{100, 90}, {300, 220}, {120, 100}});
  // The answer is worked out again at each position, so the refusal over the desktop does not
  // stick once the pointer is back over the window.
  EXPECT_EQ(r.accepted, (std::vector<bool>{true, false, true}));
  EXPECT_TRUE(r.finishedAccepted);
  std::lock_guard lk(Rec().mu);
  ASSERT_EQ(Rec().drops.size(), 1u);
  EXPECT_EQ(Rec().drops[0].at, (Point{120, 100}));
}

TEST_F(XdndTest, LeavingDropsNothing) {
  OpenWithWindow();
  // A leave gets no answer, so the source is done at once; the idle pumping at the end of Drag
  // gives the host time to handle it.
  auto r = Drag(Uri("prog2") + "\r\n", {{100, 90}}, false);
  EXPECT_EQ(r.accepted, (std::vector<bool>{true}));
  EXPECT_TRUE(Rec().Take(kMsgFileDrop).empty());
}

TEST_F(XdndTest, OneStartComesFromTheSetting) {
  OpenWithWindow(1);
  // The last URI has no line end, and must be read all the same; the order of the names is kept.
  Drag(Uri("notes.txt") + "\r\n" + Uri("prog2"), {{100, 90}});
  std::lock_guard lk(Rec().mu);
  ASSERT_EQ(Rec().drops.size(), 1u);
  EXPECT_EQ(Rec().drops[0].oneStart, 1);
  EXPECT_EQ(Rec().drops[0].names, dir_ + "/notes.txt\n" + dir_ + "/prog2");
}

TEST_F(XdndTest, TypesListedInAPropertyAreRead) {
  OpenWithWindow();
  // With four types the URI list is not in the enter message, so the drop succeeds only if the
  // host reads the property.
  auto r = Drag(Uri("prog2") + "\r\n", {{100, 90}}, true, true);
  EXPECT_TRUE(r.finishedAccepted);
  EXPECT_EQ(Rec().Take(kMsgFileDrop).size(), 1u);
}

struct BadCase {
  const char* name;
  std::string list;  // "DIR" stands for the test's folder
  std::string notice;
  friend void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }
};

class XdndBadTest : public XdndTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(XdndBadTest, BadNamesAreRefusedWithANotice) {
  OpenWithWindow();
  std::string list = GetParam().list;
  // The folder's name is known only at run time, so it is put in here; the first "DIR" is the only
  // one replaced.
  if (auto at = list.find("DIR"); at != std::string::npos) list.replace(at, 3, dir_);
  auto r = Drag(list, {{100, 90}, {110, 95}});
  EXPECT_EQ(r.accepted, (std::vector<bool>{false, false}));
  EXPECT_FALSE(r.finishedAccepted);
  // No window hears of a drag whose names cannot be given to it.
  EXPECT_TRUE(Rec().Take(kMsgFileDragOver).empty());
  EXPECT_TRUE(Rec().Take(kMsgFileDrop).empty());
  // Two positions but a single notice: the bad list is reported once per drag, not at each move.
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_NE(notices_[0].find(GetParam().notice), std::string::npos) << notices_[0];
}

// One bad line spoils the whole list, as in NotAFile, whose first line is valid. A decoded newline
// would pass for the break between two names, and a decoded NUL for the end of the text. Empty
// holds just a comment line, which a URI list may contain.
INSTANTIATE_TEST_SUITE_P(
    Lists, XdndBadTest,
    ::testing::Values(BadCase{"NotAFile", "file://DIR/prog2\r\nhttps://example.org/x\r\n", "only files"},
                      BadCase{"OtherComputer", "file://elsewhere.example/etc/passwd\r\n", "this computer"},
                      BadCase{"NewlineInName", "file://DIR/a%0Ab\r\n", "control character"},
                      BadCase{"NulInName", "file://DIR/a%00b\r\n", "control character"},
                      BadCase{"BadEscape", "file://DIR/a%zz\r\n", "bad escape"},
                      BadCase{"TooLong", "file://DIR/" + std::string(300, 'n') + "\r\n", "longer than 259"},
                      BadCase{"Empty", "# nothing\r\n", "no file names"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(XdndTest, TooManyNamesAreRefusedNotCut) {
  OpenWithWindow();
  // The list grows by whole, valid URIs until it is just past the limit, so its size is the only
  // reason to refuse it.
  std::string list;
  while (list.size() <= host::kMaxDroppedNamesBytes) list += Uri("prog2") + "\r\n";
  auto r = Drag(list, {{100, 90}});
  EXPECT_EQ(r.accepted, (std::vector<bool>{false}));
  EXPECT_TRUE(Rec().Take(kMsgFileDrop).empty());
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_NE(notices_[0].find("too many"), std::string::npos) << notices_[0];
}

}  // namespace
}  // namespace host_test
