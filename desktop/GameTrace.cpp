#include "desktop/GameTrace.h"

#include "engine/base/Trace.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"

namespace desktop
{

GameTrace::~GameTrace()
{
    close();
}

bool GameTrace::open(const std::string& path, bool console)
{
    close();
    if (!file_.open(path, console))
        return false;
    open_ = true;
    // At the moment a scene becomes the running one, so a screen's own records (a game dealt on
    // entering) follow its name.
    engine::Director::getInstance()->setRunningSceneObserver([](engine::Scene* scene) {
        engine::Trace::record("scene", {{"name", engine::Value(scene->getClassName())}});
    });
    engine::HttpClient::getInstance()->setFinishedObserver(
        [](engine::HttpRequest* request, engine::HttpResponse* response) {
            // No status when no reply was read at all (refused, unreachable, timed out).
            const long status = response != nullptr ? response->getResponseCode() : 0;
            engine::Trace::record("http",
                                  {{"method", engine::Value(request->getRequestTypeName())},
                                   {"url", engine::Value(request->getUrl())},
                                   {"status", status > 0 ? engine::Value(static_cast<int>(status)) : engine::Value()}});
        });
    return true;
}

void GameTrace::close()
{
    if (!open_)
        return;
    open_ = false;
    engine::Director::getInstance()->setRunningSceneObserver(nullptr);
    engine::HttpClient::getInstance()->setFinishedObserver(nullptr);
    file_.close();
}

void GameTrace::recordStart(const std::string& version, std::optional<uint32_t> seed)
{
    engine::Trace::record("start",
                          {{"version", engine::Value(version)},
                           {"seed", seed ? engine::Value(static_cast<unsigned int>(*seed)) : engine::Value()}});
}

void GameTrace::recordQuit()
{
    engine::Trace::record("quit");
}

} // namespace desktop
