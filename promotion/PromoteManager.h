#pragma once
// The in-house banner's manager: shows and hides the banner and remembers, in the one-byte file
// "data_pr.sav" of the writable directory (0 = never tapped, 1 = tapped), whether the player has
// tapped it, so that a tapped banner is never shown again. The flag is read once, when the manager
// is made, and written back at once (so the file always exists afterwards) and after every tap.
// File errors are silent: an unreadable file counts as never tapped, an unwritable one loses the
// tap after a restart.
//
// The pause popup's resume step is hideInhouseAds() (onPauseResume()), which also makes the
// manager on first use. A singleton created on first use and never destroyed. Main thread only.

#include <string>

namespace SDKOrv
{

class BannerSprite;

class PromoteManager
{
  public:
    static constexpr const char* FILE_NAME = "data_pr.sav";
    static constexpr const char* BANNER_NAME = "inhouse_banner";
    static constexpr const char* BANNER_PICTURE = "banner-promote.jpg";
    static constexpr int BANNER_Z_ORDER = 1000;

    static PromoteManager* getInstance();

    void loadData();
    void saveData();

    // The banner that remembers taps, added to the running scene at z-order 1000 under the name
    // "inhouse_banner"; nothing when the player has tapped it before. `image` is not used: the
    // banner always shows "banner-promote.jpg".
    void showInhouseAds(const std::string& image, bool autoFit);
    // A plain banner for the promoted package, added to the running scene at z-order 1000: no
    // name, no click callback, shown whatever the flag says.
    void showInhouseAds(const std::string& image);
    // Do nothing.
    void showInhouseAds();
    void chooseRandom();
    // Marks the current slot as tapped, sends the analytics event, saves.
    void didBannerClick();
    // Removes the running scene's child "inhouse_banner" (its actions stop); nothing without one.
    void hideInhouseAds();
    // The pause popup's resume step.
    static void onPauseResume()
    {
        getInstance()->hideInhouseAds();
    }

    // The remembering banner as showInhouseAds(image, autoFit) makes it, not added anywhere, for
    // a screen that places it itself; nullptr when the player has tapped it before.
    BannerSprite* createInhouseBanner(bool autoFit);
    bool isBannerClicked() const
    {
        return clickedFlags_[0] != 0;
    }
    int getCurrentIndex() const
    {
        return currentIndex_;
    }

    // For tests only: forgets the singleton (the next getInstance() reads the file again).
    static void resetForTests();

  private:
    PromoteManager() = default;
    static std::string getFilePath();

    int currentIndex_ = 0;
    unsigned char clickedFlags_[1] = {0}; // one per banner slot; only slot 0 is used
};

} // namespace SDKOrv
