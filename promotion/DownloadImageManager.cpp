#include "promotion/DownloadImageManager.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "promotion/CrossPromotionData.h"
#include "promotion/IconDownscale.h"

#include <utility>

namespace SDKOrv
{

namespace
{

constexpr const char* TAG = "CROSSPROMO";
DownloadImageManager* instance = nullptr;

bool isWithinBound(const engine::Texture& texture)
{
    return texture.getPixelsWide() <= ICON_MAX_SIDE && texture.getPixelsHigh() <= ICON_MAX_SIDE;
}

} // namespace

DownloadImageManager* DownloadImageManager::getInstance()
{
    if (instance == nullptr)
        instance = new DownloadImageManager();
    return instance;
}

void DownloadImageManager::resetForTests()
{
    // Callbacks still waiting are destroyed without being called.
    delete instance;
    instance = nullptr;
}

std::string DownloadImageManager::getIconFileName(int64_t gameId)
{
    return "ic_" + std::to_string(static_cast<long long>(gameId)) + ".png";
}

void DownloadImageManager::loadImageFromCacheOrDownload(const std::string& url, ImageCallback callback)
{
    if (url.empty())
    {
        if (callback)
            callback(nullptr);
        return;
    }
    // On a cache hit the callback runs before this method returns, so callers must be ready for an
    // immediate answer as well as a late one.
    if (engine::Texture* texture = engine::TextureCache::getInstance().getTextureForKey(url))
    {
        if (callback)
            callback(texture);
        return;
    }
    addDownloadToQueueAndCheckDownload(url, std::move(callback));
}

void DownloadImageManager::addDownloadToQueueAndCheckDownload(const std::string& url, ImageCallback callback)
{
    // Comes before the push, so that a dropped request does not leave the new URL waiting behind
    // an entry that will never be answered.
    dropLostFront();
    waiters_[url].push_back(std::move(callback));
    queue_.push_back(url);
    // With other entries ahead, the reply handler reaches this URL in its turn. Asking for A, A, B
    // queues three entries: the first A's reply serves both A callbacks, the second A is skipped
    // once cached, then B is sent.
    if (queue_.size() == 1)
        checkAndDownload();
}

void DownloadImageManager::dropLostFront()
{
    // A request marked as sent that the client no longer has in flight will bring no reply, so
    // nothing else would move the queue on.
    if (!frontSent_ || engine::HttpClient::getInstance()->isInFlight(frontRequest_))
        return;
    if (!queue_.empty())
    {
        // Copied because pop_front destroys the queue's string. If the URL is queued a second time
        // its waiters are kept, since that later entry will serve them.
        const std::string url = queue_.front();
        queue_.pop_front();
        // Its waiters belonged to the world before the reset; later askers queue it again.
        if (std::find(queue_.begin(), queue_.end(), url) == queue_.end())
            waiters_.erase(url);
    }
    frontSent_ = false;
    frontRequest_ = nullptr;
    checkAndDownload();
}

void DownloadImageManager::checkAndDownload()
{
    // starting_ stops re-entry: a waiter served inside startNext may queue a URL and land here.
    // The running loop rereads the queue and picks that URL up itself.
    if (frontSent_ || starting_)
        return;
    startNext();
}

void DownloadImageManager::startNext()
{
    starting_ = true;
    // Ends when the queue is empty or downloadImage has set frontSent_. The entry being downloaded
    // stays at the front until its reply arrives.
    while (!queue_.empty() && !frontSent_)
    {
        const std::string url = queue_.front();
        // A URL queued twice: its first download has served everyone and cached the texture, so
        // a second transfer would change nothing.
        if (engine::Texture* texture = engine::TextureCache::getInstance().getTextureForKey(url))
        {
            // Removed before serving, because a waiter may add to the queue while it runs.
            queue_.pop_front();
            serve(url, texture);
            continue;
        }
        downloadImage(url);
    }
    starting_ = false;
}

void DownloadImageManager::downloadImage(const std::string& url)
{
    engine::HttpRequest* request = engine::HttpRequest::create();
    request->setUrl(url);
    request->setRequestType(engine::HttpRequest::Type::GET);
    request->setTag(url);
    // Finds the manager again at reply time instead of capturing this, so the callback holds no
    // pointer to an instance that resetForTests may have deleted.
    request->setResponseCallback([](engine::HttpClient* client, engine::HttpResponse* response) {
        DownloadImageManager::getInstance()->onHttpRequestLoadImageCompleted(client, response);
    });
    // Both fields are set before the send, so a reply handled during it would clear them and not
    // be overwritten afterwards.
    frontSent_ = true;
    frontRequest_ = request;
    engine::HttpClient::getInstance()->send(request);
}

void DownloadImageManager::serve(const std::string& url, engine::Texture* texture)
{
    const auto found = waiters_.find(url);
    // Normal for a URL queued twice, as its first entry has already served everyone.
    if (found == waiters_.end())
        return;
    // Taken out first: a waiter may ask for more icons.
    std::vector<ImageCallback> waiting = std::move(found->second);
    waiters_.erase(found);
    // Holds a reference during the loop, so the texture outlives a waiter that removes it from the
    // cache.
    engine::RefPtr<engine::Texture> hold(texture);
    for (const ImageCallback& waiter : waiting)
        if (waiter)
            waiter(texture);
}

void DownloadImageManager::onHttpRequestLoadImageCompleted(engine::HttpClient* /*client*/,
                                                           engine::HttpResponse* response)
{
    if (!queue_.empty())
        queue_.pop_front();
    frontSent_ = false;
    frontRequest_ = nullptr;

    if (response != nullptr && response->getHttpRequest() != nullptr)
    {
        const std::string url = response->getHttpRequest()->getUrl();
        const long status = response->getResponseCode();
        if (!response->isSucceed() || (status != 200 && status != 302))
        {
            ENGINE_LOG_WARN(TAG, "onHttpRequestCompleted - Response failed");
            ENGINE_LOG_WARN(TAG, "onHttpRequestCompleted - Error buffer: %s", response->getErrorBuffer().c_str());
            serve(url, nullptr);
        }
        else
        {
            const std::vector<char>& body = response->getResponseData();
            engine::Texture* texture = nullptr;
            engine::RefPtr<engine::Image> image(new engine::Image());
            image->release(); // the holder keeps the only reference
            if (image->initWithImageData(reinterpret_cast<const unsigned char*>(body.data()), body.size()) &&
                fitImageWithin(*image, ICON_MAX_SIDE))
                texture = engine::TextureCache::getInstance().addImage(image.get(), url);
            serve(url, texture);
        }
    }
    // After the waiters: a second request for the same URL finds its texture cached.
    checkAndDownload();
}

void DownloadImageManager::loadGameIcon(const GameInfo& game, ImageCallback callback)
{
    if (game.id == 0 || game.iconFilePath.empty())
    {
        if (callback)
            callback(nullptr);
        return;
    }
    const std::string path = engine::FileUtils::getInstance().getWritablePath() + getIconFileName(game.id);
    const bool stampMatches =
        CrossPromotionData::getInstance()->getDownloadedIconLastTimeModified(game.id) == game.timestampOfLastModified;
    if (stampMatches && engine::FileUtils::getInstance().isFileExist(path))
    {
        engine::TextureCache& cache = engine::TextureCache::getInstance();
        cache.reloadTexture(path);
        engine::Texture* texture = cache.getTextureForKey(path);
        if (texture != nullptr && isWithinBound(*texture))
        {
            if (callback)
                callback(texture);
            return;
        }
        // A file that is no longer a picture is no cache, and neither is one written before icons
        // were bounded (it would cost its size at every start): fetch the icon as if it were
        // missing, which writes a bounded file.
        if (texture != nullptr)
            cache.removeTextureForKey(path);
    }
    loadImageFromCacheOrDownload(game.iconFilePath, [game, callback = std::move(callback)](engine::Texture* texture) {
        if (texture != nullptr)
        {
            // The new file is written after the next frame, but the stamp is recorded now: the old
            // file must go first, or a run ending in between would show the old picture under the
            // new stamp. A missing file is simply downloaded again.
            engine::FileUtils& files = engine::FileUtils::getInstance();
            const std::string file = files.getWritablePath() + getIconFileName(game.id);
            if (files.isFileExist(file))
                files.removeFile(file);
            saveIconFile(texture, game);
            CrossPromotionData::getInstance()->flagDownloadedIcon(game.id, game.timestampOfLastModified);
        }
        if (callback)
            callback(texture);
    });
}

void DownloadImageManager::saveIconFile(engine::Texture* texture, const GameInfo& game)
{
    engine::Renderer* renderer = engine::Renderer::getInstance();
    if (renderer == nullptr)
        return;
    const int width = texture->getPixelsWide();
    const int height = texture->getPixelsHigh();
    engine::RenderTexture* target = engine::RenderTexture::create(width, height);
    engine::Sprite* picture = engine::Sprite::createWithTexture(texture);
    if (target == nullptr || picture == nullptr)
        return;
    // The centre of the target: 128 by 64 pixels gives (64, 32). Dividing as floats keeps the half
    // pixel of odd sizes, 32.5 for a width of 65.
    picture->setPosition(engine::Vec2(static_cast<float>(width) / 2.0f, static_cast<float>(height) / 2.0f));
    target->begin();
    picture->visit(*renderer, engine::AffineTransform::identity());
    target->end();
    // Written after the next frame; the render target keeps itself alive until then.
    target->saveToFile(getIconFileName(game.id), true);
}

} // namespace SDKOrv
