/*
 * Shares one cancellation flag between copies of a token by counting holders: copies add one,
 * moves transfer it, and a token without state never reads as cancelled.
 */
#include "engine/base/CancelToken.h"

#include <utility>

namespace engine
{

CancelToken CancelToken::create()
{
    return CancelToken(new State());
}

CancelToken::CancelToken(const CancelToken& other) noexcept : state_(other.state_)
{
    if (state_ != nullptr)
        state_->holders.fetch_add(1, std::memory_order_relaxed);
}

CancelToken::CancelToken(CancelToken&& other) noexcept : state_(std::exchange(other.state_, nullptr))
{
}

// The by-value parameter leaves with the old state and releases it, which also covers
// self-assignment.
CancelToken& CancelToken::operator=(CancelToken other) noexcept
{
    std::swap(state_, other.state_);
    return *this;
}

CancelToken::~CancelToken()
{
    // acq_rel: the last holder sees every other holder's use of the state before deleting it.
    if (state_ != nullptr && state_->holders.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete state_;
}

void CancelToken::cancel()
{
    // Release pairs with the acquire in isCancelled, making earlier writes visible.
    if (state_ != nullptr)
        state_->cancelled.store(true, std::memory_order_release);
}

bool CancelToken::isCancelled() const
{
    return state_ != nullptr && state_->cancelled.load(std::memory_order_acquire);
}

} // namespace engine
