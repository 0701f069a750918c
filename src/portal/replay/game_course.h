// SPDX-License-Identifier: GPL-3.0-or-later
// GameCourse: what a replayed game did, update by update, told apart from how it was played
// in time. At each change of score it notes the score, the level and where every ball was
// and where it was heading: the box a ball hit and how it came there. None of that depends
// on how the updates were grouped into ticks, on waiting before a serve, on keys that moved
// nothing, or on the truck wiggling while no ball was near it, so a copy of a game has the
// course of the game it copies whatever was done to its timing.
//
// A game nobody steered (a truck left standing, or held against a wall) has the same course
// as every other such game, and so has simple play: where the ball meets the truck (its
// middle, its left or its right side) is all that sets the ball's new direction, so players
// who always catch alike, in the middle or with one side, play one course between them. A
// catch counts as steered when the truck moved before it, the ball met the truck at another
// place than at the catch before, and the ball then scored. Only a game with at least
// `steeredEvents` of them among its first `keyEvents` changes of score has a course key:
// the digest of those first changes of score (all of them in a shorter game), so a copy of
// the beginning of a steered game, played on by anything, has the same key. (Among the test
// player's games of 81 aims, different aims played one course with up to 13 steered
// catches; 300 players with wandering aims each had a key of their own.)
#pragma once

#include <sodium.h>

#include <cstdint>
#include <string>
#include <vector>

#include "playfield/playfield.h"

namespace tankrusch::portal {

class GameCourse {
  public:
    // Some 2 000 to 4 000 points, seven minutes of play: far more than honest players share
    // by chance, less than a copied beginning worth submitting holds.
    static constexpr long long keyEvents = 200;
    // A ball kept in play without scoring (it can loop between truck and boxes' gaps) adds
    // nothing: a catch counts once, when the ball scores after it.
    static constexpr long long steeredEvents = 20;

    GameCourse();

    // After every update of the game.
    void afterUpdate(const Playfield& game);

    // The digest of every change of score.
    std::string fingerprint();
    // The course key of a steered game; empty for one nobody steered.
    std::string courseKey();

    long long events() const { return eventCount; }
    long long catches() const { return catchCount; }
    long long steered() const { return steeredCount; }

  private:
    void noteCatches(const Playfield& game);
    void sealKey();

    crypto_generichash_state whole{};
    crypto_generichash_state beginning{};
    long long eventCount = 0;
    long long catchCount = 0;
    long long steeredCount = 0;  // steered catches, among the first keyEvents
    bool steeredSinceEvent = false;
    std::int32_t lastScore = 0;
    // The truck's place after the last update, and whether it moved since the last catch.
    std::int32_t truckX = 0;
    bool seenTruck = false;
    bool moved = false;
    int lastSide = 0;  // where the ball met the truck at the last catch
    // Each listed ball's vertical step after the last update, by place in the list.
    std::vector<std::int32_t> lastSteps;
    std::vector<std::int32_t> steps;  // this update's, kept to save an allocation an update
    std::string key;
    bool sealed = false;
};

}  // namespace tankrusch::portal
