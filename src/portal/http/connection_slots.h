// SPDX-License-Identifier: GPL-3.0-or-later
// The server's count of open connections, in all, per peer address (IPv6 by its /64) and per
// network (an IPv4 /24, an IPv6 /48): a connection holds a slot from its accept until it is
// gone, and one over the limit of its address or network is not served at all.
//
// A full table makes room instead of refusing: the idlest connection, the one longest without
// a complete request (a silent one, a trickling one, a slow reader of its answer), is closed
// for the new one. A flood of idle connections thus closes its own, and a player who just
// sent a request keeps theirs.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace tankrusch::portal {

struct ConnectionLimits {
    unsigned total = 0;
    unsigned perAddress = 0;  // 0: no limit
    unsigned perNetwork = 0;  // 0: no limit
};

class ConnectionSlots {
  public:
    explicit ConnectionSlots(ConnectionLimits limits) : limits(limits) {}
    ConnectionSlots(unsigned total, unsigned perAddress)
        : ConnectionSlots(ConnectionLimits{total, perAddress, 0}) {}

    ConnectionSlots(const ConnectionSlots&) = delete;
    ConnectionSlots& operator=(const ConnectionSlots&) = delete;

    // Held by one connection; gives its place back when destroyed.
    class Slot {
      public:
        Slot(Slot&& other) noexcept : owner(other.owner), id(other.id) { other.owner = nullptr; }
        Slot& operator=(Slot&& other) noexcept;
        ~Slot();

        // How the connection is closed when the table needs its place; until this is set
        // it keeps it.
        void onEviction(std::function<void()> close);
        // A request of the connection came in whole: it is the least idle now.
        void requestDone();

      private:
        friend class ConnectionSlots;
        Slot(ConnectionSlots* owner, std::uint64_t id) : owner(owner), id(id) {}
        ConnectionSlots* owner;
        std::uint64_t id;
    };

    // A slot for a connection from `peer` (an address as text); nothing when a limit of its
    // address or network is reached, or the table is full of connections that cannot be
    // closed.
    std::optional<Slot> take(const std::string& peer);
    unsigned open() const;
    unsigned limit() const { return limits.total; }
    // Connections closed for others since the start.
    unsigned long long evicted() const;
    // The most connections open at once since the last call (or the start).
    unsigned takePeak();

  private:
    struct Holder {
        std::string address;
        std::string network;
        std::uint64_t lastDone = 0;  // on the table's count of events: smaller is idler
        std::function<void()> close;
    };
    // Takes the holder off every count; false when there is none of that id any more.
    bool releaseLocked(std::uint64_t id);
    void release(std::uint64_t id);

    ConnectionLimits limits;
    mutable std::mutex lock;
    std::uint64_t events = 0;
    unsigned long long evictions = 0;
    unsigned peak = 0;
    std::map<std::uint64_t, Holder> holders;  // by id, which is the event of their accept
    // The holders that can be closed, idlest first: (lastDone, id).
    std::set<std::pair<std::uint64_t, std::uint64_t>> byIdleness;
    std::map<std::string, unsigned> byAddress;
    std::map<std::string, unsigned> byNetwork;
};

}  // namespace tankrusch::portal
