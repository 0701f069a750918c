// SPDX-License-Identifier: GPL-3.0-or-later
// A frame drawn only where it differs from the last one must be byte for byte the frame
// drawn whole. Two games run in step on the same events: one draws as the game
// does, the other is made to draw every frame whole; after every frame their buffers match.
// The art has holes everywhere, the background too, so that a pixel the background leaves
// out keeps what the frame before left there, in both.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "objects/tank_truck.h"
#include "platform/key_codes.h"
#include "playfield/playfield.h"
#include "support/headless_game.h"

namespace tankrusch {
namespace {

std::vector<std::uint8_t> holeyRle(int width, int height, std::uint8_t fill) {
    Image image(width, height);
    image.fillRect(0, 0, width, height, fill);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((x * 7 + y * 3) % 11 == 0) image.setPixel(x, y, transparentIndex);
    return encodeRle(image);
}

struct Twin {
    Twin() {
        auto holey = [this](int id, int w, int h, std::uint8_t c) {
            world.resources.add(ResourceType::rcData, id, holeyRle(w, h, c));
        };
        holey(res::background, 400, 300, testing::colour::background);
        holey(res::truck, 73, 22, testing::colour::truck);
        holey(res::ball, 6, 6, testing::colour::ball);
        holey(res::redBox, 32, 18, testing::colour::boxBase);
        holey(res::digit0 + 1, 10, 12, testing::colour::digitBase + 1);
        game = std::make_unique<Playfield>(world.services);
    }
    std::span<const std::uint8_t> frame() {
        return {world.screen.frameBuffer(), static_cast<std::size_t>(Screen::frameBytes)};
    }

    testing::HeadlessGame world;
    std::unique_ptr<Playfield> game;
};

struct FrameRedrawTest : ::testing::Test {
    // Does the same to both games, draws a frame in each and compares them.
    void frame(const char* what, const std::function<void(Twin&)>& change = nullptr,
               bool mustBeWhole = false) {
        SCOPED_TRACE(what);
        for (Twin* twin : {&drawn, &whole}) {
            if (change) change(*twin);
        }
        drawn.game->render();
        whole.game->frameRedraw.redrawAll();
        whole.game->render();
        ASSERT_TRUE(whole.game->frameRedraw.wasWhole());
        if (mustBeWhole) {
            EXPECT_TRUE(drawn.game->frameRedraw.wasWhole());
        }
        if (!drawn.game->frameRedraw.wasWhole()) ++inPart;
        const auto a = drawn.frame(), b = whole.frame();
        const auto differs = std::mismatch(a.begin(), a.end(), b.begin()).first;
        ASSERT_TRUE(differs == a.end())
            << "first difference at x " << (differs - a.begin()) % Screen::width << ", y "
            << (differs - a.begin()) / Screen::width;
    }

    Twin drawn, whole;
    int inPart = 0;  // frames not drawn whole
};

TEST_F(FrameRedrawTest, EveryFrameEqualsTheFrameDrawnWhole) {
    // Drawn before the screen image has the buffer: nothing lands, and the buffer is not
    // what was drawn. The first frame into the buffer is drawn whole over whatever is there.
    drawn.game->draw();
    for (Twin* twin : {&drawn, &whole}) std::fill_n(twin->world.screen.frameBuffer(), 5000, 77);
    frame("first frame", nullptr, true);
    for (int k = 0; k < 3; ++k) frame("standing");
    EXPECT_TRUE(drawn.game->frameRedraw.changedAreas().empty()) << "nothing moved";

    frame("truck away", [](Twin& t) { t.game->truck->setPosition(40, 264, 0); });
    frame("truck back", [](Twin& t) { t.game->truck->setPosition(200, 264, 0); });
    for (int k = 0; k < 4; ++k)
        frame("ground line blinking", [](Twin& t) { t.game->truck->groundBounce = true; });
    frame("ground line gone", [](Twin& t) { t.game->truck->groundBounce = false; });
    frame("box dying", [](Twin& t) { t.game->milkBoxes.at(5)->dead = true; });
    frame("box dying at the front", [](Twin& t) { t.game->milkBoxes.at(0)->dead = true; });
    frame("score and lives", [](Twin& t) {
        t.game->score.add(1111);
        t.game->lives.add(-2);
    });
    frame("jug filling", [](Twin& t) { t.game->jug.add(20, t.game->lives); });
    frame("truck picture changed", [](Twin& t) { t.game->truckImage.fillRect(3, 3, 9, 9, 99); });

    const std::int32_t level = drawn.game->levelNumber;
    frame("new level", [](Twin& t) {
        for (std::int32_t i = 0; i < t.game->milkBoxes.count(); ++i)
            t.game->milkBoxes.at(i)->dead = true;
    });
    EXPECT_EQ(drawn.game->levelNumber, level + 1);

    // Play: the ball flies, hits boxes, drops fall; the truck is driven to and fro.
    for (int k = 0; k < 600; ++k) {
        frame("in play", [k](Twin& t) {
            if (k == 0) t.game->truck->sticky = false;
            if (k % 90 == 0) t.world.run.keyLatch.keyDown(k % 180 ? vk::left : vk::right);
            if (k % 90 == 45) t.world.run.keyLatch.keyUp(k % 180 ? vk::left : vk::right);
            if (k % 150 == 5) t.world.run.keyLatch.keyDown(vk::space);
            if (k % 150 == 7) t.world.run.keyLatch.keyUp(vk::space);
        });
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(drawn.game->score.get(), 1111) << "the ball hit boxes";
    EXPECT_GT(inPart, 600) << "most frames were drawn where they changed only";

    // F1: a new game drawn into the same buffer starts with a whole frame.
    frame(
        "restart",
        [](Twin& t) {
            t.game.reset();
            t.game = std::make_unique<Playfield>(t.world.services);
        },
        true);
    frame("after the restart");
}

}  // namespace
}  // namespace tankrusch
