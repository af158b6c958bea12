#pragma once
// The answer HttpClient hands to a request's reply handler: whether the transfer completed, the
// HTTP status, the body bytes, the raw header text and an error text. Reference counted; made and
// released on the main thread only.
//
// Success means the exchange completed at the HTTP level, whatever the status: a 500 reply is a
// success with status 500. A refused request (a scheme other than http/https, a header line with
// CR or LF), a name that does not resolve, a refused connection, a time-out, a body over the size
// cap or a redirect that is not followed all fail, with status 0 when no HTTP reply was read (or
// the status of the reply that was being read), and a short error text.

#include "engine/base/Ref.h"

#include <string>
#include <vector>

namespace engine
{

class HttpRequest;

class HttpResponse : public Ref
{
  public:
    // A response to `request` (retained by the response), not yet succeeded, in the pool.
    static HttpResponse* create(HttpRequest* request);
    ~HttpResponse() override;

    HttpRequest* getHttpRequest() const
    {
        return request_;
    }
    bool isSucceed() const
    {
        return succeed_;
    }
    // The status of the final reply (after redirects); 0 when no reply was read.
    long getResponseCode() const
    {
        return responseCode_;
    }
    // The body of the final reply, at most HttpClient::MAX_BODY_BYTES.
    const std::vector<char>& getResponseData() const
    {
        return data_;
    }
    // The header lines of the final reply as received (status line first, each line ending in
    // CR LF, the blank line last).
    const std::vector<char>& getResponseHeader() const
    {
        return header_;
    }
    // Why the request failed ("" on success).
    const std::string& getErrorBuffer() const
    {
        return error_;
    }

    // Filled in by the client.
    void setSucceed(bool succeed)
    {
        succeed_ = succeed;
    }
    void setResponseCode(long code)
    {
        responseCode_ = code;
    }
    void setResponseData(std::vector<char> data)
    {
        data_ = std::move(data);
    }
    void setResponseHeader(std::vector<char> header)
    {
        header_ = std::move(header);
    }
    void setErrorBuffer(std::string error)
    {
        error_ = std::move(error);
    }

  private:
    explicit HttpResponse(HttpRequest* request);

    HttpRequest* request_ = nullptr; // retained
    bool succeed_ = false;
    long responseCode_ = 0;
    std::vector<char> data_;
    std::vector<char> header_;
    std::string error_;
};

} // namespace engine
