// SPDX-License-Identifier: GPL-3.0-or-later
// A game window for tests: a message queue the test fills, an F1 key the test holds or taps,
// and a record of the paint passes.
#pragma once

#include <deque>

#include "platform/game_window.h"

namespace tankrusch {

class ScriptedWindow final : public GameWindow {
  public:
    void open() override { ++openCount; }

    bool peekMessage() override {
        ++peekCount;
        return !queue.empty();
    }
    WindowMessage takeMessage() override {
        WindowMessage message = queue.front();
        queue.pop_front();
        taken.push_back(message);
        return message;
    }
    void postQuit(int exitCode) override {
        queue.push_back({WindowMessage::Kind::quit, exitCode});
        ++quitPosts;
    }

    bool pollF1() override {
        bool result = f1Down || f1Tapped;
        f1Tapped = false;
        return result;
    }

    void beginPaint() override {
        ++paintBegins;
        painting = true;
    }
    void endPaint() override {
        ++paintEnds;
        painting = false;
    }

    // What the test does as the player.
    void post(WindowMessage message) { queue.push_back(message); }
    void keyDown(int virtualKey) { post({WindowMessage::Kind::keyDown, virtualKey}); }
    void keyUp(int virtualKey) { post({WindowMessage::Kind::keyUp, virtualKey}); }
    void command(int id) { post({WindowMessage::Kind::command, id}); }
    void close() { post({WindowMessage::Kind::close, 0}); }

    std::deque<WindowMessage> queue;
    std::deque<WindowMessage> taken;
    bool f1Down = false;
    bool f1Tapped = false;
    bool painting = false;
    int openCount = 0;
    int peekCount = 0;
    int quitPosts = 0;
    int paintBegins = 0;
    int paintEnds = 0;
};

}  // namespace tankrusch
