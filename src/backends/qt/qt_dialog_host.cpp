// SPDX-License-Identifier: GPL-3.0-or-later
#include "backends/qt/qt_dialog_host.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTimer>
#include <deque>
#include <map>

#include "backends/qt/window_decorations.h"

namespace tankrusch {
namespace {

// Latin-1 with CR LF, as the game holds texts, to what a widget shows. A single-line field
// cannot break lines, so there a line break shows as a space.
QString toDisplay(const std::string& latin1, bool multiLine) {
    QString text = QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size()));
    text.replace(QStringLiteral("\r\n"), multiLine ? QStringLiteral("\n") : QStringLiteral(" "));
    return text;
}

// What a widget holds back to Latin-1 with CR LF; a character outside Latin-1 becomes '?'.
std::string toLatin1(const QString& text) {
    std::string latin1;
    for (char32_t c : text.toUcs4()) {
        if (c == U'\n' || c == U'\u2029') {
            latin1 += "\r\n";
        } else {
            latin1 += c <= 0xFF ? static_cast<char>(c) : '?';
        }
    }
    return latin1;
}

// Dialog units to pixels through the font's metrics: a horizontal unit is a quarter of the
// average width of the Latin letters, a vertical unit an eighth of the font's height.
class DialogUnits {
  public:
    explicit DialogUnits(const QFont& font) {
        const QFontMetrics metrics(font);
        const int letters =
            metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                     "abcdefghijklmnopqrstuvwxyz"));
        averageWidth = letters / 52.0;
        height = metrics.height();
    }
    int x(int units) const { return qRound(units * averageWidth / 4); }
    int y(int units) const { return qRound(units * height / 8); }

  private:
    double averageWidth = 4;
    double height = 8;
};

// The templates were made for a bitmap sans-serif that does not exist here. Fonts with
// Helvetica's proportions come closest, so the texts fit their controls as designed; without
// any of them the default sans-serif stands in.
QFont dialogFont(int pointSize) {
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                      QStringLiteral("Nimbus Sans"), QStringLiteral("Helvetica"),
                      QStringLiteral("Arial"), QStringLiteral("Sans Serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(pointSize > 0 ? pointSize : 8);
    return font;
}

// The space QLineEdit keeps inside its rectangle on either side of the text.
constexpr int lineEditMargin = 2;

QColor toColor(Rgb rgb) {
    return QColor(rgb.red, rgb.green, rgb.blue);
}

// One modal dialog: the widgets of a template and the DialogWindow its procedure acts on.
class ModalDialog final : public QDialog, public DialogWindow {
  public:
    ModalDialog(QWidget* owner, const DialogTemplate& dialogTemplate, DialogProcedure& procedure)
        : QDialog(owner), dialogTemplate(dialogTemplate), procedure(procedure) {
        Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (dialogTemplate.systemMenu) {
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        }
        setWindowFlags(flags);
        setModal(true);
        setWindowTitle(toDisplay(dialogTemplate.caption, false));

        const QFont font = dialogFont(dialogTemplate.pointSize);
        setFont(font);
        const DialogUnits units(font);
        setFixedSize(units.x(dialogTemplate.width), units.y(dialogTemplate.height));

        QWidget* previousTabStop = nullptr;
        for (const DialogControl& control : dialogTemplate.controls) {
            QWidget* widget = makeControl(control);
            widget->setGeometry(units.x(control.x), units.y(control.y), units.x(control.width),
                                units.y(control.height));
            if (control.id != -1) {
                widget->setObjectName(QStringLiteral("control%1").arg(control.id));
                controls.emplace(control.id, Control{&control, widget, std::nullopt});
            }
            if (control.tabStop) {
                widget->setFocusPolicy(Qt::StrongFocus);
                if (previousTabStop) setTabOrder(previousTabStop, widget);
                if (!previousTabStop) firstTabStop = widget;
                previousTabStop = widget;
            } else if (control.kind != ControlKind::groupBox) {
                widget->setFocusPolicy(Qt::ClickFocus);
            }
            if (control.kind == ControlKind::defaultPushButton && defaultId == 0) {
                defaultId = control.id;
            }
        }
        if (defaultId == 0) defaultId = okCommand;
    }

    ~ModalDialog() override { setBusy(false); }

    // Delivers one message. A message that arrives while the procedure is still handling
    // one (only possible while it shows the wait cursor) waits its turn, as in a queue.
    std::optional<ControlColours> deliver(const DialogMessage& message) {
        if (ended) return std::nullopt;
        if (handling) {
            // While an exchange is in flight a command is dropped: a second OK must not send
            // again once the first has ended.
            if (!waiting) pending.push_back(message);
            return std::nullopt;
        }
        handling = true;
        std::optional<ControlColours> answer = procedure.onMessage(*this, message);
        while (!pending.empty() && !ended) {
            const DialogMessage next = pending.front();
            pending.pop_front();
            procedure.onMessage(*this, next);
        }
        pending.clear();
        handling = false;
        if (ended && isVisible()) done(result);
        return answer;
    }

    // Runs the dialog: Init, the colour queries of the read-only fields, then the modal loop.
    int runModal() {
        deliver({DialogMessage::Kind::init, 0});
        for (auto& [id, control] : controls) {
            if (control.definition->kind == ControlKind::edit && control.definition->readOnly) {
                applyColours(control, deliver({DialogMessage::Kind::colourQuery, id}));
            }
        }
        // Ended before it was shown: once ended, nothing could close it any more.
        if (ended) return result;
        if (firstTabStop) firstTabStop->setFocus(Qt::OtherFocusReason);
        QDialog::exec();
        return ended ? result : dialogNotEnded;
    }

    // DialogWindow
    void setCaption(const std::string& latin1) override {
        setWindowTitle(toDisplay(latin1, false));
    }

    void setItemText(int controlId, const std::string& latin1) override {
        auto it = controls.find(controlId);
        if (it == controls.end()) return;
        Control& control = it->second;
        QWidget* widget = control.widget;
        if (auto* button = dynamic_cast<QPushButton*>(widget)) {
            button->setText(toDisplay(latin1, false));
        } else if (auto* box = dynamic_cast<QGroupBox*>(widget)) {
            box->setTitle(toDisplay(latin1, false));
        } else if (auto* line = dynamic_cast<QLineEdit*>(widget)) {
            line->setText(toDisplay(latin1, false));
            line->setCursorPosition(0);  // show the beginning of a long text
        } else if (auto* text = dynamic_cast<QPlainTextEdit*>(widget)) {
            text->setPlainText(toDisplay(latin1, true));
            applyTextBackground(control);
        }
        // A procedure may block right after this (a submission): show the text now.
        if (widget->isVisible()) widget->repaint();
    }

    std::string itemText(int controlId, int maxChars) const override {
        auto it = controls.find(controlId);
        if (it == controls.end() || maxChars <= 0) return {};
        QWidget* widget = it->second.widget;
        QString text;
        if (auto* button = dynamic_cast<QPushButton*>(widget)) {
            text = button->text();
        } else if (auto* box = dynamic_cast<QGroupBox*>(widget)) {
            text = box->title();
        } else if (auto* line = dynamic_cast<QLineEdit*>(widget)) {
            text = line->text();
        } else if (auto* plain = dynamic_cast<QPlainTextEdit*>(widget)) {
            text = plain->toPlainText();
        }
        std::string latin1 = toLatin1(text);
        if (latin1.size() > static_cast<std::size_t>(maxChars)) latin1.resize(maxChars);
        return latin1;
    }

    void end(int value) override {
        if (ended) return;
        ended = true;
        result = value;
        if (!handling && isVisible()) done(value);
    }

    void setBusy(bool on) override {
        if (on == busy) return;
        busy = on;
        if (on) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            // Let the cursor and repaints reach the screen before the procedure blocks; no
            // input is taken meanwhile.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        } else {
            QApplication::restoreOverrideCursor();
        }
    }

    // A nested event loop that looks at the exchange every 10 ms: the dialog and the game
    // window keep repainting (exposed, moved, restored) while the procedure waits.
    void waitWhile(const std::function<bool()>& inFlight) override {
        if (!inFlight()) return;
        const bool outer = waiting;
        waiting = true;
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!inFlight()) loop.quit();
        });
        poll.start();
        loop.exec();
        waiting = outer;
    }

    // The game window keeps the frame it last showed and repaints that on its own; the game
    // does not advance while a dialog runs, so there is no paint request to clear here.
    void emptyPaintCycleOnOwner() override {}

  protected:
    // A caption always, and a close box only with a system menu: never minimise or
    // maximise boxes, nor a sizing frame.
    void showEvent(QShowEvent* event) override {
        QDialog::showEvent(event);
        requestDecorations(*this, {dialogTemplate.systemMenu, false, dialogTemplate.systemMenu});
    }

    // The decorations tell the window manager that a dialog has no minimise function, but
    // some minimise it all the same (a key, a task bar), and with it its owner, which a
    // modal dialog leaves no way to bring back. A dialog that is minimised anyway comes
    // straight back, and its owner with it.
    void changeEvent(QEvent* event) override {
        QDialog::changeEvent(event);
        if (event->type() != QEvent::WindowStateChange || !isMinimized()) return;
        QTimer::singleShot(0, this, [this] {
            if (QWidget* owner = parentWidget(); owner && owner->isMinimized()) owner->showNormal();
            setWindowState(windowState() & ~Qt::WindowMinimized);
            show();
            raise();
            activateWindow();
        });
    }

    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // The focused push button, otherwise the default button.
                deliver({DialogMessage::Kind::command, focusedButtonId().value_or(defaultId)});
                return;
            case Qt::Key_Escape:
                deliver({DialogMessage::Kind::command, cancelCommand});
                return;
            default:
                QDialog::keyPressEvent(event);
        }
    }

    // The close box exists only with a system menu and then sends command 2; without one the
    // window manager's close is ignored. Only the procedure ends the dialog.
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        if (dialogTemplate.systemMenu) deliver({DialogMessage::Kind::command, cancelCommand});
    }

    void reject() override {}

  private:
    struct Control {
        const DialogControl* definition;
        QWidget* widget;
        std::optional<ControlColours> colours;
    };

    QWidget* makeControl(const DialogControl& control) {
        switch (control.kind) {
            case ControlKind::pushButton:
            case ControlKind::defaultPushButton: {
                auto* button = new QPushButton(toDisplay(control.text, false), this);
                button->setDefault(control.kind == ControlKind::defaultPushButton);
                const int id = control.id;
                if (id != -1) {
                    connect(button, &QPushButton::clicked, this, [this, id] {
                        deliver({DialogMessage::Kind::command, id});
                    });
                }
                return button;
            }
            case ControlKind::groupBox: {
                auto* box = new QGroupBox(toDisplay(control.text, false), this);
                box->setFocusPolicy(Qt::NoFocus);
                // The frame line runs through the middle of the title, which is the top of
                // the box, so the fields inside keep the gap below it they were placed with.
                const int half = QFontMetrics(font()).height() / 2;
                box->setStyleSheet(QStringLiteral("QGroupBox { border: 1px solid palette(mid); "
                                                  "border-radius: 2px; margin-top: %1px; }"
                                                  "QGroupBox::title { subcontrol-origin: margin; "
                                                  "left: %2px; padding: 0 2px; }")
                                       .arg(half)
                                       .arg(half));
                return box;
            }
            case ControlKind::edit:
                break;
        }
        const bool framed = control.border || control.sunkenEdge;
        if (control.multiLine) {
            auto* text = new QPlainTextEdit(toDisplay(control.text, true), this);
            text->setReadOnly(control.readOnly);
            text->setTabChangesFocus(true);  // Tab moves on, as in every dialog field
            if (control.readOnly) {
                text->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                              Qt::TextSelectableByKeyboard);
            }
            text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
            text->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            text->setVerticalScrollBarPolicy(control.verticalScrollBar ? Qt::ScrollBarAlwaysOn
                                                                       : Qt::ScrollBarAlwaysOff);
            text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            if (!framed) text->setFrameShape(QFrame::NoFrame);
            return text;
        }
        auto* line = new QLineEdit(toDisplay(control.text, false), this);
        line->setReadOnly(control.readOnly);
        line->setFrame(framed);
        // A borderless field's text starts at the field's edge, without the inner margin a
        // framed one keeps from its border.
        if (!framed) line->setTextMargins(-lineEditMargin, 0, -lineEditMargin, 0);
        if (control.password) line->setEchoMode(QLineEdit::Password);
        return line;
    }

    // The colours a read-only field answered; without an answer it takes the dialog's
    // background, as such fields do.
    void applyColours(Control& control, std::optional<ControlColours> colours) {
        control.colours = colours;
        QPalette palette = control.widget->palette();
        const QColor base = colours ? toColor(colours->brush) : palette.color(QPalette::Window);
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::Base, base);
            if (colours) palette.setColor(group, QPalette::Text, toColor(colours->text));
        }
        control.widget->setPalette(palette);
        applyTextBackground(control);
    }

    // The text background colour paints behind the characters of a multi-line field.
    static void applyTextBackground(const Control& control) {
        auto* text = dynamic_cast<QPlainTextEdit*>(control.widget);
        if (!text || !control.colours) return;
        QTextCharFormat format;
        format.setBackground(toColor(control.colours->textBackground));
        format.setForeground(toColor(control.colours->text));
        QTextCursor cursor(text->document());
        cursor.select(QTextCursor::Document);
        cursor.mergeCharFormat(format);
    }

    std::optional<int> focusedButtonId() const {
        for (const auto& [id, control] : controls) {
            if (control.widget->hasFocus() && dynamic_cast<QPushButton*>(control.widget)) {
                return id;
            }
        }
        return std::nullopt;
    }

    const DialogTemplate& dialogTemplate;
    DialogProcedure& procedure;
    std::map<int, Control> controls;
    QWidget* firstTabStop = nullptr;
    int defaultId = 0;
    bool ended = false;
    int result = dialogNotEnded;
    bool handling = false;
    bool busy = false;
    bool waiting = false;  // in waitWhile()
    std::deque<DialogMessage> pending;
};

}  // namespace

QtDialogHost::QtDialogHost(QWidget* owner) : owner(owner) {}

int QtDialogHost::run(const DialogTemplate& dialogTemplate, DialogProcedure& procedure) {
    int result;
    {
        ModalDialog dialog(owner, dialogTemplate, procedure);
        result = dialog.runModal();
    }
    // As with any desktop dialog, the owner takes the keyboard back when the dialog is gone;
    // without a window manager nobody else would give it back. Not at once: the main loop may
    // chain another dialog straight away, which must keep the keyboard then.
    if (QWidget* window = owner) {
        QTimer::singleShot(0, window, [window] {
            if (!QApplication::activeModalWidget()) window->activateWindow();
        });
    }
    return result;
}

}  // namespace tankrusch
