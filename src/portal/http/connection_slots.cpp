// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/http/connection_slots.h"

namespace tankrusch::portal {

// Keeps two counts under one mutex: take() raises them and returns a Slot, and a Slot destroyed or
// assigned over lowers them through release(). A moved-from Slot has a null owner and gives
// nothing back. The ConnectionSlots must outlive its Slots, which point to it.
ConnectionSlots::Slot::~Slot() {
    if (owner != nullptr) owner->release(address);
}

ConnectionSlots::Slot& ConnectionSlots::Slot::operator=(Slot&& other) noexcept {
    if (this != &other) {
        if (owner != nullptr) owner->release(address);
        owner = other.owner;
        address = std::move(other.address);
        other.owner = nullptr;
    }
    return *this;
}

std::optional<ConnectionSlots::Slot> ConnectionSlots::take(const std::string& address) {
    std::lock_guard<std::mutex> guard(lock);
    if (taken >= total) return std::nullopt;
    unsigned& mine = byAddress[address];
    // A refusal here leaves no zero entry behind: mine is then at least 1, so the address was in
    // the map already.
    if (perAddress != 0 && mine >= perAddress) return std::nullopt;
    ++mine;
    ++taken;
    return Slot(this, address);
}

unsigned ConnectionSlots::open() const {
    std::lock_guard<std::mutex> guard(lock);
    return taken;
}

void ConnectionSlots::release(const std::string& address) {
    std::lock_guard<std::mutex> guard(lock);
    --taken;
    auto found = byAddress.find(address);
    if (found != byAddress.end() && --found->second == 0) byAddress.erase(found);
}

}  // namespace tankrusch::portal
