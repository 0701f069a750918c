// SPDX-License-Identifier: GPL-3.0-or-later
// A main loop on headless services: a scripted window and dialog host, a virtual clock, the
// palette bitmap and nothing else (every image falls back to its small default).
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "app/main_loop.h"
#include "backends/headless/memory_display.h"
#include "backends/headless/memory_resources.h"
#include "backends/headless/recording_browser.h"
#include "backends/headless/recording_sound.h"
#include "backends/headless/scripted_dialog_host.h"
#include "backends/headless/scripted_window.h"
#include "backends/headless/virtual_clock.h"
#include "gfx/bitmap.h"
#include "protocol/submitter.h"
#include "support/printers.h"

namespace tankrusch {

class CountingSubmitter final : public Submitter {
  public:
    std::int32_t submit(HighScoreRecord&) override {
        ++calls;
        return -1;
    }
    int calls = 0;
};

// The display as the main loop sees it: the frames go to a MemoryDisplay, and those shown
// outside the window's paint bracket are counted.
class BracketedDisplay final : public Display {
  public:
    BracketedDisplay(MemoryDisplay& display, const ScriptedWindow& window)
        : display(display), window(window) {}
    void usePalette(const Palette& palette) override { display.usePalette(palette); }
    bool isActive() const override { return display.isActive(); }
    using Display::showFrame;
    void showFrame(std::span<const std::uint8_t> indices, const FrameChanges& changes) override {
        if (!window.painting) ++shownOutsidePaint;
        display.showFrame(indices, changes);
    }
    int shownOutsidePaint = 0;

  private:
    MemoryDisplay& display;
    const ScriptedWindow& window;
};

class ShellFixture : public ::testing::Test {
  protected:
    ShellFixture() : clock(1'000'000) {
        std::vector<Rgb> colours(256);
        for (int i = 0; i < 256; ++i) colours[i] = Rgb{std::uint8_t(i), 0, std::uint8_t(255 - i)};
        resources.add(ResourceType::bitmap, paletteBitmapId, encodeBitmap8(1, 1, {0}, colours));
    }

    void passes(int count) {
        for (int i = 0; i < count; ++i) ASSERT_TRUE(loop.pass()) << "pass " << i;
    }

    std::vector<int> shownIds() const {
        std::vector<int> ids;
        for (const DialogRecord& record : dialogs.shown) ids.push_back(record.resourceId);
        return ids;
    }

    VirtualClock clock;
    MemoryResources resources;
    RecordingSound sound;
    MemoryDisplay display;
    ScriptedWindow window;
    BracketedDisplay bracketed{display, window};
    ScriptedDialogHost dialogs;
    RecordingBrowser browser;
    CountingSubmitter submitter;
    MainLoop loop{{clock, resources, sound, bracketed, window, dialogs, browser, submitter}};
    RunState& state = loop.runState();
};

}  // namespace tankrusch
