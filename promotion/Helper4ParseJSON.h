#pragma once
// Small accessors for the promotion service's reply envelope and payloads. A reply that is not an
// object, or lacks the member, gives the stated default. Any thread.

#include <rapidjson/fwd.h>

#include <string>

namespace SDKOrv
{

class Helper4ParseJSON
{
  public:
    // Member "list_size" as an unsigned integer; 0 when missing or not one.
    static unsigned getListSize(const rapidjson::Value& reply);
    // Member "member" (a reference into `reply`), or a null value.
    static const rapidjson::Value& getMember(const rapidjson::Value& reply);
    // Member "bean_type" as text; "" when missing or not text.
    static std::string getBeanType(const rapidjson::Value& reply);
    // Member "bean" (a reference into `reply`), or a null value.
    static const rapidjson::Value& getBeanData(const rapidjson::Value& reply);
};

} // namespace SDKOrv
