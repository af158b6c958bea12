/*
 * Reads members of a service record leniently: each reader looks a name up in a JSON object,
 * converts what it finds and writes the output only on success. BaseItem relies on that by passing
 * its own fields as outputs and ignoring the results, so a partial record changes just the members
 * it carries.
 */
#include "promotion/BaseItem.h"

#include "promotion/JSONFieldConstant.h"

#include <rapidjson/document.h>

#include <cerrno>
#include <cstdint>
#include <cmath>
#include <cstdlib>

namespace SDKOrv
{

namespace json_detail
{

bool readInt64(const rapidjson::Value& object, const char* name, int64_t& out)
{
    if (!object.IsObject())
        return false;
    const auto found = object.FindMember(name);
    if (found == object.MemberEnd())
        return false;
    const rapidjson::Value& v = found->value;
    // Integers are tested before doubles because a double holds only 53 bits exactly, which would
    // round a large id.
    if (v.IsInt64())
    {
        out = v.GetInt64();
        return true;
    }
    if (v.IsDouble())
    {
        const double d = v.GetDouble();
        // Inside the range where the conversion is defined.
        if (std::isfinite(d) && d > -9.2e18 && d < 9.2e18)
        {
            // The cast cuts toward zero: 12.9 gives 12 and -12.9 gives -12.
            out = static_cast<int64_t>(d);
            return true;
        }
        return false;
    }
    if (v.IsString())
    {
        const char* text = v.GetString();
        char* end = nullptr;
        errno = 0;
        const long long parsed = std::strtoll(text, &end, 10);
        // The whole text must be one number in range: "42" passes, "42x" stops at the x, and an
        // empty text leaves end at the start. strtoll reports overflow only through errno and
        // never clears it, hence the reset before the call.
        if (end != text && *end == '\0' && errno == 0)
        {
            out = parsed;
            return true;
        }
    }
    return false;
}

bool readInt32(const rapidjson::Value& object, const char* name, int32_t& out)
{
    // Read into a local first, so that 3000000000, which fits 64 bits but not 32, is refused with
    // the output untouched.
    int64_t wide = 0;
    if (!readInt64(object, name, wide) || wide < INT32_MIN || wide > INT32_MAX)
        return false;
    out = static_cast<int32_t>(wide);
    return true;
}

bool readText(const rapidjson::Value& object, const char* name, std::string& out)
{
    if (!object.IsObject())
        return false;
    const auto found = object.FindMember(name);
    if (found == object.MemberEnd() || !found->value.IsString())
        return false;
    out.assign(found->value.GetString(), found->value.GetStringLength());
    return true;
}

} // namespace json_detail

void BaseItem::updateInfoByValue(const rapidjson::Value& json)
{
    json_detail::readInt64(json, JSONFieldConstant::ID, id);
    json_detail::readInt64(json, JSONFieldConstant::TS_CREATED, timestampOfCreated);
    json_detail::readInt64(json, JSONFieldConstant::TS_LAST_MODIFIED, timestampOfLastModified);
}

void BaseItem::copy(const BaseItem& other)
{
    id = other.id;
    timestampOfCreated = other.timestampOfCreated;
    timestampOfLastModified = other.timestampOfLastModified;
}

} // namespace SDKOrv
