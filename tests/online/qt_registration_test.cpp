// SPDX-License-Identifier: GPL-3.0-or-later
// The real registration dialog through the Qt dialog host on the offscreen platform: typed
// into and clicked like a player would, submitting to the portal test server.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/registration_dialog.h"
#include "backends/qt/qt_dialog_host.h"
#include "portal_fixture.h"
#include "support/headless_game.h"
#include "support/qt_dialogs.h"

namespace tankrusch {
namespace {

// Notes whether the wait cursor shows while the submission blocks.
class CursorWatchingSubmitter final : public Submitter {
  public:
    // Keeps only a reference: the wrapped submitter must outlive this object.
    explicit CursorWatchingSubmitter(Submitter& inner) : inner(inner) {}
    std::int32_t submit(HighScoreRecord& record) override {
        // The cursor is read before the call is passed on, while the dialog is inside its
        // submission. overrideCursor() returns null when none is set, which counts as not shown.
        const QCursor* cursor = QApplication::overrideCursor();
        waitCursorShown = cursor && cursor->shape() == Qt::WaitCursor;
        return inner.submit(record);
    }
    Submitter& inner;
    bool waitCursorShown = false;
};

// Key presses carrying each character, as a keyboard layout would deliver them.
void typeText(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

using testing::control;

class QtRegistrationTest : public ::testing::Test {
  protected:
    QtRegistrationTest() {
        // Makes the server compare f8 and f9 with the running test program; otherwise they would
        // go unchecked.
        server.program(testing::runningProgram());
        game.run.BestScore.set(4321);
        game.controller.gameOver = true;
    }

    // Runs the dialog; `player` acts once it is shown. A dialog left open is hidden after.
    int run(const std::function<void(QDialog&)>& player) {
        // Each run gets a new procedure, while the game, its record and the server carry over
        // between runs of one test.
        RegistrationDialog procedure(game.controller, game.run, watching, browser, game.clock);
        return testing::runDialog(RegistrationDialog::dialogTemplate(), procedure, player,
                                  &stillOpen);
    }

    static void typeAndSend(QDialog& dialog, const QString& name, const QString& password) {
        auto* userField = control<QLineEdit>(dialog, RegistrationDialog::userNameField);
        auto* passwordField = control<QLineEdit>(dialog, RegistrationDialog::passwordField);
        // ASSERT_TRUE returns from this helper only, not from the test, and needs the helper to
        // return void.
        ASSERT_TRUE(userField && passwordField);
        // The dialog may open with the account of last time, so the field is emptied before
        // typing.
        userField->clear();
        typeText(userField, name);
        passwordField->clear();
        typeText(passwordField, password);
        QTest::mouseClick(control<QPushButton>(dialog, RegistrationDialog::okButton),
                          Qt::LeftButton);
    }

    // The order of these members matters: the client and the browser take the port from the
    // running server, and `watching` wraps the client's submission. Destruction goes the other
    // way, so the server goes after its users.
    testing::PortalServer server{TANKRUSCH_TEST_FIELD_KEY};
    testing::PortalClient client{server.port};
    CursorWatchingSubmitter watching{client.submission};
    testing::PortalBrowser browser{server.port};
    testing::ControlledGame game{50'000};
    // An alias into `game`, which therefore has to be declared first.
    HighScoreRecord& record = game.run.highScoreRecord;
    bool stillOpen = false;
};

TEST_F(QtRegistrationTest, AnAcceptedScoreClosesTheDialog) {
    server.reply("0\r\n");
    QString caption;
    int result = run([&](QDialog& dialog) {
        caption = dialog.windowTitle();
        typeAndSend(dialog, QString::fromUtf8("k\u00e5lle@ek.se"), "hemligt");
    });
    // The score in the caption is the 4321 that the fixture set.
    EXPECT_EQ(caption, QString::fromUtf8("Registrera din po\u00e4ng (4321)"));
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(stillOpen);
    EXPECT_TRUE(watching.waitCursorShown);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor is gone afterwards";
    // Acceptance clears the best score, so the same score is not offered again.
    EXPECT_EQ(game.run.BestScore.get(), 0);
    EXPECT_TRUE(game.controller.askPlayAgain);

    auto got = server.last();
    EXPECT_EQ(got["problems"], "");
    // The letter typed as U+00E5 must arrive as the single byte E5, not as the two bytes of UTF-8.
    EXPECT_EQ(got["f1"], "k\xE5lle@ek.se") << "typed text travels as Latin-1";
    EXPECT_EQ(got["f3"], "hemligt");
    EXPECT_EQ(got["f4"], "4321");
}

TEST_F(QtRegistrationTest, AWrongPasswordOpensThePasswordPageAndOffersAnotherAttempt) {
    server.reply("2\r\n");
    QString button;
    run([&](QDialog& dialog) {
        // A character outside Latin-1 becomes '?'.
        typeAndSend(dialog, QString::fromUtf8("kalle\u20ac@ek.se"), "fel");
        // Read while the dialog still exists; the click has already run the whole submission by
        // then.
        button = control<QPushButton>(dialog, RegistrationDialog::okButton)->text();
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(button, QString::fromUtf8("F\u00f6rs\u00f6k igen"));
    EXPECT_EQ(server.last()["f1"], "kalle?@ek.se");
    // The page address is built from the converted name: the euro sign became '?', which is then
    // encoded as %3F, and '@' as %40.
    EXPECT_EQ(server.pages(), (std::vector<std::string>{"/getpass.htm?mail=kalle%3F%40ek.se"}));
    // A refused score is kept, so another attempt can still send it.
    EXPECT_EQ(game.run.BestScore.get(), 4321);
    EXPECT_EQ(record.userName, "kalle?@ek.se");
}

}  // namespace
}  // namespace tankrusch

int main(int argc, char** argv) {
    // Tests run without a display by default, but a platform already chosen in the environment is
    // respected. This has to come before QApplication, which loads the platform plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Widgets need a QApplication, so it is created before any test runs and lives until the last
    // has finished.
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
