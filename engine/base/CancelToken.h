#pragma once
// A cancel flag shared between the owner of some work and the jobs that report on that work from
// other threads. The main-thread queue drops a job whose token has been cancelled by the time its
// turn comes (Scheduler::performFunctionInMainThread), so a reply never reaches an owner that has
// gone or a request that has been superseded.
//
// Copies share one flag; cancelling is final. Copying, destroying, cancelling and testing are safe
// from any thread at once (the flag and the count of holders are atomic). An empty token (default
// constructed) is never cancelled and cancel() does nothing to it.

#include <atomic>
#include <cstdint>

namespace engine
{

class CancelToken
{
  public:
    CancelToken() = default;
    // A new token, not cancelled.
    static CancelToken create();

    CancelToken(const CancelToken& other) noexcept;
    CancelToken(CancelToken&& other) noexcept;
    CancelToken& operator=(CancelToken other) noexcept;
    ~CancelToken();

    void cancel();
    bool isCancelled() const;
    bool isEmpty() const
    {
        return state_ == nullptr;
    }

  private:
    struct State
    {
        std::atomic<uint32_t> holders{1};
        std::atomic<bool> cancelled{false};
    };
    explicit CancelToken(State* state) : state_(state)
    {
    }

    State* state_ = nullptr;
};

} // namespace engine
