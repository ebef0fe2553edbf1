// The Debian package as a user's apt sees it: scripts/package packs this build tree, and the
// package's control fields and files are read back with dpkg-deb. Its dependencies must name the
// package of every shared library the programs actually link; its programs are stripped, with
// their debug information in the -dbgsym package under the same build ids.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// A command's standard output, and its exit status.
std::string Output(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  std::array<char, 4096> buf;
  for (size_t n; (n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0;) out.append(buf.data(), n);
  const int s = ::pclose(pipe);
  if (status) *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  return out;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::string Field(const fs::path& deb, const char* field) {
  std::string v = Output("dpkg-deb -f " + Quoted(deb) + " " + field);
  while (!v.empty() && v.back() == '\n') v.pop_back();
  return v;
}

// Every package a Depends or Recommends field names, without versions; of alternatives the first.
std::set<std::string> Packages(const std::string& field) {
  std::set<std::string> names;
  std::istringstream in(field);
  for (std::string item; std::getline(in, item, ',');) {
    const size_t start = item.find_first_not_of(' ');
    const size_t end = item.find_first_of(" (|", start);
    if (start != std::string::npos) names.insert(item.substr(start, end - start));
  }
  return names;
}

// The package of a file, or empty.
std::string Owner(const fs::path& path) {
  std::string owner = Output("dpkg-query -S " + Quoted(fs::canonical(path)) + " 2>/dev/null");
  if (owner.empty()) owner = Output("dpkg-query -S " + Quoted(path) + " 2>/dev/null");
  return owner.substr(0, owner.find_first_of(":\n"));
}

// The build id of an ELF file, as `file` prints it.
std::string BuildId(const fs::path& elf) {
  const std::string info = Output("file -b " + Quoted(elf));
  const std::string key = "BuildID[sha1]=";
  const size_t at = info.find(key);
  return at == std::string::npos ? "" : info.substr(at + key.size(), 40);
}

// Packs the build tree once for all tests of the suite.
class PackageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("pallaster-package-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    int status = -1;
    const std::string made = Output(std::string(PACKAGE_SCRIPT) + " --from " + Quoted(BUILD_DIR) + " --output " +
                                        Quoted(dir_ / "out") + " 2>" + Quoted(dir_ / "package.err"),
                                    &status);
    status_ = status;
    for (const std::string& line : Lines(made)) {
      if (line.ends_with(".deb")) deb_ = line;
      if (line.ends_with(".ddeb")) ddeb_ = line;
    }
    if (!deb_.empty()) Output("dpkg-deb -x " + Quoted(deb_) + " " + Quoted(dir_ / "root"));
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  void SetUp() override {
    ASSERT_EQ(status_, 0) << Output("cat " + Quoted(dir_ / "package.err"));
    ASSERT_FALSE(deb_.empty());
  }

  static inline fs::path dir_, deb_, ddeb_;
  static inline int status_ = -1;
};

TEST_F(PackageTest, TheControlFieldsNameThePackageItsVersionAndTheLibrariesItLinks) {
  EXPECT_EQ(deb_.filename().string().rfind("pallaster_" + std::string(PROJECT_VERSION) + "-1_", 0), 0u) << deb_;
  EXPECT_EQ(Field(deb_, "Package"), "pallaster");
  EXPECT_EQ(Field(deb_, "Version"), std::string(PROJECT_VERSION) + "-1");
  EXPECT_EQ(Field(deb_, "Architecture") + "\n", Output("dpkg --print-architecture"));
  EXPECT_NE(Field(deb_, "Maintainer"), "");
  EXPECT_NE(Field(deb_, "Description"), "");
  const std::set<std::string> depends = Packages(Field(deb_, "Depends"));
  EXPECT_TRUE(depends.contains("fonts-dejavu-core"));
  // The package of each library the built programs link directly (their NEEDED entries), found
  // where the loader finds it.
  for (const char* program : {PALLASTER_BIN, PALLASTER_PROGRAMS_BIN}) {
    std::map<std::string, std::string> where;  // library name -> path
    for (const std::string& line : Lines(Output("ldd " + Quoted(program)))) {
      const size_t arrow = line.find(" => /");
      if (arrow == std::string::npos) continue;
      const size_t start = line.find_first_not_of(" \t");
      where[line.substr(start, arrow - start)] = line.substr(arrow + 4, line.find(" (", arrow) - arrow - 4);
    }
    int count = 0;
    for (const std::string& line : Lines(Output("readelf -d " + Quoted(program)))) {
      const size_t open = line.find("(NEEDED)");
      if (open == std::string::npos) continue;
      const std::string name = line.substr(line.find('[') + 1, line.find(']') - line.find('[') - 1);
      ASSERT_TRUE(where.contains(name)) << program << " links " << name << ", which the loader does not find";
      const std::string& path = where[name];
      const std::string owner = Owner(path);
      ASSERT_FALSE(owner.empty()) << path << " belongs to no package";
      EXPECT_TRUE(depends.contains(owner)) << program << " links " << path << " of " << owner << ", not in Depends: "
                                           << Field(deb_, "Depends");
      ++count;
    }
    EXPECT_GE(count, 3) << program;
  }
}

// Libraries loaded with dlopen are not linked, so dpkg-shlibdeps leaves them out; the package
// recommends their packages instead (without one, that kind of icon falls back to the generic icon,
// or characters no catalogue face has are drawn as question marks).
TEST_F(PackageTest, ThePackagesOfLibrariesLoadedLaterAreRecommended) {
  const std::set<std::string> recommends = Packages(Field(deb_, "Recommends"));
  for (const char* library : {"librsvg-2.so.2", "libfontconfig.so.1"}) {
    std::string path;
    for (const std::string& line : Lines(Output("/sbin/ldconfig -p")))
      if (path.empty() && line.starts_with(std::string("\t") + library + " ") && line.find("=> ") != std::string::npos)
        path = line.substr(line.find("=> ") + 3);  // the first is the one the loader takes
    ASSERT_FALSE(path.empty()) << library << " is not installed";
    const std::string owner = Owner(path);
    ASSERT_FALSE(owner.empty()) << path << " belongs to no package";
    EXPECT_TRUE(recommends.contains(owner)) << library << " of " << owner << ", not in Recommends: "
                                            << Field(deb_, "Recommends");
  }
  EXPECT_TRUE(recommends.contains("xfonts-75dpi"));
}

TEST_F(PackageTest, ItHoldsTheProgramsHelpManualPagesDesktopEntryAndIconsUnderUsr) {
  std::set<std::string> files;
  for (const std::string& line : Lines(Output("dpkg-deb -c " + Quoted(deb_)))) {
    const size_t at = line.find(" ./");
    ASSERT_NE(at, std::string::npos) << line;
    const std::string path = line.substr(at + 1);
    EXPECT_TRUE(path == "./" || path.rfind("./usr/", 0) == 0) << path;
    if (line[0] == '-') files.insert(path.substr(1));
  }
  const std::set<std::string> expected = {"/usr/bin/pallaster",
                                          "/usr/bin/pallaster-programs",
                                          "/usr/libexec/pallaster/pallaster-exec",
                                          "/usr/share/pallaster/help/TOLMARH.HLP",
                                          "/usr/share/man/man1/pallaster.1.gz",
                                          "/usr/share/man/man1/pallaster-programs.1.gz",
                                          "/usr/share/applications/pallaster.desktop",
                                          "/usr/share/icons/hicolor/32x32/apps/pallaster.png",
                                          "/usr/share/icons/hicolor/64x64/apps/pallaster.png"};
  EXPECT_EQ(files, expected);
  // The manual page is the configured one, with the version filled in.
  EXPECT_NE(Output("zcat " + Quoted(dir_ / "root/usr/share/man/man1/pallaster.1.gz") + " | head -1")
                .find("\"Pallaster " + std::string(PROJECT_VERSION) + "\""),
            std::string::npos);
}

TEST_F(PackageTest, TheProgramsAreStrippedRunAndKeepTheirDebugInformationApart) {
  std::set<std::string> ids;
  for (const char* name : {"pallaster", "pallaster-programs"}) {
    const fs::path program = dir_ / "root/usr/bin" / name;
    const std::string info = Output("file -b " + Quoted(program));
    EXPECT_NE(info.find("ELF"), std::string::npos) << info;
    EXPECT_NE(info.find(", stripped"), std::string::npos) << name << ": " << info;
    EXPECT_LT(fs::file_size(program), fs::file_size(std::string(name) == "pallaster" ? PALLASTER_BIN : PALLASTER_PROGRAMS_BIN))
        << name;
    int status = -1;
    EXPECT_EQ(Output(Quoted(program) + " --version", &status).rfind(std::string(name) + " (Pallaster) " PROJECT_VERSION "\n", 0), 0u);
    EXPECT_EQ(status, 0);
    ids.insert(BuildId(program));
  }
  // The helper terminals run programs through is stripped the same way.
  const fs::path helper = dir_ / "root/usr/libexec/pallaster/pallaster-exec";
  EXPECT_NE(Output("file -b " + Quoted(helper)).find(", stripped"), std::string::npos);
  ids.insert(BuildId(helper));
  if (!BUILD_HAS_DEBUG_INFO) GTEST_SKIP() << "a build without debug information has nothing for the -dbgsym package";
  ASSERT_FALSE(ddeb_.empty()) << "no -dbgsym package";
  EXPECT_EQ(Field(ddeb_, "Package"), "pallaster-dbgsym");
  EXPECT_EQ(Field(ddeb_, "Depends"), "pallaster (= " + std::string(PROJECT_VERSION) + "-1)");
  std::set<std::string> listed;
  std::istringstream in(Field(ddeb_, "Build-Ids"));
  for (std::string id; in >> id;) listed.insert(id);
  EXPECT_EQ(listed, ids);
  // Each program's debug file lies where gdb looks for it, by build id.
  const std::string contents = Output("dpkg-deb -c " + Quoted(ddeb_));
  for (const std::string& id : ids)
    EXPECT_NE(contents.find("./usr/lib/debug/.build-id/" + id.substr(0, 2) + "/" + id.substr(2) + ".debug"),
              std::string::npos)
        << id;
}

}  // namespace
