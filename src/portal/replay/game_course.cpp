// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/replay/game_course.h"

#include "objects/ball.h"
#include "objects/tank_truck.h"

namespace tankrusch::portal {

namespace {

// Feeds two running hashes from the state of the playfield after each update: one takes every
// change of score, the other closes after the first keyEvents of them. afterUpdate tracks the
// truck and the catches first, then hashes the score, the level and the live balls when the score
// differs from the last one seen. The steered catches counted on the way decide whether the closed
// hash becomes a course key. Reading the fingerprint finalises its hash, so it belongs once, after
// the last update.
constexpr std::size_t hashBytes = 16;
// Where a ball turns upwards off the truck: below every box, above the ground's bounce.
constexpr std::int32_t catchTop = 200;
constexpr std::int32_t catchBottom = 258;

// Writes the lowest byte first whatever the machine's own byte order, so a digest compares across
// machines: 258 goes in as 2, 1, 0, 0.
void put(crypto_generichash_state& state, std::int32_t value) {
    unsigned char bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    crypto_generichash_update(&state, bytes, sizeof bytes);
}

std::string hexOf(crypto_generichash_state& state) {
    unsigned char digest[hashBytes];
    crypto_generichash_final(&state, digest, sizeof digest);
    char hex[2 * hashBytes + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

}  // namespace

GameCourse::GameCourse() {
    crypto_generichash_init(&whole, nullptr, 0, hashBytes);
    crypto_generichash_init(&beginning, nullptr, 0, hashBytes);
}

void GameCourse::noteCatches(const Playfield& game) {
    steps.clear();
    for (std::int32_t i = 0; i < game.balls.count(); ++i) {
        const auto* ball = static_cast<const Ball*>(game.balls.at(i));
        steps.push_back(ball->stepY);
        // Balls are matched by their place in the list. The size check covers the first update and
        // a ball just added, which have no earlier step.
        bool wasFalling = static_cast<std::size_t>(i) < lastSteps.size() && lastSteps[i] > 0;
        std::int32_t y = ball->position.y;
        // A catch is a step that was downwards after the last update and is upwards now, at a
        // height from 200 to 257.
        if (!ball->dead && wasFalling && ball->stepY < 0 && y >= catchTop && y < catchBottom) {
            ++catchCount;
            // Where the ball met the truck: its middle, or which of its sides.
            int side = ball->stepX == 1 || ball->stepX == -1 ? 0 : ball->stepX < 0 ? -1 : 1;
            if (moved && side != lastSide) steeredSinceEvent = true;
            lastSide = side;
            moved = false;
        }
    }
    // Swapping keeps both buffers allocated; the old one is cleared at the next update.
    lastSteps.swap(steps);
}

void GameCourse::afterUpdate(const Playfield& game) {
    if (!game.truck) return;
    // A serve brings a new truck to its starting place: that is no move of the player's.
    if (seenTruck && !game.servePending && game.truck->position.x != truckX) moved = true;
    truckX = game.truck->position.x;
    seenTruck = true;
    noteCatches(game);

    std::int32_t score = game.score.value;
    if (score == lastScore) return;
    lastScore = score;
    ++eventCount;
    // Counted before sealKey runs below, so the change of score that reaches keyEvents still
    // counts.
    if (steeredSinceEvent && !sealed) ++steeredCount;
    steeredSinceEvent = false;
    for (crypto_generichash_state* state : {&whole, &beginning}) {
        if (state == &beginning && sealed) continue;
        put(*state, score);
        put(*state, game.levelNumber);
        for (std::int32_t i = 0; i < game.balls.count(); ++i) {
            const auto* ball = static_cast<const Ball*>(game.balls.at(i));
            if (ball->dead) continue;
            put(*state, ball->position.x);
            put(*state, ball->position.y);
            put(*state, ball->stepX);
            put(*state, ball->stepY);
        }
    }
    if (eventCount == keyEvents) sealKey();
}

void GameCourse::sealKey() {
    if (sealed) return;
    sealed = true;
    // The count closes the digest: a game that ends after 150 changes of score mixes in 150.
    put(beginning, static_cast<std::int32_t>(eventCount));
    std::string digest = hexOf(beginning);
    if (steeredCount >= steeredEvents) key = digest;
}

std::string GameCourse::fingerprint() {
    return hexOf(whole);
}

std::string GameCourse::courseKey() {
    sealKey();
    return key;
}

}  // namespace tankrusch::portal
