// A program that cannot start, in a whole-program run: the box says why in one line after its
// usual text, and standard error names the program's title, its path and the same cause.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>

#include "whole_run.h"

namespace {

using pallaster_test::ReadJson;
using pallaster_test::RunPallaster;
using pallaster_test::TempDir;

// A group that opens at start-up and then runs its programs, with one program of `executable`.
void WriteProfile(const TempDir& dir, const std::string& title, const std::string& executable) {
  auto opened = profile::ProfileStore::Open((dir.Path() / "p.db").string());
  ASSERT_TRUE(opened.store) << opened.message;
  auto service = programs::ProgramListService::Open(*opened.store);
  ASSERT_TRUE(service);
  const uint32_t group = service->CreateGroup("Tools", 0).ValueOr(0);
  ASSERT_TRUE(group);
  programs::ProgramDefinition g;
  g.type = programs::kTypeGroup;
  g.flags = programs::kFlagOpenAtStartup | programs::kFlagRunOnOpen;
  g.title = "Tools";
  std::vector<uint8_t> record(programs::DetailsSize(g));
  programs::WriteDetails(g, record);
  ASSERT_TRUE(service->ChangeProgram(group, record));
  programs::ProgramDefinition p;
  p.type = programs::kTypeVantry;
  p.title = title;
  p.executable = executable;
  record.assign(programs::DetailsSize(p), 0);
  programs::WriteDetails(p, record);
  ASSERT_TRUE(service->AddProgram(record, group));
}

std::string ReadText(const std::filesystem::path& p) {
  std::ifstream f(p);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

TEST(FailedStart, AMissingProgramSaysWhyInItsBoxAndOnStandardError) {
  TempDir dir;
  const std::string missing = (dir.Path() / "bin/foo").string();
  WriteProfile(dir, "Foo", missing);
  const auto dump = dir.Path() / "d.json";
  // The box shows while the start-up group runs its program; the script answers it.
  ASSERT_EQ(RunPallaster(dir, "dump " + dump.string() + "\nkey Enter\n"), 0);
  const nlohmann::json j = ReadJson(dump);
  ASSERT_EQ(j["dialogs"].size(), 1u);
  EXPECT_EQ(j["dialogs"][0]["id"], 264);
  const std::string text = j["dialogs"][0]["text"];
  EXPECT_TRUE(text.starts_with("Cannot start Foo. \nOne or more of the following may be the cause: \n")) << text;
  EXPECT_TRUE(text.ends_with("paging.(VY4003)\nNo such file or directory: " + missing)) << text;
  EXPECT_EQ(ReadText(dir.Path() / "err"),
            "pallaster: cannot start Foo (" + missing + "): No such file or directory: " + missing + "\n");
}

}  // namespace
