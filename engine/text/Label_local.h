#pragma once
// What the parts of Label share (Label.cpp: creation and settings, LabelLayout.cpp: line breaking
// and placement, LabelRender.cpp: the text texture and the letter sprites). Only Label*.cpp
// include this file.

#include "engine/text/BitmapFont.h"
#include "engine/text/FontTTF.h"
#include "engine/text/Label.h"

#include <memory>
#include <string>
#include <vector>

namespace engine
{

namespace labeldetail
{

constexpr const char* TAG = "FONT";

// UTF-8 to code points; a malformed sequence becomes one U+FFFD per bad byte.
std::vector<char32_t> decodeUtf8(const std::string& text);

} // namespace labeldetail

// One code point of the text, in font pixels of the text block (origin top left, y down).
struct Label::Placement
{
    char32_t code = 0;
    bool placed = false; // false for line breaks and for the spaces where lines were broken
    float x = 0.0f;      // the glyph cell
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    const BitmapFont::Glyph* bmGlyph = nullptr;
};

struct Label::Layout
{
    std::vector<Placement> letters;
    float blockWidth = 0.0f; // font pixels
    float blockHeight = 0.0f;
    float scale = 1.0f;    // design units per font pixel
    float fontSize = 0.0f; // the size laid out at
    int lines = 0;
    std::shared_ptr<FontTTF> ttf; // held by the layout: the glyph pointers below live in the font
    std::shared_ptr<BitmapFont> bm;
    Vec2 blockOrigin; // top-left of the block in the content box, design units, y down
    Size contentSize;
};

} // namespace engine
