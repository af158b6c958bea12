/*
 * Sends web requests through a background worker and hands each reply back on the main thread.
 * send keeps the request in pending_ under a fresh id and gives the worker a job holding only
 * copied values; the outcome travels through post and the scheduler to deliver, which finds the
 * request again by that id and runs the observer, then the callback. pending_ decides who is still
 * answered: once an entry is gone, a result arriving later for its id is ignored. Sending,
 * querying and delivering first check for a director reset, which empties pending_.
 */
#include "engine/network/HttpClient.h"

#include "engine/base/Log.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "engine/network/HttpWorker.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Scheduler.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <string_view>
#include <utility>

namespace engine
{

namespace
{

constexpr const char* TAG = "HTTP";
// A do-nothing timer whose disappearance tells that the director was reset (a reset drops every
// scheduled call): the requests sent before it must never be answered.
constexpr const char* RESET_MARKER_KEY = "engine.HttpClient.resetMarker";
constexpr float RESET_MARKER_INTERVAL = 3600.0f;

bool isWebUrl(std::string_view url)
{
    auto startsWithNoCase = [url](std::string_view prefix) {
        if (url.size() < prefix.size())
            return false;
        for (size_t i = 0; i < prefix.size(); ++i)
        {
            char c = url[i];
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            if (c != prefix[i])
                return false;
        }
        return true;
    };
    return startsWithNoCase("http://") || startsWithNoCase("https://");
}

bool isSafeHeaderLine(const std::string& line)
{
    // The explicit length 3 keeps the zero byte in the set; built from the bare literal, the view
    // would end before it and search for CR and LF only.
    return line.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

} // namespace

HttpClient* HttpClient::getInstance()
{
    // A static object, not a leaked one: its destructor stops the worker thread at exit.
    static HttpClient instance;
    return &instance;
}

HttpClient::HttpClient() : scheduler_(Director::getInstance()->getScheduler())
{
}

HttpClient::~HttpClient()
{
    // The worker goes before the rest because its callback captures this and posts through the
    // scheduler.
    if (worker_)
        worker_->stop();
    worker_.reset();
    // The remaining requests are released here without a reply (process exit).
    pending_.clear();
}

void HttpClient::setTimeouts(long connectMs, long totalMs)
{
    // Zero and negative values become 1 ms: (0, 5000) gives 1 and 5000. Each job copies both
    // limits in send, so a change affects later requests only.
    connectTimeoutMs_ = std::max(1L, connectMs);
    totalTimeoutMs_ = std::max(1L, totalMs);
}

size_t HttpClient::getInFlightCount()
{
    // Checked first so that requests from before a reset are not counted. A request whose callback
    // is running is no longer counted either, as deliver has already taken it out.
    checkDirectorReset();
    return pending_.size();
}

bool HttpClient::isInFlight(const HttpRequest* request)
{
    checkDirectorReset();
    return std::any_of(pending_.begin(), pending_.end(),
                       [request](const auto& entry) { return entry.second.get() == request; });
}

void HttpClient::checkDirectorReset()
{
    if (scheduler_->isScheduled(RESET_MARKER_KEY, nullptr))
        return;
    // A missing marker means a reset only if one was placed before; on the very first call there
    // is nothing to cancel.
    if (markerPlaced_)
        cancelAll();
    scheduler_->schedule([](float) {}, nullptr, RESET_MARKER_INTERVAL, Scheduler::FOREVER, 0.0f, RESET_MARKER_KEY);
    markerPlaced_ = true;
}

void HttpClient::send(HttpRequest* request)
{
    if (request == nullptr)
    {
        ENGINE_LOG_ERROR(TAG, "send: null request");
        return;
    }
    // Must come before the new entry is added, or a reset noticed here would drop this request
    // with the old ones.
    checkDirectorReset();
    const uint64_t id = nextId_++;
    pending_.emplace(id, RefPtr<HttpRequest>(request));

    if (!isWebUrl(request->getUrl()))
    {
        // The request is already in pending_, so a refusal reaches its callback by the same route
        // as a fetched reply.
        refuse(id, "only http and https URLs are fetched");
        return;
    }
    const std::vector<std::string>& headers = request->getHeaders();
    if (!std::all_of(headers.begin(), headers.end(), isSafeHeaderLine))
    {
        refuse(id, "header line with CR, LF or a zero byte refused");
        return;
    }

    http_detail::Job job;
    job.id = id;
    job.post = request->getRequestType() == HttpRequest::Type::POST;
    job.url = request->getUrl();
    if (job.post)
        job.body = request->getRequestData();
    job.headers = headers;
    job.connectTimeoutMs = connectTimeoutMs_;
    job.totalTimeoutMs = totalTimeoutMs_;
    // Created by the first request that passes the checks, and again by the next one after
    // stopWorker.
    if (!worker_)
        worker_ = std::make_unique<http_detail::Worker>(
            [this](uint64_t finishedId, http_detail::Result result) { post(finishedId, std::move(result)); });
    worker_->submit(std::move(job));
}

void HttpClient::refuse(uint64_t id, const char* why)
{
    http_detail::Result result;
    result.error = why;
    post(id, std::move(result));
}

void HttpClient::post(uint64_t id, http_detail::Result result)
{
    // Only plain data crosses to the main thread; the request stays in pending_.
    auto shared = std::make_shared<http_detail::Result>(std::move(result));
    // Copies of the lambda share one result, and deliver can move the strings out of it through
    // the pointer.
    scheduler_->performFunctionInMainThread([this, id, shared] { deliver(id, *shared); });
}

void HttpClient::deliver(uint64_t id, http_detail::Result& result)
{
    checkDirectorReset();
    if (Director::getInstance()->isEnding())
    {
        cancelAll();
        return;
    }
    const auto found = pending_.find(id);
    if (found == pending_.end())
        return; // dropped by cancelAll
    // Taken out before any handler runs: a handler may send or cancel and so change pending_,
    // while this local reference keeps the request alive.
    RefPtr<HttpRequest> request = std::move(found->second);
    pending_.erase(found);

    RefPtr<HttpResponse> response(HttpResponse::create(request.get()));
    response->setSucceed(result.succeed);
    response->setResponseCode(result.status);
    response->setResponseData(std::move(result.body));
    response->setResponseHeader(std::move(result.header));
    response->setErrorBuffer(std::move(result.error));

    // No exception may cross into the frame loop.
    try
    {
        // The observer sees the reply before the callback does; if it throws, the callback is not
        // run.
        if (observer_)
        {
            const FinishedObserver observer = observer_; // may replace itself
            observer(request.get(), response.get());
        }
        const HttpRequest::ResponseCallback callback = request->getResponseCallback();
        if (callback)
            callback(this, response.get());
    }
    catch (const std::exception& e)
    {
        ENGINE_LOG_ERROR(TAG, "reply handler of %s failed: %s", request->getUrl().c_str(), e.what());
    }
    catch (...)
    {
        ENGINE_LOG_ERROR(TAG, "reply handler of %s failed", request->getUrl().c_str());
    }
}

void HttpClient::cancelAll()
{
    if (worker_)
        worker_->cancelAll();
    // Released here, on the main thread; their queued replies find nothing and drop out.
    std::map<uint64_t, RefPtr<HttpRequest>> dropped;
    // After the swap pending_ is already empty when the requests are released, so code run by
    // their destruction cannot meet a half-cleared map.
    dropped.swap(pending_);
}

void HttpClient::stopWorker()
{
    cancelAll();
    if (worker_)
        worker_->stop();
    worker_.reset();
}

} // namespace engine
