// Every input kept beside a fuzz target (its seeds in corpus/ and the inputs that once broke a
// parser in corpus/regressions/) goes through the target's entry function again. The entry checks
// the parser's promises itself and aborts when one breaks; here each input must simply come back,
// accepted or refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_entries.h"

namespace {

namespace fs = std::filesystem;

struct Target {
  const char* folder;
  bool (*entry)(std::span<const uint8_t>);
};

const Target kTargets[] = {
    {"codepage", fuzz::CodePage},
    {"icon", fuzz::Icon},
    {"icon_records", fuzz::IconRecords},
    {"desktop_entry", fuzz::DesktopEntry},
    {"exetype", fuzz::ExecutableType},
    {"profile_file", fuzz::ProfileFile},
    {"program_json", fuzz::ProgramJson},
    {"program_records", fuzz::ProgramRecords},
    {"program_store", fuzz::ProgramStore},
    {"script", fuzz::Script},
    {"split_parameters", fuzz::SplitParameters},
    {"exe_resources", fuzz::ExeResources},
    {"file_drop", fuzz::FileDropRecord},
    {"drop_parameters", fuzz::DropParameters},
    {"parameters", fuzz::Parameters},
    {"settings_records", fuzz::SettingsRecords},
    {"help", fuzz::Help},
    {"xdnd", fuzz::Xdnd},
    {"xsettings", fuzz::XSettings},
    {"xpm", fuzz::Xpm},
};

std::vector<uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<fs::path> Inputs(const fs::path& folder) {
  std::vector<fs::path> out;
  if (!fs::is_directory(folder)) return out;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.is_regular_file()) out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

class Replay : public testing::TestWithParam<Target> {};

// Seeds are there to lead the fuzzer deep into a parser, so each must be accepted; those named
// "bad..." show the fuzzer a refusal and must be refused.
TEST_P(Replay, SeedsAreAcceptedOrRefusedAsNamed) {
  const auto seeds = Inputs(fs::path(FUZZ_DIR) / GetParam().folder / "corpus");
  ASSERT_FALSE(seeds.empty()) << "a fuzz target without seeds starts from nothing";
  for (const fs::path& p : seeds) {
    const bool bad = p.filename().string().starts_with("bad");
    EXPECT_EQ(GetParam().entry(ReadAll(p)), !bad) << p.string();
  }
}

TEST_P(Replay, RegressionsComeBack) {
  for (const fs::path& p : Inputs(fs::path(FUZZ_DIR) / GetParam().folder / "corpus" / "regressions")) {
    SCOPED_TRACE(p.string());
    GetParam().entry(ReadAll(p));
  }
}

INSTANTIATE_TEST_SUITE_P(Fuzz, Replay, testing::ValuesIn(kTargets),
                         [](const testing::TestParamInfo<Target>& p) { return std::string(p.param.folder); });

}  // namespace
