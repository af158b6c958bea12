// The reference promotion service: answers the game's two cross-promotion requests from a
// catalogue kept in a JSON file, serves icon pictures, and offers a few diagnostic routes, all on
// 127.0.0.1 only. For tests (which start it on a free port) and for trying the game by hand:
//
//   tilvane-promo-service --catalogue tools/promo-catalogue.json --icons build/resources --port 8765
//                         [--log FILE]
//   build/tilvane              (the game's default service is http://127.0.0.1:8765/web-service)
//
// Once listening it prints "PORT <n>" on a line of its own (the port chosen when --port is 0 or
// absent). SIGTERM or SIGINT ends it at once.
//
// The catalogue file is read again for every request, so it can be edited while the service runs:
//   { "game_token": "...",   optional; when set, requests carrying another token get result 3
//     "campaign_id": 42,     the reply's "extra_info" (any JSON value, sent as it is)
//     "games": [ { "id": 5, "ts_created": 1, "ts_last_modified": 2, "game_name": "...",
//                  "package_id": "...", "package_ios_id": "...", "default_link_share": "...",
//                  "icon_file_path": "{base}/icons/a.png", "token": "...", "campaign_id": 42 } ] }
// Every "{base}" in a text becomes http://127.0.0.1:<port>. A game's members are sent as they are.
//
// Routes:
//   POST [/<fault>]/web-service/pub/games_cross_promotion_of_game   form: gameToken, platform
//   POST [/<fault>]/web-service/pub/cross_promotion_tracking_click  form: campaignId, toGameId, ...
//   GET  /icons/<name>                   a file of the icon folder (default: the catalogue's folder)
// The optional first path segment makes the service misbehave, for testing the client's failure
// handling: status500, notjson, huge (64 MiB with a length), huge-chunked (64 MiB, no length),
// hang (never answers), redirect-file (302 to file:///etc/passwd), result7 (result code 7),
// nocode (no "core_result_code"), nobean (no "bean"), rotate-cookie (a new session cookie on
// every reply).
//   ANY  /diag/echo                      the request as text: "METHOD PATH", header lines, blank, body
//   ANY  /diag/status/<n>                status n
//   ANY  /diag/bytes/<n>[?chunked=1]     n bytes of 'x'
//   ANY  /diag/hang                      never answers
//   ANY  /diag/redirect?to=<url>         302 to url
//   ANY  /diag/delay/<ms>                answers after ms milliseconds
//   ANY  /diag/cookie?value=<text>       Set-Cookie: text
//
// Sessions: a reply to a request without a known JSESSIONID cookie sets a new one.
// --log FILE appends one JSON object per request: method, path, "cookies" (every Cookie header
// line, in order) and body, written before the reply is sent.

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <httplib.h>
#include <map>
#include <mutex>
#include <random>
#include <regex>
#include <set>
#include <signal.h>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

constexpr const char* HOST = "127.0.0.1";
constexpr size_t HUGE_BYTES = 64u * 1024u * 1024u;
constexpr auto LONGEST_HANG = std::chrono::minutes(10);

struct Options
{
    int port = 0;
    std::string catalogue;
    std::string icons;
    std::string log;
};

class Service
{
  public:
    explicit Service(Options options) : options_(std::move(options))
    {
    }

    void setPort(int port)
    {
        base_ = "http://" + std::string(HOST) + ":" + std::to_string(port);
    }

    void install(httplib::Server& server)
    {
        const std::string pub = R"(/(?:([a-z0-9-]+)/)?web-service/pub/([a-z_]+))";
        server.Post(pub, [this](const httplib::Request& req, httplib::Response& res) { onPub(req, res); });
        server.Get(R"(/icons/([A-Za-z0-9_-][A-Za-z0-9._-]*))",
                   [this](const httplib::Request& req, httplib::Response& res) { onIcon(req, res); });
        const std::string diag = R"(/diag/([a-z]+)(?:/([0-9]+))?)";
        auto handler = [this](const httplib::Request& req, httplib::Response& res) { onDiag(req, res); };
        server.Get(diag, handler);
        server.Post(diag, handler);
    }

  private:
    void log(const httplib::Request& req)
    {
        if (options_.log.empty())
            return;
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        writer.StartObject();
        writer.Key("method");
        writer.String(req.method.c_str());
        writer.Key("path");
        writer.String(req.path.c_str());
        writer.Key("cookies");
        writer.StartArray();
        const auto range = req.headers.equal_range("Cookie");
        for (auto it = range.first; it != range.second; ++it)
            writer.String(it->second.c_str());
        writer.EndArray();
        writer.Key("body");
        writer.String(req.body.data(), static_cast<rapidjson::SizeType>(req.body.size()));
        writer.EndObject();
        std::lock_guard<std::mutex> lock(logMutex_);
        std::ofstream out(options_.log, std::ios::app | std::ios::binary);
        out << buffer.GetString() << '\n';
    }

    static std::map<std::string, std::string> parseForm(const std::string& body)
    {
        std::map<std::string, std::string> form;
        std::stringstream in(body);
        std::string pair;
        while (std::getline(in, pair, '&'))
        {
            const size_t equals = pair.find('=');
            if (equals == std::string::npos)
                form.emplace(pair, "");
            else
                form.emplace(pair.substr(0, equals), pair.substr(equals + 1));
        }
        return form;
    }

    static bool isDecimal(const std::string& text)
    {
        return std::regex_match(text, std::regex("-?[0-9]{1,10}"));
    }

    // The session named by the request's cookie, if the service made it.
    bool knowsSession(const httplib::Request& req)
    {
        static const std::regex session("JSESSIONID=([0-9a-f]+)");
        std::lock_guard<std::mutex> lock(sessionMutex_);
        const auto range = req.headers.equal_range("Cookie");
        for (auto it = range.first; it != range.second; ++it)
        {
            std::smatch match;
            if (std::regex_search(it->second, match, session) && sessions_.count(match[1].str()) != 0)
                return true;
        }
        return false;
    }

    void setNewSession(httplib::Response& res)
    {
        std::lock_guard<std::mutex> lock(sessionMutex_);
        std::uniform_int_distribution<unsigned long long> digits;
        char id[33];
        std::snprintf(id, sizeof id, "%016llx%016llx", digits(random_), digits(random_));
        sessions_.insert(id);
        res.set_header("Set-Cookie", "JSESSIONID=" + std::string(id) + "; Path=/web-service; HttpOnly");
    }

    static void hang()
    {
        const auto until = std::chrono::steady_clock::now() + LONGEST_HANG;
        while (std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    static void sendBytes(httplib::Response& res, size_t count, bool chunked)
    {
        auto provide = [count](size_t offset, httplib::DataSink& sink) {
            static const std::string block(64 * 1024, 'x');
            if (offset >= count)
            {
                sink.done();
                return true;
            }
            const size_t n = std::min(block.size(), count - offset);
            return sink.write(block.data(), n);
        };
        if (chunked)
            res.set_chunked_content_provider("application/octet-stream", provide);
        else
            res.set_content_provider(
                count, "application/octet-stream",
                [provide](size_t offset, size_t, httplib::DataSink& sink) { return provide(offset, sink); });
    }

    // Copies `value`, with "{base}" in every text replaced by the service's own address.
    void copyWithBase(const rapidjson::Value& value, rapidjson::Value& out, rapidjson::Document::AllocatorType& alloc)
    {
        if (value.IsString())
        {
            std::string text(value.GetString(), value.GetStringLength());
            for (size_t at = text.find("{base}"); at != std::string::npos; at = text.find("{base}", at))
            {
                text.replace(at, 6, base_);
                at += base_.size();
            }
            out.SetString(text.data(), static_cast<rapidjson::SizeType>(text.size()), alloc);
        }
        else if (value.IsObject())
        {
            out.SetObject();
            for (auto it = value.MemberBegin(); it != value.MemberEnd(); ++it)
            {
                rapidjson::Value name(it->name, alloc);
                rapidjson::Value member;
                copyWithBase(it->value, member, alloc);
                out.AddMember(name, member, alloc);
            }
        }
        else if (value.IsArray())
        {
            out.SetArray();
            for (const rapidjson::Value& element : value.GetArray())
            {
                rapidjson::Value copy;
                copyWithBase(element, copy, alloc);
                out.PushBack(copy, alloc);
            }
        }
        else
            out.CopyFrom(value, alloc);
    }

    static std::string text(const rapidjson::Document& document)
    {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        document.Accept(writer);
        return std::string(buffer.GetString(), buffer.GetSize());
    }

    // The reply envelope; `bean` may be null.
    static rapidjson::Document envelope(int code, const char* beanType)
    {
        rapidjson::Document reply;
        reply.SetObject();
        auto& alloc = reply.GetAllocator();
        reply.AddMember("core_result_code", code, alloc);
        reply.AddMember("bean_type", rapidjson::Value(beanType, alloc), alloc);
        reply.AddMember("bean", rapidjson::Value(), alloc);
        return reply;
    }

    void onPub(const httplib::Request& req, httplib::Response& res)
    {
        log(req);
        const std::string fault = req.matches[1].str();
        const std::string operation = req.matches[2].str();
        if (operation != "games_cross_promotion_of_game" && operation != "cross_promotion_tracking_click")
        {
            res.status = 404;
            res.set_content("no such operation", "text/plain");
            return;
        }
        if (fault == "status500")
        {
            res.status = 500;
            res.set_content("internal error", "text/plain");
            return;
        }
        if (fault == "notjson")
        {
            res.set_content("<html><body>not json</body></html>", "text/html");
            return;
        }
        if (fault == "huge" || fault == "huge-chunked")
        {
            sendBytes(res, HUGE_BYTES, fault == "huge-chunked");
            return;
        }
        if (fault == "hang")
        {
            hang();
            res.status = 503;
            return;
        }
        if (fault == "redirect-file")
        {
            res.set_redirect("file:///etc/passwd", 302);
            return;
        }
        static const std::set<std::string> known = {"", "result7", "nocode", "nobean", "rotate-cookie"};
        if (known.count(fault) == 0)
        {
            res.status = 404;
            res.set_content("no such fault", "text/plain");
            return;
        }

        if (fault == "rotate-cookie" || !knowsSession(req))
            setNewSession(res);
        const std::map<std::string, std::string> form = parseForm(req.body);
        rapidjson::Document reply = operation == "games_cross_promotion_of_game" ? games(form) : tracking(form);
        if (fault == "result7")
            reply["core_result_code"] = 7;
        if (fault == "nocode")
            reply.RemoveMember("core_result_code");
        if (fault == "nobean")
            reply.RemoveMember("bean");
        res.set_content(text(reply), "application/json");
    }

    rapidjson::Document games(const std::map<std::string, std::string>& form)
    {
        rapidjson::Document catalogue;
        std::ifstream in(options_.catalogue, std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (catalogue.Parse(content.c_str()).HasParseError() || !catalogue.IsObject())
            return envelope(2, "");
        if (catalogue.HasMember("game_token") && catalogue["game_token"].IsString() &&
            catalogue["game_token"].GetStringLength() > 0)
        {
            const auto token = form.find("gameToken");
            if (token == form.end() || token->second != catalogue["game_token"].GetString())
                return envelope(3, "");
        }
        rapidjson::Document reply = envelope(0, "GameListInfo");
        auto& alloc = reply.GetAllocator();
        rapidjson::Value member(rapidjson::kArrayType);
        if (catalogue.HasMember("games") && catalogue["games"].IsArray())
            for (const rapidjson::Value& game : catalogue["games"].GetArray())
            {
                rapidjson::Value copy;
                copyWithBase(game, copy, alloc);
                member.PushBack(copy, alloc);
            }
        rapidjson::Value bean(rapidjson::kObjectType);
        const unsigned count = member.Size();
        bean.AddMember("member", member, alloc);
        bean.AddMember("list_size", count, alloc);
        bean.AddMember("total_page", 1, alloc);
        reply["bean"] = bean;
        // Sent as it is, whatever its type, so that tests can hand the client a campaign of any kind.
        rapidjson::Value campaign(0);
        if (catalogue.HasMember("campaign_id"))
            campaign.CopyFrom(catalogue["campaign_id"], alloc);
        reply.AddMember("extra_info", campaign, alloc);
        return reply;
    }

    static rapidjson::Document tracking(const std::map<std::string, std::string>& form)
    {
        const auto campaign = form.find("campaignId");
        const auto game = form.find("toGameId");
        if (campaign == form.end() || game == form.end() || !isDecimal(campaign->second) || !isDecimal(game->second))
            return envelope(1, "");
        return envelope(0, "");
    }

    void onIcon(const httplib::Request& req, httplib::Response& res)
    {
        log(req);
        std::filesystem::path folder = options_.icons;
        if (folder.empty())
            folder = std::filesystem::path(options_.catalogue).parent_path();
        const std::string name = req.matches[1].str();
        std::ifstream in(folder / name, std::ios::binary);
        if (!in)
        {
            res.status = 404;
            res.set_content("no such icon", "text/plain");
            return;
        }
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const bool jpeg = name.ends_with(".jpg") || name.ends_with(".jpeg");
        res.set_content(content, jpeg ? "image/jpeg" : "image/png");
    }

    void onDiag(const httplib::Request& req, httplib::Response& res)
    {
        log(req);
        const std::string what = req.matches[1].str();
        const std::string number = req.matches[2].str();
        const unsigned long long n = number.empty() ? 0 : std::strtoull(number.c_str(), nullptr, 10);
        if (what == "echo")
        {
            std::string out = req.method + " " + req.path + "\n";
            for (const auto& header : req.headers)
                out += header.first + ": " + header.second + "\n";
            out += "\n" + req.body;
            res.set_content(out, "text/plain");
        }
        else if (what == "status" && n >= 100 && n <= 599)
        {
            res.status = static_cast<int>(n);
            res.set_content("status " + number, "text/plain");
        }
        else if (what == "bytes")
            sendBytes(res, n, req.get_param_value("chunked") == "1");
        else if (what == "hang")
        {
            hang();
            res.status = 503;
        }
        else if (what == "redirect" && req.has_param("to"))
            res.set_redirect(req.get_param_value("to"), 302);
        else if (what == "delay")
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(n, 60000ull)));
            res.set_content("delay " + number, "text/plain");
        }
        else if (what == "cookie" && req.has_param("value"))
        {
            res.set_header("Set-Cookie", req.get_param_value("value"));
            res.set_content("cookie", "text/plain");
        }
        else
        {
            res.status = 404;
            res.set_content("no such route", "text/plain");
        }
    }

    Options options_;
    std::string base_;
    std::mutex logMutex_;
    std::mutex sessionMutex_;
    std::set<std::string> sessions_;
    std::mt19937_64 random_{std::random_device{}()};
};

int usage(const char* message)
{
    std::fprintf(stderr, "tilvane-promo-service: %s\n", message);
    std::fprintf(stderr, "usage: tilvane-promo-service --catalogue FILE [--port N] [--icons DIR] [--log FILE]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return usage(("missing value after " + arg).c_str());
        const std::string value = argv[++i];
        if (arg == "--port")
        {
            char* end = nullptr;
            const long port = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || port < 0 || port > 65535)
                return usage("--port takes a number from 0 to 65535");
            options.port = static_cast<int>(port);
        }
        else if (arg == "--catalogue")
            options.catalogue = value;
        else if (arg == "--icons")
            options.icons = value;
        else if (arg == "--log")
            options.log = value;
        else
            return usage(("unknown option " + arg).c_str());
    }
    if (options.catalogue.empty())
        return usage("--catalogue is required");

    // Signals are taken by one thread (sigwait), so that stopping runs outside a signal handler.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    Service service(options);
    httplib::Server server;
    server.new_task_queue = [] { return new httplib::ThreadPool(16); };
    service.install(server);
    int port = options.port;
    if (port == 0)
        port = server.bind_to_any_port(HOST);
    else if (!server.bind_to_port(HOST, port))
        port = -1;
    if (port <= 0)
    {
        std::fprintf(stderr, "tilvane-promo-service: cannot listen on %s:%d\n", HOST, options.port);
        return 1;
    }
    service.setPort(port);

    // Stopping is immediate: the log is written line by line and nothing else is kept, while a
    // graceful stop would wait for idle keep-alive connections to time out.
    std::thread waiter([signals] {
        int received = 0;
        sigwait(&signals, &received);
        std::_Exit(0);
    });
    waiter.detach();
    std::printf("PORT %d\n", port);
    std::fflush(stdout);
    server.listen_after_bind();
    std::fprintf(stderr, "tilvane-promo-service: the listener stopped\n");
    return 1;
}
