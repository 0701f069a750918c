// SPDX-License-Identifier: GPL-3.0-or-later
// The server's count of open connections, in all and per peer address: a connection holds a
// slot from its accept until it is gone, and one over either limit is not served at all.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace tankrusch::portal {

class ConnectionSlots {
  public:
    // perAddress 0: no limit per address.
    ConnectionSlots(unsigned total, unsigned perAddress) : total(total), perAddress(perAddress) {}

    ConnectionSlots(const ConnectionSlots&) = delete;
    ConnectionSlots& operator=(const ConnectionSlots&) = delete;

    // Held by one connection; gives its place back when destroyed.
    class Slot {
      public:
        Slot(Slot&& other) noexcept : owner(other.owner), address(std::move(other.address)) {
            other.owner = nullptr;
        }
        Slot& operator=(Slot&& other) noexcept;
        ~Slot();

      private:
        friend class ConnectionSlots;
        Slot(ConnectionSlots* owner, std::string address)
            : owner(owner), address(std::move(address)) {}
        ConnectionSlots* owner;
        std::string address;
    };

    // A slot for a connection from `address`; nothing when a limit is reached.
    std::optional<Slot> take(const std::string& address);
    unsigned open() const;

  private:
    void release(const std::string& address);

    unsigned total;
    unsigned perAddress;
    mutable std::mutex lock;
    unsigned taken = 0;
    std::map<std::string, unsigned> byAddress;
};

}  // namespace tankrusch::portal
