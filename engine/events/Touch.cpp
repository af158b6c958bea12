/*
 * Hands out touches already autoreleased, so a keeper must retain them.
 */
#include "engine/events/Touch.h"

namespace engine
{

Touch* Touch::create(int id, const Vec2& location)
{
    auto* touch = new Touch(id, location);
    touch->autorelease();
    return touch;
}

} // namespace engine
