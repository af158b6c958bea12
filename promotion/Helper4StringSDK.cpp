/*
 * Hands the text operations on to Helper4String without logic of its own; only replaceCCString()
 * does more, unpacking engine strings into std::string and wrapping the result in a new one.
 */
#include "promotion/Helper4StringSDK.h"

#include "engine/base/RefString.h"
#include "ui/Helper4String.h"

#include <utility>

namespace SDKOrv
{

namespace
{

std::string textOf(const engine::RefString* string)
{
    // Null turns into empty text here, which lets replaceCCString() pass its three pointers on
    // unchecked.
    return string != nullptr ? string->getString() : std::string();
}

} // namespace

std::vector<std::string> Helper4StringSDK::splitString(std::string text, std::string delimiter)
{
    return Helper4String::splitString(std::move(text), std::move(delimiter));
}

std::string Helper4StringSDK::getFileNameFromPath(std::string path)
{
    return Helper4String::getFileNameFromPath(std::move(path));
}

engine::RefString* Helper4StringSDK::replaceCCString(const engine::RefString* source, const engine::RefString* search,
                                                     const engine::RefString* replacement)
{
    // textOf() returns copies, so the new string shares no storage with the arguments, even when
    // nothing was replaced.
    return engine::RefString::create(Helper4String::replaceString(textOf(source), textOf(search), textOf(replacement)));
}

std::string Helper4StringSDK::upcaseOrLowcaseString(std::string text, int mode)
{
    return Helper4String::upcaseOrLowcaseString(std::move(text), mode);
}

bool Helper4StringSDK::isStringContain(std::string text, std::string part)
{
    return Helper4String::isStringContain(std::move(text), std::move(part));
}

std::string Helper4StringSDK::FormatWithCommas(int value)
{
    return Helper4String::FormatWithCommas(value);
}

} // namespace SDKOrv
