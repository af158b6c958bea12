#include "popups/PopupManager.h"

#include "engine/runtime/Director.h"

PopupManager* PopupManager::getInstance()
{
    static PopupManager* instance = new PopupManager();
    return instance;
}

void PopupManager::resetForTests()
{
    // Moved out first: releasing a popup may reach back into the queue.
    std::deque<PopupQueueStruct> dropped;
    dropped.swap(getInstance()->queue);
}

void PopupManager::pushBackShowPopup(BasePopup* popup, engine::Node* parent, bool keep)
{
    // A request without a popup would stop the queue for good: nothing could ever close it.
    if (popup == nullptr)
        return;
    queue.push_back(PopupQueueStruct{popup, parent, engine::Director::getInstance()->getRunningScene(), keep});
    checkAndShowPopupInQueue();
}

void PopupManager::popFrontShowPopup(BasePopup* popup, bool skipCheck)
{
    if (queue.empty() || queue.front().popup.get() != popup)
        return;
    const PopupQueueStruct front = std::move(queue.front()); // released after the check below
    queue.pop_front();
    if (!skipCheck)
        checkAndShowPopupInQueue();
}

void PopupManager::checkAndShowPopupInQueue()
{
    while (!queue.empty())
    {
        PopupQueueStruct& front = queue.front();
        if (!front.popup)
            return;
        engine::Scene* running = engine::Director::getInstance()->getRunningScene();
        // The scene is checked before the popup's state: a popup left open in a scene that has
        // been replaced never finishes closing, and would hold the queue for ever.
        if (front.scene.get() != running)
        {
            if (!front.keep)
            {
                const PopupQueueStruct dropped = std::move(front);
                queue.pop_front();
                continue;
            }
            front.scene = running;
            front.parent = running;
            // Left open or opening in the old scene, whose clean-up stopped its animation: it
            // starts again from closed.
            if (!front.popup->isRunning())
                front.popup->reset();
        }
        if (front.popup->isVisible() || front.popup->getIsAnimating())
            return; // on screen: its closing calls back
        const engine::RefPtr<BasePopup> popup = front.popup;
        const engine::RefPtr<engine::Node> parent = front.parent;
        popup->show(parent.get(), 0, true);
        return;
    }
}

bool PopupManager::isPopupInQueue(BasePopup* popup) const
{
    for (const PopupQueueStruct& record : queue)
    {
        if (record.popup.get() == popup)
            return true;
    }
    return false;
}

void PopupManager::reset()
{
    std::deque<PopupQueueStruct> kept;
    std::deque<PopupQueueStruct> dropped; // released once the queue is consistent again
    for (PopupQueueStruct& record : queue)
        (record.keep ? kept : dropped).push_back(std::move(record));
    queue.swap(kept);
    dropped.clear();
    checkAndShowPopupInQueue();
}

void PopupManager::initPopups()
{
}
