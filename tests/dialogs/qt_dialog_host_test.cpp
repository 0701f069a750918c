// SPDX-License-Identifier: GPL-3.0-or-later
#include "backends/qt/qt_dialog_host.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "app/information_dialog.h"
#include "app/information_texts.h"
#include "app/question_dialog.h"
#include "app/registration_dialog.h"
#include "backends/headless/recording_browser.h"
#include "game_fixture.h"
#include "support/qt_dialogs.h"

namespace tankrusch {
namespace {

// Opens dialog templates as real Qt dialogs and checks what passes between the widgets and a
// dialog procedure, in both directions. runDialog takes a template, a procedure and a callback
// that plays the user: once the dialog is shown, the callback presses keys, clicks and reads
// widgets, while the procedure receives the resulting messages. RecordingProcedure keeps them as
// short strings, so that a whole exchange can be compared as one list. What is needed after the
// run is copied out through captured references. The last tests put the game's own procedures and
// texts through the same path.
std::string describe(const DialogMessage& message) {
    switch (message.kind) {
        case DialogMessage::Kind::init:
            return "init";
        case DialogMessage::Kind::command:
            return "command " + std::to_string(message.id);
        case DialogMessage::Kind::colourQuery:
            return "colours " + std::to_string(message.id);
    }
    // Reached only by a kind other than the three above; it would show up as a mismatch in a list
    // of expected messages.
    return "?";
}

// A procedure that records its messages and reacts as the test says.
class RecordingProcedure final : public DialogProcedure {
  public:
    using Reaction =
        std::function<std::optional<ControlColours>(DialogWindow&, const DialogMessage&)>;
    // Without a reaction the function object is empty, and calling it would throw; onMessage tests
    // for that.
    explicit RecordingProcedure(Reaction reaction = {}) : reaction(std::move(reaction)) {}

    std::optional<ControlColours> onMessage(DialogWindow& dialog,
                                            const DialogMessage& message) override {
        // Recorded before the reaction runs, so a message that ends the dialog is still on the
        // list.
        received.push_back(describe(message));
        // With no reaction every message goes unanswered, and nothing ends the dialog.
        return reaction ? reaction(dialog, message) : std::nullopt;
    }

    // In order of arrival, for example "init", "colours 1000", "command 1".
    std::vector<std::string> received;
    Reaction reaction;
};

// The kind has to be tested as well, because a colour query also carries a control's id.
bool isCommand(const DialogMessage& message, int id) {
    return message.kind == DialogMessage::Kind::command && message.id == id;
}

// Characters of a u8 literal are char8_t, but the bytes are plain UTF-8, so the pointer can be
// passed on as const char*. The text must end in a zero.
QString qs(const char8_t* utf8) {
    return QString::fromUtf8(reinterpret_cast<const char*>(utf8));
}

using testing::control;
using testing::runDialog;

// A template like the registration dialog's: group boxes, a password field, three buttons.
const DialogTemplate& accountTemplate() {
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const DialogTemplate dialog = [] {
        // Positions and sizes are dialog units, which the host scales by the font. The order of
        // the controls matters too: Tab follows it, so the button with id 3 is the last stop
        // although it stands in the same row as 1 and 2. Both group boxes have id -1 and are
        // therefore looked up by type.
        DialogTemplate t;
        t.resourceId = 131;
        t.caption = "Anm\xE4l din high-score";
        t.width = 196;
        t.height = 109;
        // clang-format off
        t.controls = {
            {.id = 1, .kind = ControlKind::defaultPushButton, .text = "OK",
             .x = 7, .y = 88, .width = 50, .height = 14, .tabStop = true},
            {.id = 2, .kind = ControlKind::pushButton, .text = "Avbryt",
             .x = 73, .y = 88, .width = 50, .height = 14, .tabStop = true},
            {.id = -1, .kind = ControlKind::groupBox, .text = "Anv\xE4ndarnamn (e-mailadress)",
             .x = 7, .y = 11, .width = 182, .height = 29},
            {.id = -1, .kind = ControlKind::groupBox, .text = "L\xF6senord",
             .x = 7, .y = 45, .width = 182, .height = 31},
            {.id = 1003, .kind = ControlKind::edit, .text = "",
             .x = 11, .y = 21, .width = 171, .height = 12, .tabStop = true,
             .border = true, .autoHorizontalScroll = true},
            {.id = 1004, .kind = ControlKind::edit, .text = "",
             .x = 11, .y = 56, .width = 171, .height = 12, .tabStop = true,
             .border = true, .autoHorizontalScroll = true, .password = true},
            {.id = 3, .kind = ControlKind::pushButton, .text = "Ny anv\xE4ndare",
             .x = 139, .y = 88, .width = 50, .height = 14, .tabStop = true},
        };
        // clang-format on
        return t;
    }();
    return dialog;
}

TEST(QtDialogHost, BuildsTheControlsInDialogUnitsOfTheFont) {
    RecordingProcedure procedure;
    runDialog(accountTemplate(), procedure, [](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), qs(u8"Anmäl din high-score"));
        auto* ok = control<QPushButton>(dialog, 1);
        auto* newUser = control<QPushButton>(dialog, 3);
        // A failed ASSERT inside a callback leaves only the callback; the test around it goes on.
        ASSERT_TRUE(ok && newUser);
        EXPECT_EQ(ok->text(), "OK");
        EXPECT_TRUE(ok->isDefault());
        EXPECT_EQ(newUser->text(), qs(u8"Ny användare"));
        QStringList titles;
        for (auto* box : dialog.findChildren<QGroupBox*>()) titles << box->title();
        // Comparing the lists fixes the number and order of the boxes as well as their titles.
        EXPECT_EQ(titles, (QStringList{qs(u8"Användarnamn (e-mailadress)"), qs(u8"Lösenord")}));
        EXPECT_EQ(control<QLineEdit>(dialog, 1004)->echoMode(), QLineEdit::Password);
        EXPECT_EQ(control<QLineEdit>(dialog, 1003)->echoMode(), QLineEdit::Normal);

        // Four horizontal units make an average letter, eight vertical ones the font's height.
        const QFontMetrics metrics(dialog.font());
        // Averaged over the 52 letters of both cases, as a fraction. The font is the dialog's own,
        // so the expected sizes follow whatever font is in use. With an average letter of 6
        // pixels, 139 units across come to 139 * 6 / 4 = 208.5 pixels.
        const double letter =
            metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                     "abcdefghijklmnopqrstuvwxyz")) /
            52.0;
        const double line = metrics.height();
        // Pixels are whole numbers, so the results may be off by a little. With a font height of
        // 16, for example, the 88 units down come to 88 * 16 / 8 = 176.
        EXPECT_NEAR(newUser->x(), 139 * letter / 4, 2);
        EXPECT_NEAR(newUser->y(), 88 * line / 8, 2);
        EXPECT_NEAR(newUser->width(), 50 * letter / 4, 2);
        EXPECT_NEAR(newUser->height(), 14 * line / 8, 2);
        EXPECT_NEAR(dialog.width(), 196 * letter / 4, 3);
        EXPECT_NEAR(dialog.height(), 109 * line / 8, 3);
        EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());  // not resizable
    });
}

TEST(QtDialogHost, FocusStartsAtTheFirstTabStopAndTabFollowsTheTemplate) {
    RecordingProcedure procedure;
    QStringList visited;
    runDialog(accountTemplate(), procedure, [&](QDialog& dialog) {
        // There are five tab stops; the sixth round shows the step from the last back to the
        // first.
        for (int i = 0; i < 6; ++i) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            // Noted before Tab is pressed, so the first entry is where the focus stood when the
            // dialog opened. The names consist of "control" and the id from the template.
            visited << focus->objectName();
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        (void)dialog;
    });
    // Group boxes are no tab stops; after the last stop the first comes again.
    EXPECT_EQ(visited, (QStringList{"control1", "control2", "control1003", "control1004",
                                    "control3", "control1"}));
}

// One row of the table below: the dialog to open, what the user does in it and what must come of
// it. The template is given as a function, so it is fetched when the test runs and not when the
// table is made.
struct KeyCase {
    const char* name;
    const DialogTemplate& (*dialogTemplate)();
    int focus;  // control to focus first, 0 for none
    std::function<void(QDialog&)> act;
    // The complete list, with the messages from opening the dialog included.
    std::vector<std::string> received;
    bool stillOpen;
};
// A failing case prints its name, not its bytes.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

// Sends the key where a keyboard would, to the widget with the focus; one that ignores it passes
// it on to its parent. Without a focused widget the dialog gets the key directly.
void pressKey(QDialog& dialog, Qt::Key key) {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &dialog;
    QTest::keyClick(target, key);
}

class QtDialogHostKeys : public ::testing::TestWithParam<KeyCase> {};

// Enter, Esc, a click and the close box reach the procedure as commands; nothing closes the
// dialog by itself, since this procedure never ends it.
TEST_P(QtDialogHostKeys, SendCommandsToTheProcedure) {
    const KeyCase& c = GetParam();
    RecordingProcedure procedure;
    bool stillOpen = false;
    const int result = runDialog(c.dialogTemplate(), procedure, [&](QDialog& dialog) {
        if (c.focus) control<QWidget>(dialog, c.focus)->setFocus();
        c.act(dialog);
        // Events still in the queue are handled first, so a close that was merely posted would be
        // seen by the next line.
        QApplication::processEvents();
        stillOpen = dialog.isVisible();
    });
    EXPECT_EQ(procedure.received, c.received);
    EXPECT_EQ(stillOpen, c.stillOpen);
    // The procedure never calls end(), so there is no result of its own to return and the run
    // gives -1.
    EXPECT_EQ(result, -1);
}

// This dialog has a close box and the information dialog has none, so the two close cases below
// need one of each. Both have a read-only field 1000, which is why their lists contain a colour
// query and those of the account template do not.
const DialogTemplate& questionTemplate() {
    return QuestionDialog::dialogTemplate();
}
const DialogTemplate& informationTemplate() {
    return InformationDialog::dialogTemplate();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Input, QtDialogHostKeys, ::testing::Values(
    KeyCase{"EnterInAFieldSendsTheDefaultButton", accountTemplate, 1003,
            [](QDialog& d) { pressKey(d, Qt::Key_Return); }, {"init", "command 1"}, true},
    KeyCase{"EnterOnAFocusedButtonSendsThatButton", accountTemplate, 2,
            [](QDialog& d) { pressKey(d, Qt::Key_Enter); }, {"init", "command 2"}, true},
    KeyCase{"EnterInTheReadOnlyTextSendsOk", informationTemplate, 1000,
            [](QDialog& d) { pressKey(d, Qt::Key_Return); },
            {"init", "colours 1000", "command 1"}, true},
    KeyCase{"EscapeSendsCommandTwo", informationTemplate, 0,
            [](QDialog& d) { pressKey(d, Qt::Key_Escape); },
            {"init", "colours 1000", "command 2"}, true},
    KeyCase{"ClickSendsTheButtonsId", accountTemplate, 0,
            [](QDialog& d) { QTest::mouseClick(control<QPushButton>(d, 3), Qt::LeftButton); },
            {"init", "command 3"}, true},
    KeyCase{"CloseBoxSendsCommandTwoWithASystemMenu", questionTemplate, 0,
            [](QDialog& d) {
                // close() works whether or not there is a close box, so the window flag is checked
                // separately.
                EXPECT_TRUE(d.windowFlags() & Qt::WindowCloseButtonHint);
                d.close();
            },
            {"init", "colours 1000", "command 2"}, true},
    KeyCase{"CloseIsIgnoredWithoutASystemMenu", informationTemplate, 0,
            [](QDialog& d) {
                // A close request can reach a window that has no close box, for example from the
                // keyboard. It must neither send a command nor hide the dialog.
                EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);
                d.close();
            },
            {"init", "colours 1000"}, true}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(QtDialogHost, AMinimisedDialogComesBackWithItsOwner) {
    QWidget owner;
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    RecordingProcedure procedure;
    bool restored = false;
    bool ownerRestored = false;
    // run() does not return while the dialog is open, so the steps are put on a timer beforehand
    // and take place inside the dialog's own event loop.
    QTimer play;
    play.setSingleShot(true);
    QObject::connect(&play, &QTimer::timeout, [&] {
        // The dialog is made inside run(), so it can be reached from here only as the active modal
        // widget.
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // What a window manager does that minimises the group in spite of the hints.
        owner.showMinimized();
        dialog->showMinimized();
        // Restoring takes events, so this keeps processing them until the dialog is back or the
        // wait times out.
        restored = QTest::qWaitFor([&] { return !dialog->isMinimized() && dialog->isVisible(); });
        ownerRestored = !owner.isMinimized();
        // Hiding a modal dialog ends its event loop; otherwise run() would not return.
        dialog->hide();
    });
    play.start(0);
    QtDialogHost host(&owner);
    host.run(informationTemplate(), procedure);
    EXPECT_TRUE(restored);
    EXPECT_TRUE(ownerRestored);
}

TEST(QtDialogHost, EndClosesTheDialogAfterTheCurrentMessage) {
    // Ended while opening: run() returns at once and nothing more arrives.
    RecordingProcedure early([](DialogWindow& dialog, const DialogMessage&) {
        // Ends on whatever message comes first, so a second entry in the list would mean that
        // messages still arrive after end().
        dialog.end(5);
        return std::nullopt;
    });
    QtDialogHost host(nullptr);
    // No callback plays the user here: the call returns because the procedure ended the dialog on
    // init.
    EXPECT_EQ(host.run(accountTemplate(), early), 5);
    EXPECT_EQ(early.received, (std::vector<std::string>{"init"}));

    // Ended on a colour query, also before the dialog is shown.
    RecordingProcedure onColours([](DialogWindow& dialog, const DialogMessage& message) {
        // Takes the information template, because the account template has no field that causes a
        // colour query.
        if (message.kind == DialogMessage::Kind::colourQuery) dialog.end(6);
        return std::nullopt;
    });
    bool shown = false;
    EXPECT_EQ(runDialog(informationTemplate(), onColours, [&](QDialog&) { shown = true; }), 6);
    EXPECT_FALSE(shown) << "an ended dialog is never shown";
    EXPECT_EQ(onColours.received, (std::vector<std::string>{"init", "colours 1000"}));

    // Ended on OK: the rest of that command still acts, then the modal loop ends.
    RecordingProcedure onOk([](DialogWindow& dialog, const DialogMessage& message) {
        if (isCommand(message, 1)) {
            dialog.end(7);
            // Comes after end() in the same handler: the dialog and its controls have to remain
            // usable until the handler returns.
            dialog.setItemText(1, "Skickar...");
        }
        return std::nullopt;
    });
    QString okText;
    bool closed = false;
    const int result = runDialog(accountTemplate(), onOk, [&](QDialog& dialog) {
        auto* ok = control<QPushButton>(dialog, 1);
        // The click is delivered before this call returns, so the command has been handled when
        // the next two lines read the outcome.
        QTest::mouseClick(ok, Qt::LeftButton);
        okText = ok->text();
        closed = !dialog.isVisible();
    });
    EXPECT_EQ(result, 7);
    EXPECT_EQ(okText, "Skickar...");
    EXPECT_TRUE(closed);
}

// Texts go in as Latin-1 with CR LF and come back so; typed characters outside Latin-1 become
// '?', and a read is cut to the characters asked for.
TEST(QtDialogHost, TextsCrossAsLatin1) {
    std::vector<std::string> read;
    RecordingProcedure procedure([&](DialogWindow& dialog, const DialogMessage& message) {
        if (message.kind == DialogMessage::Kind::init) {
            dialog.setCaption("R\xE4kna");
            dialog.setItemText(1003, "\xC5sa\r\nBerg");
            dialog.setItemText(2, "F\xF6rs\xF6k igen");
            // No control has this id: the write has no effect, and reading it below gives an empty
            // text.
            dialog.setItemText(4711, "nowhere");
        }
        if (isCommand(message, 1)) {
            // The reads take place on OK, after the callback has filled in the fields. They cover
            // a text longer than its limit, a password cut at 16, a limit of 0 and an unknown id.
            read = {dialog.itemText(1003, 64), dialog.itemText(1004, 16), dialog.itemText(1003, 0),
                    dialog.itemText(4711, 64)};
            dialog.end(0);
        }
        return std::nullopt;
    });
    QString shown, button, caption;
    runDialog(accountTemplate(), procedure, [&](QDialog& dialog) {
        auto* name = control<QLineEdit>(dialog, 1003);
        shown = name->text();
        button = control<QPushButton>(dialog, 2)->text();
        caption = dialog.windowTitle();
        // The emoji takes two UTF-16 units in a QString but has to come back as a single '?'. With
        // the 70 letters the text is longer than the 64 characters asked for.
        name->setText(qs(u8"Åsa € 😀 ") + QString(70, QChar('x')));
        control<QLineEdit>(dialog, 1004)->setText(QString("01234567890123456789"));
        QTest::mouseClick(control<QPushButton>(dialog, 1), Qt::LeftButton);
    });
    EXPECT_EQ(caption, qs(u8"Räkna"));
    EXPECT_EQ(shown, qs(u8"Åsa Berg"));  // a single-line field cannot break the line
    EXPECT_EQ(button, qs(u8"Försök igen"));
    ASSERT_EQ(read.size(), 4u);
    // The part before the letters is 8 characters long, which leaves room for 56 of the 70 x
    // within the limit of 64.
    EXPECT_EQ(read[0], "\xC5sa ? ? " + std::string(56, 'x'));
    // The first 16 of the 20 digits; the password field hides them on screen but returns them as
    // typed.
    EXPECT_EQ(read[1], "0123456789012345");
    EXPECT_EQ(read[2], "");
    EXPECT_EQ(read[3], "");
}

TEST(QtDialogHost, MultiLineFieldBreaksAtCrLf) {
    std::string read;
    RecordingProcedure procedure([&](DialogWindow& dialog, const DialogMessage& message) {
        if (message.kind == DialogMessage::Kind::init) {
            dialog.setItemText(1000, "Rad ett\r\n\r\nRad tv\xE5\r\n");
        }
        if (isCommand(message, 1)) {
            read = dialog.itemText(1000, 100);
            dialog.end(0);
        }
        return std::nullopt;
    });
    QString shown;
    runDialog(informationTemplate(), procedure, [&](QDialog& dialog) {
        auto* text = control<QPlainTextEdit>(dialog, 1000);
        shown = text->toPlainText();
        // Three line breaks make four blocks, the second and the last of them empty.
        EXPECT_EQ(text->document()->blockCount(), 4);
        QTest::mouseClick(control<QPushButton>(dialog, 1), Qt::LeftButton);
    });
    // The widget holds each break as a single line feed, and itemText turns it back into CR LF, so
    // the text returns exactly as it was set, final break included.
    EXPECT_EQ(shown, qs(u8"Rad ett\n\nRad två\n"));
    EXPECT_EQ(read, "Rad ett\r\n\r\nRad tv\xE5\r\n");
}

// The answered colours paint the read-only field: the brush where there is no text, the text
// background behind the characters. Without an answer the field takes the dialog's colour.
TEST(QtDialogHost, ReadOnlyFieldsTakeTheAnsweredColours) {
    // Three different colours, so that each can be recognised in the picture.
    const ControlColours colours{{255, 255, 255}, {0, 0, 0}, {192, 192, 192}};
    RecordingProcedure answering([&](DialogWindow& dialog, const DialogMessage& message) {
        if (message.kind == DialogMessage::Kind::init) dialog.setItemText(1000, "WWWW\r\n");
        if (message.kind == DialogMessage::Kind::colourQuery) return std::optional(colours);
        // The return type of the lambda is deduced, so each return must have the same type; a bare
        // nullopt would not compile beside the line above.
        return std::optional<ControlColours>();
    });
    runDialog(informationTemplate(), answering, [](QDialog& dialog) {
        auto* text = control<QPlainTextEdit>(dialog, 1000);
        QWidget* viewport = text->viewport();
        // Drawn into an image, so the test judges the pixels and not merely the palette.
        const QImage image = viewport->grab().toImage();
        // Near the lower right corner, far from the one short line, only the brush can show.
        EXPECT_EQ(image.pixelColor(viewport->width() - 3, viewport->height() - 3),
                  QColor(192, 192, 192));
        const QRect firstLine = text->cursorRect(QTextCursor(text->document()));
        int white = 0, dark = 0;
        // Walks along one row of pixels through the middle of the first line, where the strokes of
        // the W are dark and the gaps between them white. Blended pixels at the edges of the
        // strokes may count as neither, so the test asks only for some of each.
        for (int x = 0; x < viewport->width() / 2; ++x) {
            const QColor c = image.pixelColor(x, firstLine.center().y());
            white += c == Qt::white;
            dark += c.lightness() < 64;
        }
        EXPECT_GT(white, 0);
        EXPECT_GT(dark, 0);
    });

    // Without a reaction the colour query gets no answer.
    RecordingProcedure silent;
    runDialog(questionTemplate(), silent, [](QDialog& dialog) {
        auto* question = control<QLineEdit>(dialog, 1000);
        // Base is the colour a line edit fills its background with, Window that of the dialog.
        EXPECT_EQ(question->palette().color(QPalette::Base),
                  dialog.palette().color(QPalette::Window));
    });
}

// A procedure blocking in a command (a submission) shows the wait cursor; a message arriving
// meanwhile waits until that command has been handled, and the cursor never outlives the
// dialog.
TEST(QtDialogHost, BusyShowsAWaitCursorAndQueuesMessages) {
    // The procedure sees only a DialogWindow but needs the QDialog to post an event to; the
    // callback sets this before it clicks.
    QDialog* shown = nullptr;
    Qt::CursorShape cursorWhileBusy = Qt::ArrowCursor;
    RecordingProcedure procedure([&](DialogWindow& dialog, const DialogMessage& message) {
        if (isCommand(message, 1)) {
            // Stands for a player closing the dialog during a submission. Posted and not sent, it
            // lies in the queue until events are next processed, and Qt deletes it after delivery,
            // so it must come from new.
            QCoreApplication::postEvent(shown, new QCloseEvent);
            // Nothing here sets busy back to false, so the last check of the test shows that the
            // host removes the cursor itself.
            dialog.setBusy(true);
            if (QApplication::overrideCursor()) {
                // Read while the command is still running; if no cursor was set, the arrow remains
                // and the check below fails.
                cursorWhileBusy = QApplication::overrideCursor()->shape();
            }
            dialog.setItemText(1, "Skickar...");
        }
        // The queued close arrives as command 2 and ends the dialog.
        if (isCommand(message, 2)) dialog.end(0);
        return std::nullopt;
    });
    runDialog(questionTemplate(), procedure, [&](QDialog& dialog) {
        shown = &dialog;
        QTest::mouseClick(control<QPushButton>(dialog, 1), Qt::LeftButton);
    });
    EXPECT_EQ(cursorWhileBusy, Qt::WaitCursor);
    EXPECT_EQ(procedure.received,
              (std::vector<std::string>{"init", "colours 1000", "command 1", "command 2"}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The game's own dialogs as the player sees them: every text fits and reads right. Set
// TANKRUSCH_DIALOG_SHOTS to a folder to keep pictures of them.
class RealDialogs : public GameFixture {
  protected:
    void keepPicture(QDialog& dialog, const QString& name) {
        const QString folder = qEnvironmentVariable("TANKRUSCH_DIALOG_SHOTS");
        // Without the variable the folder is empty and no picture is written. The folder has to
        // exist, since save() does not create it.
        if (!folder.isEmpty()) dialog.grab().save(folder + "/" + name + ".png");
    }
};

TEST_F(RealDialogs, QuestionTextsFitTheirField) {
    for (bool registering : {false, true}) {
        // The same procedure asks either question, chosen by these flags, so exactly one is set in
        // each round.
        controller.askPlayAgain = !registering;
        controller.askRegister = registering;
        QuestionDialog procedure(controller);
        const int result = runDialog(questionTemplate(), procedure, [&](QDialog& dialog) {
            auto* question = control<QLineEdit>(dialog, 1000);
            // A line edit scrolls a text that is too long instead of growing, so the width is
            // compared in pixels.
            const int needed = question->fontMetrics().horizontalAdvance(question->text());
            EXPECT_LE(needed, question->width()) << question->text().toStdString();
            keepPicture(dialog, registering ? "question-register" : "question-play-again");
            QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        EXPECT_EQ(result, 0);
    }
    // The second round began with askPlayAgain false, so declining to register must have set it.
    // Nothing in this test sets quitRequested directly; it too comes from an answer.
    EXPECT_TRUE(controller.askPlayAgain && controller.quitRequested);
}

TEST_F(RealDialogs, InformationShowsEachText) {
    for (std::int32_t index : {gameRulesText, competitionRulesText, portalText}) {
        InformationDialog procedure(controller, index);
        const int result = runDialog(informationTemplate(), procedure, [&](QDialog& dialog) {
            const QString text = control<QPlainTextEdit>(dialog, 1000)->toPlainText();
            const std::string_view latin1 = informationText(index);
            // The widget separates lines with a bare line feed, so the CR LF of the source text is
            // replaced before comparing.
            EXPECT_EQ(text,
                      QString::fromLatin1(latin1.data(), latin1.size()).replace("\r\n", "\n"));
            keepPicture(dialog, QStringLiteral("information-%1").arg(index));
            QTest::keyClick(&dialog, Qt::Key_Escape);  // ignored
            // The dialog has to be open still, as it is the click on OK below that ends it with
            // result 0.
            EXPECT_TRUE(dialog.isVisible());
            QTest::mouseClick(control<QPushButton>(dialog, 1), Qt::LeftButton);
        });
        EXPECT_EQ(result, 0);
    }
}

// The registration procedure needs a submitter to be built, but the test leaves with Esc and does
// not press OK.
class NoPortal final : public Submitter {
  public:
    std::int32_t submit(HighScoreRecord&) override { return -1; }
};

// The registration dialog's template through this host: every text it can show fits its
// control, the OK button's later texts included.
TEST_F(RealDialogs, RegistrationTextsFitTheirControls) {
    // Set before the dialog opens, because the user name field is filled from this record. The
    // first letter also tests the way from Latin-1 to Qt.
    run.highScoreRecord.userName = "\xE5sa@example.org";
    NoPortal submitter;
    RecordingBrowser browser;
    RegistrationDialog procedure(controller, run, submitter, browser, clock);
    runDialog(RegistrationDialog::dialogTemplate(), procedure, [&](QDialog& dialog) {
        for (auto* button : dialog.findChildren<QPushButton*>()) {
            // The two later texts are only measured, so the buttons keep their own labels for the
            // picture. All three buttons are held to them, not just OK.
            for (const QString& text : {button->text(), qs(u8"Försök igen"), qs(u8"Skickar...")}) {
                // The 8 pixels are a margin: on a button 75 wide the text may take up 67.
                EXPECT_LE(button->fontMetrics().horizontalAdvance(text), button->width() - 8)
                    << text.toStdString();
            }
        }
        for (auto* box : dialog.findChildren<QGroupBox*>()) {
            EXPECT_LE(box->fontMetrics().horizontalAdvance(box->title()), box->width() - 16);
        }
        EXPECT_EQ(control<QLineEdit>(dialog, 1003)->text(), qs(u8"åsa@example.org"));
        // No check reads this; it fills the field for the picture.
        control<QLineEdit>(dialog, 1004)->setText(QStringLiteral("hemligt"));
        keepPicture(dialog, "registration");
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
}

}  // namespace
}  // namespace tankrusch
