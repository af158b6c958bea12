// The .fnt text reader on any file: it gives a font whose glyphs and pages can be asked for, or
// nullptr with a log line. Its page pictures are a small real PNG in the font's folder.
#include "PictureSupport.h"

#include "engine/base/Log.h"
#include "engine/text/BitmapFont.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace
{

fuzz::ScratchDir* scratch = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    engine::setLogLevel(engine::LogLevel::Silent);
    static fuzz::ScratchDir dir; // removed by exit(), which is how libFuzzer ends a run
    scratch = &dir;
    fuzz::writePicture(scratch->file("page.png"), 32, 16);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        const std::unique_ptr<engine::BitmapFont> font = engine::BitmapFont::parse(text, scratch->folder());
        if (font)
        {
            FUZZ_CHECK(font->getGlyphCount() > 0);
            // What a label does with it: every glyph's page and every pair's kerning.
            for (char32_t code : {U'A', U'0', U' ', U'\0'})
                if (const engine::BitmapFont::Glyph* glyph = font->getGlyph(code))
                {
                    (void)font->getPage(glyph->page);
                    (void)font->getKerning(code, U'A');
                }
        }
    }
    fuzz::dropPictures();
    return 0;
}
