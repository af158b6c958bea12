/*
 * Holds a service root that can be replaced while the program runs: the setter checks and stores a
 * text, and the getter gives that text, or the default while none is stored, without its trailing
 * slashes.
 */
#include "app/BuildSettings.h"

namespace BuildSettings
{

namespace
{

std::string& overrideUrl()
{
    static std::string url;
    return url;
}

bool startsWith(const std::string& text, std::string_view prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

bool isServiceBaseUrl(const std::string& url)
{
    size_t hostStart = 0;
    if (startsWith(url, "http://"))
        hostStart = 7;
    else if (startsWith(url, "https://"))
        hostStart = 8;
    else
        return false;
    if (url.size() == hostStart || url[hostStart] == '/')
        return false;
    for (char c : url)
    {
        // Where char is signed, bytes from 0x80 up would be negative and fail the <= 0x20 test;
        // the cast prevents that.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f || c == '?' || c == '#')
            return false;
    }
    return true;
}

std::string getServiceBaseUrl()
{
    std::string url = overrideUrl().empty() ? std::string(DEFAULT_SERVICE_BASE_URL) : overrideUrl();
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

bool setServiceBaseUrl(const std::string& url)
{
    // An empty text skips the check and so brings the default back.
    if (!url.empty() && !isServiceBaseUrl(url))
        return false;
    overrideUrl() = url;
    return true;
}

} // namespace BuildSettings
