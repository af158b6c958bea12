#pragma once
// Icons of promoted games, at two levels:
//  - in memory: textures of the engine's texture cache keyed by the icon URL. A URL not cached
//    yet is downloaded (one download at a time, in the order asked) and its texture handed to
//    everyone who asked for it, in order; each URL is downloaded once per run unless that fails.
//  - on disk: "ic_<game id>.png" in the writable directory, the icon re-drawn and saved as PNG
//    with alpha, with a download stamp in the catalogue (the game's last-modified time then). The
//    icon file rule (loadGameIcon) uses the file while it exists, reads as a picture and its stamp
//    matches, and downloads the icon again otherwise.
// A downloaded picture larger than ICON_MAX_SIDE on a side is scaled down to it before it is
// cached, drawn or saved; an icon file larger than that is no cache (written by an older build).
// A failed download (no success, a status other than 200 or 302) writes two log lines and every
// waiter gets no texture; a body that is not a picture gives no texture too.
//
// A singleton created on first use and never destroyed. Main thread only (download replies arrive
// there).

#include "promotion/GameInfo.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine
{
class HttpClient;
class HttpRequest;
class HttpResponse;
class Texture;
} // namespace engine

namespace SDKOrv
{

class DownloadImageManager
{
  public:
    // Receives the texture (owned by the texture cache; retain it to keep it past the frame), or
    // nullptr when there is none.
    using ImageCallback = std::function<void(engine::Texture*)>;

    static DownloadImageManager* getInstance();

    // The texture of `url`: at once when cached, otherwise after its download; nullptr at once for
    // an empty URL.
    void loadImageFromCacheOrDownload(const std::string& url, ImageCallback callback);
    // Adds `callback` to the waiters of `url` and queues the URL (again, if it is queued already).
    void addDownloadToQueueAndCheckDownload(const std::string& url, ImageCallback callback);
    // Sends the GET request for `url`.
    void downloadImage(const std::string& url);
    // Starts the download of the queue's front, unless one is in flight (the queue drives itself).
    void checkAndDownload();
    // The reply side of downloadImage.
    void onHttpRequestLoadImageCompleted(engine::HttpClient* client, engine::HttpResponse* response);

    // The icon file rule, for a game with an id and an icon URL: the icon from its file when the
    // file exists and its stamp matches the game's last-modified time, otherwise downloaded, then
    // drawn into "ic_<id>.png" (written after the next frame) with the stamp recorded. `callback`
    // gets the texture, or nullptr when the download yields none.
    void loadGameIcon(const GameInfo& game, ImageCallback callback);
    // "ic_<id>.png".
    static std::string getIconFileName(int64_t gameId);

    // URLs waiting or being downloaded.
    size_t getQueueSize() const
    {
        return queue_.size();
    }
    // For tests only: forgets the waiters and the queue.
    static void resetForTests();

  private:
    DownloadImageManager() = default;
    // Serves and skips queued URLs whose texture is cached by now, then downloads the front.
    void startNext();
    // Hands `texture` to every waiter of `url`, in order, and forgets them.
    void serve(const std::string& url, engine::Texture* texture);
    // Forgets a front download that the HTTP client dropped (a director reset answers nothing).
    void dropLostFront();
    static void saveIconFile(engine::Texture* texture, const GameInfo& game);

    std::map<std::string, std::vector<ImageCallback>> waiters_;
    std::deque<std::string> queue_; // front: downloading once frontSent_
    bool frontSent_ = false;
    const engine::HttpRequest* frontRequest_ = nullptr; // the front's request, only compared
    bool starting_ = false;
};

} // namespace SDKOrv
