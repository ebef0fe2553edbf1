/*
 * Runs Pallaster for the launch tests and plays its user. SetUp fills the drive and program
 * settings, a test may change them, and StartWithDrives hands them to the kernel before it starts
 * Pallaster and makes the answerer window. Started programs are links to the recorder, whose
 * output files the waiting methods poll for. Message boxes go to ScriptedBox and its one shared
 * script, while a parameter dialog is answered by a message posted beforehand, which AnswererProc
 * handles once the dialog's own loop dispatches it.
 */
#include "launch_fixture.h"

#include "windows/item_window.h"
#include "vantry/frame.h"
#include "vantry/menu.h"

namespace launch_test {

namespace {

constexpr vantry::Msg kAnswerDialog = vantry::kMsgUser + 0x77;

vantry::MResult AnswererProc(vantry::Hwnd hwnd, vantry::Msg msg, vantry::MParam mp1, vantry::MParam mp2) {
  if (msg != kAnswerDialog) return vantry::DefWindowProc(hwnd, msg, mp1, mp2);
  // Takes over the answer AnswerNextDialog allocated, so it is freed on every way out below.
  std::unique_ptr<DialogAnswer> answer(reinterpret_cast<DialogAnswer*>(mp1));
  vantry::Hwnd dlg = 0;
  for (vantry::Hwnd d : vantry::QueryOpenDialogs()) {
    const uint16_t id = vantry::QueryWindowId(d);
    if (id == 1008 || id == 1014) dlg = d;
  }
  // With no such dialog open the answer is dropped, not kept for later. It therefore has to be
  // posted just before the call that opens the dialog, with no message loop running in between.
  if (!dlg) return 0;
  LastDialogMenu().clear();
  if (const vantry::Hwnd sys = vantry::FrameControl(dlg, vantry::FID_SYSMENU))
    if (const vantry::Hwnd pull = vantry::SubmenuOf(sys, vantry::MenuItemIdAt(sys, 0), false))
      for (int i = 0; i < vantry::QueryMenuItemCount(pull); ++i) LastDialogMenu().push_back(vantry::MenuItemIdAt(pull, i));
  if (!answer->screenshot.empty()) {
    vantry::UpdateWindow(vantry::kDesktop);
    std::string error;
    automation::WritePng(vantry::ScreenSurface(), answer->screenshot, error);
  }
  if (answer->meanwhile) answer->meanwhile();
  if (answer->cancel) {
    vantry::InjectKey(vantry::VK_ESC, 0, 0, false);
    vantry::InjectKey(vantry::VK_ESC, 0, 0, true);
    return 0;
  }
  for (char c : answer->text) vantry::InjectChar(static_cast<uint8_t>(c));
  vantry::InjectKey(vantry::VK_NEWLINE, '\r', 0, false);
  vantry::InjectKey(vantry::VK_NEWLINE, '\r', 0, true);
  return 0;
}

}  // namespace

std::vector<uint16_t>& LastDialogMenu() {
  static std::vector<uint16_t> items;
  return items;
}

BoxScript& Boxes() {
  static BoxScript script;
  return script;
}

uint16_t ScriptedBox(const pallaster::ShownMessage& box) {
  BoxScript& s = Boxes();
  // The box is recorded before onShow runs, and onShow runs before the answer is taken, so a hook
  // can still change the answers or the folders the caller looks at next.
  s.shown.push_back(box);
  if (s.onShow) s.onShow(box);
  if (!s.answers.empty()) {
    const uint16_t a = s.answers.front();
    s.answers.pop_front();
    return a;
  }
  const auto buttons = vantry::MessageBoxButtons({box.style.buttons, box.style.icon, box.style.defaultButton});
  // Default buttons count from 1, so 2 picks index 1. A 0 turns into a huge index and falls back
  // to the first button, as does a number past the end.
  const size_t i = static_cast<size_t>(box.style.defaultButton - 1);
  return i < buttons.size() ? buttons[i] : buttons.front();
}

void LaunchTest::SetUp() {
  StarterTest::SetUp();
  Boxes() = BoxScript{};
  messageBoxShower_ = &ScriptedBox;
  fs::create_directories(dir_.Path() / "c/Work");
  fs::create_directories(dir_.Path() / "bin");
  fs::create_directories(dir_.Path() / "records");
  settings.drives['C'] = dir_.Path() / "c";
  // Mapped but not created here, so D: is a drive that is not ready until a test makes the folder.
  settings.drives['D'] = dir_.Path() / "absent";
  settings.startDrive = 'C';
  settings.dosSupportByte = 1;  // no DOS support unless a test asks for it
  settings.terminal = Link("xterm").string();
  settings.dosbox = (dir_.Path() / "bin/no-dosbox").string();
  unsetenv("RECORDER_OUT");
  unsetenv("RECORDER_SLEEP_MS");
  unsetenv("RECORDER_EXIT");
}

void LaunchTest::TearDown() {
  session::EndAllSessions(std::chrono::milliseconds(500));
  StarterTest::TearDown();
  // Drops an onShow that may refer to locals of the finished test.
  Boxes() = BoxScript{};
  // A key still held when a test ends would change how the next test's programs start.
  vantry::InjectKey(vantry::VK_CTRL, 0, 0, true);
  vantry::InjectKey(vantry::VK_SHIFT, 0, 0, true);
}

int LaunchTest::StartWithDrives() {
  kernel::Configure(settings);
  const int ok = Start();
  if (ok) {
    vantry::RegisterClass(pallaster::Starter().anchor, "LaunchTestAnswerer", &AnswererProc, 0, 0);
    vantry::CreateStruct cs;
    cs.parent = vantry::kObject;
    cs.className = "LaunchTestAnswerer";
    answerer = vantry::CreateWindow(cs);
  }
  return ok;
}

fs::path LaunchTest::Link(const std::string& name) {
  fs::path link = dir_.Path() / "bin" / name;
  // create_symlink fails when the name exists, and every RecorderProgram call makes the "recorder"
  // link anew.
  fs::remove(link);
  fs::create_symlink(RECORDER_PATH, link);
  return link;
}

fs::path LaunchTest::Record(const std::string& title) const { return dir_.Path() / "records" / (title + ".txt"); }

programs::ProgramDefinition LaunchTest::RecorderProgram(const std::string& title, const std::string& parameters,
                                                        uint8_t type) {
  programs::ProgramDefinition def;
  def.type = type;
  def.title = title;
  def.executable = Link("recorder").string();
  def.parameters = parameters;
  def.environment = "RECORDER_OUT=" + Record(title).string();
  return def;
}

uint32_t LaunchTest::AddProgram(programs::ProgramListService& s, uint32_t group,
                                const programs::ProgramDefinition& def) {
  std::vector<uint8_t> b(programs::DetailsSize(def));
  programs::WriteDetails(def, b);
  return s.AddProgram(b, group).ValueOr(0);
}

bool LaunchTest::Recorded(const std::string& title, std::chrono::milliseconds wait) {
  const auto until = std::chrono::steady_clock::now() + wait;
  // The file is looked for before the clock, so even a wait of 0 checks once. When no file comes,
  // the whole wait passes before the answer is false.
  while (!fs::exists(Record(title))) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// "(not started)" keeps a program that never came apart from one started without arguments, which
// gives an empty list.
std::vector<std::string> LaunchTest::WaitForArgs(const std::string& title) {
  std::vector<std::string> args;
  if (!Recorded(title, std::chrono::seconds(20))) return {"(not started)"};
  std::ifstream in(Record(title));
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    if (!line.starts_with("arg:")) continue;
    if (first) {
      first = false;  // the program's own name
      continue;
    }
    args.push_back(line.substr(4));
  }
  return args;
}

std::string LaunchTest::RecordedCwd(const std::string& title) {
  if (!Recorded(title, std::chrono::seconds(20))) return "(not started)";
  std::ifstream in(Record(title));
  std::string line;
  while (std::getline(in, line))
    if (line.starts_with("cwd:")) return line.substr(4);
  return "";
}

vantry::Hwnd LaunchTest::ToolsClient() {
  pallaster::ItemTable* groups = GroupList();
  for (int i = 0; groups && i < groups->count; ++i) {
    if (std::string(groups->Entry(i).title) != "Tools") continue;
    if (!groups->Entry(i).window) pallaster::OpenItem(pallaster::Starter().groupListClient, groups, i, {});
    // The list is fetched again after the opening, so the window is not read through the pointer
    // held from before.
    groups = GroupList();
    return vantry::FrameControl(groups->Entry(i).window, vantry::FID_CLIENT);
  }
  return 0;
}

int LaunchTest::IndexOf(vantry::Hwnd client, const std::string& title) {
  pallaster::ItemTable* t = pallaster::TableOfClient(client);
  for (int i = 0; t && i < t->count; ++i)
    if (title == t->Entry(i).title) return i;
  return -1;
}

void LaunchTest::Open(vantry::Hwnd client, const std::string& title, std::string_view extra) {
  const int i = IndexOf(client, title);
  // A failed assertion leaves only this method; the calling test carries on.
  ASSERT_GE(i, 0) << title;
  pallaster::OpenItem(client, pallaster::TableOfClient(client), i, extra);
}

void LaunchTest::AnswerNextDialog(DialogAnswer answer) {
  // Posted, not sent: the call returns at once and the message waits for the loop of the dialog
  // the test opens next. StartWithDrives must have made the answerer by then.
  vantry::PostMsg(answerer, kAnswerDialog, reinterpret_cast<vantry::MParam>(new DialogAnswer(std::move(answer))));
}

}  // namespace launch_test
