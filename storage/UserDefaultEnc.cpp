/*
 * Plain values live in one in-memory map, and base64 is applied only where that map meets the
 * engine's store. A read that misses the map fetches and decodes the stored text; a set changes
 * the map alone. Both write-outs encode the whole map through encodedSnapshot and differ only in
 * whether the store commits in the call or on its writer thread. The map has no lock, so its
 * callers must share one thread.
 */
#include "storage/UserDefaultEnc.h"

#include "engine/base/Trace.h"
#include "engine/io/KeyValueStore.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace
{

constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
static_assert(sizeof(ALPHABET) == 64 + 1, "base64 has 64 digits");

// 6-bit value of each byte, or -1 for a byte outside the alphabet.
constexpr std::array<int8_t, 256> makeDecodeTable()
{
    // The braces zero the table, and 0 is the valid value of 'A', so every entry must first be set
    // to -1.
    std::array<int8_t, 256> table{};
    for (int8_t& entry : table)
        entry = -1;
    // Stopping at 64 leaves out the literal's terminating zero byte, which therefore stays -1 and
    // ends decoding.
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(ALPHABET[i])] = static_cast<int8_t>(i);
    return table;
}
constexpr std::array<int8_t, 256> DECODE = makeDecodeTable();

} // namespace

UserDefaultEnc* UserDefaultEnc::getInstance()
{
    // Never destroyed: the application's destroy hook writes the cache out during exit.
    static UserDefaultEnc* instance = new UserDefaultEnc();
    return instance;
}

void UserDefaultEnc::resetForTests()
{
    // Clears in place, so pointers from getInstance stay valid; values not yet written out are
    // dropped.
    getInstance()->cache_.clear();
}

void UserDefaultEnc::setStringForKey(std::string key, std::string value)
{
    cache_[std::move(key)] = std::move(value);
}

std::string UserDefaultEnc::getStringForKey(std::string key, std::string defaultValue)
{
    auto entry = cache_.find(key);
    if (entry == cache_.end())
    {
        std::string stored;
        // A read that failed (an unusable or locked store) is not cached: cached, it would be
        // written out as empty text over the value still on the disk. The next read asks again.
        if (engine::KeyValueStore::getInstance().readStringForKey(key, stored) ==
            engine::KeyValueStore::ReadResult::Failed)
            return defaultValue;
        // The key is moved only here, after the store has been asked with it.
        entry = cache_.emplace(std::move(key), decrypteData(std::move(stored))).first;
    }
    // The default is returned but not cached, so a later call with another default gets that one.
    return entry->second.empty() ? defaultValue : entry->second;
}

void UserDefaultEnc::setBoolForKey(std::string key, bool value)
{
    setStringForKey(std::move(key), value ? "1" : "0");
}

bool UserDefaultEnc::getBoolForKey(std::string key, bool defaultValue)
{
    // The empty default marks a missing value; it must be tested before to_bool, which gives true
    // for empty text.
    const std::string text = getStringForKey(std::move(key), std::string());
    return text.empty() ? defaultValue : to_bool(text);
}

bool UserDefaultEnc::to_bool(std::string text)
{
    return text != "0";
}

std::vector<std::pair<std::string, std::string>> UserDefaultEnc::encodedSnapshot() const
{
    std::vector<std::pair<std::string, std::string>> entries;
    entries.reserve(cache_.size());
    for (const auto& [key, value] : cache_)
        entries.emplace_back(key, encrypteData(value));
    return entries;
}

void UserDefaultEnc::storingAllStringMap()
{
    const std::vector<std::pair<std::string, std::string>> entries = encodedSnapshot();
    // Only a write-out that reached the store is told: a failed one left the store as it was.
    if (engine::KeyValueStore::getInstance().setStrings(entries))
        engine::Trace::record("writeout", {{"keys", engine::Value(static_cast<int>(entries.size()))}});
}

void UserDefaultEnc::storingAllStringMapInBackground()
{
    std::vector<std::pair<std::string, std::string>> entries = encodedSnapshot();
    // Counted before the move below, which gives the entries away.
    const int keys = static_cast<int>(entries.size());
    // Handed over, the write-out is the store's state for every later call: it is told now.
    if (engine::KeyValueStore::getInstance().setStringsInBackground(std::move(entries)))
        engine::Trace::record("writeout", {{"keys", engine::Value(keys)}});
}

std::string UserDefaultEnc::encrypteData(std::string text)
{
    return base64_encode(std::move(text));
}

std::string UserDefaultEnc::decrypteData(std::string text)
{
    return base64_decode(std::move(text));
}

std::string UserDefaultEnc::base64_encode(std::string text)
{
    std::string encoded;
    // Four characters per started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
    encoded.reserve((text.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= text.size(); i += 3)
    {
        // Without the unsigned casts a byte from 0x80 up could sign-extend and overwrite its
        // neighbours' bits. "Man" gives 0x4D616E, digits 19, 22, 5, 46, so "TWFu".
        const uint32_t group = static_cast<uint32_t>(static_cast<unsigned char>(text[i])) << 16 |
                               static_cast<uint32_t>(static_cast<unsigned char>(text[i + 1])) << 8 |
                               static_cast<unsigned char>(text[i + 2]);
        encoded += ALPHABET[group >> 18 & 63];
        encoded += ALPHABET[group >> 12 & 63];
        encoded += ALPHABET[group >> 6 & 63];
        encoded += ALPHABET[group & 63];
    }
    // One or two bytes may remain, padded with zero bits: "M" gives "TQ==", "Ma" gives "TWE=".
    const size_t rest = text.size() - i;
    if (rest > 0)
    {
        uint32_t group = static_cast<uint32_t>(static_cast<unsigned char>(text[i])) << 16;
        if (rest == 2)
            group |= static_cast<uint32_t>(static_cast<unsigned char>(text[i + 1])) << 8;
        encoded += ALPHABET[group >> 18 & 63];
        encoded += ALPHABET[group >> 12 & 63];
        encoded += rest == 2 ? ALPHABET[group >> 6 & 63] : '=';
        encoded += '=';
    }
    return encoded;
}

std::string UserDefaultEnc::base64_decode(std::string text)
{
    std::string decoded;
    decoded.reserve(text.size() / 4 * 3 + 2);
    uint32_t bits = 0;
    int pending = 0;
    for (const char c : text)
    {
        const int value = DECODE[static_cast<unsigned char>(c)];
        if (value < 0)
            break;
        // Fewer than 8 bits are pending before each digit, so the 24 kept always suffice. For
        // "TWE=", 19 and 22 make 1238 with 12 bits pending; 1238 >> 4 is 77, 'M', and 4 bits stay
        // for the next byte.
        bits = (bits << 6 | static_cast<uint32_t>(value)) & 0xFFFFFFu;
        pending += 6;
        if (pending >= 8)
        {
            pending -= 8;
            decoded += static_cast<char>(bits >> pending & 0xFF);
        }
    }
    return decoded;
}
