/*
 * Builds parameterised HTTP requests, sends them strictly one after another and turns each reply
 * into a callback. Public calls append the common parameters to the caller's text, wrap the
 * callbacks in a request and append it to the queue. A reply comes back through
 * onHttpRequestCompleted, which first frees the front slot and sends the next request, and only
 * then sorts the outcome and decodes the JSON. The queue and its in-flight flag must change
 * together, because the flag describes whatever request stands at the front. The first session
 * cookie found in a reply is kept and added to requests built afterwards.
 */
#include "promotion/NetworkManager.h"

#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "promotion/BaseItem.h"
#include "promotion/Helper4StringSDK.h"
#include "promotion/JSONFieldConstant.h"
#include "promotion/LocalConfigManager.h"
#include "promotion/ValueJSON.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <utility>

namespace SDKOrv
{

namespace
{

NetworkManager* instance = nullptr;

// Appended to baseUrl_ as they stand, so the leading slash is the only separator between root and
// path.
constexpr const char* GAMES_PATH = "/pub/games_cross_promotion_of_game";
constexpr const char* TRACKING_PATH = "/pub/cross_promotion_tracking_click";

bool containsNoCase(std::string_view text, std::string_view part)
{
    // Folds ASCII letters only, so the result does not depend on the locale.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::search(text.begin(), text.end(), part.begin(), part.end(),
                       [&](char a, char b) { return lower(a) == lower(b); }) != text.end();
}

// A session that could not be sent back as one header line is no session.
bool isPrintable(const std::string& text)
{
    // The cast matters where char is signed: a byte such as 0xE9 would be negative there and count
    // as a control character.
    return std::none_of(text.begin(), text.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// `firstSeparator` goes before the first parameter of an empty text: "" for a body, "?" for a
// query; later parameters follow an "&".
void appendParameter(std::string& text, const std::string& parameter, const char* firstSeparator)
{
    // An empty GET query becomes "?gameToken=T" and then "?gameToken=T&platform=1"; a query that
    // already holds "?x=1" gets "&" both times.
    text += text.empty() ? firstSeparator : "&";
    text += parameter;
}

// When the token is left out, the platform comes first and takes firstSeparator itself, so the
// text is well formed either way.
void addCommonParameters(std::string& text, bool withToken, const char* firstSeparator)
{
    LocalConfigManager* config = LocalConfigManager::getInstance();
    const std::string token = config->getGameToken();
    if (withToken && !token.empty())
        appendParameter(text, "gameToken=" + token, firstSeparator);
    appendParameter(text, "platform=" + std::to_string(config->getPlatformId()), firstSeparator);
}

// A result code is success only when it reads as exactly 0: a value of the wrong kind must not
// replace the catalogue.
int readResultCode(const rapidjson::Value& envelope)
{
    // FindMember needs an object; the caller checks that before it comes here.
    const auto member = envelope.FindMember(JSONFieldConstant::RESULT_CODE);
    if (member == envelope.MemberEnd())
        return 0;
    // 7.5 is stopped here, while 7.0 goes on to readInt32. The kind is tested first because
    // GetDouble may only be called on a number.
    const bool whole = !member->value.IsDouble() || std::trunc(member->value.GetDouble()) == member->value.GetDouble();
    int32_t code = 0;
    if (whole && json_detail::readInt32(envelope, JSONFieldConstant::RESULT_CODE, code))
        return code;
    return NetworkManager::BAD_RESULT_CODE;
}

} // namespace

NetworkManager* NetworkManager::getInstance()
{
    if (instance == nullptr)
        instance = new NetworkManager();
    return instance;
}

void NetworkManager::resetForTests()
{
    // The response callbacks look the manager up through getInstance() and hold no pointer to it,
    // so a reply after this point would reach the next instance, not the deleted one.
    delete instance;
    instance = nullptr;
}

NetworkManager::SuccessCallback NetworkManager::successOf(const Callback& callback)
{
    // Holds its own copy of the callback, since the reply arrives after the caller's argument is
    // gone.
    return [callback](int code, rapidjson::Value& payload, const std::string& text) {
        if (callback)
            callback(code, code == 0, payload, text);
    };
}

NetworkManager::FailCallback NetworkManager::failureOf(const Callback& callback, int code)
{
    return [callback, code](const std::string& message) {
        if (!callback)
            return;
        // The callback takes the payload by mutable reference, so a failure needs a real null
        // value to bind to; it lives only for this call.
        rapidjson::Value null;
        callback(code, false, null, message);
    };
}

engine::HttpRequest* NetworkManager::makeRequest(const std::string& url, const std::string& body, bool post,
                                                 SuccessCallback onSuccess, FailCallback onFail,
                                                 FailCallback onFailOther)
{
    engine::HttpRequest* request = engine::HttpRequest::create();
    request->setRequestType(post ? engine::HttpRequest::Type::POST : engine::HttpRequest::Type::GET);
    if (post)
    {
        request->setUrl(url);
        request->setRequestData(body.data(), body.size());
    }
    else
        request->setUrl(url + body);
    // session_ holds name and value together, giving "Cookie:JSESSIONID=abc". It is read when the
    // request is built, not when it is sent: a request already queued when the session becomes
    // known goes out without it.
    if (!session_.empty())
        request->setHeaders({"Cookie:" + session_});
    request->setTag(url);
    request->setMaxResponseBytes(MAX_REPLY_BYTES);
    request->setResponseCallback(
        [onSuccess = std::move(onSuccess), onFail = std::move(onFail),
         onFailOther = std::move(onFailOther)](engine::HttpClient*, engine::HttpResponse* response) {
            NetworkManager::getInstance()->onHttpRequestCompleted(response, onSuccess, onFail, onFailOther);
        });
    return request;
}

void NetworkManager::post(const std::string& url, std::string& body, SuccessCallback onSuccess, FailCallback onFail,
                          FailCallback onFailOther, float /*timeout*/, bool withToken)
{
    // Must come before makeRequest, which hands the body's bytes to the request.
    addCommonParameters(body, withToken, "");
    enqueue(makeRequest(url, body, true, std::move(onSuccess), std::move(onFail), std::move(onFailOther)));
}

void NetworkManager::post(const std::string& url, std::string& body, Callback callback, float timeout, bool withToken)
{
    // One callback serves all three outcomes; the code tells them apart, for example -100 for a
    // failed transfer and -101 for a status other than 200.
    post(url, body, successOf(callback), failureOf(callback, FAIL_CODE), failureOf(callback, FAIL_OTHER_CODE), timeout,
         withToken);
}

void NetworkManager::get(const std::string& url, std::string& query, SuccessCallback onSuccess, FailCallback onFail,
                         FailCallback onFailOther, float /*timeout*/, bool withToken)
{
    addCommonParameters(query, withToken, "?");
    enqueue(makeRequest(url, query, false, std::move(onSuccess), std::move(onFail), std::move(onFailOther)));
}

void NetworkManager::get(const std::string& url, std::string& query, Callback callback, float timeout, bool withToken)
{
    get(url, query, successOf(callback), failureOf(callback, FAIL_CODE), failureOf(callback, FAIL_OTHER_CODE), timeout,
        withToken);
}

void NetworkManager::getGamesOfCrossPromotion(Callback callback, FailCallback /*onFail*/, FailCallback /*onFailOther*/)
{
    std::string body;
    post(baseUrl_ + GAMES_PATH, body, std::move(callback), 30.0f, true);
}

void NetworkManager::trackingClickCrossPromotion(int campaignId, int toGameId, Callback callback)
{
    // For campaign 3 and game 12 the body sent is
    // "campaignId=3&toGameId=12&gameToken=T&platform=1".
    std::string body = "campaignId=" + std::to_string(campaignId) + "&toGameId=" + std::to_string(toGameId);
    post(baseUrl_ + TRACKING_PATH, body, std::move(callback), 30.0f, true);
}

void NetworkManager::enqueue(engine::HttpRequest* request)
{
    // A director reset drops the client's requests without a reply: a front that the client no
    // longer knows would hold the queue up for good.
    if (frontSent_ && !queue_.empty() && !engine::HttpClient::getInstance()->isInFlight(queue_.front().get()))
    {
        // The dropped request's callbacks are not run. Clearing the flag along with the pop lets
        // the new front be sent below.
        queue_.pop_front();
        frontSent_ = false;
    }
    queue_.emplace_back(request);
    sendRequestInQueue();
}

void NetworkManager::sendRequestInQueue()
{
    if (queue_.empty() || frontSent_)
        return;
    // Set before send(), so that a nested call finds the front taken and does not send it twice.
    frontSent_ = true;
    engine::HttpClient::getInstance()->send(queue_.front().get());
}

void NetworkManager::onHttpRequestCompleted(engine::HttpResponse* response, const SuccessCallback& onSuccess,
                                            const FailCallback& onFail, const FailCallback& onFailOther)
{
    // The queue moves on before any callback runs: a callback that throws cannot stall it, and one
    // that posts a new request finds a consistent queue and lines up behind those waiting.
    if (!queue_.empty())
        queue_.pop_front();
    frontSent_ = false;
    sendRequestInQueue();

    try
    {
        if (response == nullptr)
        {
            if (onFail)
                onFail("no response");
            return;
        }
        if (!response->isSucceed())
        {
            if (onFail)
                onFail("request failed: " + response->getErrorBuffer());
            return;
        }
        // Only 200 itself counts; 204 or a redirect status goes to onFailOther too.
        if (response->getResponseCode() != 200)
        {
            if (onFailOther)
                onFailOther("HTTP status " + std::to_string(response->getResponseCode()));
            return;
        }
        const std::vector<char>& data = response->getResponseData();
        if (data.size() > MAX_REPLY_BYTES) // whatever the transfer let through
        {
            if (onFail)
                onFail("reply body larger than " + std::to_string(MAX_REPLY_BYTES) + " bytes");
            return;
        }
        const std::string text(data.begin(), data.end());
        // Done before onSuccess, so a request made inside that callback already carries the
        // cookie.
        if (session_.empty())
            getSession(response);

        rapidjson::Document document;
        // A body that is no JSON object, such as "[]" or an HTML page, still reaches onSuccess
        // with code 0 and a null payload, so callbacks have to check the payload's type as well as
        // the code.
        const bool isObject = parseJSONText(document, text) && document.IsObject();
        rapidjson::Value payload;
        int resultCode = 0;
        if (isObject)
        {
            const auto bean = document.FindMember(JSONFieldConstant::BEAN);
            if (bean != document.MemberEnd())
                payload = bean->value; // moved out of the document, which outlives the call
            resultCode = readResultCode(document);
        }
        if (onSuccess)
            onSuccess(resultCode, payload, text);
    }
    catch (...)
    {
        // A failing callback ends the handling; the queue has already moved on.
    }
}

void NetworkManager::getSession(engine::HttpResponse* response)
{
    if (response == nullptr)
        return;
    const std::vector<char>& header = response->getResponseHeader();
    for (std::string line : Helper4StringSDK::splitString(std::string(header.begin(), header.end()), "\n"))
    {
        // Header lines end in CR LF: the CR is no part of the cookie.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Header names are case-blind (HTTP/2 sends them in lower case).
        if (!containsNoCase(line, "Set-Cookie"))
            continue;
        for (const std::string& part : Helper4StringSDK::splitString(line, "; "))
        {
            // "Set-Cookie: JSESSIONID=abc; Path=/" gives the part "Set-Cookie: JSESSIONID=abc",
            // which has no comma and is split at ": " into the header name and "JSESSIONID=abc".
            // The bare ":" split covers a header written without the space.
            std::vector<std::string> pieces = Helper4StringSDK::splitString(part, ",");
            if (pieces.size() == 1)
                pieces = Helper4StringSDK::splitString(pieces[0], ": ");
            if (pieces.size() == 1)
                pieces = Helper4StringSDK::splitString(pieces[0], ":");
            for (const std::string& piece : pieces)
            {
                if (piece.find("JSESSIONID") == std::string::npos)
                    continue;
                if (isPrintable(piece))
                    session_ = piece;
                // Ends the search even when the piece was refused; session_ then stays empty and
                // the next 200 reply is searched again.
                return;
            }
        }
    }
}

} // namespace SDKOrv
