// A reply of the promotion service as the HTTP client hands it over: the input is the raw reply,
// header lines, a blank line, then the body (no blank line: all body, no header); a body over the
// service's cap must count as a failed transfer. It goes through
// the client's envelope decoding and session cookie search, and the payload through what the
// game does with a games list. The session kept, if any, must be fit to send back as one header
// line.
#include "FuzzSupport.h"

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/network/HttpResponse.h"
#include "promotion/BaseItem.h"
#include "promotion/GameListInfo.h"
#include "promotion/Helper4ParseJSON.h"
#include "promotion/JSONFieldConstant.h"
#include "promotion/NetworkManager.h"
#include "promotion/ValueJSON.h"

#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace
{

void checkSession(const std::string& session)
{
    if (session.empty())
        return;
    FUZZ_CHECK(session.find("JSESSIONID") != std::string::npos);
    for (char c : session)
        FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    engine::setLogLevel(engine::LogLevel::Silent);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string reply(reinterpret_cast<const char*>(data), size);
    const size_t blank = reply.find("\r\n\r\n");
    const size_t bodyStart = blank == std::string::npos ? 0 : blank + 4;
    const std::string header = blank == std::string::npos ? std::string() : reply.substr(0, bodyStart);

    engine::HttpResponse* response = engine::HttpResponse::create(nullptr);
    response->setSucceed(true);
    response->setResponseCode(200);
    response->setResponseHeader(std::vector<char>(header.begin(), header.end()));
    response->setResponseData(std::vector<char>(reply.begin() + static_cast<std::ptrdiff_t>(bodyStart), reply.end()));

    SDKOrv::NetworkManager::resetForTests();
    SDKOrv::NetworkManager* client = SDKOrv::NetworkManager::getInstance();
    // A body over the service cap is a failed transfer, whatever let it through.
    const bool tooLarge = response->getResponseData().size() > SDKOrv::NetworkManager::MAX_REPLY_BYTES;
    bool answered = false;
    bool failed = false;
    client->onHttpRequestCompleted(
        response,
        [&](int, rapidjson::Value& payload, const std::string& text) {
            FUZZ_CHECK(!tooLarge);
            answered = true;
            // What the promotion button does with a games list: the campaign from the envelope,
            // the games from the payload.
            rapidjson::Document envelope;
            int32_t campaign = 0;
            if (SDKOrv::parseJSONText(envelope, text) && envelope.IsObject())
                SDKOrv::json_detail::readInt32(envelope, SDKOrv::JSONFieldConstant::EXTRA_INFO, campaign);
            SDKOrv::GameListInfo list;
            list.updateInfoByValue(payload);
            for (const SDKOrv::GameInfo& game : list.games)
                (void)game.iconFilePath.size();
            (void)SDKOrv::Helper4ParseJSON::getListSize(payload);
            (void)SDKOrv::Helper4ParseJSON::getBeanType(payload);
            (void)SDKOrv::Helper4ParseJSON::getMember(payload);
            (void)SDKOrv::Helper4ParseJSON::getBeanData(payload);
            SDKOrv::JSONAllocator allocator;
            (void)SDKOrv::getValueFromJSON(payload, allocator);
        },
        [&](const std::string&) {
            FUZZ_CHECK(tooLarge && "a 200 reply within the cap reported as a failed transfer");
            failed = true;
        },
        [](const std::string&) { FUZZ_CHECK(!"a 200 reply reported as another status"); });
    FUZZ_CHECK(tooLarge ? failed && !answered : answered);
    checkSession(client->getSessionText());

    // The cookie search alone, as a later reply would meet it with no session yet.
    SDKOrv::NetworkManager::resetForTests();
    client = SDKOrv::NetworkManager::getInstance();
    client->getSession(response);
    checkSession(client->getSessionText());

    engine::AutoreleasePool::getInstance().clear();
    return 0;
}
