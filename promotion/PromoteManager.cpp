/*
 * Shows in-house banners in the running scene and remembers a tap across restarts.
 * createInhouseBanner() picks a slot, refuses if its flag is set, and otherwise wires the banner's
 * click to didBannerClick(), which sets that flag and saves it. currentIndex_ links the two steps,
 * and the banner's name is what lets hideInhouseAds() find it again.
 */
#include "promotion/PromoteManager.h"

#include "engine/base/Random.h"
#include "engine/io/FileUtils.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "platform/GAManager.h"
#include "promotion/BannerSprite.h"
#include "promotion/PromotionSettings.h"

#include <iterator>
#include <vector>

namespace SDKOrv
{

namespace
{

PromoteManager* instance = nullptr;

} // namespace

PromoteManager* PromoteManager::getInstance()
{
    if (instance == nullptr)
    {
        // Loading must come before saving, or the fresh zero flag would overwrite a remembered
        // tap.
        instance = new PromoteManager();
        instance->loadData();
        instance->saveData();
    }
    return instance;
}

void PromoteManager::resetForTests()
{
    delete instance;
    instance = nullptr;
}

std::string PromoteManager::getFilePath()
{
    return engine::FileUtils::getInstance().getWritablePath() + FILE_NAME;
}

void PromoteManager::loadData()
{
    const std::vector<unsigned char> data = engine::FileUtils::getInstance().getDataFromFile(getFilePath());
    // Any non-zero byte is a tap; it is written back as the 1 the file format knows.
    clickedFlags_[0] = !data.empty() && data[0] != 0 ? 1 : 0;
}

void PromoteManager::saveData()
{
    // Writes one byte, the size of a single flag, matching the one byte loadData() reads.
    engine::FileUtils::getInstance().writeDataToFile(clickedFlags_, sizeof clickedFlags_[0], getFilePath());
}

BannerSprite* PromoteManager::createInhouseBanner(bool autoFit)
{
    // With one slot the range is 0 to 1 - 1 = 0, so the index is 0. It is stored because
    // didBannerClick() marks this slot later.
    currentIndex_ = engine::random::uniformInt(0, static_cast<int>(std::size(clickedFlags_)) - 1);
    if (clickedFlags_[currentIndex_] != 0)
        return nullptr;
    BannerSprite* banner = BannerSprite::create();
    if (banner == nullptr)
        return nullptr;
    banner->setName(BANNER_NAME);
    banner->setBannerInfo(BANNER_PICTURE, PROMOTED_PACKAGE_ID, LinkType::Package, BannerPOS::TopCenter);
    banner->setAutoFit(autoFit);
    // Captures nothing, so the banner holds no pointer to the manager.
    banner->setClickCallback([] { PromoteManager::getInstance()->didBannerClick(); });
    return banner;
}

void PromoteManager::showInhouseAds(const std::string& /*image*/, bool autoFit)
{
    // The scene is checked first, so no banner is made without a place to put it.
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (scene == nullptr)
        return;
    if (BannerSprite* banner = createInhouseBanner(autoFit))
        scene->addChild(banner, BANNER_Z_ORDER);
}

void PromoteManager::showInhouseAds(const std::string& image)
{
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    BannerSprite* banner = BannerSprite::create();
    if (scene == nullptr || banner == nullptr)
        return;
    // With no name set here, hideInhouseAds() does not remove this banner, and its taps do not
    // reach didBannerClick().
    banner->setBannerInfo(image, PROMOTED_PACKAGE_ID, LinkType::Package, BannerPOS::TopCenter);
    scene->addChild(banner, BANNER_Z_ORDER);
}

void PromoteManager::showInhouseAds()
{
}

void PromoteManager::chooseRandom()
{
}

void PromoteManager::didBannerClick()
{
    // Set in memory first, so later createInhouseBanner() calls return nullptr even if the save
    // fails. The banner on screen is not removed here.
    clickedFlags_[currentIndex_] = 1;
    GAManager::getInstance()->trackingEvent("UX", "Promote_ClickInhouseBanner", 1.0);
    saveData();
}

void PromoteManager::hideInhouseAds()
{
    if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene())
        scene->removeChildByName(BANNER_NAME, true);
}

} // namespace SDKOrv
