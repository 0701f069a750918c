// SPDX-License-Identifier: GPL-3.0-or-later
// ObjectList: a doubly linked list of sprites with one built-in read cursor.
//
// Two kinds share the code: an ObjectList holds plain pointers and owns only its nodes; an
// OwningObjectList holds its sprites through std::unique_ptr and deletes each one it drops.
// The same sprite may be held by one owning list and any number of plain ones.
//
// Walking with removal: rewind(), then next() until it returns null. next() has already moved
// past the sprite it returned, so that sprite (and only that one) may be removed during the
// walk with removeAt(i), where i is the walker's own index of it; the walker advances i only
// for the sprites it keeps.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/sprite.h"

namespace tankrusch {

template <typename Holder>
class BasicObjectList {
  public:
    static constexpr bool owning = !std::is_pointer_v<Holder>;

    BasicObjectList() = default;
    ~BasicObjectList() { removeAll(); }

    BasicObjectList(const BasicObjectList&) = delete;
    BasicObjectList& operator=(const BasicObjectList&) = delete;

    // Puts the sprite at `index` (0 to count()); any other index inserts nothing (and an
    // owning list deletes the sprite). The cursor stays, except that the first node of an
    // empty list becomes the cursor. Returns count().
    std::int32_t insert(Holder sprite, std::int32_t index) {
        if (index < 0 || index > nodeCount) return nodeCount;
        auto node = std::make_unique<Node>();
        node->sprite = std::move(sprite);
        if (!head) {
            head = std::move(node);
            cursor = head.get();
        } else if (index == 0) {
            node->nextNode = std::move(head);
            node->nextNode->prevNode = node.get();
            head = std::move(node);
        } else {
            Node* before = head.get();
            for (std::int32_t i = 0; i < index - 1; ++i) before = before->nextNode.get();
            node->prevNode = before;
            node->nextNode = std::move(before->nextNode);
            if (node->nextNode) node->nextNode->prevNode = node.get();
            before->nextNode = std::move(node);
        }
        return ++nodeCount;
    }

    void rewind() { cursor = head.get(); }

    // The sprite at the cursor, moving on; null at the end until the next rewind().
    Sprite* next() {
        if (!cursor) return nullptr;
        Sprite* sprite = raw(cursor->sprite);
        cursor = cursor->nextNode.get();
        return sprite;
    }

    // Unlinks the node at `index` and hands its sprite back (a plain pointer, or the
    // ownership of it); null for a bad index. The cursor stays, unless it stood on that very
    // node: then it moves on to the next.
    Holder removeAt(std::int32_t index) {
        if (index >= nodeCount || index < 0 || !head) return Holder{};
        std::unique_ptr<Node> node;
        Node* successor = nullptr;
        if (index == 0) {
            node = std::move(head);
            successor = node->nextNode.get();
            head = std::move(node->nextNode);
            if (head) head->prevNode = nullptr;
        } else {
            Node* before = head.get();
            for (std::int32_t i = 0; i < index - 1; ++i) before = before->nextNode.get();
            node = std::move(before->nextNode);
            successor = node->nextNode.get();
            before->nextNode = std::move(node->nextNode);
            if (successor) successor->prevNode = before;
        }
        // A walk only ever removes the node it has already passed, so the cursor normally
        // stays. A cursor that still stood on the removed node would dangle, so it moves on.
        if (cursor == node.get()) cursor = successor;
        --nodeCount;
        return std::move(node->sprite);
    }

    std::int32_t count() const { return nodeCount; }

    // Whether the sprite is held; does not touch the cursor.
    bool contains(const Sprite* sprite) const {
        for (const Node* n = head.get(); n; n = n->nextNode.get())
            if (raw(n->sprite) == sprite) return true;
        return false;
    }

    // The sprite at `index`, or null; does not touch the cursor.
    Sprite* at(std::int32_t index) const {
        if (index < 0) return nullptr;
        const Node* n = head.get();
        for (std::int32_t i = 0; n && i < index; ++i) n = n->nextNode.get();
        return n ? raw(n->sprite) : nullptr;
    }

    // Calls f(const Sprite&) for every sprite, front to back; does not touch the cursor.
    template <typename F>
    void forEach(F f) const {
        for (const Node* n = head.get(); n; n = n->nextNode.get()) f(*raw(n->sprite));
    }

    // Empties the list (an owning list deletes its sprites), front to back.
    void removeAll() {
        while (nodeCount > 0) removeAt(0);
    }

    // Empties the list, marking every sprite it held dead (their owner deletes them later).
    void killAll() requires(!owning) {
        while (nodeCount > 0) removeAt(0)->dead = true;
    }

  private:
    struct Node {
        Node* prevNode = nullptr;
        std::unique_ptr<Node> nextNode;
        Holder sprite{};
    };

    static Sprite* raw(Sprite* sprite) { return sprite; }
    static Sprite* raw(const std::unique_ptr<Sprite>& sprite) { return sprite.get(); }

    Node* cursor = nullptr;
    std::unique_ptr<Node> head;
    std::int32_t nodeCount = 0;
};

using ObjectList = BasicObjectList<Sprite*>;
using OwningObjectList = BasicObjectList<std::unique_ptr<Sprite>>;

}  // namespace tankrusch
