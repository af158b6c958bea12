#pragma once
// Finds the font file of a system font name through fontconfig (the browser has none: every name
// is no match there, FontSystem_web.cpp). Main thread only.

#include <string>

namespace engine
{

class FontSystem
{
  public:
    // The file of the installed font that fontconfig matches to `fontName` (a family name such as
    // "Liberation Sans" or "Arial", optionally with fontconfig properties: "Lato:light", or a
    // generic family: "sans-serif", "serif", "monospace"). A name that only fontconfig's general
    // fallback would serve (a family that is not installed and has no alias) counts as no match:
    // then "" is returned. Results are cached per name.
    static std::string findFontFile(const std::string& fontName);
};

} // namespace engine
