#include "engine/scene/Scene.h"

#include "engine/runtime/Director.h"

namespace engine
{

Scene* Scene::create()
{
    Scene* scene = new Scene();
    return autoreleaseIfInit(scene, scene->init());
}

bool Scene::init()
{
    if (!Node::init())
        return false;
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

} // namespace engine
