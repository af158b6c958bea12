// The settings store's value decoding, fed what settings.db may hold after damage or tampering:
// any bytes. Decoding never fails and never yields more than three bytes per four characters
// (plus the last partial group); any bytes encode and decode back to themselves.
#include "FuzzSupport.h"

#include "storage/UserDefaultEnc.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string decoded = UserDefaultEnc::base64_decode(bytes);
    FUZZ_CHECK(decoded.size() <= size / 4 * 3 + 2);
    FUZZ_CHECK(UserDefaultEnc::decrypteData(UserDefaultEnc::encrypteData(bytes)) == bytes);
    // What decoding gives is exactly what a store of that value would hold after a write-out.
    FUZZ_CHECK(UserDefaultEnc::base64_decode(UserDefaultEnc::base64_encode(decoded)) == decoded);
    return 0;
}
