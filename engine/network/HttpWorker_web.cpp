// The browser's transfers: each job is one fetch() of the page, with the page's cookies
// (credentials 'include', so the promotion service's session cookie is kept by the browser, as
// libcurl keeps none on the desktop). Replies come back on the main thread, between frames, through
// tilvane_http_done, and reach HttpClient through `finished` like the desktop worker's.
//
// The desktop's limits hold: the body is capped at MAX_BODY_BYTES (a declared length over it fails
// before the body is read, a longer stream is cut off and fails) and the header text at
// MAX_HEADER_BYTES; the total time-out aborts the fetch. What the browser decides itself: it
// connects and follows redirects on its own (only to http and https, at most its own count; a
// separate connect time-out cannot be set, the total one covers it), and it leaves out header lines
// a page may not send (Cookie, Host). The header text handed on is the final reply's, built as
// "HTTP/1.1 status text" and one "name: value" line per header the page may read.

#include "engine/network/HttpWorker.h"

#include "engine/network/HttpClient.h"

#include <emscripten.h>

#include <cstdlib>
#include <set>
#include <string>
#include <utility>

EM_JS(void, tilvane_http_start,
      (double id, int post, const char* url, const char* body, int bodySize, const char* headers, double timeoutMs,
       double maxBody, double maxHeader),
{
    // No escapes in this code: the C preprocessor hands it on as one string, escapes undone.
    const LF = String.fromCharCode(10);
    const CRLF = String.fromCharCode(13, 10);
    const fetches = Module.tilvaneHttp || (Module.tilvaneHttp = new Map());
    const controller = new AbortController();
    fetches.set(id, controller);
    let failure = "";
    const timer = setTimeout(function() {
        failure = "timed out after " + timeoutMs + " ms";
        controller.abort();
    }, timeoutMs);
    // Each reply at most once, and none for a job cancelled meanwhile.
    function report(ok, status, bytes, headerText, error) {
        clearTimeout(timer);
        if (fetches.get(id) !== controller)
            return;
        fetches.delete(id);
        const headerSize = lengthBytesUTF8(headerText);
        const headerPtr = _malloc(headerSize + 1);
        stringToUTF8(headerText, headerPtr, headerSize + 1);
        const bodyPtr = _malloc(Math.max(1, bytes.length));
        HEAPU8.set(bytes, bodyPtr);
        const errorSize = lengthBytesUTF8(error);
        const errorPtr = _malloc(errorSize + 1);
        stringToUTF8(error, errorPtr, errorSize + 1);
        _tilvane_http_done(id, ok, status, bodyPtr, bytes.length, headerPtr, headerSize, errorPtr);
    }
    function fail(error) {
        report(0, 0, new Uint8Array(0), "", failure || String(error && error.message || error));
    }
    try
    {
        const requestHeaders = new Headers();
        const lines = UTF8ToString(headers).split(LF);
        for (const line of lines)
        {
            const colon = line.indexOf(":");
            if (colon > 0)
                requestHeaders.append(line.slice(0, colon).trim(), line.slice(colon + 1).trim());
        }
        const init = {
            method: post ? "POST" : "GET",
            headers: requestHeaders,
            credentials: "include",
            redirect: "follow",
            cache: "no-store",
            signal: controller.signal,
        };
        if (post)
            init.body = HEAPU8.slice(body, body + bodySize);
        fetch(UTF8ToString(url), init).then(async function(response) {
            let headerText = "HTTP/1.1 " + response.status + " " + response.statusText + CRLF;
            response.headers.forEach(function(value, name) { headerText += name + ": " + value + CRLF; });
            headerText += CRLF;
            if (headerText.length > maxHeader)
            {
                failure = "reply headers too large";
                controller.abort();
                throw new Error(failure);
            }
            const declared = Number(response.headers.get("content-length"));
            if (declared > maxBody)
            {
                failure = "reply body larger than 8 MiB";
                controller.abort();
                throw new Error(failure);
            }
            const chunks = [];
            let total = 0;
            if (response.body)
            {
                const reader = response.body.getReader();
                for (;;)
                {
                    const part = await reader.read();
                    if (part.done)
                        break;
                    total += part.value.length;
                    if (total > maxBody)
                    {
                        failure = "reply body larger than 8 MiB";
                        controller.abort();
                        throw new Error(failure);
                    }
                    chunks.push(part.value);
                }
            }
            const bytes = new Uint8Array(total);
            let at = 0;
            for (const chunk of chunks)
            {
                bytes.set(chunk, at);
                at += chunk.length;
            }
            report(1, response.status, bytes, headerText, "");
        }).catch(fail);
    }
    catch (error)
    {
        fail(error);
    }
});

EM_JS(void, tilvane_http_cancel, (double id), {
    const fetches = Module.tilvaneHttp;
    const controller = fetches && fetches.get(id);
    if (!controller)
        return;
    fetches.delete(id);
    controller.abort();
});

EM_JS(void, tilvane_http_cancel_all, (), {
    const fetches = Module.tilvaneHttp;
    if (!fetches)
        return;
    const controllers = Array.from(fetches.values());
    fetches.clear();
    for (const controller of controllers)
        controller.abort();
});

namespace engine::http_detail
{

namespace
{

struct FetchState
{
    Worker::Finished finished;
    std::set<uint64_t> running; // jobs whose reply is still wanted
    bool stopped = false;
};

// The live worker's: the one tilvane_http_done hands replies to (HttpClient keeps at most one).
FetchState* g_state = nullptr;

} // namespace

struct Worker::Impl : FetchState
{
};

Worker::Worker(Finished finished) : impl_(std::make_unique<Impl>())
{
    impl_->finished = std::move(finished);
    g_state = impl_.get();
}

Worker::~Worker()
{
    stop();
    if (g_state == impl_.get())
        g_state = nullptr;
}

bool Worker::ok() const
{
    return true;
}

void Worker::submit(Job job)
{
    if (impl_->stopped)
        return;
    std::string headers;
    for (const std::string& line : job.headers)
    {
        headers += line;
        headers += '\n';
    }
    impl_->running.insert(job.id);
    tilvane_http_start(static_cast<double>(job.id), job.post ? 1 : 0, job.url.c_str(), job.body.data(),
                       static_cast<int>(job.body.size()), headers.c_str(), static_cast<double>(job.totalTimeoutMs),
                       static_cast<double>(HttpClient::MAX_BODY_BYTES), static_cast<double>(HttpClient::MAX_HEADER_BYTES));
}

void Worker::cancel(uint64_t id)
{
    if (impl_->running.erase(id) > 0)
        tilvane_http_cancel(static_cast<double>(id));
}

void Worker::cancelAll()
{
    impl_->running.clear();
    tilvane_http_cancel_all();
}

void Worker::stop()
{
    cancelAll();
    impl_->stopped = true;
}

namespace
{

// A fetch has ended: takes over the buffers the page allocated and reports the job.
void deliverFetch(uint64_t id, bool ok, long status, char* body, size_t bodySize, char* header, size_t headerSize,
                  char* error)
{
    FetchState* state = g_state;
    if (state != nullptr && state->running.erase(id) > 0)
    {
        Result result;
        result.succeed = ok;
        result.status = status;
        if (ok)
            result.body.assign(body, body + bodySize);
        result.header.assign(header, header + headerSize);
        result.error = error;
        state->finished(id, std::move(result));
    }
    std::free(body);
    std::free(header);
    std::free(error);
}

} // namespace

} // namespace engine::http_detail

extern "C" EMSCRIPTEN_KEEPALIVE void tilvane_http_done(double id, int ok, int status, char* body, int bodySize,
                                                       char* header, int headerSize, char* error)
{
    engine::http_detail::deliverFetch(static_cast<uint64_t>(id), ok != 0, status, body,
                                      static_cast<size_t>(bodySize), header, static_cast<size_t>(headerSize), error);
}
