/*
 * Runs HTTP jobs side by side on one background thread that drives a libcurl multi handle. Callers
 * leave jobs and cancellations in lists guarded by a mutex and wake the thread, which takes the
 * lists over, drops and starts transfers, lets libcurl move bytes and then sleeps until a socket,
 * a timer or a wakeup needs it. Received bytes gather in a per-transfer object, which becomes a
 * result for the finished function when the transfer ends. Shutdown has a fixed order: set the
 * flag, wake, join, and only then free the multi handle.
 */
#include "engine/network/HttpWorker.h"

#include "engine/network/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <thread>
#include <cstring>
#include <string_view>
#include <utility>

namespace engine::http_detail
{

namespace
{

constexpr const char* USER_AGENT = "Tilvane";
// Idle waits are cut short by curl_multi_wakeup; transfers use curl's own, shorter timers.
constexpr int IDLE_POLL_MS = 60000;

CURLM* asMulti(void* multi)
{
    return static_cast<CURLM*>(multi);
}

} // namespace

struct Worker::Impl
{
    struct Transfer;
    explicit Impl(Finished finishedFunction) : finished(std::move(finishedFunction))
    {
    }
    void run();
    void startTransfer(Job job);
    void finishTransfer(Transfer* transfer, int curlCode);
    void dropTransfer(uint64_t id);
    void dropAllTransfers();

    Finished finished;
    void* multi = nullptr; // CURLM*, touched by the worker thread only (curl_multi_wakeup aside)

    std::mutex mutex; // guards what follows, up to thread
    std::vector<Job> incoming;
    std::vector<uint64_t> cancelled;
    bool cancelAll = false;
    bool stopping = false;
    std::thread thread;

    // Worker thread only.
    std::vector<Transfer*> transfers; // owned
};

// Allocated on the heap and held by pointer because libcurl keeps raw addresses into it (private
// pointer, callback data, error buffer, header list, POST body), so it must not move or die before
// its easy handle.
struct Worker::Impl::Transfer
{
    Job job;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::vector<char> body;
    std::vector<char> header;
    bool bodyTooLarge = false;
    bool headerTooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer()
    {
        // The easy handle goes first: it still refers to the header list and the error buffer.
        if (easy != nullptr)
            curl_easy_cleanup(easy);
        if (headerList != nullptr)
            curl_slist_free_all(headerList);
    }

    // Called by libcurl inside curl_multi_perform, so on the worker thread and without a lock.
    // Returning a number other than the bytes offered makes libcurl end the transfer. With 8388600
    // bytes stored, a chunk of 8 just fits the cap of 8388608 and a chunk of 9 is refused whole.
    static size_t onBody(char* data, size_t size, size_t count, void* user)
    {
        auto* self = static_cast<Transfer*>(user);
        const size_t bytes = size * count;
        // Checked here as well as by CURLOPT_MAXFILESIZE: a chunked reply declares no length.
        if (self->body.size() + bytes > HttpClient::MAX_BODY_BYTES)
        {
            self->bodyTooLarge = true;
            return 0; // aborts the transfer
        }
        self->body.insert(self->body.end(), data, data + bytes);
        return bytes;
    }

    static size_t onHeader(char* data, size_t size, size_t count, void* user)
    {
        auto* self = static_cast<Transfer*>(user);
        const size_t bytes = size * count;
        // Each reply of a redirect chain (and a "100 Continue") starts with its status line: keep
        // the final reply's lines only.
        if (std::string_view(data, bytes).starts_with("HTTP/"))
            self->header.clear();
        if (self->header.size() + bytes > HttpClient::MAX_HEADER_BYTES)
        {
            self->headerTooLarge = true;
            return 0;
        }
        self->header.insert(self->header.end(), data, data + bytes);
        return bytes;
    }
};

Worker::Worker(Finished finished) : impl_(std::make_unique<Impl>(std::move(finished)))
{
    // Once per process, on the main thread, before any transfer (not thread-safe in older libcurl).
    static const bool globalReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!globalReady)
        return;
    impl_->multi = curl_multi_init();
    if (impl_->multi == nullptr)
        return;
    // Started last, since run() reads the multi handle without a lock. The raw pointer stays valid
    // because the destructor joins the thread through stop() before impl_ is released.
    impl_->thread = std::thread([impl = impl_.get()] { impl->run(); });
}

Worker::~Worker()
{
    stop();
}

bool Worker::ok() const
{
    return impl_->multi != nullptr;
}

void Worker::submit(Job job)
{
    if (impl_->multi == nullptr)
    {
        Result result;
        result.error = "the HTTP transfer library could not be set up";
        // Runs on the calling thread, before submit() returns.
        impl_->finished(job.id, std::move(result));
        return;
    }
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        if (impl_->stopping)
            return;
        impl_->incoming.push_back(std::move(job));
    }
    curl_multi_wakeup(asMulti(impl_->multi));
}

void Worker::cancel(uint64_t id)
{
    if (impl_->multi == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        std::vector<Job>& incoming = impl_->incoming;
        // A job still waiting here has no transfer yet, so removing it is enough and the worker
        // need not be woken.
        const auto queued = std::find_if(incoming.begin(), incoming.end(), [id](const Job& j) { return j.id == id; });
        if (queued != incoming.end())
        {
            incoming.erase(queued);
            return;
        }
        impl_->cancelled.push_back(id);
    }
    curl_multi_wakeup(asMulti(impl_->multi));
}

void Worker::cancelAll()
{
    if (impl_->multi == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        // Earlier jobs and single cancellations are covered by the flag. A job submitted after
        // this lock is released lands in the emptied list and survives.
        impl_->incoming.clear();
        impl_->cancelled.clear();
        impl_->cancelAll = true;
    }
    curl_multi_wakeup(asMulti(impl_->multi));
}

void Worker::stop()
{
    if (impl_->multi == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->stopping = true;
    }
    curl_multi_wakeup(asMulti(impl_->multi));
    // The join must come before the cleanup: run() uses the multi handle until its last step,
    // where it detaches the remaining easy handles.
    if (impl_->thread.joinable())
        impl_->thread.join();
    curl_multi_cleanup(asMulti(impl_->multi));
    // Marks the worker as stopped, which makes a second stop() return at once and ok() false.
    impl_->multi = nullptr;
}

void Worker::Impl::run()
{
    CURLM* multiHandle = asMulti(multi);
    for (;;)
    {
        std::vector<Job> jobs;
        std::vector<uint64_t> dropped;
        bool dropAll = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (stopping)
                break;
            // Swapping keeps the lock short, so callers never wait for libcurl work.
            jobs.swap(incoming);
            dropped.swap(cancelled);
            dropAll = std::exchange(cancelAll, false);
        }
        // Drops come before starts: after cancelAll() and then submit(), one round can carry both,
        // and the new job must not be swept away with the old ones.
        if (dropAll)
            dropAllTransfers();
        for (uint64_t id : dropped)
            dropTransfer(id);
        for (Job& job : jobs)
            startTransfer(std::move(job));

        int running = 0;
        curl_multi_perform(multiHandle, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multiHandle, &left))
        {
            if (message->msg != CURLMSG_DONE)
                continue;
            Transfer* transfer = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&transfer));
            // The result code is passed by value because the message is no longer valid once
            // finishTransfer() removes the handle.
            if (transfer != nullptr)
                finishTransfer(transfer, message->data.result);
        }
        // A wakeup sent while the thread was busy above is not lost: libcurl makes the next poll
        // return immediately.
        curl_multi_poll(multiHandle, nullptr, 0, IDLE_POLL_MS, nullptr);
    }
    dropAllTransfers();
}

void Worker::Impl::startTransfer(Job job)
{
    auto* transfer = new Transfer();
    transfer->job = std::move(job);
    CURL* easy = curl_easy_init();
    if (easy == nullptr)
    {
        Result result;
        result.error = "the HTTP transfer could not be set up";
        const uint64_t id = transfer->job.id;
        delete transfer;
        finished(id, std::move(result));
        return;
    }
    transfer->easy = easy;
    const Job& j = transfer->job;
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer);
    curl_easy_setopt(easy, CURLOPT_URL, j.url.c_str());
    // Only the web: no file://, ftp:// or anything else, neither asked for nor reached by a
    // redirect (a hostile server's Location: file:///... ends the transfer with an error).
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, HttpClient::MAX_REDIRECTS);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L); // no SIGALRM in a threaded process
    // Dropping a transfer whose name lookup is still running must not wait for the lookup.
    curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, j.connectTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, j.totalTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(HttpClient::MAX_BODY_BYTES));
    curl_easy_setopt(easy, CURLOPT_USERAGENT, USER_AGENT);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer);
    for (const std::string& line : j.headers)
    {
        // The new head is checked before it replaces the old one, since a null from a failed
        // append would lose the list built so far.
        curl_slist* grown = curl_slist_append(transfer->headerList, line.c_str());
        if (grown != nullptr)
            transfer->headerList = grown;
    }
    if (transfer->headerList != nullptr)
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headerList);
    if (j.post)
    {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // The job (and so the body) lives as long as the transfer: no copy needed.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(j.body.size()));
        // An empty vector may give a null pointer, which would make libcurl ask a read callback
        // for the body, hence the empty string. The explicit size lets the body hold zero bytes.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, j.body.empty() ? "" : j.body.data());
    }
    else
    {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    if (curl_multi_add_handle(asMulti(multi), easy) != CURLM_OK)
    {
        // The transfer is not in the list yet; finishTransfer() copes, as both of its removals
        // then do nothing.
        finishTransfer(transfer, CURLE_FAILED_INIT);
        return;
    }
    transfers.push_back(transfer);
}

// Reports and destroys the transfer. A failed one keeps its status and headers but not its body: a
// time-out halfway through a 200 reply gives status 200, succeed false and an empty body.
void Worker::Impl::finishTransfer(Transfer* transfer, int curlCode)
{
    Result result;
    long status = 0;
    curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
    result.status = status;
    result.header = std::move(transfer->header);
    if (curlCode == CURLE_OK)
    {
        result.succeed = true;
        result.body = std::move(transfer->body);
    }
    else if (transfer->bodyTooLarge || curlCode == CURLE_FILESIZE_EXCEEDED)
        result.error = "reply body larger than 8 MiB";
    else if (transfer->headerTooLarge)
        result.error = "reply headers too large";
    else if (transfer->errorBuffer[0] != '\0')
        result.error = transfer->errorBuffer;
    else
        result.error = curl_easy_strerror(static_cast<CURLcode>(curlCode));

    // Copied out because the job dies with the transfer, while the report comes last, when nothing
    // of the transfer is left in the list or in libcurl.
    const uint64_t id = transfer->job.id;
    curl_multi_remove_handle(asMulti(multi), transfer->easy);
    std::erase(transfers, transfer);
    delete transfer;
    finished(id, std::move(result));
}

void Worker::Impl::dropTransfer(uint64_t id)
{
    const auto found =
        std::find_if(transfers.begin(), transfers.end(), [id](const Transfer* t) { return t->job.id == id; });
    // The transfer may have ended before the cancellation was picked up; there is nothing left to
    // drop then.
    if (found == transfers.end())
        return;
    Transfer* transfer = *found;
    transfers.erase(found);
    // Detached from the multi handle before the destructor cleans up the easy handle, the order
    // libcurl asks for. The finished function is not called.
    curl_multi_remove_handle(asMulti(multi), transfer->easy);
    delete transfer;
}

void Worker::Impl::dropAllTransfers()
{
    std::vector<Transfer*> all;
    all.swap(transfers);
    for (Transfer* transfer : all)
    {
        curl_multi_remove_handle(asMulti(multi), transfer->easy);
        delete transfer;
    }
}

} // namespace engine::http_detail
