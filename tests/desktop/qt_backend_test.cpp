// The Qt backend on the offscreen platform: key codes, the game window's message queue and F1
// poll, the display's colours and crisp scaling, WAVE parsing, and the browser's hand-off.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMenuBar>
#include <QTest>
#include <QUrl>
#include <cstring>
#include <vector>

#include "app/menu.h"
#include "platform/embedded_resources.h"
#include "platform/qt/qt_browser.h"
#include "platform/qt/qt_game_window.h"
#include "platform/qt/qt_sound_player.h"
#include "platform/qt/virtual_keys.h"
#include "platform/qt/wave_data.h"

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

    void sendKey(QEvent::Type type, Qt::Key key, bool autoRepeat = false,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
        QApplication::sendEvent(&window, &event);
    }

    EmbeddedResources resources;
    QtGameWindow window;
};

TEST_F(GameWindowTest, HasTheTitleMenuAndAFixedClientAreaOfTheFrameBuffer) {
    window.show();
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
            expected.push_back({WindowMessage::Kind::Command, item.command});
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
                  {K::KeyDown, 0x27}, {K::KeyDown, 0x27}, {K::KeyUp, 0x27}, {K::KeyDown, 0x58}}));
}

TEST_F(GameWindowTest, SystemKeysOpenTheMenuAndSendNoKeyMessages) {
    window.show();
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
    window.show();
    drain();
    sendKey(QEvent::KeyPress, Qt::Key_F4, false, Qt::AltModifier);
    EXPECT_EQ(drain(), (std::vector<WindowMessage>{{WindowMessage::Kind::Close, 0}}));
    EXPECT_FALSE(window.isVisible());
}

TEST_F(GameWindowTest, TheCloseBoxQueuesCloseAndTheQuitMessageComesLast) {
    window.show();
    drain();
    window.close();
    window.postQuit(0);
    EXPECT_EQ(drain(), (std::vector<WindowMessage>{{WindowMessage::Kind::Close, 0},
                                                   {WindowMessage::Kind::Quit, 0}}));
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
    window.show();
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

TEST_F(GameWindowTest, ActivationAsksForThePaletteAgain) {
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    std::vector<WindowMessage> messages = drain();
    EXPECT_NE(
        std::find(messages.begin(), messages.end(), WindowMessage{WindowMessage::Kind::FocusIn, 0}),
        messages.end());
    EXPECT_TRUE(window.view().isActive());
}

TEST_F(GameWindowTest, ShowsTheIndicesThroughThePaletteCornerToCorner) {
    Palette palette{};
    for (int i = 0; i < 256; ++i) palette[i] = Rgb{std::uint8_t(i), std::uint8_t(255 - i), 7};
    GameView& view = window.view();
    view.setPalette(palette);
    std::vector<std::uint8_t> frame(400 * 300, 1);
    frame[0] = 10;
    frame[119'999] = 200;
    view.show(frame);
    const QImage& picture = view.picture();
    EXPECT_EQ(picture.pixel(0, 0), qRgb(10, 245, 7));
    EXPECT_EQ(picture.pixel(399, 299), qRgb(200, 55, 7));
    EXPECT_EQ(picture.pixel(1, 0), qRgb(1, 254, 7));

    // A short frame is refused rather than read past its end.
    view.show(std::span(frame).first(1000));
    EXPECT_EQ(view.picture().pixel(0, 0), qRgb(10, 245, 7));
}

TEST_F(GameWindowTest, ScalesForHighDensityScreensWithCrispPixels) {
    Palette palette{};
    palette[1] = Rgb{255, 255, 255};
    GameView& view = window.view();
    view.setPalette(palette);
    std::vector<std::uint8_t> frame(400 * 300);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) frame[y * 400 + x] = (x + y) % 2;
    view.show(frame);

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
    for (Damage d : {Damage{"not RIFF", 0, 'X'}, Damage{"not WAVE", 8, 'X'},
                     Damage{"compressed", 20, 2}, Damage{"fmt too long", 16, 0xFF},
                     Damage{"24 bits", 34, 24}, Damage{"no channels", 22, 0}}) {
        std::vector<std::uint8_t> broken = file;
        broken[d.at] = d.value;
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
        EXPECT_TRUE(parseWave(*resources.find(ResourceType::Wave, id))) << "sound " << id;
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
