// SPDX-License-Identifier: GPL-3.0-or-later
// CounterDisplay: a signed counter that draws itself as decimal digits or as a row of icons,
// and keeps a guard beside its value against tampering.
//
// set() renews the guard; add() and get() check it and, when it no longer matches the value
// (something wrote the value behind the counter's back), raise the tamper flag it was built
// with and carry on as if nothing happened. The game itself never reacts to the flag; it travels
// with a submitted best score.
#pragma once

#include <array>
#include <cstdint>

namespace tankrusch {

class Image;

// Where the digits of a counter stand relative to its x.
enum class Alignment : std::int32_t { centred = 0, startAtX = 1, endAtX = 2 };

class CounterDisplay {
  public:
    // Every counter raises `tamperFlag`, which must outlive it, on a failed guard check.
    // No target, value 0: the best score, which is never drawn.
    explicit CounterDisplay(bool& tamperFlag);
    // Digit mode: the ten glyphs for 0 to 9, in that order.
    CounterDisplay(bool& tamperFlag, Image* target, const std::array<const Image*, 10>& digits);
    // Icon mode: one icon per unit of the value, at most maxIcons of them.
    CounterDisplay(bool& tamperFlag, Image* target, const Image* icon, std::int32_t maxIcons);
    virtual ~CounterDisplay() = default;

    CounterDisplay(const CounterDisplay&) = default;
    CounterDisplay& operator=(const CounterDisplay&) = default;

    std::int32_t get();
    void set(std::int32_t v);
    void add(std::int32_t d);
    void setPosition(std::int32_t x, std::int32_t y);
    // Reads the value without a check: drawing never raises the tamper flag.
    void draw() const;

    std::int32_t maxIcons = 0;
    std::int32_t gap = 0;                      // free pixels between two glyphs or icons
    Alignment alignment = Alignment::centred;  // of the digits
    std::int32_t value = 0;
    std::uint32_t guard = 0;
    bool showIcons = false;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::array<const Image*, 10> digitImages{};
    const Image* iconImage = nullptr;
    Image* target = nullptr;

  private:
    void checkGuard();

    bool* tamperFlag;
};

}  // namespace tankrusch
