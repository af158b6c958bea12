#pragma once
// Floating-point numbers as text and back, the same on every host and in every locale: the
// shortest decimal text that reads back as the same number (std::to_chars where the C++ library
// has it, else the shortest "%.*g" that round-trips), and the strict reading of std::from_chars
// (the whole text; an optional '-', no '+', no blanks, no hexadecimal; "inf" and "nan" are read).

#include <string>
#include <string_view>

namespace engine
{

std::string shortestText(double value);
std::string shortestText(float value);
// False, `out` unchanged, when `text` is not wholly a number or the number is out of range.
bool parseDouble(std::string_view text, double& out);

// The C library's forms of the same, which the functions above use where the C++ library lacks
// floating-point to_chars/from_chars (the browser build's); built everywhere, so that tests hold
// them to the same results.
namespace number_text_detail
{
std::string shortestTextPrintf(double value, int maxDigits);
bool parseDoubleStrtod(std::string_view text, double& out);
} // namespace number_text_detail

} // namespace engine
