/*
 * Supplies only the slide actions that the base's show() and hide() run; the base keeps the cycle,
 * both covers and the listeners, so a derived popup gets this motion just by inheriting it.
 */
#include "popups/BasePopupShowFomBtm.h"

#include "engine/actions/ActionInterval.h"

BasePopupShowFomBtm* BasePopupShowFomBtm::create()
{
    auto* popup = new BasePopupShowFomBtm();
    return engine::autoreleaseIfInit(popup, popup->init());
}

std::vector<engine::FiniteTimeAction*> BasePopupShowFomBtm::animationShowPopup()
{
    setOpacity(255);
    setScale(1.0f);
    // With a visible height of 960 the popup starts at y = -960 and rises to 0.
    setPosition(engine::Vec2(0.0f, -visibleSize.height));
    return {engine::MoveTo::create(SLIDE_DURATION, engine::Vec2(0.0f, 0.0f))};
}

std::vector<engine::FiniteTimeAction*> BasePopupShowFomBtm::animationHidePopup()
{
    return {engine::MoveBy::create(SLIDE_DURATION, engine::Vec2(0.0f, -visibleSize.height))};
}
