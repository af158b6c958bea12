#pragma once
// Text helpers over byte strings (no encoding is interpreted). Every operation is static, pure
// and safe from any thread.

#include <string>
#include <vector>

class Helper4String
{
  public:
    // Splits at every whole occurrence of `delimiter`: "a,b,,c," on "," gives a, b, "", c, "".
    // An empty text gives no element; an empty delimiter gives the text as the only element.
    static std::vector<std::string> splitString(std::string text, std::string delimiter);

    // The part after the last '/', the whole path without one, "" for a path ending in '/'.
    static std::string getFileNameFromPath(std::string path);

    // Replaces every occurrence of `search`, left to right, never searching inside text it has
    // inserted ("aa" with a -> aa gives "aaaa"). An empty `search` leaves the text unchanged.
    static std::string replaceString(std::string text, std::string search, std::string replacement);

    // Mode 1: ASCII letters to upper case; any other mode: to lower case. Other bytes unchanged.
    static std::string upcaseOrLowcaseString(std::string text, int mode);

    // Whether `part` occurs in `text` (true for an empty part).
    static bool isStringContain(std::string text, std::string part);

    // `value` in decimal with the digit grouping of the user's default locale (plain digits where
    // that locale groups none, or when it cannot be loaded).
    static std::string FormatWithCommas(int value);
};
