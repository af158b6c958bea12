#pragma once
// One HTTP request for HttpClient: method, URL, body bytes, extra header lines, a tag and the reply
// handler. Reference counted; main thread only (the client's worker thread never sees this object,
// only a plain copy of what it needs, so no reference is ever taken or given up off the main
// thread).

#include "engine/base/Ref.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace engine
{

class HttpClient;
class HttpResponse;

class HttpRequest : public Ref
{
  public:
    enum class Type
    {
        GET = 0,
        POST = 1,
    };
    // Runs on the main thread with the client and the response (valid during the call; retain to
    // keep it).
    using ResponseCallback = std::function<void(HttpClient*, HttpResponse*)>;

    // A GET request with no URL, already in the autorelease pool.
    static HttpRequest* create();

    void setRequestType(Type type)
    {
        type_ = type;
    }
    Type getRequestType() const
    {
        return type_;
    }
    // "GET" or "POST".
    const char* getRequestTypeName() const;

    // The whole URL (only http:// and https:// are ever fetched).
    void setUrl(std::string url)
    {
        url_ = std::move(url);
    }
    const std::string& getUrl() const
    {
        return url_;
    }

    // The body of a POST (any bytes, copied). Ignored for GET.
    void setRequestData(const char* data, size_t size);
    const std::vector<char>& getRequestData() const
    {
        return data_;
    }

    // Extra header lines, each "Name: value" as sent. A line holding CR, LF or a zero byte makes
    // the client refuse the whole request (it fails without any transfer).
    void setHeaders(std::vector<std::string> headers)
    {
        headers_ = std::move(headers);
    }
    const std::vector<std::string>& getHeaders() const
    {
        return headers_;
    }

    // The largest reply body taken for this request; a reply that declares or sends more fails as
    // too large. 0 (the default), or anything above HttpClient::MAX_BODY_BYTES, means that cap.
    void setMaxResponseBytes(size_t bytes)
    {
        maxResponseBytes_ = bytes;
    }
    size_t getMaxResponseBytes() const
    {
        return maxResponseBytes_;
    }

    // Free text for the caller (not sent).
    void setTag(std::string tag)
    {
        tag_ = std::move(tag);
    }
    const std::string& getTag() const
    {
        return tag_;
    }

    // Empty: the reply is dropped (the finished-request observer still sees it).
    void setResponseCallback(ResponseCallback callback)
    {
        callback_ = std::move(callback);
    }
    const ResponseCallback& getResponseCallback() const
    {
        return callback_;
    }

  protected:
    HttpRequest() = default;

  private:
    Type type_ = Type::GET;
    std::string url_;
    std::vector<char> data_;
    std::vector<std::string> headers_;
    std::string tag_;
    size_t maxResponseBytes_ = 0;
    ResponseCallback callback_;
};

} // namespace engine
