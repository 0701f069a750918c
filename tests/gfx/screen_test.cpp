// SPDX-License-Identifier: GPL-3.0-or-later
#include "gfx/screen.h"

#include <gtest/gtest.h>

#include "backends/headless/memory_display.h"
#include "backends/headless/memory_resources.h"
#include "gfx/bitmap.h"
#include "gfx/screen_image.h"
#include "support/printers.h"

namespace tankrusch {
namespace {

struct ScreenFixture : ::testing::Test {
    void SetUp() override {
        std::vector<Rgb> colours(256);
        // Red rises as blue falls, so every index has its own colour and a shifted index or
        // swapped channel shows: entry 40 is {40, 0, 215}.
        for (int i = 0; i < 256; ++i)
            colours[i] = Rgb{static_cast<std::uint8_t>(i), 0, static_cast<std::uint8_t>(255 - i)};
        // Only the colour table matters here; one pixel is enough to make a bitmap.
        resources.add(ResourceType::bitmap, paletteBitmapId, encodeBitmap8(1, 1, {0}, colours));
    }
    MemoryResources resources;
    MemoryDisplay display;
};

TEST_F(ScreenFixture, BuildsThePaletteAndAZeroFrameBuffer) {
    Screen screen(resources, display);
    EXPECT_EQ(screen.frameBuffer(), nullptr);
    ASSERT_TRUE(screen.createScreen());
    EXPECT_EQ(display.paletteCount, 1);
    EXPECT_EQ(display.palette[40], (Rgb{40, 0, 215}));
    EXPECT_EQ(display.palette[255], (Rgb{255, 0, 0}));
    for (int i = 0; i < Screen::frameBytes; ++i) ASSERT_EQ(screen.frameBuffer()[i], 0);
}

TEST_F(ScreenFixture, PresentsTopRowFirstAndOnlyWhileActive) {
    Screen screen(resources, display);
    ASSERT_TRUE(screen.createScreen());
    screen.frameBuffer()[0] = 1;
    // The last pixel: row 299, column 399, so 299 * 400 + 399 = 119999. Were the rows flipped on
    // the way, the 1 at index 0 would arrive at 299 * 400 = 119600.
    screen.frameBuffer()[119999] = 2;
    screen.present();
    ASSERT_EQ(display.frameCount, 1);
    EXPECT_EQ(display.frame.front(), 1);
    EXPECT_EQ(display.frame.at(299 * 400 + 399), 2);

    display.active = false;
    screen.present();
    EXPECT_EQ(display.frameCount, 1);

    // Active again, so only the released buffer can hold this frame back.
    display.active = true;
    screen.release();
    screen.present();
    EXPECT_EQ(display.frameCount, 1);
}

// A window that is never activated still shows the game's first drawn frame, and only that.
TEST_F(ScreenFixture, AWindowNeverActivatedShowsTheFirstDrawnFrame) {
    Screen screen(resources, display);
    ASSERT_TRUE(screen.createScreen());
    display.active = false;
    screen.present();
    EXPECT_EQ(display.frameCount, 0) << "nothing drawn yet: the blank buffer is not shown";

    screen.frameBuffer()[0] = 7;
    screen.noteChanged({0, 0, 1, 1});
    screen.present();
    ASSERT_EQ(display.frameCount, 1);
    EXPECT_EQ(display.frame.front(), 7);

    screen.frameBuffer()[1] = 8;
    screen.noteChanged({1, 0, 1, 1});
    screen.present();
    EXPECT_EQ(display.frameCount, 1) << "later frames wait for the window to be active";
    display.active = true;
    screen.present();
    EXPECT_EQ(display.frameCount, 2);
    // The first frame used up its own note, while the one refused to the inactive window was kept,
    // so just the second pixel is listed.
    ASSERT_EQ(display.changes.rects().size(), 1u);
    EXPECT_EQ(display.changes.rects()[0], (FrameRect{1, 0, 1, 1}));
}

TEST_F(ScreenFixture, WithoutThePaletteBitmapThereIsNoFrameBuffer) {
    resources.remove(ResourceType::bitmap, paletteBitmapId);
    Screen screen(resources, display);
    EXPECT_FALSE(screen.createScreen());
    EXPECT_EQ(screen.frameBuffer(), nullptr);
    screen.present();
    EXPECT_EQ(display.frameCount, 0);
}

TEST_F(ScreenFixture, ScreenImageBorrowsTheFrameBufferFromTheFirstAttachOn) {
    Screen screen(resources, display);
    Image dot(1, 1);
    {
        ScreenImage image(400, 300);
        EXPECT_TRUE(image.borrowed);
        image.attach(screen);  // no frame buffer yet: stays unattached, drawing does nothing
        EXPECT_FALSE(image.attached);
        // Nothing to assert: the call must simply return without a buffer to write to.
        image.blit(dot, 0, 0);

        ASSERT_TRUE(screen.createScreen());
        // A failed attach is not final; the same image can try again once the buffer exists.
        image.attach(screen);
        ASSERT_TRUE(image.attached);
        image.fillRect(399, 299, 1, 1, 9);
        EXPECT_EQ(screen.frameBuffer()[119999], 9);
    }
    // Destroying the screen image leaves the frame buffer alone.
    EXPECT_EQ(screen.frameBuffer()[119999], 9);
}

TEST(FrameChangesTest, ClipsToTheFrameDropsEmptiesAndMergesPastItsList) {
    FrameChanges changes;
    EXPECT_TRUE(changes.isEmpty());
    // Spans -5 to 5 on both axes, so clipping leaves {0, 0, 5, 5}. The next one keeps columns 395
    // to 399 and rows 290 to 299; the last two have no width or lie right of the frame.
    changes.add({-5, -5, 10, 10});
    changes.add({395, 290, 20, 20});
    changes.add({10, 10, 0, 5});
    changes.add({500, 10, 5, 5});
    ASSERT_EQ(changes.rects().size(), 2u);
    EXPECT_EQ(changes.rects()[0], (FrameRect{0, 0, 5, 5}));
    EXPECT_EQ(changes.rects()[1], (FrameRect{395, 290, 5, 10}));

    // Past the list the newest join the last one: the bounding box still covers all of them.
    FrameChanges full;
    for (std::size_t i = 0; i < FrameChanges::maxRects; ++i)
        full.add({static_cast<int>(i), 0, 1, 1});
    full.add({50, 200, 3, 3});
    full.add({10, 100, 1, 1});
    ASSERT_EQ(full.rects().size(), FrameChanges::maxRects);
    // The last listed rectangle starts at x = maxRects - 1 and grows to take in both extras: x
    // from 10 to 96, y from 0 to 203. The width of 86 thus holds only while maxRects is 96 and
    // must change with it.
    EXPECT_EQ(full.rects().back(), (FrameRect{10, 0, 86, 203}));

    FrameChanges all = FrameChanges::everywhere();
    all.add({1, 1, 1, 1});
    EXPECT_TRUE(all.isEverywhere());
    EXPECT_FALSE(all.isEmpty());
    // The list is empty here too, so code reading the changes must ask isEverywhere before taking
    // an empty list to mean no change.
    EXPECT_TRUE(all.rects().empty());
}

TEST_F(ScreenFixture, PresentPassesTheNotesOnceAndEverywhereWithoutAny) {
    Screen screen(resources, display);
    ASSERT_TRUE(screen.createScreen());
    screen.present();
    EXPECT_TRUE(display.changes.isEverywhere()) << "nothing noted: anything may have changed";

    screen.noteChanged({10, 20, 30, 40});
    screen.noteChanged({0, 0, 1, 1});
    screen.present();
    ASSERT_EQ(display.changes.rects().size(), 2u);
    EXPECT_EQ(display.changes.rects()[0], (FrameRect{10, 20, 30, 40}));

    // Notes made while nothing is shown are kept for the next frame that is.
    display.active = false;
    screen.noteChanged({5, 5, 1, 1});
    // A frame was already shown, so the exception for a window's first frame does not apply and
    // the note stays pending.
    screen.present();
    display.active = true;
    screen.noteChanged({6, 6, 1, 1});
    screen.present();
    ASSERT_EQ(display.changes.rects().size(), 2u);
    EXPECT_EQ(display.changes.rects()[0], (FrameRect{5, 5, 1, 1}));

    screen.present();
    EXPECT_TRUE(display.changes.isEverywhere()) << "the notes were for one frame only";
}

}  // namespace
}  // namespace tankrusch
