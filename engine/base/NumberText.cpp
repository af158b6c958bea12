#include "engine/base/NumberText.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

// Floating-point to_chars / from_chars came late to some C++ libraries (the browser build's has
// integers only): the fallback goes through the C library, whose numbers are in the C locale as the
// game never sets another.
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
#define TILVANE_FLOAT_CHARCONV 1
#else
#define TILVANE_FLOAT_CHARCONV 0
#endif

namespace engine
{

namespace number_text_detail
{

std::string shortestTextPrintf(double value, int maxDigits)
{
    if (std::isnan(value))
        return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    // A float given here (maxDigits 9) must read back as that float, not as the double it widened to.
    const bool isFloat = maxDigits <= 9;
    char buffer[40];
    for (int digits = 1; digits <= maxDigits; ++digits)
    {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
        const double back = std::strtod(buffer, nullptr);
        if (isFloat ? static_cast<float>(back) == static_cast<float>(value) : back == value)
            break;
    }
    return buffer;
}

bool parseDoubleStrtod(std::string_view text, double& out)
{
    // strtod takes more than from_chars does: blanks, '+' and hexadecimal are refused first.
    if (text.empty() || text.size() > 200)
        return false;
    const size_t digitsAt = text.front() == '-' ? 1 : 0;
    if (digitsAt >= text.size())
        return false;
    const char first = text[digitsAt];
    const bool startsWell = (first >= '0' && first <= '9') || first == '.' || first == 'i' || first == 'I' ||
                            first == 'n' || first == 'N';
    const bool hex = text.size() > digitsAt + 1 && first == '0' && (text[digitsAt + 1] == 'x' || text[digitsAt + 1] == 'X');
    if (!startsWell || hex)
        return false;
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || errno == ERANGE)
        return false;
    out = value;
    return true;
}

} // namespace number_text_detail

std::string shortestText(double value)
{
#if TILVANE_FLOAT_CHARCONV
    char buffer[40];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
#else
    return number_text_detail::shortestTextPrintf(value, 17);
#endif
}

std::string shortestText(float value)
{
#if TILVANE_FLOAT_CHARCONV
    char buffer[40];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
#else
    return number_text_detail::shortestTextPrintf(static_cast<double>(value), 9);
#endif
}

bool parseDouble(std::string_view text, double& out)
{
#if TILVANE_FLOAT_CHARCONV
    double value = 0.0;
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (status != std::errc() || end != text.data() + text.size())
        return false;
    out = value;
    return true;
#else
    return number_text_detail::parseDoubleStrtod(text, out);
#endif
}

} // namespace engine
