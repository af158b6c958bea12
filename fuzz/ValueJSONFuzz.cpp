// The JSON text → generic value conversion on any text (the service's replies and the catalogue
// go through it). Reading never fails; what it reads writes out as JSON that reads back to the
// same value (compared as values: a map's members are written in its hash order).
#include "FuzzSupport.h"

#include "promotion/ValueJSON.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    const engine::ValueMap map = SDKOrv::getValueMapFromString(text);
    const std::string mapText = SDKOrv::getStringFromValueMap(map);
    FUZZ_CHECK(!mapText.empty() && mapText.front() == '{');
    FUZZ_CHECK(SDKOrv::getValueMapFromString(mapText) == map);

    const engine::ValueVector vector = SDKOrv::getValueVectorFromString(text);
    const std::string vectorText = SDKOrv::getStringFromValueVector(vector);
    FUZZ_CHECK(!vectorText.empty() && vectorText.front() == '[');
    FUZZ_CHECK(SDKOrv::getValueVectorFromString(vectorText) == vector);
    return 0;
}
