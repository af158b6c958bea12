#include "PromotionTestSupport.h"

#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "promotion/SDKOrv.h"

#include <rapidjson/document.h>

namespace
{

using namespace promotiontest;
using SDKOrv::NetworkManager;

// One recorded reply. Only the nullness of the payload is kept, because the handler receives the
// value by reference and a test has no need of it after the callback.
struct Answer
{
    int code = 0;
    bool ok = false;
    bool payloadNull = true;
    std::string text;
};

class NetworkManagerTest : public PromotionTest
{
  protected:
    void SetUp() override
    {
        PromotionTest::SetUp();
        writeCatalogue({{5, 100, "a.png"}});
        useService();
    }
    static NetworkManager* network()
    {
        return NetworkManager::getInstance();
    }
    // A single-callback form handler that records into `answers`.
    NetworkManager::Callback recorder()
    {
        // The handler holds a plain pointer to the fixture, so a test has to wait for its replies
        // before it ends.
        return [this](int code, bool ok, rapidjson::Value& payload, const std::string& text) {
            answers.push_back({code, ok, payload.IsNull(), text});
        };
    }
    std::vector<Answer> answers;
};

TEST_F(NetworkManagerTest, TheTwoRequestsCarryTheDocumentedBodiesWithAndWithoutAToken)
{
    network()->getGamesOfCrossPromotion(recorder(), nullptr, nullptr);
    network()->trackingClickCrossPromotion(3, 9, recorder());
    ASSERT_TRUE(pumpUntil([&] { return answers.size() == 2; }));
    // After this call the gameToken pair disappears from the bodies, while platform=1 stays.
    SDKOrv::init("", false);
    network()->getGamesOfCrossPromotion(recorder(), nullptr, nullptr);
    // Ids are not filtered: -1 and 0 go into the body as they are.
    network()->trackingClickCrossPromotion(-1, 0, recorder());
    ASSERT_TRUE(pumpUntil([&] { return answers.size() == 4; }));

    const std::vector<LoggedRequest> log = requests();
    ASSERT_EQ(log.size(), 4u);
    const struct
    {
        const char* path;
        std::string body;
    } expected[] = {
        {"/web-service/pub/games_cross_promotion_of_game", std::string("gameToken=") + TOKEN + "&platform=1"},
        {"/web-service/pub/cross_promotion_tracking_click",
         std::string("campaignId=3&toGameId=9&gameToken=") + TOKEN + "&platform=1"},
        {"/web-service/pub/games_cross_promotion_of_game", "platform=1"},
        {"/web-service/pub/cross_promotion_tracking_click", "campaignId=-1&toGameId=0&platform=1"},
    };
    // Comparing by index works because requests leave one at a time, in the order of the calls.
    for (size_t i = 0; i < log.size(); ++i)
    {
        EXPECT_EQ(log[i].method, "POST");
        EXPECT_EQ(log[i].path, expected[i].path);
        EXPECT_EQ(log[i].body, expected[i].body);
    }
    for (const Answer& a : answers)
    {
        EXPECT_EQ(a.code, 0);
        EXPECT_TRUE(a.ok);
    }
    EXPECT_FALSE(answers[0].payloadNull) << "the list's payload";
    EXPECT_TRUE(answers[1].payloadNull) << "tracking answers a null bean";
}

TEST_F(NetworkManagerTest, GetAndPostBuildTheirParametersAsTheyAre)
{
    std::vector<std::string> urls;
    // Records each request as the client finished it, so the comparison below sees the exact URL
    // and body bytes rather than the service's reading of them.
    engine::HttpClient::getInstance()->setFinishedObserver([&](engine::HttpRequest* r, engine::HttpResponse*) {
        urls.push_back(std::string(r->getRequestTypeName()) + " " + r->getUrl() + " " +
                       std::string(r->getRequestData().begin(), r->getRequestData().end()));
    });
    const std::string echo = service->base() + "/diag/echo";
    // Each call gets its own string, since the manager appends to the one it is given and a reused
    // string would collect the parameters twice. The four cover both joins: an empty query gains a
    // leading "?", "?a=1" continues with "&", "x=1" continues with "&", and an empty body starts
    // directly with the first parameter.
    std::string q1, q2 = "?a=1", body1 = "x=1", body2;
    network()->get(echo, q1, recorder(), 5.0f, true);
    network()->get(echo, q2, recorder(), 5.0f, false);
    network()->post(echo, body1, recorder(), 5.0f, true);
    network()->post(echo, body2, recorder(), 5.0f, false);
    // Checked before any frame is pumped: the parameters are added during the call itself, not
    // when the request is sent.
    EXPECT_EQ(q1, std::string("?gameToken=") + TOKEN + "&platform=1") << "extended in place";
    EXPECT_EQ(body1, std::string("x=1&gameToken=") + TOKEN + "&platform=1");
    SDKOrv::init("", false);
    std::string q3;
    // The last argument asks for a token, but none is set now, so platform comes first and takes
    // the "?".
    network()->get(echo, q3, recorder(), 5.0f, true);
    ASSERT_TRUE(pumpUntil([&] { return answers.size() == 5; }));
    EXPECT_EQ(urls, (std::vector<std::string>{
                        "GET " + echo + "?gameToken=" + TOKEN + "&platform=1 ",
                        "GET " + echo + "?a=1&platform=1 ",
                        "POST " + echo + " x=1&gameToken=" + TOKEN + "&platform=1",
                        "POST " + echo + " platform=1",
                        "GET " + echo + "?platform=1 ",
                    }));
}

TEST_F(NetworkManagerTest, TheFirstSessionCookieIsSentBackAsOneLineAndNeverReplaced)
{
    network()->getGamesOfCrossPromotion(recorder(), nullptr, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return answers.size() == 1; }));
    const std::string session = network()->getSessionText();
    EXPECT_EQ(session.rfind("JSESSIONID=", 0), 0u) << session;
    // The name with its equals sign has 11 characters and the id 32, so 43 in all; a kept ";
    // Path=/" would make it longer.
    EXPECT_EQ(session.size(), std::string("JSESSIONID=").size() + 32) << "the cookie alone, no attributes";

    network()->setServiceBaseUrl(service->serviceUrl("rotate-cookie")); // a new cookie on every reply
    // Two calls are needed here. The reply to the first brings a different cookie, and the request
    // of the second shows whether that cookie was taken up.
    network()->trackingClickCrossPromotion(1, 5, recorder());
    ASSERT_TRUE(pumpUntil([&] { return answers.size() == 2; }));
    network()->trackingClickCrossPromotion(1, 5, recorder());
    ASSERT_TRUE(pumpUntil([&] { return answers.size() == 3; }));
    EXPECT_EQ(network()->getSessionText(), session);

    const std::vector<LoggedRequest> log = requests();
    ASSERT_EQ(log.size(), 3u);
    // The first request leaves before there is a session; both later ones must carry exactly one
    // cookie line.
    EXPECT_TRUE(log[0].cookies.empty());
    for (size_t i = 1; i < log.size(); ++i)
        EXPECT_EQ(log[i].cookies, std::vector<std::string>{session}) << "request " << i;
}

TEST_F(NetworkManagerTest, TheSessionIsTheFirstJsessionidPieceOfASetCookieLine)
{
    // The header name matches in either case, and an id in another header such as X-Note is
    // ignored. In the row with "a=1, JSESSIONID=7" the cut falls at the comma, so the piece keeps
    // its leading space. An id with a tab inside gives no session at all.
    const struct
    {
        const char* header;
        const char* session;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nSet-Cookie: JSESSIONID=ab12; Path=/; HttpOnly\r\n\r\n", "JSESSIONID=ab12"},
        {"HTTP/1.1 200 OK\r\nSet-Cookie: JSESSIONID=ab12\r\n\r\n", "JSESSIONID=ab12"},
        {"HTTP/1.1 200 OK\r\nSet-Cookie: lang=en\r\nSet-Cookie: JSESSIONID=9; Secure\r\n\r\n", "JSESSIONID=9"},
        {"HTTP/2 200\r\nset-cookie: JSESSIONID=h2\r\n\r\n", "JSESSIONID=h2"},
        {"HTTP/1.1 200 OK\r\nSet-Cookie: a=1, JSESSIONID=7; Path=/\r\n\r\n", " JSESSIONID=7"},
        {"HTTP/1.1 200 OK\r\nX-Note: JSESSIONID=no\r\nSet-Cookie: other=1\r\n\r\n", ""},
        {"HTTP/1.1 200 OK\r\nSet-Cookie: JSESSIONID=a\tb\r\n\r\n", ""},
    };
    for (const auto& c : cases)
    {
        // The first session found is kept, so without a reset the rows after the first would still
        // report "ab12".
        NetworkManager::resetForTests();
        engine::RefPtr<engine::HttpResponse> response(engine::HttpResponse::create(engine::HttpRequest::create()));
        const std::string header = c.header;
        // The bytes carry no terminating zero, so a reader of the header has to go by the vector's
        // size.
        response->setResponseHeader(std::vector<char>(header.begin(), header.end()));
        network()->getSession(response.get());
        EXPECT_EQ(network()->getSessionText(), c.session) << c.header;
    }
}

TEST_F(NetworkManagerTest, TwoCallsGoOutOneAfterTheOtherAlsoWhenTheFirstFails)
{
    // The address changes between the two calls: the first goes to an endpoint that does not
    // answer, the second, still waiting behind it, to the normal one.
    network()->setServiceBaseUrl(service->serviceUrl("hang"));
    network()->getGamesOfCrossPromotion(recorder(), nullptr, nullptr);
    network()->setServiceBaseUrl(service->serviceUrl());
    network()->trackingClickCrossPromotion(1, 5, recorder());
    // The queue size includes the request under way: two queued, one of them in flight.
    EXPECT_EQ(network()->getQueueSize(), 2u);
    EXPECT_EQ(engine::HttpClient::getInstance()->getInFlightCount(), 1u) << "the second waits";
    ASSERT_TRUE(pumpUntil([&] { return countRequests("/pub/games_cross_promotion_of_game") == 1; }));
    // Gives the second request time to slip out early; without these frames a count of zero would
    // prove little.
    frames(30);
    EXPECT_EQ(countRequests("/pub/cross_promotion_tracking_click"), 0u) << "not before the first reply";

    ASSERT_TRUE(pumpUntil([&] { return answers.size() == 2; }));
    // A failure must free the queue just as a reply does, or the second request would wait for
    // good.
    EXPECT_EQ(answers[0].code, NetworkManager::FAIL_CODE) << "the first timed out";
    EXPECT_FALSE(answers[0].ok);
    EXPECT_EQ(answers[1].code, 0);
    EXPECT_EQ(countRequests("/pub/cross_promotion_tracking_click"), 1u);
    EXPECT_EQ(network()->getQueueSize(), 0u);
}

TEST_F(NetworkManagerTest, EveryKindOfReplyReachesTheRightCallback)
{
    const int down = testsupport::PromoService::unusedPort();
    // FAIL_OTHER_CODE means that a reply arrived with a bad status, FAIL_CODE that no usable reply
    // came through, which includes bodies that are too large and the redirect to a file. A body
    // that is not JSON still counts as code 0, so a handler has to check the payload for null even
    // on success.
    const struct
    {
        std::string base;
        int code;
        bool payloadNull;
        const char* what;
    } cases[] = {
        {"", 0, false, "a good reply"},
        {"nocode", 0, false, "no result code: success"},
        {"nobean", 0, true, "no bean: a null payload"},
        {"result7", 7, false, "a result code handed on"},
        {"notjson", 0, true, "a body that is not JSON"},
        {"status500", NetworkManager::FAIL_OTHER_CODE, true, "status 500"},
        {"huge", NetworkManager::FAIL_CODE, true, "a 64 MiB body"},
        {"huge-chunked", NetworkManager::FAIL_CODE, true, "a 64 MiB body without a length"},
        {"hang", NetworkManager::FAIL_CODE, true, "a reply that never comes"},
        {"redirect-file", NetworkManager::FAIL_CODE, true, "a redirect to file://"},
        {"down", NetworkManager::FAIL_CODE, true, "the service down"},
    };
    for (const auto& c : cases)
    {
        answers.clear();
        network()->setServiceBaseUrl(c.base == "down" ? "http://127.0.0.1:" + std::to_string(down) + "/web-service"
                                                      : service->serviceUrl(c.base));
        network()->getGamesOfCrossPromotion(recorder(), nullptr, nullptr);
        ASSERT_TRUE(pumpUntil([&] { return !answers.empty(); })) << c.what;
        EXPECT_EQ(answers[0].code, c.code) << c.what;
        // The flag follows from the code alone: "result7" is not ok although its payload is
        // present.
        EXPECT_EQ(answers[0].ok, c.code == 0) << c.what;
        EXPECT_EQ(answers[0].payloadNull, c.payloadNull) << c.what;
        if (c.code == NetworkManager::FAIL_CODE || c.code == NetworkManager::FAIL_OTHER_CODE)
        {
            EXPECT_FALSE(answers[0].text.empty()) << c.what << ": a short message";
        }
        // Leaves room for a second callback to the same request, which the count below would then
        // reveal.
        frames(5);
        EXPECT_EQ(answers.size(), 1u) << c.what;
    }
    EXPECT_EQ(network()->getQueueSize(), 0u);
}

// What the client makes of a 200 reply with `body`: "code N payload" (payload: "null" or
// "object"), or "fail" when it takes the reply for a failed transfer.
std::string decode(const std::string& body)
{
    engine::HttpResponse* response = engine::HttpResponse::create(nullptr);
    response->setSucceed(true);
    response->setResponseCode(200);
    response->setResponseData(std::vector<char>(body.begin(), body.end()));
    std::string outcome = "nothing";
    NetworkManager::getInstance()->onHttpRequestCompleted(
        response,
        [&](int code, rapidjson::Value& payload, const std::string&) {
            outcome = "code " + std::to_string(code) + (payload.IsNull() ? " null" : " object");
        },
        [&](const std::string&) { outcome = "fail"; }, [&](const std::string&) { outcome = "other"; });
    return outcome;
}

// A reply is read whatever a member it does not use holds; the size cap is the only bound, and
// it holds for a body that a transfer let through as well.
TEST_F(NetworkManagerTest, AReplyIsReadHoweverDeepItsUnreadMembersNestUpToTheSizeCap)
{
    const size_t cap = NetworkManager::MAX_REPLY_BYTES;
    const std::string deep = std::string(cap / 4, '[') + std::string(cap / 4, ']');
    EXPECT_EQ(decode(R"({"core_result_code":3,"bean":{"member":[]},"unread":)" + deep + "}"), "code 3 object");
    EXPECT_EQ(decode(R"({"core_result_code":3,"bean":)" + std::string(cap - 40, '[')), "code 0 null")
        << "a body that does not parse";
    EXPECT_EQ(decode(R"({"core_result_code":0,"bean":{},"pad":")" + std::string(cap, ' ') + R"("})"), "fail");
}

// "core_result_code" is read as the client reads ids (a decimal text counts); a value that is no
// whole 32-bit number is a failure, never the success that replaces the catalogue.
TEST_F(NetworkManagerTest, AResultCodeOfTheWrongKindIsNoSuccess)
{
    const int bad = NetworkManager::BAD_RESULT_CODE;
    const struct
    {
        const char* code;
        int read;
    } cases[] = {
        {"0", 0},          {"7", 7},           {"-3", -3},           {R"("7")", 7},         {R"("0")", 0},
        {"7.0", 7},        {"7.5", bad},       {"0.5", bad},         {"1099511627776", bad}, {"2147483648", bad},
        {R"("x")", bad},   {R"("")", bad},     {"true", bad},        {"null", bad},         {"[0]", bad},
        {"{}", bad},       {"18446744073709551616", bad},
    };
    for (const auto& c : cases)
    {
        const std::string body = std::string(R"({"core_result_code":)") + c.code + R"(,"bean":{}})";
        EXPECT_EQ(decode(body), "code " + std::to_string(c.read) + " object") << c.code;
    }
}

// Service replies have a cap far below the HTTP client's: a catalogue of that size already costs
// a frame to read and every later start to load.
TEST_F(NetworkManagerTest, AReplyOverTheServiceCapIsAFailedTransfer)
{
    const std::string bytes = service->base() + "/diag/bytes/";
    const size_t cap = NetworkManager::MAX_REPLY_BYTES;
    const struct
    {
        std::string url;
        int code;
    } cases[] = {
        {bytes + std::to_string(cap), 0},
        {bytes + std::to_string(cap) + "?chunked=1", 0},
        {bytes + std::to_string(cap + 1), NetworkManager::FAIL_CODE},
        {bytes + std::to_string(cap + 1) + "?chunked=1", NetworkManager::FAIL_CODE},
    };
    for (const auto& c : cases)
    {
        answers.clear();
        std::string body;
        network()->post(c.url, body, recorder(), 5.0f, true);
        ASSERT_TRUE(pumpUntil([&] { return !answers.empty(); })) << c.url;
        EXPECT_EQ(answers[0].code, c.code) << c.url;
        if (c.code == 0)
        {
            EXPECT_EQ(answers[0].text.size(), cap) << c.url;
        }
    }
}

TEST_F(NetworkManagerTest, TheThreeCallbackFormSeparatesTransferFailuresFromOtherStatuses)
{
    std::vector<std::string> calls;
    // All three handlers write to one list, so the order across them can be compared as well as
    // the choice of handler. The request is built from a local string that ends with this lambda,
    // before its reply is pumped.
    auto run = [&](const std::string& url, bool withSuccess) {
        std::string body;
        network()->post(
            url, body,
            withSuccess ? NetworkManager::SuccessCallback([&](int code, rapidjson::Value&, const std::string&) {
                calls.push_back("success " + std::to_string(code));
            })
                        : NetworkManager::SuccessCallback(),
            [&](const std::string&) { calls.push_back("fail"); },
            [&](const std::string& m) { calls.push_back("other " + m); }, 5.0f, true);
    };
    run(service->base() + "/diag/status/404", true);
    run("http://127.0.0.1:" + std::to_string(testsupport::PromoService::unusedPort()) + "/x", true);
    run(service->base() + "/diag/status/200", false); // no onSuccess: dropped
    // A throwing handler ends its own handling only; the queue goes on.
    std::string body;
    network()->post(
        service->base() + "/diag/status/200", body,
        [](int, rapidjson::Value&, const std::string&) { throw std::runtime_error("handler fault"); }, nullptr, nullptr,
        5.0f, true);
    run(service->base() + "/diag/status/200", true);
    // Five posts leave three entries: the one without a success handler and the one whose handler
    // throws add nothing. The last entry, "success 0", therefore also shows that the queue went on
    // after the throw.
    ASSERT_TRUE(pumpUntil([&] { return calls.size() == 3; }));
    frames(5);
    EXPECT_EQ(calls, (std::vector<std::string>{"other HTTP status 404", "fail", "success 0"}));
    EXPECT_EQ(network()->getQueueSize(), 0u);
}

} // namespace
