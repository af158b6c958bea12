// The --script reader on any file: it either refuses the script with a line number and a message,
// or every command it returns lies in the ranges its contract promises.
#include "FuzzSupport.h"

#include "desktop/Script.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<desktop::ScriptCommand> commands;
    desktop::ScriptError error;
    const bool ok = desktop::parseScript(text, commands, error);
    if (!ok)
    {
        FUZZ_CHECK(error.line >= 1);
        FUZZ_CHECK(!error.message.empty());
        FUZZ_CHECK(error.message.find('\n') == std::string::npos);
    }
    int lastLine = 0;
    for (const desktop::ScriptCommand& command : commands)
    {
        FUZZ_CHECK(command.line > lastLine);
        lastLine = command.line;
        FUZZ_CHECK(std::isfinite(command.x) && std::isfinite(command.y));
        FUZZ_CHECK(std::isfinite(command.toX) && std::isfinite(command.toY));
        FUZZ_CHECK(command.seconds >= 0.0 && command.seconds <= 1e6);
        FUZZ_CHECK(command.finger >= 0 && command.finger <= desktop::MAX_FINGER);
    }
    if (!ok)
        FUZZ_CHECK(lastLine < error.line);
    return 0;
}
