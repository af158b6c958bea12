#pragma once
// The popup queue: popups shown with showWithQueue open one after another, each when the one
// before it has finished closing. A request made in one scene is dropped when another scene is
// running by the time its turn comes, unless it was queued with keep, in which case it opens in
// the scene running then.
//
// The front request stays queued while its popup is on screen and leaves when that popup has
// finished closing (BasePopup calls popFrontShowPopup). Popups shown directly with show() do
// not pass through the queue.
//
// Process-wide singleton, created on first use, never destroyed; main thread only.

#include "popups/PopupQueueStruct.h"

#include <deque>

class PopupManager
{
  public:
    static PopupManager* getInstance();

    // Queues `popup` for `parent` with the running scene, then checks the queue. A null popup
    // queues nothing.
    void pushBackShowPopup(BasePopup* popup, engine::Node* parent, bool keep);
    // Removes the front request when it is for `popup` (else nothing), then checks the queue
    // unless `skipCheck`.
    void popFrontShowPopup(BasePopup* popup, bool skipCheck);
    // Opens the front request's popup unless it is already on screen; drops the front requests of
    // scenes that are gone (keep false) and moves kept ones to the running scene first.
    void checkAndShowPopupInQueue();
    bool isPopupInQueue(BasePopup* popup) const;
    // Drops every request queued without keep, then checks the queue.
    void reset();
    // Nothing to prepare: the popups belong to their scenes.
    void initPopups();

    size_t getQueueSize() const
    {
        return queue.size();
    }
    // For tests only: forgets every request.
    static void resetForTests();

  private:
    PopupManager() = default;

    std::deque<PopupQueueStruct> queue;
};
