#pragma once
// The common part of the promotion service's records: an id and two times (seconds or
// milliseconds, as the service counts them; only compared for equality). Plain data; any thread.

#include <rapidjson/fwd.h>

#include <cstdint>
#include <string>

namespace SDKOrv
{

class BaseItem
{
  public:
    virtual ~BaseItem() = default;

    // Sets each field whose member is present: "id", "ts_created", "ts_last_modified" as 64-bit
    // integers. A member of another type is taken when it reads as one (a decimal text, a number
    // with a fraction, truncated); otherwise the field keeps its value.
    virtual void updateInfoByValue(const rapidjson::Value& json);
    // Copies the three fields above only.
    virtual void copy(const BaseItem& other);

    int64_t id = 0;                      // names the game in the rotation, icon files and reports
    int64_t timestampOfCreated = 0;      // kept, not used
    int64_t timestampOfLastModified = 0; // a change makes the icon download again
};

namespace json_detail
{
// `object[name]` read as a 64-bit integer into `out` (see BaseItem::updateInfoByValue); false and
// `out` unchanged when missing or unreadable.
bool readInt64(const rapidjson::Value& object, const char* name, int64_t& out);
// The same for a 32-bit integer: false and `out` unchanged also when the value lies outside 32 bits.
bool readInt32(const rapidjson::Value& object, const char* name, int32_t& out);
// `object[name]` as text into `out`; false and `out` unchanged when missing or not text.
bool readText(const rapidjson::Value& object, const char* name, std::string& out);
} // namespace json_detail

} // namespace SDKOrv
