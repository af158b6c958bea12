/*
 * Turns a font name into a file path by taking fontconfig's best match and keeping it only if the
 * name itself, not the general fallback, led to it. A request goes from the per-name cache to
 * lookUp, which compares the matched font's families with those the name expands to. All
 * comparisons use lower-cased names.
 */
#include "engine/text/FontSystem.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <vector>

namespace engine
{

namespace
{

std::string lowerCase(std::string text)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes of a non-ASCII name can be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Families of a pattern after fontconfig's substitutions, in preference order.
std::vector<std::string> substitutedFamilies(const std::string& name)
{
    std::vector<std::string> families;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
    if (pattern == nullptr)
        return families;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcChar8* family = nullptr;
    // The strings belong to the pattern, so they are copied before it is destroyed.
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &family) == FcResultMatch; ++i)
        families.push_back(lowerCase(reinterpret_cast<const char*>(family)));
    FcPatternDestroy(pattern);
    return families;
}

bool isGenericFamily(const std::string& lowerName)
{
    static const std::set<std::string> generic = {"sans-serif", "sans",      "serif",   "monospace",
                                                  "mono",       "system-ui", "cursive", "fantasy"};
    return generic.count(lowerName) != 0;
}

std::string lookUp(const std::string& fontName)
{
    if (fontName.empty() || !FcInit())
        return {};
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(fontName.c_str()));
    if (pattern == nullptr)
        return {};
    // Read before the substitutions below, which can put other families ahead of the one asked
    // for.
    FcChar8* requested = nullptr;
    const std::string requestedFamily = FcPatternGetString(pattern, FC_FAMILY, 0, &requested) == FcResultMatch
                                            ? lowerCase(reinterpret_cast<const char*>(requested))
                                            : std::string();
    // FcFontMatch expects both substitutions to have been applied to the pattern first.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr)
        return {};

    std::string file;
    FcChar8* path = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
        file = reinterpret_cast<const char*>(path);
    std::vector<std::string> matchedFamilies;
    FcChar8* family = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch; ++i)
        matchedFamilies.push_back(lowerCase(reinterpret_cast<const char*>(family)));
    FcPatternDestroy(match);
    // A generic name accepts whatever font was matched, and a name without a family leaves nothing
    // to compare.
    if (file.empty() || requestedFamily.empty() || isGenericFamily(requestedFamily))
        return file;

    // The families the name itself stands for: the name and its aliases, up to where the general
    // fallback list (what any unknown name gets) begins.
    const std::vector<std::string> fallback = substitutedFamilies("sans-serif");
    std::vector<std::string> accepted;
    for (const std::string& candidate : substitutedFamilies(fontName))
    {
        // If the fallback list starts with "b" and the name "a" expands to a, a2, b, c, then only
        // a and a2 are accepted. A request for "b" itself does not stop at its own entry.
        if (!fallback.empty() && candidate == fallback.front() && candidate != requestedFamily)
            break;
        accepted.push_back(candidate);
    }
    // A font can carry several family names; one accepted name is enough.
    for (const std::string& matched : matchedFamilies)
        if (std::find(accepted.begin(), accepted.end(), matched) != accepted.end())
            return file;
    return {};
}

} // namespace

std::string FontSystem::findFontFile(const std::string& fontName)
{
    static std::map<std::string, std::string> cache;
    auto found = cache.find(fontName);
    if (found != cache.end())
        return found->second;
    std::string file = lookUp(fontName);
    // Failures are stored too, as "", so a font installed later is not found under a name already
    // asked for in this run.
    cache.emplace(fontName, file);
    return file;
}

} // namespace engine
