// The browser's native side is the page: each call is window.tilvaneNative[method](...args), with
// the texts and the number as the Java method would get them (the class path has no meaning there).
// A page without the bridge or the method is a Java side without the class: the call does nothing
// and returns false; a method that throws is caught, logged on the console and returns false, so
// no script of the page can stop the game. Only an answer of true (or 1) is a true query.

#include "platform/PlatformCall.h"

#include <emscripten.h>

// kind: 0 no number, 1 an int, 2 a double, after the `texts` texts (0, 1 or 2).
EM_JS(int, tilvane_native_call, (const char* method, int texts, const char* text1, const char* text2, int kind,
                                 double number),
{
    const name = UTF8ToString(method);
    try
    {
        const bridge = window.tilvaneNative;
        if (!bridge || typeof bridge[name] !== "function")
            return 0;
        const args = [];
        if (texts > 0)
            args.push(UTF8ToString(text1));
        if (texts > 1)
            args.push(UTF8ToString(text2));
        if (kind !== 0)
            args.push(number);
        const answer = bridge[name].apply(bridge, args);
        return answer === true || answer === 1 ? 1 : 0;
    }
    catch (error)
    {
        console.warn("tilvane: window.tilvaneNative." + name + " failed", error);
        return 0;
    }
});

namespace
{

bool call(const std::string& method, int texts, const std::string& text1, const std::string& text2, int kind,
          double number)
{
    return tilvane_native_call(method.c_str(), texts, text1.c_str(), text2.c_str(), kind, number) != 0;
}

} // namespace

void PlatformCall::jniCommonVoidCall(const std::string& method, const std::string&)
{
    call(method, 0, {}, {}, 0, 0.0);
}

void PlatformCall::jniCommonVoidCall(const std::string& method, const std::string&, const std::string& text)
{
    call(method, 1, text, {}, 0, 0.0);
}

void PlatformCall::jniCommonVoidCall(const std::string& method, const std::string&, const std::string& text1,
                                     const std::string& text2)
{
    call(method, 2, text1, text2, 0, 0.0);
}

void PlatformCall::jniCommonVoidCall(const std::string& method, const std::string&, const std::string& text1,
                                     const std::string& text2, double value)
{
    call(method, 2, text1, text2, 2, value);
}

bool PlatformCall::jniCommonBoolCall(const std::string& method, const std::string&)
{
    return call(method, 0, {}, {}, 0, 0.0);
}

bool PlatformCall::jniCommonBoolCall(const std::string& method, const std::string&, const std::string& text)
{
    return call(method, 1, text, {}, 0, 0.0);
}

bool PlatformCall::jniCommonBoolCall(const std::string& method, const std::string&, const std::string& text, int value)
{
    return call(method, 1, text, {}, 1, static_cast<double>(value));
}

// The page's answer to showShareDialog, as the phone's Java side answers through
// nativeFBShareDialog: accepted, and like that callback it changes nothing.
extern "C" EMSCRIPTEN_KEEPALIVE void tilvane_web_share_result(int success)
{
    (void)success;
}
