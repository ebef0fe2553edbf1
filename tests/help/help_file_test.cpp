// The help source compiler, the compiled format and finding the help file.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "help/help.h"
#include "kernel/kernel.h"

namespace {

// A file that cannot be opened gives an empty string and no error, so callers that need the bytes
// check the result themselves.
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Panel 7 comes first and links to panel 2, which is defined later, so links can only be resolved
// once the whole source has been read.
TEST(HelpSource, CompilesPanelsParagraphsListsLinksAndIndex) {
  std::string error;
  auto file = help::CompileHelpSource(
      "# comment\n"
      ":panel 7 Second\n"
      ":index beta\n"
      "Back to {the first|2}.\n"
      ":panel 2 First\n"
      ":index Alpha\n"
      "One line\n"
      "continued.\n"
      "\n"
      "- item one\n"
      "- item {two|7}\n",
      &error);
  ASSERT_TRUE(file) << error;
  ASSERT_EQ(file->panels.size(), 2u);
  const help::HelpPanel* first = file->Find(2);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->title, "First");
  // Source lines of one paragraph are joined with a space, a blank line separates paragraphs, and
  // each list item keeps its own line. The braces and the link target are gone from the text.
  EXPECT_EQ(first->text, "One line continued.\n\n- item one\n- item two");
  ASSERT_EQ(first->links.size(), 1u);
  // begin and end are a half-open range in the finished text, not in the source, so cutting it out
  // must give just the words of the link.
  EXPECT_EQ(first->text.substr(first->links[0].begin, first->links[0].end - first->links[0].begin), "two");
  EXPECT_EQ(first->links[0].target, 7);
  EXPECT_EQ(file->Find(7)->text, "Back to the first.");
  ASSERT_EQ(file->index.size(), 2u);
  EXPECT_EQ(file->index[0].term, "Alpha");  // sorted without regard to case
  EXPECT_EQ(file->index[1].panel, 7);
}

// Each source has a single fault and must give the exact message. The number 65535 itself is
// refused, so 65534 is the highest a panel can have. A link to an undefined panel is reported at
// the line of the link.
TEST(HelpSource, FaultsAreReportedWithTheirLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"text\n", "line 1: text before the first :panel"},
      {":panel x Title\n", "line 1: \":panel\" needs a number below 65535"},
      {":panel 65535 Title\n", "line 1: \":panel\" needs a number below 65535"},
      {":panel 1\n", "line 1: panel 1 has no title"},
      {":panel 1 A\n:panel 1 B\n", "line 2: panel 1 is defined twice"},
      {":panel 1 A\nsee {there|9}\n", "line 2: link to panel 9, which is not defined"},
      {":panel 1 A\nsee {there\n", "line 2: link without \"}\""},
      {":panel 1 A\nsee {there}\n", "line 2: link without \"|panel\""},
      {":panel 1 A\nsee {|1}\n", "line 2: link without text"},
      {":panel 1 A\nstray }\n", "line 2: \"}\" without \"{\""},
      {":index x\n", "line 1: \":index\" before the first :panel"},
      {":panel 1 A\n:bogus\n", "line 2: unknown directive \":bogus\""},
  };
  for (auto [source, message] : cases) {
    std::string error;
    EXPECT_FALSE(help::CompileHelpSource(source, &error)) << source;
    EXPECT_EQ(error, message) << source;
  }
}

// Compiles the source within the test and compares it with the file the build made from it, so a
// difference between writing and reading shows up as a changed panel number, text, or count of
// links or index entries.
TEST(HelpFile, TheCompiledFileReadsBackAsCompiled) {
  auto compiled = help::CompileHelpSource(ReadAll(PALLASTER_HELP_SOURCE));
  ASSERT_TRUE(compiled);
  std::string error;
  auto read = help::ReadHelpFile(PALLASTER_HELP_FILE, &error);
  ASSERT_TRUE(read) << error;
  ASSERT_EQ(read->panels.size(), compiled->panels.size());
  for (size_t i = 0; i < read->panels.size(); ++i) {
    EXPECT_EQ(read->panels[i].number, compiled->panels[i].number);
    EXPECT_EQ(read->panels[i].text, compiled->panels[i].text);
    EXPECT_EQ(read->panels[i].links.size(), compiled->panels[i].links.size());
  }
  EXPECT_EQ(read->index.size(), compiled->index.size());
}

TEST(HelpFile, MalformedFilesAreRefusedWithAMessage) {
  std::string bytes = ReadAll(PALLASTER_HELP_FILE);
  // The cases below overwrite bytes up to offset 11, so the file must be at least that long; an
  // empty result from ReadAll would also stop here.
  ASSERT_GT(bytes.size(), 100u);
  // Every cut of the real file is refused cleanly.
  for (size_t n = 0; n < bytes.size(); n += (n < 64 ? 1 : 97)) {
    // Lengths 0 to 64 are tried one by one and longer ones 97 bytes apart, which keeps the loop
    // short on a large file.
    std::string error;
    EXPECT_FALSE(help::ParseHelpFile(std::string_view(bytes).substr(0, n), &error)) << n;
    EXPECT_FALSE(error.empty()) << n;
  }
  auto broken = [&](size_t at, char value) {
    std::string b = bytes;
    b[at] = value;
    return b;
  };
  // Byte 0 belongs to the signature, byte 4 holds the version and byte 11 is part of a count, so
  // each change trips a different check. The last case leaves the file whole and adds one byte
  // behind it.
  const std::pair<std::string, const char*> cases[] = {
      {broken(0, 'X'), "not a help file"},
      {broken(4, 9), "help file version 9 is not supported"},
      {broken(11, 0x7F), "help file counts are too large"},
      {bytes + "x", "help file has bytes after its index"},
  };
  for (const auto& [b, message] : cases) {
    std::string error;
    EXPECT_FALSE(help::ParseHelpFile(b, &error));
    EXPECT_EQ(error, message);
  }
}

TEST(HelpFile, DamagedBytesNeverCrashTheReader) {
  std::string bytes = ReadAll(PALLASTER_HELP_FILE);
  // The size is used as a divisor below, so an empty file must end the test here.
  ASSERT_FALSE(bytes.empty());
  // The fixed seed makes each run damage the same bytes, so a failure can be repeated. The
  // unsigned arithmetic wraps by definition.
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  for (int round = 0; round < 3000; ++round) {
    std::string b = bytes;
    // One to four bytes change per round: round 0 changes one, round 3 four. The shifts drop the
    // low bits of the generator, which repeat after short periods.
    for (int k = 0; k < 1 + round % 4; ++k) b[(next() >> 8) % b.size()] = static_cast<char>(next() >> 16);
    auto file = help::ParseHelpFile(b);
    if (file) {  // a change inside a text leaves a good file: its links must still be sound
      for (const auto& p : file->panels)
        for (const auto& l : p.links) EXPECT_LE(l.end, p.text.size());
    }
  }
}

// The file is built by hand because the source compiler already refuses a link to an undefined
// panel. Serializing must not check links, or the bad files would never reach the parser.
TEST(HelpFile, LinksToMissingPanelsAndLinksOutsideTheTextAreRefused) {
  help::HelpFile f;
  f.panels.push_back({1, "One", "text", {{0, 4, 2}}});
  std::string error;
  EXPECT_FALSE(help::ParseHelpFile(help::SerializeHelpFile(f), &error));
  EXPECT_EQ(error, "panel 1 links to missing panel 2");
  // The target exists this time, but the end 9 lies past the 4 bytes of "text", so only the range
  // is wrong.
  f.panels[0].links = {{2, 9, 1}};
  EXPECT_FALSE(help::ParseHelpFile(help::SerializeHelpFile(f), &error));
  EXPECT_EQ(error, "a link of panel 1 lies outside its text");
  // A link may cover the whole text, as end 4 is one past the last byte, and may lead to its own
  // panel.
  f.panels[0].links = {{0, 4, 1}};
  EXPECT_TRUE(help::ParseHelpFile(help::SerializeHelpFile(f), &error)) << error;
}

TEST(HelpFile, FilesThatAreHugeOrNotFilesAreRefusedWithoutBeingRead) {
  // The process id keeps test runs at the same time apart; a directory left by an earlier run with
  // the same id is removed first.
  auto dir = std::filesystem::temp_directory_path() / ("help-huge-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // Sparse files: a read of either would take its whole size in memory.
  const std::pair<std::string, uint64_t> sizes[] = {{"just-over.hlp", help::kMaxHelpFileSize + 1},
                                                     {"one-gb.hlp", uint64_t{1} << 30}};
  for (const auto& [name, size] : sizes) {
    const std::string path = (dir / name).string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // The real file's bytes at the front, so only the size is wrong.
    const std::string real = ReadAll(PALLASTER_HELP_FILE);
    ASSERT_EQ(::write(fd, real.data(), real.size()), static_cast<ssize_t>(real.size()));
    // Extending the file leaves a hole that reads as zeros and takes no disk space for its length.
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
    ::close(fd);
  }
  ASSERT_EQ(::mkfifo((dir / "fifo.hlp").c_str(), 0644), 0);  // opening it to read must not wait for a writer
  std::filesystem::create_directories(dir / "folder.hlp");
  const std::pair<const char*, const char*> cases[] = {
      {"just-over.hlp", "is larger than 16777216 bytes"},
      {"one-gb.hlp", "is larger than 16777216 bytes"},
      {"fifo.hlp", "is not a file"},
      {"folder.hlp", "is not a file"},
      {"missing.hlp", "cannot open"},
  };
  for (auto [name, message] : cases) {
    std::string error;
    EXPECT_FALSE(help::ReadHelpFile(dir / name, &error)) << name;
    EXPECT_NE(error.find(message), std::string::npos) << name << ": " << error;
  }
  // At the limit the size alone does not refuse a file: this one fails on its bytes instead.
  ASSERT_EQ(::truncate((dir / "just-over.hlp").c_str(), static_cast<off_t>(help::kMaxHelpFileSize)), 0);
  std::string error;
  EXPECT_FALSE(help::ReadHelpFile(dir / "just-over.hlp", &error));
  // The parser got through the real content at the front and stopped at the zeros behind it, which
  // shows that a file of exactly the limit is read.
  EXPECT_NE(error.find("bytes after its index"), std::string::npos) << error;
  std::filesystem::remove_all(dir);
}

TEST(HelpCompiler, AFaultySourceNamesItsLineAndWritesNothing) {
  auto dir = std::filesystem::temp_directory_path() / ("helpc-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // compiler starts.
  std::ofstream(dir / "bad.help") << ":panel 1 A\nsee {x|2}\n";
  std::string cmd = std::string(HELPC_PATH) + " " + (dir / "bad.help").string() + " " + (dir / "out.hlp").string() +
                    " 2>" + (dir / "err").string();
  // The shell passes on the compiler's exit status, and its error output goes to a file so that
  // the message can be checked.
  EXPECT_NE(std::system(cmd.c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "out.hlp"));
  EXPECT_NE(ReadAll(dir / "err").find("bad.help:line 2: link to panel 2"), std::string::npos);
  std::filesystem::remove_all(dir);
}

// Points drive C at an empty temporary directory. The kernel settings are shared by the whole
// process, so SetUp keeps the old ones and TearDown puts them back before the directory goes.
class LocateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = kernel::CurrentSettings();
    root_ = std::filesystem::temp_directory_path() / ("help-drive-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root_);
    kernel::Settings s = saved_;
    s.drives = {{'C', root_}};
    kernel::Configure(s);
  }
  void TearDown() override {
    kernel::Configure(saved_);
    std::filesystem::remove_all(root_);
  }
  kernel::Settings saved_;
  std::filesystem::path root_;
};

TEST_F(LocateTest, TheDrivePathWinsWhenTheFileIsThereElseTheBuildTreesCopy) {
  const char* path = "C:\\ELVANE\\HELP\\TOLMARH.HLP";
  auto built = help::LocateHelpFile(path);
  // The drive is still empty, so the lookup falls back to the build's file, found by the last part
  // of the path.
  ASSERT_TRUE(built);
  EXPECT_TRUE(std::filesystem::equivalent(*built, PALLASTER_HELP_FILE));

  // The names on disk differ in case from the path asked for, so the lookup must ignore case.
  std::filesystem::create_directories(root_ / "Elvane" / "help");
  std::filesystem::copy_file(PALLASTER_HELP_FILE, root_ / "Elvane" / "help" / "tolmarh.hlp");
  auto onDrive = help::LocateHelpFile(path);
  ASSERT_TRUE(onDrive);
  // The copy is a file of its own, and equivalent compares the identity of files, so this tells it
  // from the build's file with the same bytes.
  EXPECT_TRUE(std::filesystem::equivalent(*onDrive, root_ / "Elvane" / "help" / "tolmarh.hlp"));

  EXPECT_FALSE(help::LocateHelpFile("C:\\ELVANE\\HELP\\NOSUCH.HLP"));
}

}  // namespace
