#pragma once
// The promotion service client: turns a call into an HTTP request, sends the requests one at a
// time from its own queue, keeps the service's session cookie and decodes the JSON reply envelope
// ({"core_result_code": int, "bean": payload, ...}).
//
// Requests: the body (POST) or query (GET) gets "gameToken=<token>" (when asked for and the token
// is not empty) and "platform=<id>", joined with "&" (a GET query starts with "?"); nothing is
// escaped. Once the session is known every request carries exactly one header line,
// "Cookie:<session>". The session is the first "JSESSIONID" piece of a "Set-Cookie" line of the
// first 200 reply that has one; it is never replaced.
//
// Replies: exactly one request is in flight; its reply sends the next one and then calls back:
//  - a 200 reply: onSuccess(result code, payload, reply text); the code is 0 when missing (or the
//    reply is not a JSON object), read like the client's ids (a decimal text counts) when it is a
//    32-bit integer, and BAD_RESULT_CODE otherwise; the payload is null when missing;
//  - a failed transfer (no reply, time-out, refused, a body over MAX_REPLY_BYTES): onFail(message);
//  - a reply with another status: onFailOther(message).
// The single-callback forms map these to callback(code, code == 0, payload, text),
// callback(-100, false, null, message) and callback(-101, false, null, message). An empty callback
// drops its reply; an exception thrown by a callback ends the handling silently. The payload is
// valid only during the call.
//
// A singleton created on first use and never destroyed. Main thread only (replies arrive there).

#include "engine/base/Ref.h"
#include "promotion/PromotionSettings.h"

#include <rapidjson/fwd.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <string>

namespace engine
{
class HttpRequest;
class HttpResponse;
} // namespace engine

namespace SDKOrv
{

class NetworkManager
{
  public:
    using SuccessCallback = std::function<void(int resultCode, rapidjson::Value& payload, const std::string& text)>;
    using FailCallback = std::function<void(const std::string& message)>;
    using Callback = std::function<void(int resultCode, bool ok, rapidjson::Value& payload, const std::string& text)>;

    static constexpr int FAIL_CODE = -100;       // the single-callback form's code for onFail
    static constexpr int FAIL_OTHER_CODE = -101; // and for onFailOther
    // The result code handed on for a "core_result_code" that is present but not a whole 32-bit
    // number (a text that is no decimal, 7.5, 2^40, true, null): never success.
    static constexpr int BAD_RESULT_CODE = -102;
    // The largest service reply taken. A games list item is about 370 bytes, so this holds some
    // 700 games, ten times a large maker's catalogue, while a reply or catalogue file of this size
    // decodes in about a frame (8 MB took half a second). Larger replies fail as too large (onFail).
    static constexpr size_t MAX_REPLY_BYTES = 256u * 1024u;

    static NetworkManager* getInstance();

    // POST `body` (extended in place with the common parameters) to `url`. `timeout` has no
    // effect: the engine's HTTP client's own time-outs apply.
    void post(const std::string& url, std::string& body, SuccessCallback onSuccess, FailCallback onFail,
              FailCallback onFailOther, float timeout, bool withToken);
    void post(const std::string& url, std::string& body, Callback callback, float timeout, bool withToken);
    // GET `url` + `query` (empty, or starting with "?"), the query extended in place.
    void get(const std::string& url, std::string& query, SuccessCallback onSuccess, FailCallback onFail,
             FailCallback onFailOther, float timeout, bool withToken);
    void get(const std::string& url, std::string& query, Callback callback, float timeout, bool withToken);

    // POST base + "/pub/games_cross_promotion_of_game". Only `callback` is used.
    void getGamesOfCrossPromotion(Callback callback, FailCallback onFail, FailCallback onFailOther);
    // POST base + "/pub/cross_promotion_tracking_click" with campaignId and toGameId.
    void trackingClickCrossPromotion(int campaignId, int toGameId, Callback callback);

    // Sends the front of the queue unless it is already in flight (the queue drives itself).
    void sendRequestInQueue();
    // The reply side: the front request's reply (null: no response at all).
    void onHttpRequestCompleted(engine::HttpResponse* response, const SuccessCallback& onSuccess,
                                const FailCallback& onFail, const FailCallback& onFailOther);
    // Takes the session cookie from the reply's headers when there is one.
    void getSession(engine::HttpResponse* response);

    // The service root (default SERVICE_BASE_URL; the desktop's --service-url sets another).
    void setServiceBaseUrl(std::string url)
    {
        baseUrl_ = std::move(url);
    }
    const std::string& getServiceBaseUrl() const
    {
        return baseUrl_;
    }
    const std::string& getSessionText() const
    {
        return session_;
    }
    // Requests waiting or in flight.
    size_t getQueueSize() const
    {
        return queue_.size();
    }

    // For tests only: back to the state of a new process (no session, empty queue, default URL).
    static void resetForTests();

  private:
    NetworkManager() = default;
    engine::HttpRequest* makeRequest(const std::string& url, const std::string& body, bool post,
                                     SuccessCallback onSuccess, FailCallback onFail, FailCallback onFailOther);
    void enqueue(engine::HttpRequest* request);
    static SuccessCallback successOf(const Callback& callback);
    static FailCallback failureOf(const Callback& callback, int code);

    std::string baseUrl_ = SERVICE_BASE_URL;
    std::string session_;
    std::deque<engine::RefPtr<engine::HttpRequest>> queue_; // front: in flight once frontSent_
    bool frontSent_ = false;
};

} // namespace SDKOrv
