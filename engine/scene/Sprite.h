#pragma once
// A node that draws one sprite frame (a picture file, a texture, or a frame of a loaded sheet).
// Its content size is the frame's untrimmed size, its anchor point (0.5, 0.5). Drawn with the
// node's displayed (cascaded) colour and opacity, and with its program: Standard, or Grey for the
// picture's luminance with its alpha kept (the look stays until the program is changed).
// Reference counted like every node. Main thread only.

#include "engine/scene/Node.h"
#include "engine/render/SpriteFrame.h"

#include <string>

namespace engine
{

class Renderer;
class Texture;

// The drawing programs a sprite can use.
enum class Program
{
    Standard = 0,
    Grey = 1,
};

class Sprite : public Node
{
  public:
    // A sprite with nothing to draw (content size zero); a frame or texture may be set later.
    static Sprite* create();
    // The whole picture of file `filename` via the texture cache; nullptr and one log line when
    // the picture cannot be loaded.
    static Sprite* create(const std::string& filename);
    // The frame `name` of the sprite-frame cache; nullptr and one log line when it has none.
    static Sprite* createWithSpriteFrameName(const std::string& name);
    // nullptr for a null frame.
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // The whole texture; nullptr for a null texture.
    static Sprite* createWithTexture(Texture* texture);

    bool init() override;
    bool initWithFile(const std::string& filename);
    bool initWithSpriteFrame(SpriteFrame* frame);
    bool initWithTexture(Texture* texture);

    // Shows `frame` and takes its untrimmed size as content size. Null is ignored.
    // A content size set afterwards stretches the picture to fill it (a board cell drawn smaller
    // than its picture on a narrow screen).
    void setSpriteFrame(SpriteFrame* frame);
    // Shows frame `name` of the sprite-frame cache; unchanged (one log line) when there is none.
    void setSpriteFrame(const std::string& name);
    SpriteFrame* getSpriteFrame() const
    {
        return frame_.get();
    }
    // Shows the whole texture (content size = its size). Null is ignored.
    void setTexture(Texture* texture);
    // Shows the whole picture of file `filename`; unchanged (one log line) when it cannot load.
    void setTexture(const std::string& filename);
    Texture* getTexture() const;

    void setProgram(Program program);
    Program getProgram() const
    {
        return program_;
    }
    // Mirrors the picture inside the content box.
    void setFlippedX(bool flipped);
    void setFlippedY(bool flipped);
    bool isFlippedX() const
    {
        return flippedX_;
    }
    bool isFlippedY() const
    {
        return flippedY_;
    }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

  protected:
    Sprite() = default;

  private:
    RefPtr<SpriteFrame> frame_;
    Program program_ = Program::Standard;
    bool flippedX_ = false;
    bool flippedY_ = false;
};

} // namespace engine
