#pragma once
// The transfers behind HttpClient. Only HttpClient.cpp includes this file.
//
// The worker knows nothing of requests, responses or reference counting: it takes plain jobs (an
// id and copies of what a transfer needs), runs them all at once and reports each finished job, in
// the order the transfers end, through the `finished` function. On the desktop the transfers run
// on one libcurl multi handle on a thread of their own, which calls `finished`; in the browser they
// are fetch() calls, reported on the main thread between frames. Cancelled jobs and jobs still
// running at stop() are not reported.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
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
    // Worker thread (desktop), or the main thread between frames (browser). Must not throw.
    using Finished = std::function<void(uint64_t id, Result result)>;

    // Starts the transfers' machinery. `ok()` is false when it could not be set up (then every
    // job is reported as failed at once, on the calling thread).
    explicit Worker(Finished finished);
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    bool ok() const;
    // Any thread.
    void submit(Job job);
    // Any thread. The job is not reported (also when it has just ended and not been reported yet).
    void cancel(uint64_t id);
    void cancelAll();
    // Aborts every transfer and stops the machinery. Idempotent.
    void stop();

  private:
    // The host's transfer machinery: libcurl on a thread of its own (HttpWorker.cpp), or the
    // browser's fetch (HttpWorker_web.cpp).
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine::http_detail
