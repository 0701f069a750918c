// SPDX-License-Identifier: GPL-3.0-or-later
// Whole runs of an honest player through the real main loop, dialogs and submission: best
// games, F1, worse games lost, "Ja" and "Nej" to the offer, registering later from the menu,
// late ticks, dialogs and menus in between. Every score the run registers must be the best
// game's, and the portal's own verdict on what reached it (the submitted form and the record
// bound to it, replayed by the portal's replayer) must pass.
#include <gtest/gtest.h>

#include "honest_run.h"

namespace tankrusch::portal::testing {
namespace {

class HonestHistoryTest : public ::testing::TestWithParam<History> {};

TEST_P(HonestHistoryTest, WhatIsRegisteredIsTheBestGameAndThePortalVerifiesIt) {
    HonestRun run(7);
    GetParam().play(run);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(run.dialogsSeen, GetParam().dialogs);
    ASSERT_EQ(run.registered.size(), GetParam().registrations);
    for (const Registered& r : run.registered) {
        EXPECT_EQ(r.verdict, "") << "score " << r.bestGameScore;
        EXPECT_GT(r.bestGameScore, 0);
        // Play time and ticks were taken together: no tick ends before its frame was due.
        EXPECT_LE(40 * (r.ticks - 1), static_cast<std::uint64_t>(r.playTime));
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, HonestHistoryTest, ::testing::ValuesIn(honestHistories));

}  // namespace
}  // namespace tankrusch::portal::testing
