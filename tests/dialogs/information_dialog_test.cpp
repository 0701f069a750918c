// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/information_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "app/information_texts.h"
#include "backends/headless/scripted_dialog_host.h"
#include "game_fixture.h"

namespace tankrusch {
namespace {

// Runs the information dialog's procedure in a scripted dialog, without a real window, and reads
// the results from the dialog's record and the controller. The procedure is built on the fixture's
// controller, joined with its template and opened before fields or colours are read. The parameter
// is the index of the text to show.
class InformationDialogTest : public GameFixture,
                              public ::testing::WithParamInterface<std::int32_t> {};

// Each index shows its text (out of range: an empty field); Esc leaves the dialog open and
// only OK closes it, re-basing the frame clock.
TEST_P(InformationDialogTest, ShowsItsTextAndClosesOnlyThroughOk) {
    const std::int32_t index = GetParam();
    // Puts the clock ahead of the frames, so that a re-based start time can be told from the old
    // one.
    spendTimeInDialog();
    const std::uint32_t startTime = controller.startTime;

    InformationDialog procedure(controller, index);
    ScriptedDialog dialog(InformationDialog::dialogTemplate(), procedure);
    dialog.open();
    EXPECT_EQ(dialog.text(InformationDialog::textField), informationText(index));
    EXPECT_EQ(dialog.record.caption, "Information");

    dialog.command(2);
    EXPECT_FALSE(dialog.ended());
    // Esc must not touch the frame clock either, as the dialog is still open.
    EXPECT_EQ(controller.startTime, startTime);

    dialog.command(1);
    EXPECT_TRUE(dialog.ended());
    EXPECT_EQ(dialog.record.result, 0);
    EXPECT_TRUE(frameClockRebased());
    EXPECT_EQ(dialog.record.emptyPaintCycles, dialog.record.messages);
}

INSTANTIATE_TEST_SUITE_P(Indices, InformationDialogTest, ::testing::Values(0, 1, 2, 3, -1),
                         [](const auto& info) {
                             // Test names may not contain a minus sign, so -1 becomes
                             // "indexMinus1" while 2 becomes "index2".
                             const std::int32_t i = info.param;
                             return i < 0 ? "indexMinus" + std::to_string(-i)
                                          : "index" + std::to_string(i);
                         });

TEST_F(GameFixture, InformationFieldIsBlackOnWhiteOverLightGrey) {
    InformationDialog procedure(controller, 0);
    ScriptedDialog dialog(InformationDialog::dialogTemplate(), procedure);
    dialog.open();
    const std::optional<ControlColours> colours = dialog.colourQuery(InformationDialog::textField);
    // Without an answer there are no colours to read, so the test stops here.
    ASSERT_TRUE(colours.has_value());
    EXPECT_EQ(colours->textBackground, (Rgb{255, 255, 255}));
    EXPECT_EQ(colours->text, (Rgb{0, 0, 0}));
    EXPECT_EQ(colours->brush, (Rgb{192, 192, 192}));
    EXPECT_FALSE(dialog.ended());
}

}  // namespace
}  // namespace tankrusch
