// SPDX-License-Identifier: GPL-3.0-or-later
// Keyboard: the input device of a game, derived from the run's KeyLatch at each poll.
//
// A key counts as held from its key-down until the first poll after its key-up, so a press and
// a release latched between two polls cancel out at the next poll.
#pragma once

#include "engine/input_device.h"
#include "engine/key_latch.h"

namespace tankrusch {

class Keyboard final : public InputDevice {
  public:
    explicit Keyboard(KeyLatch& latch) : latch(latch) {}

    // Clears released keys (and their presses), then reads direction and fire from the latch.
    void poll() override;
    ~Keyboard() override = default;

    // Forgets every press and release in the latch: a key held across a serve must be
    // pressed again (an auto-repeat will do) to count.
    void reset();

  private:
    KeyLatch& latch;
};

}  // namespace tankrusch
