#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>

#include "spawn.h"

extern char** environ;

namespace {

// The child's environment is this process's with the request's entries put over it: a name keeps
// its first place and takes its last value, and appears once.
TEST(Environment, EntriesReplaceVariablesInPlaceAndNamesStayUnique) {
  setenv("PALLASTER_ENV_A", "old", 1);
  size_t inherited = 0;
  for (char** e = environ; *e; ++e) ++inherited;
  std::vector<std::string> env;
  ASSERT_EQ(session::detail::MergeEnvironment("PALLASTER_ENV_B=1\nPALLASTER_ENV_A=new\rPALLASTER_ENV_B=2", env), kernel::Error::None);
  unsetenv("PALLASTER_ENV_A");
  EXPECT_EQ(env.size(), inherited + 1);
  auto a = std::find(env.begin(), env.end(), "PALLASTER_ENV_A=new");
  auto b = std::find(env.begin(), env.end(), "PALLASTER_ENV_B=2");
  ASSERT_NE(a, env.end());
  ASSERT_NE(b, env.end());
  EXPECT_LT(a, b);  // the inherited variable keeps its place before the added one
  EXPECT_EQ(std::count_if(env.begin(), env.end(), [](const std::string& s) { return s.starts_with("PALLASTER_ENV_"); }), 2);
}

}  // namespace
