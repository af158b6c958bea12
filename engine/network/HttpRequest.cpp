/*
 * Creates requests owned by the autorelease pool and copies body bytes in; a null pointer or a
 * zero size empties the body instead.
 */
#include "engine/network/HttpRequest.h"

namespace engine
{

HttpRequest* HttpRequest::create()
{
    auto* request = new HttpRequest();
    request->autorelease();
    return request;
}

const char* HttpRequest::getRequestTypeName() const
{
    return type_ == Type::POST ? "POST" : "GET";
}

void HttpRequest::setRequestData(const char* data, size_t size)
{
    if (data == nullptr || size == 0)
        data_.clear();
    else
        data_.assign(data, data + size);
}

} // namespace engine
