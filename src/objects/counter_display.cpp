// SPDX-License-Identifier: GPL-3.0-or-later
#include "objects/counter_display.h"

#include <bit>
#include <cstdint>
#include <string>

#include "gfx/image.h"

namespace tankrusch {

namespace {

// The guard is the value XOR a key, rotated. The key mixes a fixed constant with an address
// of this process (the program is position independent), so a guard seen in one run is no
// use in another. A value changed in memory
// without set() no longer matches its guard.
std::uint32_t guardKey() {
    static const std::uint32_t key =
        0x5EA1C0DEu ^ static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&guardKey));
    return key;
}

std::uint32_t guardOf(std::int32_t value) {
    return std::rotl(static_cast<std::uint32_t>(value) ^ guardKey(), 11);
}

}  // namespace

CounterDisplay::CounterDisplay(bool& tamperFlag) : tamperFlag(&tamperFlag) {
    set(0);
}

CounterDisplay::CounterDisplay(bool& tamperFlag, Image* target,
                               const std::array<const Image*, 10>& digits)
    : alignment(Alignment::startAtX), digitImages(digits), target(target), tamperFlag(&tamperFlag) {
    set(0);
}

CounterDisplay::CounterDisplay(bool& tamperFlag, Image* target, const Image* icon,
                               std::int32_t maxIcons)
    : maxIcons(maxIcons),
      gap(3),
      alignment(Alignment::startAtX),
      showIcons(true),
      iconImage(icon),
      target(target),
      tamperFlag(&tamperFlag) {
    set(0);
}

void CounterDisplay::checkGuard() {
    if (guard != guardOf(value)) *tamperFlag = true;
}

std::int32_t CounterDisplay::get() {
    checkGuard();
    return value;
}

void CounterDisplay::set(std::int32_t v) {
    value = v;
    guard = guardOf(v);
}

void CounterDisplay::add(std::int32_t d) {
    checkGuard();
    // Wraps rather than overflowing: a counter never stops the game.
    set(static_cast<std::int32_t>(static_cast<std::uint32_t>(value) +
                                  static_cast<std::uint32_t>(d)));
}

void CounterDisplay::setPosition(std::int32_t newX, std::int32_t newY) {
    x = newX;
    y = newY;
}

void CounterDisplay::draw() const {
    if (!target) return;
    if (showIcons) {
        std::int32_t n = value < maxIcons ? value : maxIcons;
        if (n <= 0 || !iconImage) return;
        for (std::int32_t i = 0; i < n; ++i)
            target->blit(*iconImage, x + i * (iconImage->width + gap), y);
        return;
    }
    if (!digitImages[0]) return;
    const std::string text = std::to_string(value);
    const std::int32_t len = static_cast<std::int32_t>(text.size());
    // One spacing for every character, taken from the glyph for 0.
    const std::int32_t s = digitImages[0]->width + gap;
    std::int32_t startX = x;
    if (alignment == Alignment::centred) startX = x - len * s / 2;
    if (alignment == Alignment::endAtX) startX = x - len * s;
    for (std::int32_t k = 0; k < len; ++k) {
        const char c = text[k];
        if (c < '0' || c > '9') continue;  // there is no glyph for a minus sign
        if (const Image* glyph = digitImages[c - '0']) target->blit(*glyph, startX + k * s, y);
    }
}

}  // namespace tankrusch
