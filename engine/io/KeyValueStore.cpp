#include "engine/io/KeyValueStore.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

#include <sqlite3.h>

#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace engine
{

namespace
{

constexpr const char* TAG = "STORE";
constexpr const char* DATABASE_NAME = "settings.db";
// Another process of the game (a second window) may hold the write lock for a moment.
constexpr int BUSY_TIMEOUT_MS = 2000;

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool isUtf8(const std::string& text)
{
    size_t i = 0;
    while (i < text.size())
    {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        uint32_t code = 0;
        uint32_t lowest = 0;
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        if ((lead & 0xE0) == 0xC0)
        {
            extra = 1;
            code = lead & 0x1Fu;
            lowest = 0x80;
        }
        else if ((lead & 0xF0) == 0xE0)
        {
            extra = 2;
            code = lead & 0x0Fu;
            lowest = 0x800;
        }
        else if ((lead & 0xF8) == 0xF0)
        {
            extra = 3;
            code = lead & 0x07u;
            lowest = 0x10000;
        }
        else
            return false;
        if (i + extra >= text.size())
            return false; // cut short
        for (size_t k = 1; k <= extra; ++k)
        {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3Fu);
        }
        if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

// The value column is declared TEXT and values go in as text where the file can hold them byte
// for byte: a value holding a zero byte (which SQLite text routines would cut), and in a UTF-16
// file a value that is not UTF-8 (which the conversion would mangle), go in as a BLOB. Both read
// back byte for byte.
int bindValue(sqlite3_stmt* statement, int index, const std::string& value, bool utf8File)
{
    if (value.find('\0') != std::string::npos || (!utf8File && !isUtf8(value)))
        return sqlite3_bind_blob64(statement, index, value.data(), value.size(), SQLITE_TRANSIENT);
    return sqlite3_bind_text64(statement, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

int bindKey(sqlite3_stmt* statement, int index, const std::string& key)
{
    return sqlite3_bind_text64(statement, index, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// atol's reading of a text, without its undefined behaviour on overflow.
int parseInteger(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<int64_t>(INT_MAX) + 1)
            break;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

} // namespace

struct KeyValueStore::Connection
{
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    bool utf8 = true; // the file's text encoding is UTF-8 (else UTF-16)

    ~Connection()
    {
        sqlite3_finalize(select);
        sqlite3_finalize(upsert);
        sqlite3_finalize(remove);
        sqlite3_close_v2(db);
    }

    const char* error() const
    {
        return db != nullptr ? sqlite3_errmsg(db) : "out of memory";
    }

    bool exec(const char* sql) const
    {
        return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    // The first column of every row of a query, as text.
    std::vector<std::string> queryColumn(const char* sql, int column = 0) const
    {
        sqlite3_stmt* statement = nullptr;
        std::vector<std::string> rows;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK)
            while (sqlite3_step(statement) == SQLITE_ROW)
            {
                const unsigned char* text = sqlite3_column_text(statement, column);
                rows.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "");
            }
        sqlite3_finalize(statement);
        return rows;
    }

    // Why the opened file cannot hold the settings, or nullptr when it can: it must be either empty
    // (no table at all: a new store) or hold the kv table of two columns, key (its primary key)
    // and value. Reads only: a file refused here has not been written to.
    const char* schemaProblem() const
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT name, pk FROM pragma_table_info('kv')", -1, &statement, nullptr) !=
            SQLITE_OK)
            return "its tables cannot be read";
        int columns = 0;
        bool key = false;
        bool value = false;
        while (sqlite3_step(statement) == SQLITE_ROW)
        {
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            const std::string column = name != nullptr ? name : "";
            ++columns;
            key = key || (sqlite3_stricmp(column.c_str(), "key") == 0 && sqlite3_column_int(statement, 1) == 1);
            value = value || sqlite3_stricmp(column.c_str(), "value") == 0;
        }
        sqlite3_finalize(statement);
        if (columns == 0)
        {
            const std::vector<std::string> objects = queryColumn("SELECT count(*) FROM sqlite_master");
            if (objects.size() != 1)
                return "its tables cannot be read";
            return objects.front() == "0" ? nullptr : "a database of something else (no kv table)";
        }
        return columns == 2 && key && value ? nullptr : "its kv table is not key and value";
    }

    // A single-row, single-text pragma such as quick_check; "" when it fails.
    std::string queryText(const char* sql) const
    {
        sqlite3_stmt* statement = nullptr;
        std::string result;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
        {
            const unsigned char* text = sqlite3_column_text(statement, 0);
            result = text != nullptr ? reinterpret_cast<const char*>(text) : "";
        }
        sqlite3_finalize(statement);
        return result;
    }
};

// The handover between the main thread and the writer thread. The connection belongs to whichever
// side is entitled to it: the writer while a batch is pending or being written, the main thread
// otherwise; the handshake under `mutex` orders the two.
struct KeyValueStore::Writer
{
    std::mutex mutex;
    std::condition_variable wake; // work for the thread, or its stop
    std::condition_variable idle; // everything handed over is done
    std::vector<Batch> pending;   // handed over, not taken yet
    std::string path;             // the database the pending batches belong to
    bool writing = false;
    bool stop = false;
    std::thread thread;

    bool outstanding() const
    {
        return writing || !pending.empty();
    }
};

namespace
{
// Set before the first write (see the header), read by whichever thread writes.
std::function<void()>& midBatchHook()
{
    static std::function<void()> hook;
    return hook;
}
} // namespace

void KeyValueStore::setMidBatchHookForTests(std::function<void()> hook)
{
    midBatchHook() = std::move(hook);
}

KeyValueStore& KeyValueStore::getInstance()
{
    // Never destroyed, so that a write-out from a late exit path (the application's destroy hook)
    // still finds it; committed data is on disk whatever happens to the connection at exit.
    static KeyValueStore* instance = new KeyValueStore();
    return *instance;
}

KeyValueStore::KeyValueStore() = default;

KeyValueStore::~KeyValueStore()
{
    stopWriter();
}

std::string KeyValueStore::getDatabasePath()
{
    return FileUtils::getInstance().getWritablePath() + DATABASE_NAME;
}

void KeyValueStore::reportProblem(const char* what, const char* detail)
{
    // One line per session at error level: a broken store would otherwise repeat itself on
    // every read of every frame.
    if (problemReported_)
    {
        ENGINE_LOG_DEBUG(TAG, "%s (%s): %s", what, openedPath_.c_str(), detail);
        return;
    }
    problemReported_ = true;
    ENGINE_LOG_ERROR(TAG, "%s (%s): %s; using defaults", what, openedPath_.c_str(), detail);
}

void KeyValueStore::close()
{
    stopWriter();
    // Closing a usable database checkpoints its log into the file: a change of the files too.
    const bool checkpoints = connection_ != nullptr;
    connection_.reset();
    if (checkpoints && commitObserver_)
        commitObserver_();
    openedPath_.clear();
    openFailed_ = false;
    problemReported_ = false;
}

KeyValueStore::Connection* KeyValueStore::connection()
{
    // Only a main thread that the writer has handed the connection back to may use it.
    waitForBackgroundWrites();
    const std::string path = getDatabasePath();
    if (path == openedPath_)
        return openFailed_ ? nullptr : connection_.get();

    close();
    openedPath_ = path;
    auto opened = std::make_unique<Connection>();
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &opened->db, flags, nullptr) != SQLITE_OK)
    {
        openFailed_ = true;
        reportProblem("cannot open the settings database", opened->error());
        return nullptr;
    }
    sqlite3_extended_result_codes(opened->db, 1);
    sqlite3_busy_timeout(opened->db, BUSY_TIMEOUT_MS);

    // Until the file is known to be usable nothing may write to it: switching to WAL rewrites the
    // file header, creating the table adds pages, and even closing would checkpoint a WAL file
    // into it. A damaged or foreign file must be left exactly as it was found.
    sqlite3_db_config(opened->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    const std::string check = opened->queryText("PRAGMA quick_check");
    if (check != "ok")
    {
        openFailed_ = true;
        reportProblem("the settings database is unreadable or damaged",
                      check.empty() ? opened->error() : check.c_str());
        return nullptr;
    }
    if (const char* problem = opened->schemaProblem())
    {
        openFailed_ = true;
        reportProblem("the settings database cannot be used", problem);
        return nullptr;
    }
    sqlite3_db_config(opened->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    // Text is handed over and read back as UTF-8 whatever the file's encoding (SQLite converts).
    opened->utf8 = opened->queryText("PRAGMA encoding") == "UTF-8";
    // WAL may be refused (a file system without shared memory); the default journal is just as
    // atomic, only slower, so that is not a failure.
    opened->queryText("PRAGMA journal_mode=WAL");
    if (!opened->exec("PRAGMA synchronous=FULL") ||
        !opened->exec("CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, value TEXT NOT NULL)") ||
        sqlite3_prepare_v3(opened->db, "SELECT value FROM kv WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT,
                           &opened->select, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v3(opened->db, "INSERT OR REPLACE INTO kv(key, value) VALUES(?1, ?2)", -1,
                           SQLITE_PREPARE_PERSISTENT, &opened->upsert, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v3(opened->db, "DELETE FROM kv WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT, &opened->remove,
                           nullptr) != SQLITE_OK)
    {
        openFailed_ = true;
        reportProblem("cannot use the settings database", opened->error());
        return nullptr;
    }
    connection_ = std::move(opened);
    return connection_.get();
}

bool KeyValueStore::isUsable()
{
    return connection() != nullptr;
}

namespace
{

// Runs one prepared write statement to its end and resets it for the next use.
bool stepWrite(sqlite3_stmt* statement)
{
    const int result = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return result == SQLITE_DONE;
}

} // namespace

KeyValueStore::ReadResult KeyValueStore::fetch(const std::string& key, std::string& value)
{
    Connection* db = connection();
    if (db == nullptr)
        return ReadResult::Failed;
    bindKey(db->select, 1, key);
    const int result = sqlite3_step(db->select);
    if (result == SQLITE_ROW)
    {
        // A BLOB as its bytes; anything else as UTF-8 text (a UTF-16 file's raw bytes would read
        // as no setting at all). Each pointer is read before its length, as SQLite asks.
        const bool blob = sqlite3_column_type(db->select, 0) == SQLITE_BLOB;
        const void* bytes =
            blob ? sqlite3_column_blob(db->select, 0) : static_cast<const void*>(sqlite3_column_text(db->select, 0));
        const int size = sqlite3_column_bytes(db->select, 0);
        value.assign(bytes != nullptr ? static_cast<const char*>(bytes) : "", bytes != nullptr ? size_t(size) : 0);
    }
    else if (result != SQLITE_DONE)
    {
        reportProblem("cannot read a setting", db->error());
    }
    sqlite3_reset(db->select);
    sqlite3_clear_bindings(db->select);
    if (result == SQLITE_ROW)
        return ReadResult::Found;
    return result == SQLITE_DONE ? ReadResult::Missing : ReadResult::Failed;
}

KeyValueStore::ReadResult KeyValueStore::readStringForKey(const std::string& key, std::string& value)
{
    return fetch(key, value);
}

std::string KeyValueStore::getStringForKey(const std::string& key, const std::string& defaultValue)
{
    std::string value;
    return fetch(key, value) == ReadResult::Found ? value : defaultValue;
}

bool KeyValueStore::setStringForKey(const std::string& key, const std::string& value)
{
    return setStrings({{key, value}});
}

bool KeyValueStore::hasKey(const std::string& key)
{
    std::string value;
    return fetch(key, value) == ReadResult::Found;
}

int KeyValueStore::getIntegerForKey(const std::string& key, int defaultValue)
{
    std::string value;
    return fetch(key, value) == ReadResult::Found ? parseInteger(value) : defaultValue;
}

bool KeyValueStore::setIntegerForKey(const std::string& key, int value)
{
    return setStringForKey(key, std::to_string(value));
}

bool KeyValueStore::writeBatches(Connection* db, const Batch* batches, size_t count)
{
    size_t rows = 0;
    for (size_t b = 0; b < count; ++b)
        rows += batches[b].size();
    if (rows == 0)
        return true;
    // IMMEDIATE takes the write lock up front, so a busy database fails here, before any row.
    if (!db->exec("BEGIN IMMEDIATE"))
    {
        reportProblem("cannot write settings", db->error());
        return false;
    }
    const std::function<void()>& hook = midBatchHook();
    size_t written = 0;
    for (size_t b = 0; b < count; ++b)
        for (const auto& [key, value] : batches[b])
        {
            if (hook && written == rows / 2)
                hook();
            bindKey(db->upsert, 1, key);
            bindValue(db->upsert, 2, value, db->utf8);
            if (!stepWrite(db->upsert))
            {
                reportProblem("cannot write settings", db->error());
                db->exec("ROLLBACK");
                return false;
            }
            ++written;
        }
    if (!db->exec("COMMIT"))
    {
        reportProblem("cannot write settings", db->error());
        db->exec("ROLLBACK");
        return false;
    }
    if (commitObserver_)
        commitObserver_();
    return true;
}

bool KeyValueStore::setStrings(const std::vector<std::pair<std::string, std::string>>& entries)
{
    Connection* db = connection();
    if (db == nullptr)
        return false;
    return writeBatches(db, &entries, 1);
}

bool KeyValueStore::setStringsInBackground(std::vector<std::pair<std::string, std::string>> entries)
{
    const std::string path = getDatabasePath();
    if (writer_)
    {
        // While the writer works on this very database the connection is open and usable (it was
        // when the work was handed over, and only the main thread could have changed that).
        std::lock_guard<std::mutex> lock(writer_->mutex);
        if (writer_->outstanding() && writer_->path == path)
        {
            if (!entries.empty())
                writer_->pending.push_back(std::move(entries));
            return true;
        }
    }
    if (connection() == nullptr)
        return false;
    if (entries.empty())
        return true;
    if (writerOnMainThread_)
        return writeBatches(connection_.get(), &entries, 1);
    if (!writer_)
    {
        auto writer = std::make_unique<Writer>();
        try
        {
            writer_ = std::move(writer);
            writer_->thread = std::thread([this] { runWriter(); });
        }
        catch (const std::system_error& error)
        {
            // No thread to be had (the process is out of them): the batch is written here and now.
            writer_.reset();
            ENGINE_LOG_WARN(TAG, "no writer thread (%s): settings are written on the main thread", error.what());
            return writeBatches(connection_.get(), &entries, 1);
        }
    }
    {
        std::lock_guard<std::mutex> lock(writer_->mutex);
        writer_->path = path;
        writer_->pending.push_back(std::move(entries));
    }
    writer_->wake.notify_one();
    return true;
}

void KeyValueStore::runWriter()
{
    Writer& writer = *writer_;
    std::vector<Batch> batches;
    std::unique_lock<std::mutex> lock(writer.mutex);
    for (;;)
    {
        writer.wake.wait(lock, [&writer] { return writer.stop || !writer.pending.empty(); });
        if (writer.pending.empty())
            return; // stopped, with nothing left to write
        // One batch per transaction, in the order they were handed over: a batch is committed before
        // the next one starts, so a kill during a write-out never takes an earlier one with it.
        batches.push_back(std::move(writer.pending.front()));
        writer.pending.erase(writer.pending.begin());
        writer.writing = true;
        lock.unlock();
        // The main thread keeps off the connection until `writing` is cleared below.
        writeBatches(connection_.get(), batches.data(), batches.size());
        batches.clear();
        lock.lock();
        writer.writing = false;
        if (writer.pending.empty())
            writer.idle.notify_all();
    }
}

void KeyValueStore::setWriterOnMainThread(bool onMainThread)
{
    if (onMainThread)
        stopWriter(); // what it was given is written first, in order
    writerOnMainThread_ = onMainThread;
}

void KeyValueStore::setCommitObserver(std::function<void()> observer)
{
    commitObserver_ = std::move(observer);
}

void KeyValueStore::waitForBackgroundWrites()
{
    if (!writer_)
        return;
    std::unique_lock<std::mutex> lock(writer_->mutex);
    writer_->idle.wait(lock, [this] { return !writer_->outstanding(); });
}

bool KeyValueStore::hasBackgroundWrites() const
{
    if (!writer_)
        return false;
    std::lock_guard<std::mutex> lock(writer_->mutex);
    return writer_->outstanding();
}

void KeyValueStore::stopWriter()
{
    if (!writer_)
        return;
    {
        std::lock_guard<std::mutex> lock(writer_->mutex);
        writer_->stop = true; // the thread finishes what it was given first
    }
    writer_->wake.notify_one();
    writer_->thread.join();
    writer_.reset();
}

bool KeyValueStore::deleteValueForKey(const std::string& key)
{
    Connection* db = connection();
    if (db == nullptr)
        return false;
    bindKey(db->remove, 1, key);
    if (!stepWrite(db->remove))
    {
        reportProblem("cannot remove a setting", db->error());
        return false;
    }
    if (commitObserver_ && sqlite3_changes(db->db) > 0)
        commitObserver_();
    return true;
}

} // namespace engine
