/*
 * Drives the HTTP client against one test server shared by the whole suite, checking what reaches
 * the server and when, where and how often the answer comes back. A test builds requests through
 * the fixture, sends them, then runs frames until the expected replies have arrived; callbacks run
 * inside those frames, so without frames nothing is answered. Each callback copies its response
 * into a plain record that the assertions read afterwards. The client is a singleton, so its
 * timeouts, observer and pending requests carry over between tests unless the fixture resets them.
 */
#include "engine/network/HttpClient.h"

#include "EngineTestSupport.h"
#include "tests/support/PromoService.h"

#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace engine;

namespace
{

// A copy of what one callback saw, so assertions can run after the response object is gone. The
// defaults describe a failure, so a field left unset can't pass for success.
struct Reply
{
    std::string tag;
    bool succeed = false;
    long status = 0;
    std::string body;
    std::string header;
    std::string error;
    // Thread the callback ran on, compared later with the test's own thread.
    std::thread::id thread;
};

class HttpClientTest : public enginetest::EngineTest
{
  public:
    static void SetUpTestSuite()
    {
        const std::filesystem::path catalogue = std::filesystem::temp_directory_path() / "tilvane-http-test.json";
        // The temporary stream closes at the end of this statement, so the catalogue is complete
        // on disk before the service is given its path.
        std::ofstream(catalogue) << "{\"games\": []}";
        service = new testsupport::PromoService(catalogue.string());
    }
    static void TearDownTestSuite()
    {
        delete service;
        service = nullptr;
    }
    void SetUp() override
    {
        EngineTest::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test waits on a
        // server that isn't there.
        ASSERT_TRUE(service->running());
        // Connect and total limits in milliseconds. Both lie well under the 10 s that pumpUntil
        // allows, so a stuck transfer fails by itself before the wait gives up.
        client()->setTimeouts(2000, 3000);
    }
    void TearDown() override
    {
        // Callbacks made by request() hold this fixture's pointer, so none may stay pending once
        // the fixture is destroyed.
        client()->cancelAll();
        // A test's observer captures that test's local variables by reference, so it must not stay
        // installed for the next test.
        client()->setFinishedObserver(nullptr);
        client()->setTimeouts(HttpClient::DEFAULT_CONNECT_TIMEOUT_MS, HttpClient::DEFAULT_TOTAL_TIMEOUT_MS);
        EngineTest::TearDown();
    }
    static HttpClient* client()
    {
        return HttpClient::getInstance();
    }
    static std::string url(const std::string& path)
    {
        return service->base() + path;
    }
    // A request whose reply is appended to `replies`.
    HttpRequest* request(const std::string& requestUrl, HttpRequest::Type type = HttpRequest::Type::GET,
                         const std::string& tag = "")
    {
        HttpRequest* r = HttpRequest::create();
        r->setUrl(requestUrl);
        r->setRequestType(type);
        // Without a tag the URL serves as one, so failure messages and lookups can still name the
        // request.
        r->setTag(tag.empty() ? requestUrl : tag);
        r->setResponseCallback([this](HttpClient*, HttpResponse* response) {
            Reply reply;
            reply.tag = response->getHttpRequest()->getTag();
            reply.succeed = response->isSucceed();
            reply.status = response->getResponseCode();
            // Copying by iterator range keeps zero bytes, which a C-string copy would cut at.
            reply.body.assign(response->getResponseData().begin(), response->getResponseData().end());
            reply.header.assign(response->getResponseHeader().begin(), response->getResponseHeader().end());
            reply.error = response->getErrorBuffer();
            reply.thread = std::this_thread::get_id();
            replies.push_back(reply);
        });
        return r;
    }
    // Runs frames (real time passing) until `done` holds or 10 s have gone by.
    static bool pumpUntil(const std::function<bool()>& done)
    {
        // The steady clock is immune to changes of the system time, which could otherwise stretch
        // or cut the wait.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done())
        {
            // The deadline is checked after the condition, so a condition that became true during
            // the last frame still counts as success.
            if (std::chrono::steady_clock::now() > until)
                return false;
            frames(1);
            // Yields the processor between frames, so the transfers get time to progress while
            // this thread waits.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Runs frames for `ms` milliseconds of real time.
    static void pumpFor(int ms)
    {
        // Has no early exit: tests use this to show that something does not happen within the
        // given time.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until)
        {
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    static testsupport::PromoService* service;
    // GoogleTest builds a new fixture for each test, so this starts empty. It has no lock, which
    // relies on callbacks running on the test's thread.
    std::vector<Reply> replies;
};

testsupport::PromoService* HttpClientTest::service = nullptr;

TEST_F(HttpClientTest, PostAndGetReachTheServerAndAnswerOnTheMainThreadAtAFrameStart)
{
    HttpRequest* post = request(url("/diag/echo"), HttpRequest::Type::POST, "post");
    const std::string body = "a=1&b=two";
    // Passed with an explicit length, so the data needs no terminating zero.
    post->setRequestData(body.data(), body.size());
    // The second header has no blank after its colon, while the echo below is expected to show
    // one.
    post->setHeaders({"X-Probe: 7", "Cookie:JSESSIONID=abc"});
    client()->send(post);
    client()->send(request(url("/diag/echo?q=1"), HttpRequest::Type::GET, "get"));
    EXPECT_TRUE(replies.empty()) << "never inside send()";

    ASSERT_TRUE(pumpUntil([&] { return replies.size() == 2; }));
    for (const Reply& r : replies)
    {
        EXPECT_TRUE(r.succeed) << r.tag << ": " << r.error;
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.thread, std::this_thread::get_id());
        // rfind with position 0 looks only at the start of the string, so this is a "starts with"
        // check.
        EXPECT_EQ(r.header.rfind("HTTP/1.1 200", 0), 0u) << r.header;
        EXPECT_NE(r.header.find("Content-Type: text/plain\r\n"), std::string::npos) << r.header;
        EXPECT_TRUE(r.error.empty());
    }
    // The two transfers may end in either order, so the replies are told apart by tag and not by
    // position.
    const Reply& p = replies[0].tag == "post" ? replies[0] : replies[1];
    const Reply& g = replies[0].tag == "post" ? replies[1] : replies[0];
    EXPECT_EQ(p.body.rfind("POST /diag/echo\n", 0), 0u) << p.body;
    EXPECT_NE(p.body.find("\nX-Probe: 7\n"), std::string::npos) << p.body;
    EXPECT_NE(p.body.find("\nCookie: JSESSIONID=abc\n"), std::string::npos) << p.body;
    // The test never sets this header; it has to be added on the way to the server.
    EXPECT_NE(p.body.find("\nContent-Type: application/x-www-form-urlencoded\n"), std::string::npos);
    // The echo ends with the request body, so its last 9 bytes must be "a=1&b=two".
    EXPECT_EQ(p.body.substr(p.body.size() - body.size()), body);
    // The echo's first line leaves out the query, so "?q=1" is not expected here.
    EXPECT_EQ(g.body.rfind("GET /diag/echo\n", 0), 0u) << g.body;
    EXPECT_EQ(g.body.back(), '\n') << "no body sent with a GET";
    EXPECT_EQ(client()->getInFlightCount(), 0u);
}

TEST_F(HttpClientTest, AnHttpErrorStatusIsACompletedExchange)
{
    client()->send(request(url("/diag/status/500")));
    client()->send(request(url("/diag/status/404")));
    ASSERT_TRUE(pumpUntil([&] { return replies.size() == 2; }));
    for (const Reply& r : replies)
    {
        // Success means that the exchange completed, not that the status was good: a 500 still
        // succeeds and keeps its body, "status 500".
        EXPECT_TRUE(r.succeed) << r.tag;
        EXPECT_EQ(r.body, "status " + std::to_string(r.status));
    }
}

TEST_F(HttpClientTest, EveryFailureEndsInExactlyOneFailedReply)
{
    // Shorter limits than the fixture's, so the hanging reply fails after about 1.5 s.
    client()->setTimeouts(1000, 1500);
    const std::string dead = "http://127.0.0.1:" + std::to_string(testsupport::PromoService::unusedPort());
    const struct
    {
        std::string url;
        std::vector<std::string> headers;
        // Doubles as the request's tag, by which the reply is found again, so each text in the
        // table must be unique.
        const char* what;
    } cases[] = {
        {"file:///etc/passwd", {}, "a file URL"},
        {"ftp://127.0.0.1/x", {}, "another scheme"},
        {"no url at all", {}, "not a URL"},
        {url("/diag/echo"), {"X-A: 1\r\nX-Injected: 1"}, "a header with CR LF"},
        {url("/diag/echo"), {"X-A: 1\nX-Injected: 1"}, "a header with LF"},
        {url("/diag/echo"), {std::string("X-A: 1\0X", 8)}, "a header with a zero byte"},
        {dead + "/", {}, "a refused connection"},
        {"http://no-such-host.invalid/", {}, "a name that does not resolve"},
        {url("/diag/hang"), {}, "a reply that never comes"},
        {url("/diag/bytes/8388609"), {}, "a declared body over 8 MiB"},
        {url("/diag/bytes/67108864?chunked=1"), {}, "a chunked 64 MiB body"},
        {url("/diag/redirect?to=file:///etc/passwd"), {}, "a redirect to file://"},
    };
    for (const auto& c : cases)
    {
        HttpRequest* r = request(c.url, HttpRequest::Type::GET, c.what);
        r->setHeaders(c.headers);
        client()->send(r);
    }
    const size_t count = std::size(cases);
    // Uses >= so that a surplus reply ends the wait at once and is reported by the exact count
    // below, not as a timeout.
    ASSERT_TRUE(pumpUntil([&] { return replies.size() >= count; })) << replies.size() << " replies";
    // Leaves time for a second reply to the same request to show up before the count is checked.
    pumpFor(200);
    ASSERT_EQ(replies.size(), count) << "exactly one reply each";
    for (const auto& c : cases)
    {
        // Failures arrive in no fixed order: a bad URL can fail long before the hanging reply
        // times out.
        const auto found =
            std::find_if(replies.begin(), replies.end(), [&](const Reply& r) { return r.tag == c.what; });
        ASSERT_NE(found, replies.end()) << c.what;
        EXPECT_FALSE(found->succeed) << c.what;
        EXPECT_FALSE(found->error.empty()) << c.what;
        // Matters most for the chunked body, where data may have arrived before the cap was
        // passed.
        EXPECT_TRUE(found->body.empty()) << c.what << ": no partial body handed on";
    }
    EXPECT_EQ(client()->getInFlightCount(), 0u);
}

TEST_F(HttpClientTest, BodiesUpToTheCapArriveWhole)
{
    // 8388608 is 8 × 1024 × 1024, exactly the cap; the failure test asks for one byte more.
    client()->send(request(url("/diag/bytes/8388608")));
    // A chunked reply declares no length up front, so here the limit can only be applied to the
    // bytes as they arrive.
    client()->send(request(url("/diag/bytes/8388608?chunked=1")));
    ASSERT_TRUE(pumpUntil([&] { return replies.size() == 2; }));
    for (const Reply& r : replies)
    {
        EXPECT_TRUE(r.succeed) << r.tag << ": " << r.error;
        EXPECT_EQ(r.body.size(), HttpClient::MAX_BODY_BYTES);
    }
}

TEST_F(HttpClientTest, RedirectsToTheWebAreFollowedAndTheFinalReplyDescribed)
{
    client()->send(request(url("/diag/redirect?to=" + url("/diag/status/201"))));
    ASSERT_TRUE(pumpUntil([&] { return replies.size() == 1; }));
    EXPECT_TRUE(replies[0].succeed);
    EXPECT_EQ(replies[0].status, 201);
    EXPECT_EQ(replies[0].body, "status 201");
    // The redirect itself answers with its own status line; finding 302 here would mean that
    // headers of both replies were joined.
    EXPECT_EQ(replies[0].header.find("302"), std::string::npos)
        << "only the final reply's lines: " << replies[0].header;
}

TEST_F(HttpClientTest, RepliesRunInTheOrderTransfersEnd)
{
    // Sent slowest first, with 450 ms between the expected ends. A client that ran one transfer at
    // a time would answer "slow" first, so the order also shows that they overlap.
    client()->send(request(url("/diag/delay/900"), HttpRequest::Type::GET, "slow"));
    client()->send(request(url("/diag/delay/0"), HttpRequest::Type::GET, "fast"));
    client()->send(request(url("/diag/delay/450"), HttpRequest::Type::GET, "middle"));
    // No frame has run since the sends, so all three still count, even if "fast" has already
    // ended.
    EXPECT_EQ(client()->getInFlightCount(), 3u);
    ASSERT_TRUE(pumpUntil([&] { return replies.size() == 3; }));
    ASSERT_EQ(replies[0].tag, "fast");
    EXPECT_EQ(replies[1].tag, "middle");
    EXPECT_EQ(replies[2].tag, "slow");
}

TEST_F(HttpClientTest, TheObserverSeesEachFinishedRequestBeforeItsHandlerAndTheCountFollows)
{
    std::vector<std::string> seen;
    client()->setFinishedObserver([&](HttpRequest* r, HttpResponse* response) {
        // Builds lines such as "POST ok 204 after 0", where the last number is how many handlers
        // had run by then. The error text is left out for "refused", whose wording isn't tested;
        // on any other request it would show up and break the comparison.
        seen.push_back(std::string(r->getRequestTypeName()) + " " + r->getTag() + " " +
                       std::to_string(response->getResponseCode()) +
                       (response->getErrorBuffer().empty() || r->getTag() == "refused"
                            ? ""
                            : " (" + response->getErrorBuffer() + ")") +
                       " after " + std::to_string(replies.size()));
    });
    client()->send(request(url("/diag/status/204"), HttpRequest::Type::POST, "ok"));
    client()->send(request("file:///x", HttpRequest::Type::GET, "refused"));
    HttpRequest* silent = HttpRequest::create(); // no handler: the observer still sees it
    silent->setUrl(url("/diag/delay/300"));
    silent->setTag("silent");
    client()->send(silent);
    EXPECT_EQ(client()->getInFlightCount(), 3u);
    EXPECT_TRUE(client()->isInFlight(silent));
    // Waits on the count and not on replies, because the silent request has no handler and adds
    // none.
    ASSERT_TRUE(pumpUntil([&] { return client()->getInFlightCount() == 0; }));
    EXPECT_FALSE(client()->isInFlight(silent));
    // Each is seen before its own handler runs, so the n-th one seen follows n handlers. Which of
    // the refused and the quick POST ends first depends on the worker thread's speed.
    ASSERT_EQ(seen.size(), 3u);
    std::vector<std::string> ends;
    for (size_t i = 0; i < seen.size(); ++i)
    {
        const std::string after = " after " + std::to_string(i);
        // Keeps the subtraction in the next line from wrapping below zero if an entry is too
        // short.
        ASSERT_GE(seen[i].size(), after.size());
        EXPECT_EQ(seen[i].substr(seen[i].size() - after.size()), after) << seen[i];
        // Drops the " after n" part, so the rest can be sorted and compared whatever order the
        // first two ended in.
        ends.push_back(seen[i].substr(0, seen[i].size() - after.size()));
    }
    std::sort(ends.begin(), ends.end());
    EXPECT_EQ(ends, (std::vector<std::string>{"GET refused 0", "GET silent 200", "POST ok 204"}));
    EXPECT_EQ(seen[2], "GET silent 200 after 2") << "the slow one ends last";
    EXPECT_EQ(replies.size(), 2u);
}

// A request that notes on which thread, and after how many replies, it was destroyed.
class TrackedRequest : public HttpRequest
{
  public:
    // Both targets must outlive the request, because the destructor writes through them.
    static TrackedRequest* create(std::thread::id* destroyedOn, bool* destroyed)
    {
        auto* r = new TrackedRequest();
        r->destroyedOn_ = destroyedOn;
        r->destroyed_ = destroyed;
        // Leaves the creator's reference to the pool, so after the next drain the request lives
        // only as long as the client keeps it.
        r->autorelease();
        return r;
    }
    ~TrackedRequest() override
    {
        *destroyedOn_ = std::this_thread::get_id();
        *destroyed_ = true;
    }

  private:
    // Private, so outside code has to go through create(), which sets both pointers; the
    // destructor uses them without a null check.
    TrackedRequest() = default;
    std::thread::id* destroyedOn_ = nullptr;
    bool* destroyed_ = nullptr;
};

TEST_F(HttpClientTest, RequestsLiveUntilTheirReplyAndDieOnTheMainThread)
{
    std::thread::id answeredOn, droppedOn;
    bool answered = false, dropped = false;
    TrackedRequest* first = TrackedRequest::create(&answeredOn, &answered);
    first->setUrl(url("/diag/delay/100"));
    int calls = 0;
    first->setResponseCallback([&](HttpClient*, HttpResponse*) { ++calls; });
    client()->send(first);
    TrackedRequest* second = TrackedRequest::create(&droppedOn, &dropped);
    second->setUrl(url("/diag/hang"));
    second->setResponseCallback([&](HttpClient*, HttpResponse*) { ++calls; });
    client()->send(second);
    frames(1); // drains the pool: only the client holds them now
    EXPECT_FALSE(answered);
    EXPECT_FALSE(dropped);

    // The first request answers after 100 ms while the second hangs, so exactly one call is
    // expected here.
    ASSERT_TRUE(pumpUntil([&] { return calls == 1; }));
    frames(1);
    EXPECT_TRUE(answered);
    EXPECT_EQ(answeredOn, std::this_thread::get_id());
    client()->cancelAll();
    // Checked without running a frame: cancelAll() must let go of the request before it returns.
    EXPECT_TRUE(dropped);
    EXPECT_EQ(droppedOn, std::this_thread::get_id());
    // A cancelled request must not call back late either, so the count is checked again after more
    // frames.
    pumpFor(100);
    EXPECT_EQ(calls, 1);
}

TEST_F(HttpClientTest, NoReplyAfterTheDirectorIsResetOrEnding)
{
    int calls = 0;
    // These requests only count their calls and never touch the fixture's replies.
    auto counted = [&](const std::string& path) {
        HttpRequest* r = HttpRequest::create();
        r->setUrl(url(path));
        r->setResponseCallback([&](HttpClient*, HttpResponse*) { ++calls; });
        return r;
    };
    client()->send(counted("/diag/delay/150"));
    client()->send(counted("/diag/delay/0"));
    pumpFor(50); // the fast one's transfer has ended, maybe queued, maybe answered
    // Either 0 or 1, depending on whether the fast reply was already handed out; the later checks
    // are relative to it.
    const int before = calls;
    director()->reset();
    // Sets the director up again with a fresh scene, so frames keep running and a leftover reply
    // would have its chance to be delivered.
    director()->setHeadless(true);
    director()->runWithScene(Scene::create());
    // Longer than the 150 ms delay, so the slow reply would have come by now if it were still
    // wanted.
    pumpFor(400);
    EXPECT_EQ(calls, before) << "nothing sent before the reset is answered after it";
    EXPECT_EQ(client()->getInFlightCount(), 0u);

    // A request sent after the reset is answered as usual.
    client()->send(counted("/diag/status/200"));
    ASSERT_TRUE(pumpUntil([&] { return calls == before + 1; }));

    client()->send(counted("/diag/delay/100"));
    director()->end();
    pumpFor(400);
    EXPECT_EQ(calls, before + 1) << "nothing is answered once the game ends";
    EXPECT_EQ(client()->getInFlightCount(), 0u);
}

TEST_F(HttpClientTest, StoppingTheWorkerAbortsWhatRunsWithoutWaitingForTimeOuts)
{
    client()->setTimeouts(60000, 60000); // a stop that waited would outlast the test's time limit
    int calls = 0;
    for (int i = 0; i < 3; ++i)
    {
        HttpRequest* r = request(url("/diag/hang"));
        // Replaces the handler set by request(), so replies stays empty and the wait at the end
        // counts only the last request.
        r->setResponseCallback([&](HttpClient*, HttpResponse*) { ++calls; });
        client()->send(r);
    }
    // Gives the transfers time to get under way, so the stop meets running requests and not just
    // queued ones.
    pumpFor(100);
    client()->stopWorker();
    // Read right after the stop with no frame between, so stopWorker() itself has to clear the
    // count.
    EXPECT_EQ(client()->getInFlightCount(), 0u);
    pumpFor(100);
    EXPECT_EQ(calls, 0);

    client()->send(request(url("/diag/status/200")));
    ASSERT_TRUE(pumpUntil([&] { return replies.size() == 1; })) << "a new worker starts with the next request";
    EXPECT_TRUE(replies[0].succeed);
}

} // namespace
