/*
 * Tests the DOS session from the side of a program that talks to its device. Once the session has
 * started, a test opens the device, hands it a semaphore through a control call and writes blocks
 * of commands, which reach the emulator as arguments. The semaphore is set before a write and
 * waited on afterwards, so that its clearing marks the end of the program. The hooks note what the
 * session adds and removes in a list that the tests compare.
 */
#include "session/dossession.h"
#include "session_fixture.h"

namespace {

using kernel::Error;

// Each command becomes 0x80, a blank, its text and a carriage return, and one NUL ends the whole
// block: Block({"C:"}) gives 80 20 43 3A 0D 00.
std::vector<uint8_t> Block(std::initializer_list<std::string_view> commands) {
  std::vector<uint8_t> block;
  for (std::string_view c : commands) {
    block.push_back(0x80);
    block.push_back(' ');
    block.insert(block.end(), c.begin(), c.end());
    block.push_back('\r');
  }
  block.push_back(0);
  return block;
}

class DosSession : public SessionTest {
 protected:
  void TearDown() override {
    // Stopping can call the removal hook, which writes to entries through this, so it has to come
    // while the fixture still exists.
    session::StopDosSession();
    SessionTest::TearDown();
  }

  // Opens "DOS$" and hands it the semaphore "\SEM\DOS$", as the starter's watcher does.
  void Connect() {
    auto opened = kernel::Device::Open("DOS$");
    ASSERT_EQ(opened.Failure(), Error::None);
    device = std::move(*opened);
    auto created = kernel::CreateSemaphore("\\SEM\\DOS$");
    ASSERT_EQ(created.Failure(), Error::None);
    semaphore = *created;
    // The handle goes over as four bytes, lowest first: 0x01020304 is sent as 04 03 02 01.
    uint8_t data[4] = {static_cast<uint8_t>(semaphore), static_cast<uint8_t>(semaphore >> 8),
                       static_cast<uint8_t>(semaphore >> 16), static_cast<uint8_t>(semaphore >> 24)};
    ASSERT_EQ(device.Control(0xD5, 0xAA, data, {}), Error::None);
  }

  Error Write(const std::vector<uint8_t>& block) { return device.Write(block).Failure(); }

  kernel::Device device;
  kernel::SemHandle semaphore = 0;
  std::vector<std::pair<uint16_t, std::string>> entries;
  session::DosSessionHooks hooks{[this](uint16_t n, std::string_view t) { entries.emplace_back(n, t); },
                                 [this](uint16_t n) { entries.emplace_back(n, "removed"); }};
};

TEST_F(DosSession, OnlyWithDosSupportAndAnEmulator) {
  settings.dosSupportByte = 1;
  kernel::Configure(settings);
  EXPECT_FALSE(session::StartDosSession(hooks));
  // With 0 DOS support is on again, so the missing emulator alone can cause the second refusal.
  settings.dosSupportByte = 0;
  settings.dosbox = (tmp / "bin/no-emulator").string();
  kernel::Configure(settings);
  EXPECT_FALSE(session::StartDosSession(hooks));
  EXPECT_EQ(kernel::Device::Open("DOS$").Failure(), Error::FileNotFound);
  EXPECT_TRUE(entries.empty());
}

TEST_F(DosSession, RunsOneProgramAtATimeAndClearsTheSemaphore) {
  ASSERT_TRUE(session::StartDosSession(hooks));
  EXPECT_EQ(entries, (std::vector<std::pair<uint16_t, std::string>>{{2, "DOS"}}));
  Connect();
  // Keeps the recorder alive for half a second, so that the second write meets a running program.
  // The child inherits the variable, so it is set before the write.
  setenv("RECORDER_SLEEP_MS", "500", 1);
  ASSERT_EQ(kernel::SetSemaphore(semaphore), Error::None);
  ASSERT_EQ(Write(Block({"C:", "CD \\GAMES", "C:\\GAMES\\X.EXE /p"})), Error::None);
  EXPECT_TRUE(session::DosProgramRunning());
  EXPECT_EQ(Write(Block({"C:\\OTHER.EXE"})), Error::Busy);  // refused while the first one runs
  ASSERT_EQ(kernel::WaitSemaphore(semaphore, 20000), Error::None);
  EXPECT_TRUE(Eventually([] { return !session::DosProgramRunning(); }));

  const std::string mountC = "MOUNT C \"" + (tmp / "c").string() + "\"";
  // Every command gets its own -c, and EXIT is added so that the emulator ends. Drive D, whose
  // directory does not exist, is not mounted.
  EXPECT_EQ(ReadRecord().args, (std::vector<std::string>{(tmp / "bin/dosbox").string(), "-c", mountC, "-c", "C:", "-c",
                                                          "CD \\GAMES", "-c", "C:\\GAMES\\X.EXE /p", "-c", "EXIT"}));
  unsetenv("RECORDER_SLEEP_MS");
  ASSERT_EQ(kernel::SetSemaphore(semaphore), Error::None);
  EXPECT_EQ(Write(Block({"C:\\OTHER.EXE"})), Error::None);  // free again once it ended
  EXPECT_EQ(kernel::WaitSemaphore(semaphore, 20000), Error::None);

  session::StopDosSession();
  EXPECT_EQ(entries.back(), (std::pair<uint16_t, std::string>{2, "removed"}));
  EXPECT_EQ(kernel::Device::Open("DOS$").Failure(), Error::FileNotFound);
}

TEST_F(DosSession, MalformedBlocksAreRefused) {
  ASSERT_TRUE(session::StartDosSession(hooks));
  Connect();
  std::vector<uint8_t> noNul = Block({"DIR"});
  noNul.pop_back();
  const std::vector<std::vector<uint8_t>> cases = {
      {0},                                    // no command at all
      noNul,                                  // no terminating NUL
      {'D', 'I', 'R', '\r', 0},               // no 0x80 and blank
      {0x80, 'D', 'I', 'R', '\r', 0},         // no blank
      {0x80, ' ', 'D', 'I', 'R', 0},          // no carriage return
  };
  for (const auto& block : cases) EXPECT_EQ(Write(block), Error::InvalidParameter);
  EXPECT_FALSE(session::DosProgramRunning());
  // Four bytes are the right size, so only the function number is wrong here; the next call has
  // the right number but no data.
  uint8_t data[4] = {};
  EXPECT_EQ(device.Control(0xD5, 0x01, data, {}), Error::InvalidFunction);
  EXPECT_EQ(device.Control(0xD5, 0xAA, {}, {}), Error::InvalidParameter);
}

TEST_F(DosSession, RunsCommandsInRealDosbox) {
  std::filesystem::path dosbox = "/usr/bin/dosbox";
  if (!std::filesystem::exists(dosbox)) GTEST_SKIP() << "DOSBox is not installed";
  settings.dosbox = dosbox.string();
  kernel::Configure(settings);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("HOME", tmp.path().c_str(), 1);  // DOSBox writes its configuration there
  ASSERT_TRUE(session::StartDosSession(hooks));
  Connect();
  ASSERT_EQ(kernel::SetSemaphore(semaphore), Error::None);
  ASSERT_EQ(Write(Block({"C:", "CD \\GAMES", "ECHO HELLO>OUT.TXT"})), Error::None);
  ASSERT_EQ(kernel::WaitSemaphore(semaphore, 60000), Error::None);
  std::ifstream out(tmp / "c/Games/OUT.TXT");
  std::string text;
  std::getline(out, text);
  // DOS ends the line with CR LF and getline takes off only the LF, so just the first five
  // characters are compared.
  EXPECT_EQ(text.substr(0, 5), "HELLO");
}

}  // namespace
