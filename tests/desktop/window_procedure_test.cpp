// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_procedure.h"

#include <gtest/gtest.h>

#include <cstring>

#include "app/menu.h"
#include "build_config.h"
#include "protocol/web_address.h"
#include "shell_fixture.h"

namespace tankrusch {
namespace {

// Sends window messages and menu commands to a main loop on headless services, then reads the
// effects back from the run state, the controller and the recording browser, display and window.
// Key and focus messages go through send() into windowProcedure, while menu commands call
// menuCommand directly. The constructor starts the loop up first, because the tests work on its
// controller. The web address and menu tests need no loop and stand on their own.
class WindowProcedureTest : public ShellFixture {
  protected:
    WindowProcedureTest() { loop.startUp(); }

    // The value is the virtual key code for key messages; the focus test passes 0.
    std::int32_t send(WindowMessage::Kind kind, int value) {
        return windowProcedure(loop, {kind, value});
    }
};

TEST_F(WindowProcedureTest, GameKeysGoIntoTheLatchAndOtherKeysAreConsumedWithoutEffect) {
    using K = WindowMessage::Kind;
    // The latch is not cleared between keys, so all ten flags, a press and a release for each of
    // five keys, must still be set when they are read together.
    for (int key : {vk::space, vk::left, vk::right, vk::up, vk::down}) {
        EXPECT_EQ(send(K::keyDown, key), 0);
        EXPECT_EQ(send(K::keyUp, key), 0);
    }
    KeyLatch all = state.keyLatch;
    for (bool flag :
         {all.spacePressed, all.spaceReleased, all.leftPressed, all.leftReleased, all.rightPressed,
          all.rightReleased, all.upPressed, all.upReleased, all.downPressed, all.downReleased})
        EXPECT_TRUE(flag);

    // Clears what the first half set; otherwise a flag wrongly set by one of the keys below would
    // go unnoticed.
    state.keyLatch = KeyLatch{};
    // Besides F1 these are the key codes of A, Z, Escape, Enter and 0.
    for (int key : {vk::f1, 0x41, 0x5A, 0x1B, 0x0D, 0x30}) {
        EXPECT_EQ(send(K::keyDown, key), 0);
        EXPECT_EQ(send(K::keyUp, key), 0);
    }
    KeyLatch none{};
    // Comparing the bytes covers the whole latch, not just the flags named above.
    EXPECT_EQ(std::memcmp(&state.keyLatch, &none, sizeof none), 0);
    EXPECT_FALSE(loop.controller()->restartRequested) << "F1 acts only through the poll";
}

TEST_F(WindowProcedureTest, FocusRealizesThePaletteAgain) {
    // Start-up may have used a palette already, so the test counts from here.
    int before = display.paletteCount;
    EXPECT_EQ(send(WindowMessage::Kind::focusIn, 0), 0);
    EXPECT_EQ(display.paletteCount, before + 1);
}

TEST_F(WindowProcedureTest, MenuCommandsSetTheControllerRequests) {
    GameController& controller = *loop.controller();
    menuCommand(loop, command::newGame);
    EXPECT_TRUE(controller.restartRequested);
    menuCommand(loop, command::registerScore);
    EXPECT_TRUE(controller.openRegisterDialog);
    // Neither number is in the menu, whose items run from 40001 to 40009.
    menuCommand(loop, 40010);
    menuCommand(loop, 0);
    EXPECT_FALSE(controller.openInfoDialog);
    EXPECT_FALSE(controller.quitRequested);
    EXPECT_TRUE(browser.opened.empty());
}

TEST_F(WindowProcedureTest, WebCommandsOpenTheirPagesInTheBrowser) {
    menuCommand(loop, command::challengeFriends);
    menuCommand(loop, command::sponsorHome);
    menuCommand(loop, command::portalHome);
    // The order counts too: one page for each command, in the order they were sent.
    EXPECT_EQ(browser.opened, (std::vector<std::string>{portalAddress("/index2.htm"),
                                                        sponsorAddress("/"), portalAddress("/")}));
}

// The addresses follow the build settings; the port is written only when it is not the
// scheme's own. (With the default settings: http://www.brisko.example/index2.htm.)
TEST(WebAddressTest, HostAndPortComeFromTheBuildSettings) {
    std::string scheme = build::portalScheme;
    // With https, port 443 is left out of the address; with http, port 8080 would be written as
    // ":8080".
    bool ownPort = build::portalPort == (scheme == "https" ? 443 : 80);
    std::string portal = scheme + "://" + build::portalHost +
                         (ownPort ? "" : ":" + std::to_string(build::portalPort));
    EXPECT_EQ(portalAddress("/reg3.htm"), portal + "/reg3.htm");
    EXPECT_EQ(sponsorAddress("/"), std::string("http://") + build::sponsorHost + "/");
    // The literal address fits one configuration only; other builds rely on the checks above.
    if (std::string(build::portalHost) == "www.brisko.example" && build::portalPort == 80 &&
        scheme == "http") {
        EXPECT_EQ(portalAddress("/index2.htm"), "http://www.brisko.example/index2.htm");
    }
}

TEST_F(WindowProcedureTest, AfterTeardownRequestCommandsDoNothing) {
    menuCommand(loop, command::quit);
    // Quitting drops the controller, so the commands below meet a null pointer.
    ASSERT_EQ(loop.controller(), nullptr);
    // Sends each menu item once, quit included: one quit post from above and one from this loop
    // make 2.
    for (const MenuPopup& popup : mainMenu())
        for (const MenuItem& item : popup.items) menuCommand(loop, item.command);
    EXPECT_EQ(window.quitPosts, 2) << "quit again through its own command only";
    EXPECT_EQ(browser.opened.size(), 3u) << "web pages still open";
}

TEST(MenuTest, HoldsTheItemsOfTheGameMenuInOrder) {
    struct Expected {
        const char* popup;
        int command;
        const char* text;
    };
    const Expected expected[] = {
        {"Spel", 40001, "Starta nytt spel (F1)"},
        {"Spel", 40002, "Spelregler"},
        {"Spel", 40003, "Avsluta (Alt-F4)"},
        {"T\xe4vling", 40004, "T\xe4vlingsregler"},
        {"T\xe4vling", 40005, "Om Brisko"},
        {"Koppla upp", 40006, "Registrera high-score"},
        {"Koppla upp", 40007, "Utmana dina v\xe4nner"},
        {"Koppla upp", 40008, "Bes\xf6k Telvos hemsida"},
        {"Koppla upp", 40009, "Surfa till Briskosajten"},
    };
    // n runs on across the popups, so the flat table fixes the order of popups and items alike.
    std::size_t n = 0;
    for (const MenuPopup& popup : mainMenu()) {
        for (const MenuItem& item : popup.items) {
            // Stops before a longer menu reads past the table; a shorter one fails the final
            // count.
            ASSERT_LT(n, std::size(expected));
            EXPECT_STREQ(popup.title, expected[n].popup);
            EXPECT_EQ(item.command, expected[n].command);
            EXPECT_STREQ(item.text, expected[n].text);
            ++n;
        }
    }
    EXPECT_EQ(n, std::size(expected));
}

}  // namespace
}  // namespace tankrusch
