#pragma once
// The transfer thread behind HttpClient. Only HttpClient.cpp includes this file.
//
// The worker knows nothing of requests, responses or reference counting: it takes plain jobs (an
// id and copies of what curl needs), runs them all at once on one libcurl multi handle on its own
// thread, and reports each finished job, in the order the transfers end, through the `finished`
// function, called on the worker thread. Cancelled jobs and jobs still running at stop() are not
// reported.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine::http_detail
{

struct Job
{
    uint64_t id = 0;
    bool post = false;
    std::string url;
    std::vector<char> body;
    std::vector<std::string> headers;
    size_t maxBodyBytes = 0;
    long connectTimeoutMs = 0;
    long totalTimeoutMs = 0;
};

struct Result
{
    bool succeed = false;
    long status = 0;
    std::vector<char> body;
    std::vector<char> header;
    std::string error;
};

class Worker
{
  public:
    // Worker thread. Must not throw.
    using Finished = std::function<void(uint64_t id, Result result)>;

    // Starts the thread. `ok()` is false when libcurl could not be set up (then every job is
    // reported as failed at once, on the calling thread).
    explicit Worker(Finished finished);
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    bool ok() const
    {
        return multi_ != nullptr;
    }
    // Any thread.
    void submit(Job job);
    // Any thread. The job is not reported (also when it has just ended and not been reported yet).
    void cancel(uint64_t id);
    void cancelAll();
    // Aborts every transfer and joins the thread. Idempotent.
    void stop();

  private:
    struct Transfer;
    void run();
    void startTransfer(Job job);
    void finishTransfer(Transfer* transfer, int curlCode);
    void dropTransfer(uint64_t id);
    void dropAllTransfers();

    Finished finished_;
    void* multi_ = nullptr; // CURLM*, touched by the worker thread only (curl_multi_wakeup aside)

    std::mutex mutex_; // guards what follows, up to thread_
    std::vector<Job> incoming_;
    std::vector<uint64_t> cancelled_;
    bool cancelAll_ = false;
    bool stopping_ = false;
    std::thread thread_;

    // Worker thread only.
    std::vector<Transfer*> transfers_; // owned
};

} // namespace engine::http_detail
