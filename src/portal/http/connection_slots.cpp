// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/http/connection_slots.h"

#include <algorithm>

#include "portal/service/network_address.h"

namespace tankrusch::portal {

namespace {

void lessOne(std::map<std::string, unsigned>& counts, const std::string& key) {
    auto found = counts.find(key);
    // Dropping a count at zero keeps the map to peers that hold a connection now, instead of
    // growing with every address seen.
    if (found != counts.end() && --found->second == 0) counts.erase(found);
}

}  // namespace

ConnectionSlots::Slot::~Slot() {
    // A slot that was moved from has no owner and gives nothing back. The table must outlive its
    // slots, which point to it.
    if (owner != nullptr) owner->release(id);
}

ConnectionSlots::Slot& ConnectionSlots::Slot::operator=(Slot&& other) noexcept {
    if (this != &other) {
        if (owner != nullptr) owner->release(id);
        owner = other.owner;
        id = other.id;
        other.owner = nullptr;
    }
    return *this;
}

void ConnectionSlots::Slot::onEviction(std::function<void()> close) {
    if (owner == nullptr) return;
    std::lock_guard<std::mutex> guard(owner->lock);
    auto found = owner->holders.find(id);
    if (found == owner->holders.end()) return;
    found->second.close = std::move(close);
    // From here on take() may pick this connection, and it runs `close` on the newcomer's thread.
    owner->byIdleness.emplace(found->second.lastDone, id);
}

void ConnectionSlots::Slot::requestDone() {
    if (owner == nullptr) return;
    std::lock_guard<std::mutex> guard(owner->lock);
    auto found = owner->holders.find(id);
    if (found == owner->holders.end()) return;
    Holder& holder = found->second;
    // The set's key contains lastDone, so the entry goes out before the value changes and back in
    // after it: for id 4 after nine events, (4, 4) becomes (10, 4).
    bool ordered = owner->byIdleness.erase({holder.lastDone, id}) > 0;
    holder.lastDone = ++owner->events;
    if (ordered) owner->byIdleness.emplace(holder.lastDone, id);
}

std::optional<ConnectionSlots::Slot> ConnectionSlots::take(const std::string& peer) {
    std::string address = limitSubject(peer), network = networkSubject(peer);
    std::function<void()> close;
    std::optional<Slot> slot;
    {
        std::lock_guard<std::mutex> guard(lock);
        auto count = [](const std::map<std::string, unsigned>& counts, const std::string& key) {
            auto found = counts.find(key);
            return found == counts.end() ? 0u : found->second;
        };
        // Both limits are checked before any eviction, so a peer over its own limit can't cost
        // another connection its place.
        if (limits.perAddress != 0 && count(byAddress, address) >= limits.perAddress)
            return std::nullopt;
        if (limits.perNetwork != 0 && count(byNetwork, network) >= limits.perNetwork)
            return std::nullopt;
        if (holders.size() >= limits.total) {
            if (byIdleness.empty()) return std::nullopt;
            std::uint64_t idlest = byIdleness.begin()->second;
            // Moved out first, since releaseLocked() destroys the holder.
            close = std::move(holders.at(idlest).close);
            releaseLocked(idlest);
            ++evictions;
        }
        // Ids and lastDone share one counter, so a new connection starts as the least idle.
        std::uint64_t id = ++events;
        holders.emplace(id, Holder{address, network, id, {}});
        ++byAddress[address];
        ++byNetwork[network];
        peak = std::max(peak, static_cast<unsigned>(holders.size()));
        slot.emplace(Slot(this, id));
    }
    // Called once the lock is dropped: a function that destroys the slot would come back through
    // release() and lock the same mutex.
    if (close) close();  // its connection goes on its own thread; the place is free already
    return slot;
}

unsigned ConnectionSlots::open() const {
    std::lock_guard<std::mutex> guard(lock);
    return static_cast<unsigned>(holders.size());
}

unsigned ConnectionSlots::takePeak() {
    std::lock_guard<std::mutex> guard(lock);
    unsigned most = peak;
    // Restarts from the connections open now, not from 0, as they count towards the next interval
    // too.
    peak = static_cast<unsigned>(holders.size());
    return most;
}

unsigned long long ConnectionSlots::evicted() const {
    std::lock_guard<std::mutex> guard(lock);
    return evictions;
}

// The caller must hold the lock.
bool ConnectionSlots::releaseLocked(std::uint64_t id) {
    auto found = holders.find(id);
    if (found == holders.end()) return false;
    byIdleness.erase({found->second.lastDone, id});
    lessOne(byAddress, found->second.address);
    lessOne(byNetwork, found->second.network);
    holders.erase(found);
    return true;
}

void ConnectionSlots::release(std::uint64_t id) {
    std::lock_guard<std::mutex> guard(lock);
    releaseLocked(id);  // an evicted connection's place went to another already
}

}  // namespace tankrusch::portal
