/*
 * Ties a response to its request by one reference, taken in the constructor and given back in the
 * destructor; a null request is allowed.
 */
#include "engine/network/HttpResponse.h"

#include "engine/network/HttpRequest.h"

namespace engine
{

HttpResponse* HttpResponse::create(HttpRequest* request)
{
    auto* response = new HttpResponse(request);
    response->autorelease();
    return response;
}

HttpResponse::HttpResponse(HttpRequest* request) : request_(request)
{
    if (request_ != nullptr)
        request_->retain();
}

HttpResponse::~HttpResponse()
{
    if (request_ != nullptr)
        request_->release();
}

} // namespace engine
