#pragma once
// The cross-promotion client's text helpers: the same operations, with the same behaviour, as the
// game's Helper4String (which they use), plus a replacement over the engine's counted strings.
// Static, pure, safe from any thread except replaceCCString (main thread: it uses the
// autorelease pool).

#include <string>
#include <vector>

namespace engine
{
class RefString;
}

namespace SDKOrv
{

class Helper4StringSDK
{
  public:
    static std::vector<std::string> splitString(std::string text, std::string delimiter);
    static std::string getFileNameFromPath(std::string path);
    // Helper4String::replaceString over the three objects' texts (a null object counts as empty
    // text). The result is a new string object in the autorelease pool; the arguments are left
    // unchanged.
    static engine::RefString* replaceCCString(const engine::RefString* source, const engine::RefString* search,
                                              const engine::RefString* replacement);
    static std::string upcaseOrLowcaseString(std::string text, int mode);
    static bool isStringContain(std::string text, std::string part);
    static std::string FormatWithCommas(int value);
};

} // namespace SDKOrv
