/*
 * Gives a scene its size from the director and its trace name from its runtime type.
 */
#include "engine/scene/Scene.h"

#include "engine/runtime/Director.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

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

std::string Scene::getClassName() const
{
    // Through the polymorphic *this, typeid yields the subclass.
    const char* mangled = typeid(*this).name();
    int status = 0;
    // The demangled buffer comes from malloc, hence free as deleter.
    const std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                           std::free);
    std::string name = status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
    // "game::SceneMenu" becomes "SceneMenu".
    if (const size_t colons = name.rfind("::"); colons != std::string::npos)
        name.erase(0, colons + 2);
    return name;
}

} // namespace engine
