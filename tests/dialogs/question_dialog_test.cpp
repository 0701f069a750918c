// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/question_dialog.h"

#include <gtest/gtest.h>

#include "backends/headless/scripted_dialog_host.h"
#include "game_fixture.h"

namespace tankrusch {
namespace {

struct QuestionCase {
    const char* name;
    bool askPlayAgain;
    bool askRegister;
    int command;  // 1 "Ja"/Enter; 2 "Nej", Esc and the close box
    const char* caption;
    const char* question;
    // Flags afterwards:
    bool restartRequested;
    bool gameOver;
    bool openRegisterDialog;
    bool quitRequested;
    bool askPlayAgainAfter;
    bool rebased;
};
// A failing case prints its name, not its bytes.
void PrintTo(const QuestionCase& c, std::ostream* os) {
    *os << c.name;
}

class QuestionDialogTest : public GameFixture,
                           public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(QuestionDialogTest, RoleAndAnswerSetTheFlags) {
    const QuestionCase& c = GetParam();
    controller.gameOver = true;
    controller.askPlayAgain = c.askPlayAgain;
    controller.askRegister = c.askRegister;
    spendTimeInDialog();
    const std::uint32_t startTime = controller.startTime;

    QuestionDialog procedure(controller);
    ScriptedDialog dialog(QuestionDialog::dialogTemplate(), procedure);
    dialog.open();
    EXPECT_EQ(dialog.record.caption, c.caption);
    EXPECT_EQ(dialog.text(QuestionDialog::questionText), c.question);
    dialog.command(c.command);

    EXPECT_TRUE(dialog.ended());
    EXPECT_EQ(controller.restartRequested, c.restartRequested);
    EXPECT_EQ(controller.gameOver, c.gameOver);
    EXPECT_EQ(controller.openRegisterDialog, c.openRegisterDialog);
    EXPECT_EQ(controller.quitRequested, c.quitRequested);
    EXPECT_EQ(controller.askPlayAgain, c.askPlayAgainAfter);
    if (c.rebased) {
        EXPECT_TRUE(frameClockRebased());
    } else {
        EXPECT_EQ(controller.startTime, startTime);
    }
}

constexpr const char* playAgain = "Vill du spela igen?";
constexpr const char* sendScore = "Vill du skicka din highscore till Internet?";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Roles, QuestionDialogTest, ::testing::Values(
    //           name              again  reg   cmd  caption       question   restart over   openReg quit   again  rebased
    QuestionCase{"PlayAgainYes",   true,  false, 1, "Spela Igen", playAgain, true,  false, false, false, true,  true},
    QuestionCase{"PlayAgainNo",    true,  false, 2, "Spela Igen", playAgain, false, true,  false, true,  true,  false},
    // "Nej" to the register question leads to the play-again question, not to the end.
    QuestionCase{"RegisterYes",    false, true,  1, "Registrera", sendScore, false, true,  true,  false, false, false},
    QuestionCase{"RegisterNo",     false, true,  2, "Registrera", sendScore, false, true,  false, false, true,  false},
    // Both asked: the register wording shows and both roles act.
    QuestionCase{"BothYes",        true,  true,  1, "Registrera", sendScore, true,  false, true,  false, true,  true},
    QuestionCase{"BothNo",         true,  true,  2, "Registrera", sendScore, false, true,  false, true,  true,  false}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(GameFixture, QuestionIgnoresOtherMessagesAndPaintsEmptyOnEvery) {
    controller.askPlayAgain = true;
    QuestionDialog procedure(controller);
    ScriptedDialog dialog(QuestionDialog::dialogTemplate(), procedure);
    dialog.open();
    dialog.command(3);
    EXPECT_FALSE(dialog.colourQuery(QuestionDialog::questionText).has_value());
    EXPECT_FALSE(dialog.ended());
    EXPECT_FALSE(controller.quitRequested || controller.restartRequested);

    dialog.command(2);
    EXPECT_TRUE(dialog.ended());
    EXPECT_EQ(dialog.record.messages, 4);
    EXPECT_EQ(dialog.record.emptyPaintCycles, 4);
}

// Through a host, as the main loop opens it: the result is 0 and the caption set at run time.
TEST_F(GameFixture, QuestionRunsThroughAHost) {
    controller.askRegister = true;
    ScriptedDialogHost host;
    host.then([](ScriptedDialog& dialog) { dialog.command(1); });
    QuestionDialog procedure(controller);
    EXPECT_EQ(host.run(QuestionDialog::dialogTemplate(), procedure), 0);
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].resourceId, 135);
    EXPECT_EQ(host.shown[0].caption, "Registrera");
    EXPECT_TRUE(controller.openRegisterDialog);
}

}  // namespace
}  // namespace tankrusch
