#pragma once
// The engine's HTTP client over libcurl: GET and POST, transfers on a worker thread, replies on
// the main thread.
//
// Replies: every request sent gets exactly one reply (its response callback, preceded by the
// finished-request observer), whatever happens to it: a name that does not resolve, a refused
// connection, a time-out, the size cap, a refused request. Replies go through the scheduler's
// main-thread queue, so they run at the start of a frame, in the order the transfers ended; a
// request refused at send() ends at once and its reply comes on the next frame, never inside
// send(). The only exceptions: no reply runs once the director is ending or after it has been
// reset (the requests of that time are dropped and their transfers aborted), and none after
// cancelAll() or stopWorker() for the requests then unanswered.
//
// Safety against a hostile or broken server:
//  - only http:// and https:// URLs are fetched; anything else fails at send();
//  - redirects: followed, at most MAX_REDIRECTS of them, and only to http or https (a Location of
//    file://, ftp:// or any other scheme ends the transfer with an error). The response describes
//    the final reply, so its status is that reply's (a 302 reaches the caller only from a reply
//    without a Location to follow). A POST redirected by 301, 302 or 303 is sent again as a GET,
//    as browsers do;
//  - the body is capped at MAX_BODY_BYTES (or the request's own smaller cap) and the header text
//    at MAX_HEADER_BYTES: a reply that declares or sends more fails;
//  - a connect time-out and a total time-out per transfer (setTimeouts);
//  - a header line holding CR, LF or a zero byte fails the request at send(), so no text from a
//    server (a cookie) can add header lines of its own.
// TLS peers are verified against the system's certificate store (libcurl's default).
//
// Ownership: send() retains the request until its reply has run (or it has been dropped); the
// worker thread gets a plain copy of the URL, body and headers and never touches a reference
// count, so requests and responses are made and released on the main thread only.
//
// Threading: main thread only. The worker starts with the first request and stops at process
// exit (or stopWorker()), aborting whatever is still running, without waiting for time-outs.

#include "engine/base/Ref.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace engine
{

class HttpRequest;
class HttpResponse;
class Scheduler;

namespace http_detail
{
class Worker;
struct Result;
} // namespace http_detail

class HttpClient
{
  public:
    static constexpr size_t MAX_BODY_BYTES = 8u * 1024u * 1024u;
    static constexpr size_t MAX_HEADER_BYTES = 256u * 1024u;
    static constexpr long MAX_REDIRECTS = 5;
    static constexpr long DEFAULT_CONNECT_TIMEOUT_MS = 10000;
    static constexpr long DEFAULT_TOTAL_TIMEOUT_MS = 30000;

    static HttpClient* getInstance();

    // Starts the request (retained until its reply). A null request is ignored (one log line).
    void send(HttpRequest* request);

    // Time-outs of the requests sent from now on, in milliseconds (values below 1 are taken as 1).
    // The total time-out covers the whole exchange, redirects included.
    void setTimeouts(long connectMs, long totalMs);
    long getConnectTimeoutMs() const
    {
        return connectTimeoutMs_;
    }
    long getTotalTimeoutMs() const
    {
        return totalTimeoutMs_;
    }

    // Requests sent whose reply has not run yet (0 when idle; requests dropped by a director
    // reset no longer count).
    size_t getInFlightCount();
    bool isInFlight(const HttpRequest* request);

    // Called on the main thread for every reply, just before the request's own callback (a trace
    // records each finished request this way). One observer at a time; empty removes it.
    using FinishedObserver = std::function<void(HttpRequest*, HttpResponse*)>;
    void setFinishedObserver(FinishedObserver observer)
    {
        observer_ = std::move(observer);
    }

    // Drops every request not answered yet: their transfers are aborted and no reply runs.
    void cancelAll();
    // cancelAll(), then stops and joins the worker thread. A later send() starts a new one.
    void stopWorker();

    ~HttpClient();

  private:
    HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Fails `id` without a transfer: its reply comes through the main-thread queue.
    void refuse(uint64_t id, const char* why);
    // Any thread: hands a finished job to the main thread.
    void post(uint64_t id, http_detail::Result result);
    // Main thread: runs the reply of `id`, if it is still wanted.
    void deliver(uint64_t id, http_detail::Result& result);
    // Notices a director reset since the last look and drops what was sent before it.
    void checkDirectorReset();

    Scheduler* scheduler_ = nullptr; // the director's, never destroyed
    std::unique_ptr<http_detail::Worker> worker_;
    std::map<uint64_t, RefPtr<HttpRequest>> pending_; // by id, in order of sending
    uint64_t nextId_ = 1;
    bool markerPlaced_ = false;
    long connectTimeoutMs_ = DEFAULT_CONNECT_TIMEOUT_MS;
    long totalTimeoutMs_ = DEFAULT_TOTAL_TIMEOUT_MS;
    FinishedObserver observer_;
};

} // namespace engine
