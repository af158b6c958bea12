#pragma once
// One request of the popup queue (PopupManager): show `popup` in `parent` when its turn comes.
//
// The record holds the popup and the parent, so that a request that outlives the scene that made
// it (keep true) still has a popup to open, and one that is dropped never points at freed nodes.
// The scene running when the request was queued is held too and compared by identity: engine
// scenes carry no tags of their own, and a scene made later may reuse a freed one's address.

#include "engine/base/Ref.h"
#include "engine/scene/Scene.h"
#include "popups/BasePopup.h"

struct PopupQueueStruct
{
    engine::RefPtr<BasePopup> popup;
    engine::RefPtr<engine::Node> parent;
    // The scene that was running when the request was queued (null when none was).
    engine::RefPtr<engine::Scene> scene;
    // Whether the request survives a change of scene (it then opens in the new running scene).
    bool keep = false;
};
