#pragma once
// The engine's key-value settings store: text values under text keys, kept in the SQLite
// database "settings.db" in the writable path (FileUtils::getWritablePath()), table
// kv(key TEXT PRIMARY KEY, value TEXT NOT NULL).
//
// The database is opened on first use, and opened again when the writable path has changed since
// (tests and --data-dir). Every single set is its own transaction; setStrings writes many keys in
// ONE transaction, so a crash or a kill in the middle leaves either all of the old values or all
// of the new ones. The journal is WAL with synchronous=FULL: a committed write survives a power
// cut as well as a crash (the cost, about 0.2 ms per commit, only matters for single sets in a
// loop; use the batch there).
//
// Values are byte strings: any byte, a zero byte included, round-trips (a value holding a zero
// byte, or in a UTF-16 file one that is not UTF-8, is kept as a BLOB in the value column;
// everything else as TEXT). Text reads back as UTF-8 whatever the file's text encoding.
//
// A file is used only when SQLite's quick_check finds it sound and it is either empty (a new
// store) or holds the kv table of exactly the columns key (the primary key) and value. That is
// decided by reading alone, before anything can write to the file (the switch to WAL, the table,
// a checkpoint at close).
//
// Failures: a database that cannot be opened, is not a database, is corrupt or holds something
// else, or a write that fails, logs one "STORE" line; reads then give the caller's default and
// writes give false. The store never deletes, truncates or overwrites a file it cannot use: the
// game runs on defaults and the player's data stays on the disk, byte for byte, for a later
// version (or a person) to recover.
//
// Threading: main thread only, with one exception of the store's own: the batches handed to
// setStringsInBackground are written by the store's writer thread. Every other call that needs the
// database first waits until the writer has finished what it was given, so callers see the store
// exactly as if those batches had been written at the moment they were handed over (reads find
// their values, later writes land after them). The writer touches no other object than the
// strings it was given and the database connection, which the main thread leaves alone meanwhile.
// A host without threads (the browser) switches the writer to the main thread instead
// (setWriterOnMainThread): then every batch is written at once, inside the call that hands it over.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine
{

class KeyValueStore
{
  public:
    static KeyValueStore& getInstance();

    // The value stored under `key`, or `defaultValue` when there is none or the store is unusable.
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = std::string());
    // One read that tells a missing value from a read that failed (an unusable store, a database
    // held locked past the busy time-out): callers that write what they read back must not take a
    // failure for "nothing stored". `value` is set only when Found.
    enum class ReadResult
    {
        Found,
        Missing,
        Failed,
    };
    ReadResult readStringForKey(const std::string& key, std::string& value);
    // False when the value could not be stored.
    bool setStringForKey(const std::string& key, const std::string& value);

    // The stored text read as a decimal integer the way C's atol does (leading blanks, a sign,
    // digits up to the first other character; no digits = 0), clamped to the int range.
    // `defaultValue` only when no value is stored.
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    bool setIntegerForKey(const std::string& key, int value);

    // Writes every (key, value) pair in one transaction, in the given order (a key given twice
    // keeps its last value). All or nothing: false, and nothing changed, on any failure.
    bool setStrings(const std::vector<std::pair<std::string, std::string>>& entries);

    // The same batch written by the store's writer thread: returns as soon as it is handed over
    // (the caller's whole cost is the move of `entries`), so a commit and its flush to the disk
    // never hold up a frame. Batches are written in the order handed over, each all or nothing as
    // by setStrings and each in a transaction of its own: a batch is committed before the next one
    // starts, so a process killed during one loses nothing of the batches before it. False when the store is
    // unusable (nothing is handed over); a write that fails later is logged as setStrings logs it.
    bool setStringsInBackground(std::vector<std::pair<std::string, std::string>> entries);
    // Where the batches of setStringsInBackground are written: false (the default) on the writer
    // thread, true at once on the calling (main) thread, with no thread ever started. Switching
    // waits for what the writer was given first.
    void setWriterOnMainThread(bool onMainThread);
    bool isWriterOnMainThread() const
    {
        return writerOnMainThread_;
    }
    // Called after every change that reached the database files (a committed batch, a removal, a
    // close that checkpointed the log), on the thread that made it: the main thread, or the writer
    // thread for its batches. The browser
    // host copies the data folder to lasting storage from here. Set it before anything is written;
    // empty: none.
    void setCommitObserver(std::function<void()> observer);

    // Waits until every batch handed to the writer has been committed or has failed.
    void waitForBackgroundWrites();
    // Whether a batch handed to the writer is still waiting or being written.
    bool hasBackgroundWrites() const;

    bool hasKey(const std::string& key);
    // False when the key could not be removed (a missing key is removed already: true).
    bool deleteValueForKey(const std::string& key);

    // Whether the database is open and usable (opening it when needed).
    bool isUsable();
    // Waits for the writer, stops its thread and closes the database; the next call opens it again.
    // Closing checkpoints the write-ahead log into settings.db and removes the log, so that the
    // file alone holds every committed value (a copy or a backup of it then holds the player's
    // data); the game closes the store at its end and whenever it goes to the background. Tests
    // use it to simulate a restart. Close it before fork() when the child process will use the
    // store: neither an SQLite connection nor a thread can be carried across a fork.
    void close();
    // The database file the store uses (or would use): writable path + "settings.db".
    std::string getDatabasePath();

    // Test builds: `hook` runs in the middle of every batch transaction, background or not (after
    // half of its rows are written, before the commit), on the thread that writes it; a test kills
    // the process there to cut a write-out short. Set it before anything is written; empty: none.
    static void setMidBatchHookForTests(std::function<void()> hook);

    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;
    ~KeyValueStore();

  private:
    KeyValueStore();
    struct Connection;
    struct Writer;
    using Batch = std::vector<std::pair<std::string, std::string>>;
    Connection* connection();
    // One transaction writing `count` batches in order; false (logged) and nothing changed on failure.
    bool writeBatches(Connection* db, const Batch* batches, size_t count);
    void runWriter();
    void stopWriter();
    // Reads the value of `key` into `value` (set only when Found).
    ReadResult fetch(const std::string& key, std::string& value);
    void reportProblem(const char* what, const char* detail);

    std::unique_ptr<Connection> connection_;
    std::unique_ptr<Writer> writer_; // started by the first background batch
    std::string openedPath_;         // the path connection_ belongs to, or the one that failed to open
    bool openFailed_ = false;
    bool problemReported_ = false; // later problems of the same session go to the debug log
    bool writerOnMainThread_ = false;
    std::function<void()> commitObserver_;
};

} // namespace engine
