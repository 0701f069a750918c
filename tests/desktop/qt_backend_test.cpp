// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt backend on the offscreen platform: key codes, the game window's message queue and F1
// poll, the display's colours and crisp scaling, WAVE parsing, and the browser's hand-off.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMenuBar>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <vector>

#include "app/menu.h"
#include "audio/wave_data.h"
#include "backends/qt/frame_picture.h"
#include "backends/qt/qt_browser.h"
#include "backends/qt/qt_game_window.h"
#include "backends/qt/qt_sound_player.h"
#include "backends/qt/virtual_keys.h"
#include "resources/embedded_resources.h"
#include "support/printers.h"

namespace tankrusch {
namespace {

TEST(VirtualKeyTest, MapsTheKeysTheGameAndTheMenuTextsName) {
    struct Case {
        int qtKey;
        int virtualKey;
    };
    const Case cases[] = {
        {Qt::Key_Space, 0x20},  {Qt::Key_Left, 0x25},  {Qt::Key_Up, 0x26},  {Qt::Key_Right, 0x27},
        {Qt::Key_Down, 0x28},   {Qt::Key_F1, 0x70},    {Qt::Key_F12, 0x7B}, {Qt::Key_A, 0x41},
        {Qt::Key_Z, 0x5A},      {Qt::Key_0, 0x30},     {Qt::Key_9, 0x39},   {Qt::Key_Escape, 0x1B},
        {Qt::Key_Return, 0x0D}, {Qt::Key_Enter, 0x0D}, {Qt::Key_Tab, 0x09},
    };
    for (const Case& c : cases) EXPECT_EQ(virtualKeyFor(c.qtKey), c.virtualKey) << c.qtKey;
    EXPECT_EQ(virtualKeyFor(Qt::Key_Adiaeresis), std::nullopt);
    EXPECT_EQ(virtualKeyFor(Qt::Key_unknown), std::nullopt);
}

class GameWindowTest : public ::testing::Test {
  protected:
    GameWindowTest() : window(resources, mainMenu()) {}

    std::vector<WindowMessage> drain() {
        std::vector<WindowMessage> messages;
        while (window.peekMessage()) messages.push_back(window.takeMessage());
        return messages;
    }

    // The game view's part of the window's own buffer, as the window system is given it.
    QImage viewPixels() {
        QBackingStore* store = window.backingStore();
        store->beginPaint(QRegion());
        const QImage* buffer = static_cast<QImage*>(store->paintDevice());
        const qreal ratio = buffer->devicePixelRatio();
        const QPoint at = window.view().mapTo(&window, QPoint(0, 0)) * ratio;
        QImage pixels = buffer->copy(QRect(at, QSize(400, 300) * ratio));
        store->endPaint();
        pixels.setDevicePixelRatio(ratio);
        return pixels;
    }

    void sendKey(QEvent::Type type, Qt::Key key, bool autoRepeat = false,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
        QApplication::sendEvent(&window, &event);
    }

    EmbeddedResources resources;
    QtGameWindow window;
};

TEST_F(GameWindowTest, HasTheTitleMenuAndAFixedClientAreaOfTheFrameBuffer) {
    window.open();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Telvo Tankrusch!"));
    EXPECT_EQ(window.view().size(), QSize(400, 300));
    EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "not resizable";
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    // Icon 140 at every size the program holds.
    EXPECT_EQ(window.windowIcon().availableSizes().size(),
              static_cast<qsizetype>(resources.iconSizes(140).size()));
    EXPECT_FALSE(resources.iconSizes(140).empty());

    QList<QAction*> popups = window.menuBar()->actions();
    ASSERT_EQ(popups.size(), 3);
    EXPECT_EQ(popups[1]->text(), QString::fromUtf8("Tävling"));
    QList<QAction*> items = popups[2]->menu()->actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[1]->text(), QString::fromUtf8("Utmana dina vänner"));

    // Every item sends its command id, in the order chosen.
    drain();
    for (QAction* popup : popups)
        for (QAction* item : popup->menu()->actions()) item->trigger();
    std::vector<WindowMessage> expected;
    for (const MenuPopup& popup : mainMenu())
        for (const MenuItem& item : popup.items)
            expected.push_back({WindowMessage::Kind::command, item.command});
    EXPECT_EQ(drain(), expected);
}

TEST_F(GameWindowTest, KeysBecomeMessagesAndAutoRepeatOnlyRepeatsThePress) {
    using K = WindowMessage::Kind;
    sendKey(QEvent::KeyPress, Qt::Key_Right);
    sendKey(QEvent::KeyRelease, Qt::Key_Right, true);  // X11 sends these between repeats
    sendKey(QEvent::KeyPress, Qt::Key_Right, true);
    sendKey(QEvent::KeyRelease, Qt::Key_Right);
    sendKey(QEvent::KeyPress, Qt::Key_Adiaeresis);  // no virtual key: nothing
    sendKey(QEvent::KeyPress, Qt::Key_X);
    EXPECT_EQ(drain(),
              (std::vector<WindowMessage>{
                  {K::keyDown, 0x27}, {K::keyDown, 0x27}, {K::keyUp, 0x27}, {K::keyDown, 0x58}}));
}

TEST_F(GameWindowTest, SystemKeysOpenTheMenuAndSendNoKeyMessages) {
    window.open();
    drain();
    QMenuBar* bar = window.menuBar();
    auto menuOpened = [bar] {
        QAction* active = bar->activeAction();
        if (!active) return false;
        active->menu()->hide();
        bar->setActiveAction(nullptr);
        return active == bar->actions().first();
    };

    sendKey(QEvent::KeyPress, Qt::Key_F10);
    sendKey(QEvent::KeyRelease, Qt::Key_F10);
    EXPECT_TRUE(menuOpened()) << "F10";

    sendKey(QEvent::KeyPress, Qt::Key_Alt, false, Qt::AltModifier);
    sendKey(QEvent::KeyPress, Qt::Key_Alt, true, Qt::AltModifier);  // held, repeating
    sendKey(QEvent::KeyRelease, Qt::Key_Alt);
    EXPECT_TRUE(menuOpened()) << "Alt alone";

    // Alt used with another key is a combination, not a tap.
    sendKey(QEvent::KeyPress, Qt::Key_Alt, false, Qt::AltModifier);
    sendKey(QEvent::KeyPress, Qt::Key_Space, false, Qt::AltModifier);
    sendKey(QEvent::KeyRelease, Qt::Key_Space, false, Qt::AltModifier);
    sendKey(QEvent::KeyRelease, Qt::Key_Alt);
    EXPECT_FALSE(menuOpened()) << "Alt-Space";
    EXPECT_EQ(drain(), std::vector<WindowMessage>{});
}

TEST_F(GameWindowTest, AltF4ClosesTheWindow) {
    window.open();
    drain();
    sendKey(QEvent::KeyPress, Qt::Key_F4, false, Qt::AltModifier);
    EXPECT_EQ(drain(), (std::vector<WindowMessage>{{WindowMessage::Kind::close, 0}}));
    EXPECT_FALSE(window.isVisible());
}

TEST_F(GameWindowTest, TheCloseBoxQueuesCloseAndTheQuitMessageComesLast) {
    window.open();
    drain();
    window.close();
    window.postQuit(0);
    EXPECT_EQ(drain(), (std::vector<WindowMessage>{{WindowMessage::Kind::close, 0},
                                                   {WindowMessage::Kind::quit, 0}}));
}

TEST_F(GameWindowTest, F1IsDownNowOrPressedSinceTheLastPoll) {
    EXPECT_FALSE(window.pollF1());
    sendKey(QEvent::KeyPress, Qt::Key_F1);
    EXPECT_TRUE(window.pollF1());
    EXPECT_TRUE(window.pollF1()) << "still held";
    sendKey(QEvent::KeyRelease, Qt::Key_F1, true);  // a repeat's release: still held
    EXPECT_TRUE(window.pollF1());
    sendKey(QEvent::KeyRelease, Qt::Key_F1);
    EXPECT_FALSE(window.pollF1());

    // A tap between two polls is seen once.
    sendKey(QEvent::KeyPress, Qt::Key_F1);
    sendKey(QEvent::KeyRelease, Qt::Key_F1);
    EXPECT_TRUE(window.pollF1());
    EXPECT_FALSE(window.pollF1());

    // Held while another window takes the keyboard: its release goes there, so F1 counts as
    // released, or every tick would start a new game.
    window.open();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    sendKey(QEvent::KeyPress, Qt::Key_F1);
    EXPECT_TRUE(window.pollF1());
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_FALSE(window.pollF1());
}

TEST_F(GameWindowTest, KeysHeldWhenAnotherWindowTakesTheKeyboardAreReleased) {
    using K = WindowMessage::Kind;
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    sendKey(QEvent::KeyPress, Qt::Key_Right);
    sendKey(QEvent::KeyPress, Qt::Key_Space);
    sendKey(QEvent::KeyRelease, Qt::Key_Space);
    drain();
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    std::vector<WindowMessage> messages = drain();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), WindowMessage{K::keyUp, 0x27}), 1)
        << "Right, released elsewhere, counts as released";
    EXPECT_EQ(std::count(messages.begin(), messages.end(), WindowMessage{K::keyUp, 0x20}), 0)
        << "a key already released is not released again";

    // Coming back releases nothing more.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    messages = drain();
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [](const WindowMessage& m) { return m.kind == K::keyUp; }),
              0);
}

TEST_F(GameWindowTest, ActivationAsksForThePaletteAgain) {
    window.open();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    std::vector<WindowMessage> messages = drain();
    EXPECT_NE(
        std::find(messages.begin(), messages.end(), WindowMessage{WindowMessage::Kind::focusIn, 0}),
        messages.end());
    EXPECT_TRUE(window.view().isActive());
}

TEST_F(GameWindowTest, ShowsTheIndicesThroughThePaletteCornerToCorner) {
    window.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    Palette palette{};
    for (int i = 0; i < 256; ++i) palette[i] = Rgb{std::uint8_t(i), std::uint8_t(255 - i), 7};
    GameView& view = window.view();
    view.usePalette(palette);
    std::vector<std::uint8_t> frame(400 * 300, 1);
    frame[0] = 10;
    frame[119'999] = 200;
    view.showFrame(frame);
    window.endPaint();
    EXPECT_TRUE(view.paintedIntoWindowBuffer()) << "the offscreen window's buffer is an image";
    // What the window shows, and what a repaint by Qt (an exposure) paints from the same frame.
    for (const QImage& picture : {viewPixels(), view.grab().toImage()}) {
        const int s = int(picture.devicePixelRatio());  // 1 unless the screen is scaled
        ASSERT_EQ(picture.size(), QSize(400 * s, 300 * s));
        EXPECT_EQ(picture.pixel(0, 0), qRgb(10, 245, 7));
        EXPECT_EQ(picture.pixel(399 * s + s - 1, 299 * s + s - 1), qRgb(200, 55, 7));
        EXPECT_EQ(picture.pixel(1 * s, 0), qRgb(1, 254, 7));
    }

    // A short frame is refused rather than read past its end.
    frame[0] = 11;
    view.showFrame(std::span(frame).first(1000));
    window.endPaint();
    EXPECT_EQ(viewPixels().pixel(0, 0), qRgb(10, 245, 7));
    EXPECT_EQ(view.grab().toImage().pixel(0, 0), qRgb(10, 245, 7));
}

TEST_F(GameWindowTest, ScalesForHighDensityScreensWithCrispPixels) {
    Palette palette{};
    palette[1] = Rgb{255, 255, 255};
    GameView& view = window.view();
    view.usePalette(palette);
    std::vector<std::uint8_t> frame(400 * 300);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) frame[y * 400 + x] = (x + y) % 2;
    view.showFrame(frame);

    QImage target(800, 600, QImage::Format_RGB32);
    target.setDevicePixelRatio(2);
    target.fill(Qt::red);
    view.render(&target);
    for (int y : {0, 1, 300, 598, 599}) {
        for (int x : {0, 1, 2, 3, 401, 798, 799}) {
            QRgb expected = ((x / 2 + y / 2) % 2) ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
            EXPECT_EQ(target.pixel(x, y), expected) << x << "," << y;
        }
    }
}

TEST_F(GameWindowTest, RepaintsOnlyWhatTheFrameChangedAndNothingForTheSameFrame) {
    window.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    GameView& view = window.view();
    Palette palette{};
    palette[3] = Rgb{1, 2, 3};
    view.usePalette(palette);
    std::vector<std::uint8_t> frame(400 * 300, 0);
    view.showFrame(frame);
    EXPECT_EQ(view.changedArea(), QRegion(0, 0, 400, 300)) << "the first frame is all new";
    window.endPaint();
    EXPECT_TRUE(view.changedArea().isEmpty());

    view.showFrame(frame);
    EXPECT_TRUE(view.changedArea().isEmpty()) << "the same frame again";
    frame[10 * 400 + 20] = 3;
    view.showFrame(frame);
    EXPECT_EQ(view.changedArea(), QRegion(20, 10, 1, 1));
    window.endPaint();
    const QImage shown = viewPixels();
    const int s = int(shown.devicePixelRatio());
    EXPECT_EQ(shown.pixel(20 * s, 10 * s), qRgb(1, 2, 3));
    EXPECT_EQ(shown.pixel(21 * s, 10 * s), qRgb(0, 0, 0));

    // Where the frame says it changed, only there is anything compared: a change elsewhere
    // breaks that promise and is not seen, one inside is.
    frame[100 * 400 + 100] = 3;
    frame[200 * 400 + 300] = 3;
    FrameChanges changes;
    changes.add({290, 190, 20, 20});
    view.showFrame(frame, changes);
    EXPECT_EQ(view.changedArea(), QRegion(300, 200, 1, 1));
    window.endPaint();
    view.showFrame(frame);
    EXPECT_EQ(view.changedArea(), QRegion(100, 100, 1, 1)) << "compared everywhere again";
    window.endPaint();

    view.usePalette(palette);
    view.showFrame(frame);
    EXPECT_TRUE(view.changedArea().isEmpty()) << "the palette realized again, unchanged";
    palette[0] = Rgb{9, 9, 9};
    view.usePalette(palette);
    view.showFrame(frame);
    EXPECT_EQ(view.changedArea(), QRegion(0, 0, 400, 300)) << "new colours: everything";
}

TEST_F(GameWindowTest, AMinimisedWindowShowsNothing) {
    window.open();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.showMinimized();
    EXPECT_FALSE(window.view().isActive());
}

// While minimised, Qt's events wait for every third pass, unless they are wanted (a sound
// playing); shown, every pass takes them.
TEST_F(GameWindowTest, AMinimisedWindowTakesEventsEveryThirdPassUnlessWanted) {
    window.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.showMinimized();
    ASSERT_TRUE(window.isMinimized());
    QApplication::processEvents();
    drain();
    // Passes until a posted key press arrives as its message.
    auto passesUntilKey = [this](Qt::Key key) {
        QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
        int passes = 1;
        while (!window.peekMessage() && passes < 10) ++passes;
        EXPECT_EQ(window.takeMessage(), (WindowMessage{WindowMessage::Kind::keyDown, int(key)}));
        return passes;
    };
    EXPECT_LE(passesUntilKey(Qt::Key_A), 3);  // where the count stands is not known yet
    EXPECT_EQ(passesUntilKey(Qt::Key_B), 3);
    EXPECT_EQ(passesUntilKey(Qt::Key_C), 3);

    bool wanted = true;
    window.setEventsWanted([&wanted] { return wanted; });
    EXPECT_EQ(passesUntilKey(Qt::Key_D), 1);
    wanted = false;
    EXPECT_EQ(passesUntilKey(Qt::Key_E), 3);

    window.showNormal();
    ASSERT_FALSE(window.isMinimized());
    EXPECT_EQ(passesUntilKey(Qt::Key_F), 1);
}

// At every scale each game pixel is a block of scale by scale device pixels of its colour, and
// a later frame reports exactly the bands its changes span; painting an area converts that
// area alone, wherever in the target the frame sits.
TEST(FramePictureTest, ConvertsBlocksAtEveryScaleAndOnlyWhatChanged) {
    Palette palette{};
    for (int i = 0; i < 256; ++i) palette[i] = Rgb{std::uint8_t(i), std::uint8_t(255 - i), 7};
    auto colour = [](std::uint8_t i) { return qRgb(i, 255 - i, 7); };
    for (int scale : {1, 2, 3}) {
        SCOPED_TRACE(scale);
        FramePicture picture;
        picture.setScale(scale);
        picture.setPalette(palette);
        std::vector<std::uint8_t> frame(400 * 300);
        for (int i = 0; i < 400 * 300; ++i) frame[i] = std::uint8_t(i * 7 % 251);
        // Flat runs, which are filled rather than looked up pixel by pixel: starting and
        // ending off the eight-pixel grid, one broken by a single other index.
        for (int y = 60; y < 80; ++y) std::fill_n(&frame[y * 400 + 13], 190, std::uint8_t(9));
        frame[70 * 400 + 100] = 10;
        const QRegion all(0, 0, 400, 300);
        EXPECT_EQ(picture.update(frame), all);
        // The frame below a menu bar 5 game pixels high, in a window one pixel too narrow.
        const QPoint origin(0, 5 * scale);
        QImage image(399 * scale, 305 * scale, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::red);
        picture.paint(image, origin, all);
        for (int y = 0; y < 305 * scale; ++y)
            for (int x = 0; x < 399 * scale; ++x) {
                const QRgb expected = y < origin.y()
                                          ? qRgb(255, 0, 0)
                                          : colour(frame[(y / scale - 5) * 400 + x / scale]);
                ASSERT_EQ(image.pixel(x, y), expected) << x << "," << y;
            }

        // Two changes in one band of rows, one alone at each edge of the frame further down.
        frame[50 * 400 + 10] = 1;
        frame[51 * 400 + 30] = 2;
        frame[120 * 400] = 4;
        frame[200 * 400 + 398] = 3;
        const QImage before = image.copy();
        const QRegion changed = picture.update(frame);
        EXPECT_EQ(changed,
                  QRegion(10, 50, 21, 2) + QRegion(0, 120, 1, 1) + QRegion(398, 200, 1, 1));
        picture.paint(image, origin, changed);
        for (int y = 0; y < 300; y += 1)
            for (int x = 0; x < 399; x += 1) {
                const QPoint at(x * scale + scale - 1, origin.y() + y * scale + scale - 1);
                QRgb expected =
                    changed.contains(QPoint(x, y)) ? colour(frame[y * 400 + x]) : before.pixel(at);
                ASSERT_EQ(image.pixel(at), expected) << x << "," << y;
            }
        EXPECT_TRUE(picture.update(frame).isEmpty()) << "the same frame again";
        EXPECT_TRUE(picture.update(std::span(frame).first(10)).isEmpty()) << "a short frame";

        // Told where to look, it compares only there; overlapping rectangles count once.
        frame[10 * 400 + 10] = 0;
        frame[20 * 400 + 20] = 0;
        frame[290 * 400 + 390] = 0;
        FrameChanges changes;
        changes.add({0, 0, 25, 25});
        changes.add({15, 15, 10, 10});
        EXPECT_EQ(picture.update(frame, changes), QRegion(10, 10, 1, 1) + QRegion(20, 20, 1, 1));
        EXPECT_EQ(picture.update(frame), QRegion(390, 290, 1, 1)) << "what was not looked at";
        // A sprite's old and new place: two bands that touch are one rectangle.
        for (int y = 30; y < 34; ++y) std::fill_n(&frame[y * 400 + 30], 8, std::uint8_t(5));
        for (int y = 34; y < 36; ++y) std::fill_n(&frame[y * 400 + 32], 8, std::uint8_t(5));
        FrameChanges moved;
        moved.add({30, 30, 8, 4});
        moved.add({32, 34, 8, 2});
        EXPECT_EQ(picture.update(frame, moved), QRegion(30, 30, 10, 6));
        // Bands that touch but would make a large rectangle of mostly unchanged pixels stay
        // apart: a thin change along a row and one down a column beside its far end.
        std::fill_n(&frame[250 * 400 + 100], 100, std::uint8_t(6));
        for (int y = 251; y < 291; ++y) frame[y * 400 + 199] = 6;
        FrameChanges thin;
        thin.add({100, 250, 100, 1});
        thin.add({199, 251, 1, 40});
        EXPECT_EQ(picture.update(frame, thin),
                  QRegion(100, 250, 100, 1) + QRegion(199, 251, 1, 40));

        // Other colours or another scale: everything is new.
        Palette other = palette;
        other[0] = Rgb{1, 1, 1};
        picture.setPalette(other);
        EXPECT_EQ(picture.update(frame, changes), all);
        picture.setScale(scale + 1);
        EXPECT_EQ(picture.update(frame, changes), all);
    }
}

TEST(WaveTest, ReadsPcmAndSkipsOtherChunksWithTheirPadding) {
    std::vector<std::uint8_t> file = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    auto chunk = [&file](const char* tag, std::vector<std::uint8_t> body) {
        file.insert(file.end(), tag, tag + 4);
        std::uint32_t size = static_cast<std::uint32_t>(body.size());
        for (int i = 0; i < 4; ++i) file.push_back(std::uint8_t(size >> (8 * i)));
        file.insert(file.end(), body.begin(), body.end());
        if (size & 1) file.push_back(0);
    };
    // PCM, mono, 11025 Hz, 11025 bytes/s, block 1, 8 bits.
    chunk("fmt ", {1, 0, 1, 0, 0x11, 0x2B, 0, 0, 0x11, 0x2B, 0, 0, 1, 0, 8, 0});
    chunk("LIST", {1, 2, 3});
    chunk("data", {128, 200, 50});

    auto wave = parseWave(file);
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->channels, 1);
    EXPECT_EQ(wave->sampleRate, 11025);
    EXPECT_EQ(wave->bitsPerSample, 8);
    EXPECT_EQ(std::vector<std::uint8_t>(wave->samples.begin(), wave->samples.end()),
              (std::vector<std::uint8_t>{128, 200, 50}));

    // Damaged files give nothing, and are never read past their end.
    struct Damage {
        const char* name;
        std::size_t at;
        std::uint8_t value;
    };
    for (Damage d :
         {Damage{"not RIFF", 0, 'X'}, Damage{"not WAVE", 8, 'X'}, Damage{"compressed", 20, 2},
          Damage{"fmt too long", 16, 0xFF}, Damage{"24 bits", 34, 24}, Damage{"no channels", 22, 0},
          // 1 Hz would make 4 KB of samples 768 MB at the output's rate.
          Damage{"1 Hz", 24, 1}, Damage{"over 48 kHz", 26, 1}}) {
        std::vector<std::uint8_t> broken = file;
        broken[d.at] = d.value;
        if (d.at == 24) broken[25] = 0;  // the rate's low half becomes 1
        EXPECT_FALSE(parseWave(broken)) << d.name;
    }
    for (std::size_t length = 0; length < 44; ++length)
        EXPECT_FALSE(parseWave(std::span(file).first(length))) << "cut at " << length;

    // A file that ends in an odd-sized chunk without its padding byte: what lies beyond the
    // end (here a data chunk) is never taken for part of the file.
    std::vector<std::uint8_t> unpadded(file.begin(), file.begin() + 36);  // RIFF, WAVE, fmt
    unpadded.insert(unpadded.end(), {'L', 'I', 'S', 'T', 3, 0, 0, 0, 1, 2, 3});
    const std::size_t end = unpadded.size();
    unpadded.insert(unpadded.end(), {0, 'd', 'a', 't', 'a', 1, 0, 0, 0, 128});
    EXPECT_FALSE(parseWave(std::span(unpadded).first(end)));
}

TEST(WaveTest, ConvertsToAnOutputsOwnRateAndChannels) {
    // 8-bit mono at 8000 Hz: silence, full up, full down.
    const std::vector<std::uint8_t> samples = {128, 255, 0};
    WaveData wave{1, 8000, 8, samples};
    std::vector<std::int16_t> stereo = convertWave(wave, 16000, 2);
    ASSERT_EQ(stereo.size(), 12u);  // twice the frames, two channels each
    EXPECT_EQ(stereo[0], 0);
    EXPECT_EQ(stereo[1], 0);
    EXPECT_EQ(stereo[4], 127 << 8);        // frame 2 is sample 1
    EXPECT_EQ(stereo[2], (127 << 8) / 2);  // halfway between samples 0 and 1
    EXPECT_EQ(stereo[8], -128 << 8);
    EXPECT_TRUE(convertWave(WaveData{1, 8000, 8, {}}, 48000, 2).empty());

    // Longer than the conversion takes, or at a rate no file may have: silence, not memory.
    const std::vector<std::uint8_t> sixSeconds(6 * 4000, 128);
    EXPECT_TRUE(convertWave(WaveData{1, 4000, 8, sixSeconds}, 48000, 2).empty());
    EXPECT_EQ(
        convertWave(WaveData{1, 4000, 8, std::span(sixSeconds).first(5 * 4000)}, 8000, 1).size(),
        10 * 4000u);
    const std::vector<std::uint8_t> fourKilobytes(4096, 128);
    EXPECT_TRUE(convertWave(WaveData{1, 1, 8, fourKilobytes}, 48000, 2).empty());
}

TEST(SoundTest, PlaysEveryWaveResourceWithoutComplaintOnAnyMachine) {
    EmbeddedResources resources;
    QtSoundPlayer sound(resources);
    // The game's three sounds, one that is played by nothing, and one that does not exist.
    for (int id : {123, 125, 127, 124, 999}) sound.play(id);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no error box";
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
    for (int id : {123, 125, 127})
        EXPECT_TRUE(parseWave(*resources.find(ResourceType::wave, id))) << "sound " << id;
}

std::vector<QString> messagesReached;

TEST(SoundTest, WithoutAnOutputTheBackendIsQuietAndOneLineOfOursSaysSo) {
    QtMessageHandler before =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            messagesReached.push_back(text);
        });
    ::testing::internal::CaptureStderr();
    EmbeddedResources resources;
    bool hasOutput = false;
    {
        QtSoundPlayer first(resources);
        QtSoundPlayer second(resources);
        hasOutput = first.hasOutput();
        first.play(123);
    }
    std::string said = ::testing::internal::GetCapturedStderr();
    qInstallMessageHandler(before);
    const std::string ours =
        "tankrusch: ingen ljudutg\xC3\xA5ng hittades, spelet spelas utan ljud\n";
    if (hasOutput) {
        EXPECT_EQ(said.find(ours), std::string::npos) << "a machine with sound hears no excuse";
    } else {
        EXPECT_EQ(said, ours) << "said once, in our words, and nothing else";
        EXPECT_TRUE(messagesReached.empty()) << messagesReached.front().toStdString();
    }
}

class UrlCatcher : public QObject {
    Q_OBJECT
  public slots:
    void openUrl(const QUrl& url) { opened.push_back(url.toString()); }

  public:
    QStringList opened;
};

TEST(BrowserTest, HandsWebAddressesToTheDesktopAndNothingElse) {
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("http", &catcher, "openUrl");
    QDesktopServices::setUrlHandler("file", &catcher, "openUrl");
    QtBrowser browser;
    browser.open("http://www.brisko.example:8080/index2.htm");
    browser.open("file:///etc/passwd");
    browser.open("http://exa mple/");
    QDesktopServices::unsetUrlHandler("http");
    QDesktopServices::unsetUrlHandler("file");
    EXPECT_EQ(catcher.opened, QStringList{"http://www.brisko.example:8080/index2.htm"});
}

}  // namespace
}  // namespace tankrusch

#include "qt_backend_test.moc"
