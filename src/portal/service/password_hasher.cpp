// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/password_hasher.h"

#include <argon2.h>
#include <sodium.h>
#include <sys/mman.h>

#include <array>
#include <charconv>
#include <optional>
#include <stdexcept>
#include <thread>

namespace tankrusch::portal {

namespace {

// Hashes and checks passwords with argon2id, calling the argon2 library directly so that it works
// in memory kept between hashes. hash() and verify() each open a Slot, which waits for a free
// place, picks up an idle HashMemory and publishes it through a thread-local pointer; argon2's
// allocation callback then takes it from there. Closing the Slot returns the memory and then the
// place. The stored text carries salt and cost, and parseStored reads them back so that verify()
// can repeat the same computation.
constexpr std::size_t saltBytes = 16;  // what libsodium's strings carry too
constexpr std::size_t hashBytes = 32;
// The stored form has no "=" padding, so encoding and decoding must both use this variant.
constexpr int base64 = sodium_base64_VARIANT_ORIGINAL_NO_PADDING;

unsigned slotCount(unsigned parallel) {
    if (parallel != 0) return parallel;
    unsigned processors = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the number is unknown; a semaphore starting at 0
    // would block the first hash for good.
    return processors == 0 ? 1 : processors;
}

}  // namespace

// The memory of one hash at a time: mapped once, used again by every later hash of its slot.
class HashMemory {
  public:
    HashMemory() = default;
    ~HashMemory() {
        if (data != nullptr) munmap(data, size);
    }
    // A copy would unmap the same memory a second time.
    HashMemory(const HashMemory&) = delete;
    HashMemory& operator=(const HashMemory&) = delete;

    // At least `bytes`, or nullptr.
    std::uint8_t* take(std::size_t bytes) {
        // The mapping only grows: after a hash of 64 MiB, one of 8 MiB uses the same block. The
        // old block is unmapped before the larger one is mapped, so the two never add up.
        if (bytes > size) {
            if (data != nullptr) munmap(data, size);
            void* mapped =
                mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            data = mapped == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(mapped);
            // After a failed mapping the size is 0 again, so a later call tries anew.
            size = data == nullptr ? 0 : bytes;
        }
        return data;
    }

  private:
    std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

namespace {

// argon2's allocation callbacks carry no context of their own: the slot of the hash running
// on this thread lends its memory through this.
thread_local HashMemory* lentMemory = nullptr;

// Works only while a Slot is open on this thread; otherwise argon2 gets an allocation error and
// the hash fails.
int lend(std::uint8_t** memory, std::size_t bytes) {
    *memory = lentMemory == nullptr ? nullptr : lentMemory->take(bytes);
    return *memory == nullptr ? ARGON2_MEMORY_ALLOCATION_ERROR : ARGON2_OK;
}

void keep(std::uint8_t*, std::size_t) {}  // the slot keeps it for the next hash

struct Parameters {
    std::uint32_t passes = 0;
    std::uint32_t kibibytes = 0;
    std::uint32_t lanes = 1;
};

// The caller must hold a Slot during the call. The result is an argon2 code, and `out` holds a
// hash only with ARGON2_OK.
int argon2id(std::string_view password, const std::uint8_t* salt, std::size_t saltLength,
             const Parameters& parameters, std::uint8_t* out, std::size_t outLength) {
    argon2_context context{};
    context.out = out;
    context.outlen = static_cast<std::uint32_t>(outLength);
    // argon2 only reads the password; its interface is not const.
    context.pwd = reinterpret_cast<std::uint8_t*>(const_cast<char*>(password.data()));
    context.pwdlen = static_cast<std::uint32_t>(password.size());
    context.salt = const_cast<std::uint8_t*>(salt);
    context.saltlen = static_cast<std::uint32_t>(saltLength);
    context.t_cost = parameters.passes;
    context.m_cost = parameters.kibibytes;
    context.lanes = parameters.lanes;
    // The number of threads does not change the result, only lanes does, so a stored hash with p=4
    // still verifies here.
    context.threads = 1;  // the slots are the parallelism
    context.version = ARGON2_VERSION_13;
    context.allocate_cbk = lend;
    context.free_cbk = keep;
    // The default flags leave the password buffer untouched, which the const_cast above depends
    // on.
    context.flags = ARGON2_DEFAULT_FLAGS;
    return argon2_ctx(&context, Argon2_id);
}

std::string toBase64(const std::uint8_t* bytes, std::size_t length) {
    std::vector<char> text(sodium_base64_ENCODED_LEN(length, base64));
    sodium_bin2base64(text.data(), text.size(), bytes, length, base64);
    // sodium ends the text with a NUL, where the conversion to a string stops: 16 bytes give 22
    // characters, 32 give 43.
    return text.data();
}

std::optional<std::vector<std::uint8_t>> fromBase64(std::string_view text) {
    std::vector<std::uint8_t> bytes(text.size());
    std::size_t length = 0;
    // Decoded bytes never outnumber the characters, so the buffer is large enough. With no ignore
    // list and no end pointer, a foreign character anywhere makes the whole text fail.
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length,
                          nullptr, base64) != 0) {
        return std::nullopt;
    }
    bytes.resize(length);
    return bytes;
}

// "NAME=NUMBER" at the front of `text`, which moves past it.
std::optional<std::uint32_t> field(std::string_view& text, std::string_view name) {
    // The second substr would throw on a text shorter than the name, but the first comparison has
    // then already failed.
    if (text.substr(0, name.size()) != name || text.substr(name.size(), 1) != "=") {
        return std::nullopt;
    }
    text.remove_prefix(name.size() + 1);
    std::uint32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Refuses a missing number, a sign and a value over 32 bits. For "m=65536,t=2" the result is
    // 65536 and ",t=2" is left for the caller to check.
    if (error != std::errc() || end == text.data()) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

struct StoredHash {
    Parameters parameters;
    std::vector<std::uint8_t> salt;
    std::vector<std::uint8_t> hash;
};

// "$argon2id$v=19$m=M,t=T,p=P$SALT$HASH"; nothing for any other text.
std::optional<StoredHash> parseStored(std::string_view text) {
    constexpr std::string_view prefix = "$argon2id$";
    if (text.substr(0, prefix.size()) != prefix) return std::nullopt;
    text.remove_prefix(prefix.size());
    StoredHash stored;
    std::optional<std::uint32_t> version = field(text, "v");
    if (!version || *version != ARGON2_VERSION_13 || text.substr(0, 1) != "$") return std::nullopt;
    text.remove_prefix(1);
    std::optional<std::uint32_t> memory = field(text, "m");
    if (!memory || text.substr(0, 1) != ",") return std::nullopt;
    text.remove_prefix(1);
    std::optional<std::uint32_t> passes = field(text, "t");
    if (!passes || text.substr(0, 1) != ",") return std::nullopt;
    text.remove_prefix(1);
    std::optional<std::uint32_t> lanes = field(text, "p");
    if (!lanes || text.substr(0, 1) != "$") return std::nullopt;
    text.remove_prefix(1);
    std::size_t dollar = text.find('$');
    if (dollar == std::string_view::npos) return std::nullopt;
    std::optional<std::vector<std::uint8_t>> salt = fromBase64(text.substr(0, dollar));
    // The hash runs to the end of the text; a further "$" is not base64 and makes it fail.
    std::optional<std::vector<std::uint8_t>> hash = fromBase64(text.substr(dollar + 1));
    // The minimum lengths keep verify() from comparing an empty or tiny hash. The cost numbers are
    // not checked here; argon2 refuses those outside its limits.
    if (!salt || !hash || salt->size() < ARGON2_MIN_SALT_LENGTH ||
        hash->size() < ARGON2_MIN_OUTLEN) {
        return std::nullopt;
    }
    stored.parameters = {*passes, *memory, *lanes};
    stored.salt = std::move(*salt);
    stored.hash = std::move(*hash);
    return stored;
}

}  // namespace

// One of the `parallel` hashes that may run at once, with the memory it hashes in.
class PasswordHasher::Slot {
  public:
    // Open at most one Slot per thread at a time: a second would replace the lent pointer, and
    // with one place it would wait for itself.
    explicit Slot(PasswordHasher& hasher) : hasher(hasher) {
        // Waiting comes first, so no more than the allowed number of memories is ever in use.
        hasher.slots.acquire();
        {
            std::lock_guard<std::mutex> lock(hasher.memoryMutex);
            if (!hasher.idleMemory.empty()) {
                memory = std::move(hasher.idleMemory.back());
                hasher.idleMemory.pop_back();
            }
        }
        // Happens until enough memories exist for the hashes running together. The mapping itself
        // comes later, in take(), outside the mutex.
        if (!memory) memory = std::make_unique<HashMemory>();
        lentMemory = memory.get();
    }
    ~Slot() {
        lentMemory = nullptr;
        {
            std::lock_guard<std::mutex> lock(hasher.memoryMutex);
            // The memory goes back before the place is released, so the thread that gets the place
            // finds it instead of making another.
            hasher.idleMemory.push_back(std::move(memory));
        }
        hasher.slots.release();
    }
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;

  private:
    PasswordHasher& hasher;
    std::unique_ptr<HashMemory> memory;
};

HashCost HashCost::interactive() {
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

HashCost HashCost::minimum() {
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

PasswordHasher::PasswordHasher(HashCost cost, unsigned parallel)
    : cost(cost), slots(static_cast<std::ptrdiff_t>(slotCount(parallel))) {
    // sodium_init returns 1 when it was already initialised, so only a negative value is a
    // failure.
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot be initialised");
}

// Defined here because destroying idleMemory needs the full HashMemory type, which the header only
// declares.
PasswordHasher::~PasswordHasher() = default;

std::string PasswordHasher::hash(std::string_view password) {
    std::array<std::uint8_t, saltBytes> salt{};
    randombytes_buf(salt.data(), salt.size());
    std::array<std::uint8_t, hashBytes> out{};
    // argon2 counts memory in KiB: 64 MiB becomes 65536, which is also the m= value stored.
    Parameters parameters{static_cast<std::uint32_t>(cost.operations),
                          static_cast<std::uint32_t>(cost.memoryBytes / 1024), 1};
    int result = 0;
    {
        // The block closes the Slot right after the computation, so others need not wait while the
        // text is built or an error thrown.
        Slot slot(*this);
        result = argon2id(password, salt.data(), salt.size(), parameters, out.data(), out.size());
    }
    if (result != ARGON2_OK) {
        throw std::runtime_error(std::string("cannot hash a password: ") +
                                 argon2_error_message(result));
    }
    return "$argon2id$v=" + std::to_string(ARGON2_VERSION_13) +
           "$m=" + std::to_string(parameters.kibibytes) +
           ",t=" + std::to_string(parameters.passes) + ",p=" + std::to_string(parameters.lanes) +
           "$" + toBase64(salt.data(), salt.size()) + "$" + toBase64(out.data(), out.size());
}

bool PasswordHasher::verify(const std::string& stored, std::string_view password) {
    std::optional<StoredHash> parsed = parseStored(stored);
    if (!parsed) {
        // Not our argon2id form: let libsodium judge whatever else it may have written.
        Slot slot(*this);
        return crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0;
    }
    // The output length is part of what argon2 hashes, so it has to equal the stored one.
    std::vector<std::uint8_t> computed(parsed->hash.size());
    int result = 0;
    {
        Slot slot(*this);
        result = argon2id(password, parsed->salt.data(), parsed->salt.size(), parsed->parameters,
                          computed.data(), computed.size());
    }
    // A computation that failed, for instance for lack of memory, gives false here, while hash()
    // throws. sodium_memcmp takes the same time wherever the bytes differ.
    return result == ARGON2_OK &&
           sodium_memcmp(computed.data(), parsed->hash.data(), computed.size()) == 0;
}

}  // namespace tankrusch::portal
