// Shared set-up of the session tests: drives in a temporary directory and the recorder program
// standing in for programs, terminals and DOSBox.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include "kernel/kernel.h"
#include "session/session.h"
#include "temp_dir.h"

// A start's answer as its code, 0 when the program started; sets id then.
inline uint16_t StartCode(const kernel::ErrorOr<session::Started>& answer, session::SessionId* id = nullptr) {
  if (answer && id) *id = answer->id;
  return kernel::Code(answer.Failure());
}

struct Record {
  std::vector<std::string> args;
  std::string cwd;
  std::map<std::string, std::string> env;
};

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(tmp / "c/Games");
    std::filesystem::create_directories(tmp / "bin");
    settings.drives['C'] = tmp / "c";
    settings.drives['D'] = tmp / "absent";
    settings.dosSupportByte = 0;
    settings.terminal = Link("xterm").string();
    settings.dosbox = Link("dosbox").string();
    kernel::Configure(settings);
    setenv("RECORDER_OUT", Output().c_str(), 1);
    unsetenv("RECORDER_SLEEP_MS");
    unsetenv("RECORDER_EXIT");
  }
  void TearDown() override { session::EndAllSessions(std::chrono::milliseconds(500)); }

  // A link to the recorder under another name, so that it can play that program.
  std::filesystem::path Link(const std::string& name) {
    std::filesystem::path link = tmp / "bin" / name;
    std::filesystem::remove(link);
    std::filesystem::create_symlink(RECORDER_PATH, link);
    return link;
  }

  std::filesystem::path Script(const std::string& name, const std::string& text) {
    std::filesystem::path p = tmp.Write("bin/" + name, text);
    std::filesystem::permissions(p, std::filesystem::perms::owner_all);
    return p;
  }

  std::filesystem::path Output() const { return tmp / "record.txt"; }

  Record ReadRecord() {
    Record r;
    std::ifstream in(Output());
    std::string line;
    while (std::getline(in, line)) {
      if (line.starts_with("arg:")) r.args.push_back(line.substr(4));
      if (line.starts_with("cwd:")) r.cwd = line.substr(4);
      if (line.starts_with("env:")) {
        size_t eq = line.find('=');
        r.env[line.substr(4, eq - 4)] = line.substr(eq + 1);
      }
    }
    return r;
  }

  // Starts a request, waits for the program to end and answers what it recorded. `background`:
  // the start is to answer that the program started minimized.
  Record Run(const session::StartRequest& request, std::string_view parameters, bool background = false) {
    std::filesystem::remove(Output());
    auto started = session::StartSession(request, parameters);
    EXPECT_TRUE(started.Ok()) << kernel::Code(started.Failure());
    const session::SessionId id = started ? started->id : 0;
    EXPECT_EQ(started && started->background, background);
    EXPECT_TRUE(session::WaitSession(id, std::chrono::seconds(20)));
    return ReadRecord();
  }

  TempDir tmp;
  kernel::Settings settings;
};

// Waits for a condition for up to ten seconds.
template <typename F>
bool Eventually(F condition) {
  for (int i = 0; i < 1000; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}
