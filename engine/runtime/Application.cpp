#include "engine/runtime/Application.h"

#include "engine/base/Log.h"
#include "engine/base/Trace.h"
#include "engine/host/ExternalLink.h"
#include "engine/runtime/Director.h"

#include <algorithm>
#include <cctype>

namespace engine
{

namespace
{

Application* g_instance = nullptr;

bool isSafeWebLink(const std::string& url)
{
    std::string lower = url.substr(0, 8);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const bool web = lower.starts_with("http://") || lower.starts_with("https://");
    // No control characters or blanks: the link reaches the browser as one plain argument.
    const bool clean = std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
    return web && clean && url.size() > 8;
}

} // namespace

Application::Application()
{
    // The platform may make a new application object over an old one (an activity re-created):
    // the newest is the live one.
    if (g_instance != nullptr)
        ENGINE_LOG_DEBUG("APP", "a new application object replaces the earlier one");
    g_instance = this;
}

Application::~Application()
{
    if (g_instance == this)
        g_instance = nullptr;
}

Application* Application::getInstance()
{
    return g_instance;
}

void Application::applicationDidEnterBackground()
{
}

void Application::applicationWillEnterForeground()
{
}

void Application::applicationWillTerminate()
{
}

bool Application::start()
{
    if (started_)
        return startResult_;
    started_ = true;
    startResult_ = applicationDidFinishLaunching();
    return startResult_;
}

void Application::enterBackground()
{
    if (inBackground_ || terminated_)
        return;
    inBackground_ = true;
    // Told before the hook, so that what the hook does (the settings written out) follows it.
    Trace::record("background");
    applicationDidEnterBackground();
    Director::getInstance()->pause();
}

void Application::enterForeground()
{
    if (!inBackground_ || terminated_)
        return;
    inBackground_ = false;
    Director::getInstance()->resume();
    applicationWillEnterForeground();
    Trace::record("foreground");
}

void Application::terminate()
{
    if (terminated_)
        return;
    terminated_ = true;
    applicationWillTerminate();
}

bool Application::openURL(const std::string& url)
{
    if (!isSafeWebLink(url))
    {
        ENGINE_LOG_WARN("APP", "openURL: not an http(s) link, ignored");
        return false;
    }
    lastOpenedURL_ = url;
    if (Director::getInstance()->isHeadless())
    {
        ENGINE_LOG_INFO("APP", "openURL (headless, not opened): %s", url.c_str());
        return true;
    }
    return host::openExternalLink(url);
}

} // namespace engine
