// SPDX-License-Identifier: GPL-3.0-or-later
// The registration dialog through the Qt host while the portal stalls for 20 s: the score's
// exchange runs off the event loop, so the game window goes on painting, the dialog shows
// "Skickar..." throughout, and a second OK meanwhile sends nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "app/registration_dialog.h"
#include "backends/curl/portal_submitter.h"
#include "backends/qt/qt_dialog_host.h"
#include "portal_fixture.h"
#include "support/headless_game.h"
#include "support/qt_dialogs.h"

namespace tankrusch {
namespace {

using namespace std::chrono_literals;

// The game window's stand-in: it counts the paints it gets.
class CountingWindow final : public QWidget {
  public:
    int paints = 0;

  protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        QPainter(this).fillRect(rect(), Qt::black);
    }
};

class CountingSubmitter final : public Submitter {
  public:
    explicit CountingSubmitter(Submitter& inner) : inner(inner) {}
    std::int32_t submit(HighScoreRecord& record) override { return inner.submit(record); }
    std::int32_t submitWhile(HighScoreRecord& record, const WaitWhile& wait) override {
        ++calls;
        return inner.submitWhile(record, wait);
    }
    Submitter& inner;
    int calls = 0;
};

TEST(QtStall, TheWindowKeepsPaintingWhileThePortalStallsAndASecondOkSendsNothing) {
    testing::PortalServer server{TANKRUSCH_TEST_FIELD_KEY};
    server.silent();
    PortalSubmitter real({"http", "127.0.0.1", server.port}, HttpTimeouts{5s, 20s});
    CountingSubmitter submitter(real);
    testing::ControlledGame game{50'000};
    game.run.BestScore.set(4321);
    game.run.highScoreRecord.userName = "anna@example.se";
    game.run.highScoreRecord.password = "GurkaTraktor47";
    testing::PortalBrowser browser{server.port};

    CountingWindow window;
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The game's frames ask for a repaint 25 times a second.
    QTimer frames;
    QObject::connect(&frames, &QTimer::timeout, &window, [&window] { window.update(); });
    frames.start(40);

    int paintsBefore = 0, paintsDuring = 0;
    QString buttonDuring, buttonAfter;
    bool openAfter = false;
    QTimer again;  // the player presses OK again while the first is in flight
    again.setSingleShot(true);
    QObject::connect(&again, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        auto* ok = testing::control<QPushButton>(*dialog, RegistrationDialog::okButton);
        buttonDuring = ok->text();
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    QTimer play;
    play.setSingleShot(true);
    QObject::connect(&play, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        paintsBefore = window.paints;
        again.start(2000);
        // Returns once the exchange has ended: 20 s without an answer.
        QTest::mouseClick(testing::control<QPushButton>(*dialog, RegistrationDialog::okButton),
                          Qt::LeftButton);
        paintsDuring = window.paints - paintsBefore;
        buttonAfter = testing::control<QPushButton>(*dialog, RegistrationDialog::okButton)->text();
        openAfter = dialog->isVisible();
        dialog->hide();
    });
    play.start(100);

    RegistrationDialog procedure(game.controller, game.run, submitter, browser, game.clock);
    QtDialogHost host(&window);
    host.run(RegistrationDialog::dialogTemplate(), procedure);

    EXPECT_EQ(submitter.calls, 1) << "the second OK came while the first was in flight";
    EXPECT_EQ(buttonDuring, "Skickar...");
    EXPECT_EQ(buttonAfter, "Skickar...") << "no answer: the dialog waits for another attempt";
    EXPECT_TRUE(openAfter);
    EXPECT_EQ(game.run.highScoreRecord.status, 10028) << game.run.highScoreRecord.replyText;
    EXPECT_EQ(game.run.BestScore.get(), 4321);
    // Some 500 frames were asked for in those 20 s and more; a window whose event loop was
    // blocked would have painted none of them.
    EXPECT_GT(paintsDuring, 200);
}

}  // namespace
}  // namespace tankrusch
