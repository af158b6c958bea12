#pragma once
// The in-house banner: a layer holding one picture that advertises another game, placed at one of
// six window positions, that opens the game (its package, or a web link, through the Java side)
// when a touch begins on the picture. The touch is always taken (the listener keeps it for its
// later phases) but never swallowed, so the nodes below still receive it. A picture that cannot be
// loaded leaves an empty banner that reacts to nothing.
// Reference counted like every node; main thread only.

#include "engine/scene/Layer.h"

#include <functional>
#include <string>

namespace engine
{
class Event;
class EventListenerTouchOneByOne;
class Sprite;
class Touch;
} // namespace engine

namespace SDKOrv
{

// What a tap opens.
enum class LinkType
{
    Package = 0, // the app of that package id, or its store page
    Link = 1,    // the web address
};

// Where the picture sits (W × H: the window size): its position and anchor.
enum class BannerPOS
{
    TopLeft = 0,      // (0, H), anchor (0, 1)
    TopRight = 1,     // (W, H), anchor (1, 1)
    BottomLeft = 2,   // (0, 0), anchor (0, 0)
    BottomRight = 3,  // (W, 0), anchor (1, 0)
    TopCenter = 4,    // (W/2, H), anchor (0.5, 1)
    BottomCenter = 5, // (W/2, 0), anchor (0.5, 0)
};

class BannerSprite : public engine::Layer
{
  public:
    static BannerSprite* create();
    bool init() override;
    void onEnter() override;

    // The picture's texture from the picture file (unchanged, one log line, when it cannot load).
    void setImageName(const std::string& file);
    void setLink(std::string link)
    {
        link_ = std::move(link);
    }
    const std::string& getLink() const
    {
        return link_;
    }
    void setLinkType(LinkType type)
    {
        linkType_ = type;
    }
    LinkType getLinkType() const
    {
        return linkType_;
    }
    // Places and anchors the picture as the table above says; another value leaves it as it is.
    void setBannerPos(BannerPOS position);
    BannerPOS getBannerPos() const
    {
        return bannerPos_;
    }
    void setBannerInfo(const std::string& image, const std::string& link, LinkType type, BannerPOS position);
    // When on and the picture has a texture: scale = min(window width / picture width, 1), so a
    // wide picture fits the window and a narrow one keeps its size.
    void setAutoFit(bool autoFit);
    // Opens the link as its type says.
    void openPromote();
    // Called after a tap on the picture has opened the link; may be empty.
    void setClickCallback(std::function<void()> callback)
    {
        clickCallback_ = std::move(callback);
    }
    engine::Sprite* getPicture() const
    {
        return picture_;
    }

    // A touch inside the picture's bounding box opens the link and calls the click callback.
    // Always true.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);

  protected:
    BannerSprite() = default;
    ~BannerSprite() override;

  private:
    engine::Sprite* picture_ = nullptr; // child
    std::string link_;
    LinkType linkType_ = LinkType::Link;
    BannerPOS bannerPos_ = BannerPOS::TopCenter;
    std::function<void()> clickCallback_;
    engine::EventListenerTouchOneByOne* touchListener_ = nullptr; // retained
};

} // namespace SDKOrv
