/*
 * Reads single members out of a service reply, giving a neutral value when one is missing or of
 * another type.
 */
#include "promotion/Helper4ParseJSON.h"

#include "promotion/JSONFieldConstant.h"

#include <rapidjson/document.h>

namespace SDKOrv
{

namespace
{

const rapidjson::Value& memberOrNull(const rapidjson::Value& reply, const char* name)
{
    // Static because it is returned by reference and must outlive the call. Results otherwise
    // point into the reply, which has to stay alive while they are used.
    static const rapidjson::Value null;
    if (!reply.IsObject())
        return null;
    const auto found = reply.FindMember(name);
    return found != reply.MemberEnd() ? found->value : null;
}

} // namespace

unsigned Helper4ParseJSON::getListSize(const rapidjson::Value& reply)
{
    const rapidjson::Value& size = memberOrNull(reply, JSONFieldConstant::LIST_SIZE);
    // A negative number, a fraction or a text gives 0.
    return size.IsUint() ? size.GetUint() : 0u;
}

const rapidjson::Value& Helper4ParseJSON::getMember(const rapidjson::Value& reply)
{
    return memberOrNull(reply, JSONFieldConstant::MEMBER);
}

std::string Helper4ParseJSON::getBeanType(const rapidjson::Value& reply)
{
    const rapidjson::Value& type = memberOrNull(reply, JSONFieldConstant::BEAN_TYPE);
    // The explicit length keeps any zero characters inside the text.
    return type.IsString() ? std::string(type.GetString(), type.GetStringLength()) : std::string();
}

const rapidjson::Value& Helper4ParseJSON::getBeanData(const rapidjson::Value& reply)
{
    return memberOrNull(reply, JSONFieldConstant::BEAN);
}

} // namespace SDKOrv
