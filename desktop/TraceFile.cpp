#include "desktop/TraceFile.h"

#include "engine/base/Log.h"
#include "engine/base/NumberText.h"
#include "engine/host/PageTrace.h"
#include "engine/runtime/Director.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace
{

// The length of the well-formed UTF-8 sequence at text[i] (1 to 4), or 0 when the bytes there are
// none: a stray continuation byte, an overlong form, a surrogate, a code point above U+10FFFF or
// a sequence cut short.
size_t utf8SequenceLength(const std::string& text, size_t i)
{
    const auto byte = [&](size_t k) { return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u; };
    const unsigned lead = byte(0);
    const auto continues = [&](size_t k, unsigned low = 0x80, unsigned high = 0xbf) {
        return byte(k) >= low && byte(k) <= high;
    };
    if (lead < 0x80)
        return 1;
    if (lead >= 0xc2 && lead <= 0xdf)
        return continues(1) ? 2 : 0;
    if (lead >= 0xe0 && lead <= 0xef)
    {
        const unsigned low = lead == 0xe0 ? 0xa0 : 0x80;  // no overlong forms
        const unsigned high = lead == 0xed ? 0x9f : 0xbf; // no surrogates
        return continues(1, low, high) && continues(2) ? 3 : 0;
    }
    if (lead >= 0xf0 && lead <= 0xf4)
    {
        const unsigned low = lead == 0xf0 ? 0x90 : 0x80;
        const unsigned high = lead == 0xf4 ? 0x8f : 0xbf; // nothing above U+10FFFF
        return continues(1, low, high) && continues(2) && continues(3) ? 4 : 0;
    }
    return 0;
}

// A JSON string of `text`. Texts from outside (a service's URLs) may hold any bytes: each byte
// that is not part of well-formed UTF-8 becomes U+FFFD, so that every line is valid UTF-8 JSON.
void appendEscaped(std::string& out, const std::string& text)
{
    out += '"';
    for (size_t i = 0; i < text.size();)
    {
        const size_t length = utf8SequenceLength(text, i);
        if (length == 0)
        {
            out += "\\ufffd";
            ++i;
            continue;
        }
        if (length > 1)
        {
            out.append(text, i, length);
            i += length;
            continue;
        }
        const auto c = static_cast<unsigned char>(text[i++]);
        switch (c)
        {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20)
            {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                out += buffer;
            }
            else
                out += static_cast<char>(c);
        }
    }
    out += '"';
}

void appendNumber(std::string& out, double number)
{
    if (!std::isfinite(number))
    {
        out += "null"; // JSON has no infinities
        return;
    }
    char buffer[32];
    // Integers stay integers; others get the shortest text that reads back as the same double.
    if (number == std::floor(number) && std::fabs(number) < 1e15)
        std::snprintf(buffer, sizeof buffer, "%.0f", number);
    else
    {
        out += engine::shortestText(number);
        return;
    }
    out += buffer;
}

void appendValue(std::string& out, const engine::Value& value)
{
    using Type = engine::Value::Type;
    switch (value.getType())
    {
    case Type::NONE:
        out += "null";
        break;
    case Type::BOOLEAN:
        out += value.asBool() ? "true" : "false";
        break;
    case Type::BYTE:
    case Type::INTEGER:
    case Type::UNSIGNED:
    case Type::DOUBLE:
        appendNumber(out, value.asDouble());
        break;
    case Type::FLOAT: {
        // Through the float's own shortest text, so 0.15f is written 0.15 and not 0.15000000596.
        const float number = value.asFloat();
        double widened = static_cast<double>(number);
        if (std::isfinite(number))
            engine::parseDouble(engine::shortestText(number), widened);
        appendNumber(out, widened);
        break;
    }
    case Type::STRING:
        appendEscaped(out, value.asString());
        break;
    case Type::VECTOR: {
        out += '[';
        bool first = true;
        for (const engine::Value& item : value.asValueVector())
        {
            if (!first)
                out += ',';
            first = false;
            appendValue(out, item);
        }
        out += ']';
        break;
    }
    case Type::MAP: {
        out += '{';
        bool first = true;
        for (const auto& [key, item] : value.asValueMap())
        {
            if (!first)
                out += ',';
            first = false;
            appendEscaped(out, key);
            out += ':';
            appendValue(out, item);
        }
        out += '}';
        break;
    }
    case Type::INT_KEY_MAP:
        out += "null"; // no record carries one
        break;
    }
}

} // namespace

TraceFile::~TraceFile()
{
    close();
}

bool TraceFile::open(const std::string& path, bool console)
{
    close();
    if (!path.empty())
    {
        file_ = std::fopen(path.c_str(), "w");
        if (!file_)
        {
            ENGINE_LOG_ERROR("TRACE", "cannot write the trace file %s", path.c_str());
            return false;
        }
    }
    console_ = console;
    page_ = engine::host::pageHearsTrace();
    if (!file_ && !console_ && !page_)
        return true;
    engine::Trace::setSink([this](const std::string& kind, const engine::TraceFields& fields) {
        const std::string line = formatLine(engine::Director::getInstance()->getGameTime(), kind, fields) + "\n";
        if (file_)
        {
            std::fwrite(line.data(), 1, line.size(), file_);
            std::fflush(file_);
        }
        if (console_)
        {
            // One whole line per record: the browser shows each line of the output as one console message.
            const std::string consoleLine = CONSOLE_PREFIX + line;
            std::fwrite(consoleLine.data(), 1, consoleLine.size(), stdout);
            std::fflush(stdout);
        }
        if (page_)
            engine::host::tellPage(line.substr(0, line.size() - 1));
    });
    return true;
}

void TraceFile::close()
{
    if (!file_ && !console_ && !page_)
        return;
    engine::Trace::setSink(nullptr);
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
    console_ = false;
    page_ = false;
}

std::string TraceFile::formatLine(double gameTime, const std::string& kind, const engine::TraceFields& fields)
{
    std::string out = "{\"t\":";
    // Game time to the microsecond: frames x 1/60 s without the binary noise of the sum.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6f", gameTime);
    std::string t = buffer;
    // Trims the fixed six decimals: 1.5 is printed as 1.500000 and becomes 1.5. For 10 the zeros
    // stop at the dot, which is then removed, so the zero of 10 itself survives.
    while (!t.empty() && t.back() == '0')
        t.pop_back();
    if (!t.empty() && t.back() == '.')
        t.pop_back();
    out += t;
    out += ",\"ev\":";
    appendEscaped(out, kind);
    for (const auto& [name, value] : fields)
    {
        out += ',';
        appendEscaped(out, name);
        out += ':';
        appendValue(out, value);
    }
    out += '}';
    return out;
}
