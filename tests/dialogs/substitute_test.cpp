// Substitution of "%0"-style inserts by the texts a window answers, within a bound.
#include "dialog_fixture.h"

namespace dialog_test {
namespace {

std::string gInsert0;  // what the answering window gives for insert 0; insert 1 is never answered
int gQueries = 0;

// Counts each substitution query and answers insert 0 with a pointer into gInsert0, so the answer
// holds only until that string is next assigned. Any other insert gets 0, which leaves it standing
// in the text.
MResult AnswerProc(Hwnd h, Msg msg, MParam mp1, MParam mp2) {
  if (msg == VM_SUBSTITUTESTRING) {
    ++gQueries;
    return mp1 == 0 ? reinterpret_cast<MResult>(gInsert0.c_str()) : 0;
  }
  return DefWindowProc(h, msg, mp1, mp2);
}

struct SubstCase {
  const char* name;
  std::string insert;
  std::string text;
  size_t bound;
  std::string result;
  bool cut;
};

TEST_F(DialogTest, InsertsAreReplacedByTheAnsweringWindowsTexts) {
  ASSERT_TRUE(RegisterClass(hab_, "Answer", AnswerProc, 0, 0));
  CreateStruct cs;
  cs.className = "Answer";
  const Hwnd answerer = CreateWindow(cs);
  const std::string longTitle(600, 'x');
  // The bound is in bytes. With bound 10, nine bytes remain for text: "Delete " takes 7 and 2 are
  // left for "No". With bound 6, "ab" and the first two-byte character make 4; the second would
  // make 6, over the 5 that fit, so it is dropped whole. For the long title, 519 less the 13 bytes
  // of "Cannot start " leaves 506.
  const std::vector<SubstCase> cases = {
      {"one insert", "Notes", "Are you sure that you want to delete %0?", 520,
       "Are you sure that you want to delete Notes?", false},
      {"no insert in the text", "Notes", "There is no program selected.", 520, "There is no program selected.", false},
      {"an insert the window does not answer stays", "Notes", "%0 and %1", 520, "Notes and %1", false},
      {"an insert more than once", "ab", "%0-%0", 520, "ab-ab", false},
      {"a percent sign without a digit stays", "x", "100% and %", 520, "100% and %", false},
      {"an empty insert", "", "[%0]", 520, "[]", false},
      {"the result is cut at the bound, the terminator counted", "Notes", "Delete %0?", 8, "Delete ", true},
      {"cut inside the insert", "Notes", "Delete %0?", 10, "Delete No", true},
      {"exactly at the bound is not cut", "ab", "%0", 3, "ab", false},
      {"never inside a character", "\xC3\xA9\xC3\xA9", "ab%0", 6, "ab\xC3\xA9", true},
      {"a long title in a 520-byte result", longTitle, "Cannot start %0. ", 520, "Cannot start " + longTitle.substr(0, 506),
       true},
  };
  for (const SubstCase& c : cases) {
    SCOPED_TRACE(c.name);
    gInsert0 = c.insert;
    const Substituted s = SubstituteString(answerer, c.text, c.bound);
    EXPECT_EQ(s.text, c.result);
    EXPECT_EQ(s.cut, c.cut);
    EXPECT_LT(s.text.size(), c.bound);
  }
  // Without a window to ask, every insert stays as written.
  gQueries = 0;
  EXPECT_EQ(SubstituteString(0, "Delete %0?", 520).text, "Delete %0?");
  // A text without inserts must not cost a message even when there is a window to ask.
  EXPECT_EQ(SubstituteString(answerer, "plain", 520).text, "plain");
  EXPECT_EQ(gQueries, 0);
}

}  // namespace
}  // namespace dialog_test
