#pragma once
// The application object and its life-cycle hooks. The game derives from it; getInstance()
// reaches the newest one made (a new one replaces an earlier one). The platform layer (the desktop main, or the Java
// activity) drives it through start(), enterBackground(), enterForeground() and terminate(),
// each of which calls the matching hook once per change of state.

#include <string>

namespace engine
{

class Application
{
  public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The live application, or nullptr.
    static Application* getInstance();

    // Start: the game sets up its view and runs its first scene. false ends the run.
    virtual bool applicationDidFinishLaunching() = 0;
    // The app went to the background (window minimised or hidden): stop the frame loop, pause audio.
    virtual void applicationDidEnterBackground();
    // The app came back to the foreground.
    virtual void applicationWillEnterForeground();
    // The app is being destroyed (window closed, quit): last chance to write settings.
    virtual void applicationWillTerminate();

    // Driven by the platform layer.
    // Calls applicationDidFinishLaunching() once; later calls return its first answer.
    bool start();
    // The trace's "background" record, the hook, then Director::pause(); no-op when already in the
    // background.
    void enterBackground();
    // Director::resume(), the hook, then the trace's "foreground" record; no-op when not in the
    // background.
    void enterForeground();
    // Hook once (later calls do nothing).
    void terminate();
    bool isInBackground() const
    {
        return inBackground_;
    }
    bool isTerminated() const
    {
        return terminated_;
    }

    // Opens an http or https link in the system's browser (the host's way: engine/host/ExternalLink.h).
    // Headless runs only record it. false (one log line) for any other scheme or when the host
    // cannot hand it on; true once it has been handed on (it is not waited for).
    bool openURL(const std::string& url);
    // The last link openURL() accepted ("" when none).
    const std::string& getLastOpenedURL() const
    {
        return lastOpenedURL_;
    }

  private:
    bool started_ = false;
    bool startResult_ = false;
    bool inBackground_ = false;
    bool terminated_ = false;
    std::string lastOpenedURL_;
};

} // namespace engine
