#pragma once
// The game's settings store: a write-back cache in front of the engine's key-value store whose
// values are kept there as base64 text (keys are stored as they are).
//
// Cache: every key read or written is held in memory; the first read of a key fetches and decodes
// it from the engine's store (once per run, unless that read failed), later reads and every write
// touch only memory. storingAllStringMap writes the whole cache out, in ascending byte-wise key order, as ONE
// batch of the engine's store: a crash during a write-out leaves the previous write-out intact.
// Keys that were only read are written out too (as empty text when the store had nothing). A read
// that failed (an unusable store, one held locked past its busy time-out) is not cached and never
// written out: the caller gets its default, and the next read asks the store again.
//
// Values are byte strings (any byte); an empty value and a missing key look the same to readers,
// who get their default for both. There are no error results: an unusable engine store reads as
// the default and a failed write-out is logged by the engine store and leaves the cache as it was.
//
// Threading: main thread only. The singleton lives until the process ends.

#include <map>
#include <string>
#include <utility>
#include <vector>

class UserDefaultEnc
{
  public:
    static UserDefaultEnc* getInstance();

    // Sets the cached value; nothing reaches the engine's store before storingAllStringMap.
    void setStringForKey(std::string key, std::string value);
    // The cached or stored plain value, or `defaultValue` when that is empty.
    std::string getStringForKey(std::string key, std::string defaultValue);
    // "1" for true, "0" for false.
    void setBoolForKey(std::string key, bool value);
    // Empty or missing text gives `defaultValue`; otherwise to_bool of the text.
    bool getBoolForKey(std::string key, bool defaultValue);
    // False only for the exact text "0" (the empty text included, everything else is true).
    static bool to_bool(std::string text);

    // Writes every cached entry, base64-encoded, to the engine's store in one transaction; the
    // cache is unchanged. Waits for a background write-out still in progress (it lands first). A
    // write-out that succeeded is the trace's "writeout" record (keys: the number of entries written).
    void storingAllStringMap();
    // The same write-out, written off the main thread: a snapshot of the cache is encoded here and
    // handed to the engine store's writer thread (KeyValueStore::setStringsInBackground), which
    // commits it as ONE transaction, after every write-out handed over before it. The caller pays
    // for the copy and the encoding only; later changes to the cache do not reach this snapshot.
    // Made after every completed move, so that a crash or a power cut loses at most the move
    // being written.
    void storingAllStringMapInBackground();

    // The value encoding: exactly base64_encode / base64_decode (no key is involved).
    static std::string encrypteData(std::string text);
    static std::string decrypteData(std::string text);
    // Standard RFC 4648 base64 with "=" padding and no line breaks; "" encodes to "".
    static std::string base64_encode(std::string text);
    // Decodes up to the first character outside the 64-character alphabet ("=", a space and a
    // line break all stop it) and drops leftover bits; never fails.
    static std::string base64_decode(std::string text);

    // For tests only: forgets the cache, as a new run of the process would start.
    static void resetForTests();

  private:
    UserDefaultEnc() = default;
    std::vector<std::pair<std::string, std::string>> encodedSnapshot() const;

    std::map<std::string, std::string> cache_; // std::string orders keys byte-wise (as unsigned)
};
