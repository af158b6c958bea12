#include "ui/Helper4String.h"

#include <locale>
#include <sstream>
#include <stdexcept>

std::vector<std::string> Helper4String::splitString(std::string text, std::string delimiter)
{
    std::vector<std::string> parts;
    if (text.empty())
        return parts;
    if (delimiter.empty())
    {
        // Splitting on nothing would never advance; the text stays whole.
        parts.push_back(std::move(text));
        return parts;
    }
    size_t start = 0;
    for (size_t found = text.find(delimiter); found != std::string::npos; found = text.find(delimiter, start))
    {
        parts.push_back(text.substr(start, found - start));
        start = found + delimiter.size();
    }
    parts.push_back(text.substr(start));
    return parts;
}

std::string Helper4String::getFileNameFromPath(std::string path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Helper4String::replaceString(std::string text, std::string search, std::string replacement)
{
    // An empty search text matches everywhere and would insert forever.
    if (search.empty())
        return text;
    for (size_t at = text.find(search); at != std::string::npos; at = text.find(search, at + replacement.size()))
        text.replace(at, search.size(), replacement);
    return text;
}

std::string Helper4String::upcaseOrLowcaseString(std::string text, int mode)
{
    // ASCII only and locale-free: bytes of multi-byte characters must stay as they are.
    for (char& c : text)
    {
        if (mode == 1 && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (mode != 1 && c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

bool Helper4String::isStringContain(std::string text, std::string part)
{
    return text.find(part) != std::string::npos;
}

std::string Helper4String::FormatWithCommas(int value)
{
    std::ostringstream out;
    try
    {
        out.imbue(std::locale(""));
    }
    catch (const std::runtime_error&)
    {
        // LANG or LC_ALL names a locale this system does not have: plain digits.
    }
    out << value;
    return out.str();
}
