/*
 * Actions that do their whole work in one update() call and ignore the progress value. Those that
 * act on a node need startWithTarget() first, because they do nothing while target_ is null.
 */
#include "engine/actions/ActionInstant.h"

#include "engine/scene/Node.h"

namespace engine
{

namespace
{

template <class T> T* autoreleased(T* action)
{
    action->autorelease();
    return action;
}

} // namespace

CallFunc* CallFunc::create(std::function<void()> function)
{
    CallFunc* action = new CallFunc();
    action->function_ = std::move(function);
    return autoreleased(action);
}

CallFunc* CallFunc::clone() const
{
    // Copying the std::function copies its by-value captures, so the two actions do not share that
    // state.
    return keepSettings(CallFunc::create(function_));
}

void CallFunc::update(float /*t*/)
{
    if (function_)
        function_();
}

Show* Show::create()
{
    return autoreleased(new Show());
}

Show* Show::clone() const
{
    return keepSettings(Show::create());
}

void Show::update(float /*t*/)
{
    if (target_ != nullptr)
        target_->setVisible(true);
}

Hide* Hide::create()
{
    return autoreleased(new Hide());
}

Hide* Hide::clone() const
{
    return keepSettings(Hide::create());
}

void Hide::update(float /*t*/)
{
    if (target_ != nullptr)
        target_->setVisible(false);
}

RemoveSelf* RemoveSelf::create(bool cleanup)
{
    RemoveSelf* action = new RemoveSelf();
    action->cleanup_ = cleanup;
    return autoreleased(action);
}

RemoveSelf* RemoveSelf::clone() const
{
    return keepSettings(RemoveSelf::create(cleanup_));
}

void RemoveSelf::update(float /*t*/)
{
    // With cleanup this can stop the action from inside its own update(), so nothing here touches
    // members afterwards; Sequence::update() checks for the same case.
    if (target_ != nullptr)
        target_->removeFromParentAndCleanup(cleanup_);
}

} // namespace engine
