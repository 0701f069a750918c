// SPDX-License-Identifier: GPL-3.0-or-later
#include "gfx/screen.h"

#include <gtest/gtest.h>

#include "gfx/bitmap.h"
#include "gfx/screen_image.h"
#include "platform/headless/memory_display.h"
#include "platform/headless/memory_resources.h"
#include "support/printers.h"

namespace tankrusch {
namespace {

struct ScreenFixture : ::testing::Test {
    void SetUp() override {
        std::vector<Rgb> colours(256);
        for (int i = 0; i < 256; ++i)
            colours[i] = Rgb{static_cast<std::uint8_t>(i), 0, static_cast<std::uint8_t>(255 - i)};
        resources.add(ResourceType::Bitmap, paletteBitmapId, encodeBitmap8(1, 1, {0}, colours));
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
    screen.frameBuffer()[119999] = 2;
    screen.present();
    ASSERT_EQ(display.frameCount, 1);
    EXPECT_EQ(display.frame.front(), 1);
    EXPECT_EQ(display.frame.at(299 * 400 + 399), 2);

    display.active = false;
    screen.present();
    EXPECT_EQ(display.frameCount, 1);

    display.active = true;
    screen.release();
    screen.present();
    EXPECT_EQ(display.frameCount, 1);
}

TEST_F(ScreenFixture, WithoutThePaletteBitmapThereIsNoFrameBuffer) {
    resources.remove(ResourceType::Bitmap, paletteBitmapId);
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
        image.blit(dot, 0, 0);

        ASSERT_TRUE(screen.createScreen());
        image.attach(screen);
        ASSERT_TRUE(image.attached);
        image.fillRect(399, 299, 1, 1, 9);
        EXPECT_EQ(screen.frameBuffer()[119999], 9);
    }
    // Destroying the screen image leaves the frame buffer alone.
    EXPECT_EQ(screen.frameBuffer()[119999], 9);
}

}  // namespace
}  // namespace tankrusch
