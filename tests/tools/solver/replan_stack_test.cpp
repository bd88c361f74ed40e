// The level checker's trail through the real game: which board it re-reads next, which first
// moves it rules out, and how deep it follows a board that parts from the model.
#include <gtest/gtest.h>

#include <vector>

#include "tools/solver/ReplanStack.h"

using Stack = solver::ReplanStack<int>;
using Moves = std::vector<int>;

TEST(ReplanStack, UncappedFollowsEveryParting) {
  // Each plan parts one move past the last re-read: the trail goes as deep as the plans do.
  Stack s;
  for (int depth = 1; depth <= 6; ++depth) {
    Moves plan = s.Top().prefix;
    plan.insert(plan.end(), {100 + depth, 200, 300});
    ASSERT_TRUE(s.Played(plan, s.Top().prefix.size(), false));
    EXPECT_EQ(s.Top().prefix, Moves(plan.begin(), plan.end() - 2));
    EXPECT_EQ(s.Top().partings, depth);
    EXPECT_TRUE(s.Top().banned.empty());
  }
}

TEST(ReplanStack, CapRulesOutThePartingMoveInstead) {
  Stack s(1);
  ASSERT_TRUE(s.Played({1, 2, 3}, 0, false));  // parts at move 1: followed
  EXPECT_EQ(s.Top().prefix, Moves({1}));
  EXPECT_EQ(s.Top().partings, 1);

  // Parts again at once: ruled out where the trail stands, nothing pushed.
  ASSERT_TRUE(s.Played({1, 4, 5}, 1, false));
  EXPECT_EQ(s.Top().prefix, Moves({1}));
  EXPECT_EQ(s.Top().banned, Moves({4}));

  // Two moves go as the model said, the third parts: the agreed board is kept and the
  // parting move ruled out there.
  ASSERT_TRUE(s.Played({1, 6, 7, 8}, 3, false));
  EXPECT_EQ(s.Top().prefix, Moves({1, 6, 7}));
  EXPECT_EQ(s.Top().partings, 1);
  EXPECT_EQ(s.Top().banned, Moves({8}));

  // A dead end there rules out 6 one frame down, and the frame below keeps its own bans.
  ASSERT_TRUE(s.Backtrack());
  EXPECT_EQ(s.Top().prefix, Moves({1}));
  EXPECT_EQ(s.Top().banned, Moves({4, 6}));
  ASSERT_TRUE(s.Backtrack());
  EXPECT_EQ(s.Top().banned, Moves({1}));
  EXPECT_FALSE(s.Backtrack());  // nothing left to try
}

TEST(ReplanStack, BoardsThatNeverPartGoTheSameUnderAnyCap) {
  // An upright board where the model holds: only refusals and plans that end short of a win.
  for (int cap : {-1, 0, 1, 5}) {
    SCOPED_TRACE(cap);
    Stack s(cap);
    ASSERT_TRUE(s.Played({1, 2, 3}, 1, true));  // move 2 refused after 1 went well
    EXPECT_EQ(s.Top().prefix, Moves({1}));
    EXPECT_EQ(s.Top().banned, Moves({2}));
    EXPECT_EQ(s.Top().partings, 0);
    ASSERT_TRUE(s.Played({1, 4, 5}, 3, false));  // all went as said, board not won
    EXPECT_EQ(s.Top().prefix, Moves({1}));
    EXPECT_EQ(s.Top().banned, Moves({2, 4}));
    EXPECT_EQ(s.Depth(), 2u);
    ASSERT_TRUE(s.Played({1, 6}, 2, false));  // again
    EXPECT_EQ(s.Top().banned, Moves({2, 4, 6}));
    ASSERT_TRUE(s.Backtrack());  // the model finds nothing more from 1
    EXPECT_EQ(s.Top().prefix, Moves());
    EXPECT_EQ(s.Top().banned, Moves({1}));
    EXPECT_FALSE(s.Backtrack());  // nor from the start: nothing left
  }
}

TEST(ReplanStack, CheckThatWentAsSaidIsReadAgainWithNoParting) {
  Stack s(0);  // no parting followed at all
  ASSERT_TRUE(s.Checked({1, 2}, 2, false));
  EXPECT_EQ(s.Top().prefix, Moves({1, 2}));
  EXPECT_EQ(s.Top().partings, 0);
  EXPECT_TRUE(s.Top().banned.empty());
  // A check that parts before its end, or is refused, goes as any other plan.
  ASSERT_TRUE(s.Checked({1, 2, 3, 4}, 3, false));
  EXPECT_EQ(s.Top().prefix, Moves({1, 2, 3}));
  EXPECT_EQ(s.Top().banned, Moves({4}));
  ASSERT_TRUE(s.Checked({1, 2, 3, 5}, 3, true));
  EXPECT_EQ(s.Top().banned, Moves({4, 5}));
  // Backtracking from the checked board rules out the checked move below it.
  ASSERT_TRUE(s.Backtrack());
  EXPECT_EQ(s.Top().prefix, Moves({1, 2}));
  EXPECT_EQ(s.Top().banned, Moves({3}));
}
