/*
 * Creates string objects whose first reference belongs to the autorelease pool.
 */
#include "engine/base/RefString.h"

namespace engine
{

RefString* RefString::create(std::string text)
{
    auto* object = new RefString(std::move(text));
    object->autorelease();
    return object;
}

} // namespace engine
