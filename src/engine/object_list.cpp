/*
 * Keeps sprites in a doubly linked list with a count and one built-in cursor. A walk calls
 * rewind() and then next() until it gives null; since the cursor is shared, a second walk started
 * inside the first would disturb it. The list owns its nodes but not the sprites: removal hands
 * the pointer back, and only deleteAll() and purgeDead() delete sprites.
 */
#include "engine/object_list.h"

#include "engine/sprite.h"

namespace tankrusch {

ObjectList::~ObjectList() {
    removeAll();
}

std::int32_t ObjectList::insert(Sprite* sprite, std::int32_t index) {
    // A negative index is treated like one past the end: nothing is inserted.
    if (index < 0 || index > nodeCount) return nodeCount;
    Node* node = new Node{};
    node->sprite = sprite;
    if (!head) {
        head = node;
        cursor = node;
    } else if (index == 0) {
        node->nextNode = head;
        head->prevNode = node;
        head = node;
    } else {
        // Stops at the node before the gap: for index 2 one step leads to node 1. An index equal
        // to the count appends, with a null nextNode.
        Node* before = head;
        for (std::int32_t i = 0; i < index - 1; ++i) before = before->nextNode;
        node->prevNode = before;
        node->nextNode = before->nextNode;
        if (before->nextNode) before->nextNode->prevNode = node;
        before->nextNode = node;
    }
    return ++nodeCount;
}

void ObjectList::rewind() {
    cursor = head;
}

Sprite* ObjectList::next() {
    // Null marks the end of a walk, so a stored null sprite would end it early too.
    if (!cursor) return nullptr;
    Sprite* sprite = cursor->sprite;
    cursor = cursor->nextNode;
    return sprite;
}

Sprite* ObjectList::removeAt(std::int32_t index) {
    if (index >= nodeCount || index < 0 || !head) return nullptr;
    Node* node = head;
    if (nodeCount == 1) {
        head = nullptr;
    } else if (index == 0) {
        head = node->nextNode;
        head->prevNode = nullptr;
    } else {
        Node* before = head;
        for (std::int32_t i = 0; i < index - 1; ++i) before = before->nextNode;
        node = before->nextNode;
        before->nextNode = node->nextNode;
        if (node->nextNode) node->nextNode->prevNode = before;
    }
    // A walk only ever removes the node it has already passed, so the cursor normally stays.
    // A cursor that still stood on the freed node would dangle, so it moves on.
    if (cursor == node) cursor = node->nextNode;
    Sprite* sprite = node->sprite;
    delete node;
    --nodeCount;
    return sprite;
}

bool ObjectList::contains(const Sprite* sprite) const {
    for (Node* n = head; n; n = n->nextNode)
        if (n->sprite == sprite) return true;
    return false;
}

Sprite* ObjectList::at(std::int32_t index) const {
    if (index < 0) return nullptr;
    Node* n = head;
    for (std::int32_t i = 0; n && i < index; ++i) n = n->nextNode;
    return n ? n->sprite : nullptr;
}

void ObjectList::removeAll() {
    while (nodeCount > 0) removeAt(0);
}

void ObjectList::deleteAll() {
    while (nodeCount > 0) delete removeAt(0);
}

// next() has already moved the cursor past the node that removeAt() frees, so the walk survives.
// The index advances only past survivors: for dead, live, dead it removes at 0, steps to 1, then
// removes at 1.
void ObjectList::purgeDead() {
    rewind();
    std::int32_t i = 0;
    while (Sprite* sprite = next()) {
        if (sprite->dead) {
            removeAt(i);
            delete sprite;
        } else {
            ++i;
        }
    }
}

// Marks and detaches the sprites without deleting them.
void ObjectList::killAll() {
    while (nodeCount > 0) removeAt(0)->dead = true;
}

}  // namespace tankrusch
