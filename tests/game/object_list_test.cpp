// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/object_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/sprite.h"

namespace tankrusch {
namespace {

// A sprite that counts its destructions and carries a name to tell walks apart.
class Tagged final : public Sprite {
  public:
    // Without a counter the destructor counts nothing, which suits sprites that live on the test's
    // stack.
    Tagged(char tag, int* deleted = nullptr)
        : Sprite(nullptr, nullptr), tag(tag), deleted(deleted) {}
    ~Tagged() override {
        if (deleted) ++*deleted;
    }
    char tag;
    // Not owned. The counter has to outlive the sprite, because the destructor writes to it.
    int* deleted;
};

// Lists the tags from front to back. It rewinds first and runs to the end, so the caller's cursor
// position is lost. The cast holds because these tests put nothing but Tagged sprites into their
// lists.
template <typename List>
std::string walk(List& list) {
    std::string tags;
    list.rewind();
    while (Sprite* s = list.next()) tags += static_cast<Tagged*>(s)->tag;
    return tags;
}

TEST(ObjectList, FirstInsertSetsTheCursor) {
    ObjectList list;
    Tagged a('A');
    EXPECT_EQ(list.insert(&a, 0), 1);
    // No rewind is needed after the first insert, and at the end next() keeps returning null
    // instead of starting over.
    EXPECT_EQ(list.next(), &a);
    EXPECT_EQ(list.next(), nullptr);
    EXPECT_EQ(list.next(), nullptr);
}

// insert() returns the number of sprites afterwards. Positions 0 up to the count are valid, the
// count itself meaning append; with five sprites, 6 and -1 change nothing and the result stays 5.
TEST(ObjectList, InsertPositions) {
    ObjectList list;
    Tagged a('A'), b('B'), c('C'), d('D'), e('E'), f('F');
    list.insert(&a, 0);
    list.insert(&b, 0);
    list.insert(&c, 0);
    EXPECT_EQ(walk(list), "CBA");
    EXPECT_EQ(list.insert(&d, 1), 4);
    EXPECT_EQ(walk(list), "CDBA");
    EXPECT_EQ(list.insert(&e, 4), 5);
    EXPECT_EQ(walk(list), "CDBAE");
    EXPECT_EQ(list.insert(&f, 6), 5);
    EXPECT_EQ(list.insert(&f, -1), 5);
    EXPECT_EQ(walk(list), "CDBAE");
}

// Removes from the end and from the front and inserts at the same place right after, since a stale
// link would show up only in the next insert or walk.
TEST(ObjectList, RemoveAtKeepsTheLinksOfBothEnds) {
    ObjectList list;
    Tagged a('A'), b('B'), c('C');
    list.insert(&a, 0);
    list.insert(&b, 0);  // B A
    EXPECT_EQ(list.removeAt(2), nullptr);
    EXPECT_EQ(list.removeAt(-1), nullptr);
    EXPECT_EQ(list.removeAt(1), &a);  // the last
    list.insert(&c, 1);               // appended behind B: B's forward link is intact
    EXPECT_EQ(walk(list), "BC");
    EXPECT_EQ(list.removeAt(0), &b);  // the first
    list.insert(&a, 0);               // in front of C: C became the head cleanly
    EXPECT_EQ(walk(list), "AC");
    EXPECT_EQ(list.removeAt(1), &c);
    EXPECT_EQ(list.removeAt(0), &a);
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.removeAt(0), nullptr);
}

TEST(ObjectList, WalkMayRemoveTheSpriteJustReturned) {
    ObjectList list;
    Tagged a('A'), b('B'), c('C'), d('D');
    for (Tagged* t : {&d, &c, &b, &a}) list.insert(t, 0);  // A B C D
    list.rewind();
    // The index of the sprite next() will return. After a removal the following sprite moves into
    // that index, so i stays: B goes at 1, then C is at 1 and goes too, then D is at 1.
    std::int32_t i = 0;
    std::string seen;
    while (Sprite* s = list.next()) {
        char tag = static_cast<Tagged*>(s)->tag;
        seen += tag;
        if (tag == 'B' || tag == 'C')
            list.removeAt(i);
        else
            ++i;
    }
    EXPECT_EQ(seen, "ABCD");
    EXPECT_EQ(walk(list), "AD");
}

// Removes the sprite the cursor is about to return, not the one already returned. The walk has to
// go on with C rather than follow a removed node.
TEST(ObjectList, RemovingTheNodeUnderTheCursorMovesTheCursorOn) {
    ObjectList list;
    Tagged a('A'), b('B'), c('C');
    for (Tagged* t : {&c, &b, &a}) list.insert(t, 0);  // A B C
    list.rewind();
    EXPECT_EQ(list.next(), &a);  // the cursor stands on B
    EXPECT_EQ(list.removeAt(1), &b);
    EXPECT_EQ(list.next(), &c);
    EXPECT_EQ(list.next(), nullptr);
}

TEST(OwningObjectList, DeletesWhatItRemovesAndWhatItStillHoldsAtTheEnd) {
    int deleted = 0;
    {
        OwningObjectList list;
        const bool dead[] = {true, true, false, true};
        // Inserting at the front from D to A leaves the order A B C D, with C the only live
        // sprite.
        for (int k = 3; k >= 0; --k) {
            auto t = std::make_unique<Tagged>(static_cast<char>('A' + k), &deleted);
            t->dead = dead[k];
            list.insert(std::move(t), 0);
        }
        EXPECT_EQ(list.insert(std::make_unique<Tagged>('X', &deleted), 9), 4);
        EXPECT_EQ(deleted, 1) << "a sprite that found no place is not kept";
        // The purge walk of the playfield: runs of dead sprites go, each deleted at once.
        list.rewind();
        std::int32_t i = 0;
        while (Sprite* s = list.next()) {
            // The dead flag is read before the removal, because removeAt() of an owning list
            // destroys the sprite and leaves s dangling.
            if (s->dead)
                list.removeAt(i);
            else
                ++i;
        }
        EXPECT_EQ(deleted, 4);
        EXPECT_EQ(walk(list), "C");
    }
    EXPECT_EQ(deleted, 5);
}

TEST(ObjectList, KillAllMarksAndKeepsTheSprites) {
    int deleted = 0;
    OwningObjectList owner;
    ObjectList other;
    for (int k = 0; k < 3; ++k) {
        auto t = std::make_unique<Tagged>('A', &deleted);
        // The plain list takes its pointer before the move, which leaves t empty. Both lists then
        // share the three sprites, but only the owner deletes them.
        other.insert(t.get(), 0);
        owner.insert(std::move(t), 0);
    }
    other.killAll();
    EXPECT_EQ(other.count(), 0);
    EXPECT_EQ(deleted, 0);
    owner.forEach([](const Sprite& s) { EXPECT_TRUE(s.dead); });
    owner.removeAll();
    EXPECT_EQ(deleted, 3);
}

TEST(ObjectList, RemoveAllAndDestructionLeaveSpritesAlone) {
    // The counter is declared before the sprites, so it still exists when their destructors run at
    // the end of the test.
    int deleted = 0;
    Tagged a('A', &deleted), b('B', &deleted);
    {
        ObjectList list;
        list.insert(&a, 0);
        list.insert(&b, 0);
        list.removeAll();
        EXPECT_EQ(list.count(), 0);
        EXPECT_EQ(list.next(), nullptr);
        list.insert(&a, 0);
    }
    EXPECT_EQ(deleted, 0);
}

}  // namespace
}  // namespace tankrusch
