// ObjectList: a doubly linked list of sprite pointers with one built-in read cursor.
//
// A list owns its nodes, never its sprites: only deleteAll() and purgeDead() delete sprites,
// and only on the list that owns them. The same sprite may be held by several lists.
//
// Walking with removal: rewind(), then next() until it returns null. next() has already moved
// past the sprite it returned, so that sprite (and only that one) may be removed during the
// walk with removeAt(i), where i is the walker's own index of it; the walker advances i only
// for the sprites it keeps.
#pragma once

#include <cstdint>

namespace tankrusch {

class Sprite;

class ObjectList {
  public:
    ObjectList() = default;
    virtual ~ObjectList();

    ObjectList(const ObjectList&) = delete;
    ObjectList& operator=(const ObjectList&) = delete;

    // Puts the sprite at `index` (0 to count()); any other index inserts nothing. The cursor
    // stays, except that the first node of an empty list becomes the cursor. Returns count().
    std::int32_t insert(Sprite* sprite, std::int32_t index);
    void rewind();
    // The sprite at the cursor, moving on; null at the end until the next rewind().
    Sprite* next();
    // Unlinks the node at `index` and returns its sprite untouched; null for a bad index.
    // The cursor stays, unless it stood on that very node: then it moves on to the next.
    Sprite* removeAt(std::int32_t index);
    std::int32_t count() const { return nodeCount; }

    // Whether the sprite is held; does not touch the cursor.
    bool contains(const Sprite* sprite) const;
    // The sprite at `index`, or null; does not touch the cursor.
    Sprite* at(std::int32_t index) const;

    void removeAll();
    void deleteAll();
    // Deletes every dead sprite of the list.
    void purgeDead();
    // Empties the list, marking every sprite it held dead (their owner deletes them later).
    void killAll();

  private:
    struct Node {
        Node* prevNode = nullptr;
        Node* nextNode = nullptr;
        Sprite* sprite = nullptr;
    };

    Node* cursor = nullptr;
    Node* head = nullptr;
    std::int32_t nodeCount = 0;
};

}  // namespace tankrusch
