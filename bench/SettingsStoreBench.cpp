// The settings write-out: the cost of one batch of the game's ~15 keys in the key-value store,
// the same batch over raw SQLite with synchronous NORMAL and FULL (the store's durability
// choice), and a cached read of the settings store.

#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "storage/UserDefaultEnc.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{

constexpr int GAME_KEYS = 15;

struct BenchDir
{
    // The folder lives as long as this object, so a benchmark declares it first and must close any
    // database inside it before the scope ends.
    std::filesystem::path path;
    BenchDir()
    {
        // mkdtemp overwrites the six X characters in place, which is why the pattern is a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/tilvane-bench-store-XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~BenchDir()
    {
        // With an error code the removal reports failure instead of throwing, which a destructor
        // must not do.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// The keys are the same in every round while the round number ends each value, so later batches
// overwrite existing rows with changed text. Round 7 gives key_0 260 letters plus "7" and key_4
// the value "MQ==7".
std::vector<std::pair<std::string, std::string>> gameSizedBatch(int64_t round)
{
    std::vector<std::pair<std::string, std::string>> entries;
    for (int i = 0; i < GAME_KEYS; ++i)
    {
        std::string key = "key_";
        key += std::to_string(i);
        // Board-sized values for a few keys, short flags for the rest.
        std::string value = i < 4 ? std::string(260, 'A') : "MQ==";
        value += std::to_string(round);
        entries.emplace_back(std::move(key), std::move(value));
    }
    return entries;
}

void BM_KeyValueStoreBatchOfGameKeys(benchmark::State& state)
{
    BenchDir dir;
    engine::FileUtils::getInstance().setWritablePath(dir.path.string());
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    store.close();
    int64_t round = 0;
    // Building the batch is inside the timing here and in the raw SQLite loop, so both carry that
    // cost.
    for (auto _ : state)
        benchmark::DoNotOptimize(store.setStrings(gameSizedBatch(++round)));
    store.close();
    engine::FileUtils::getInstance().setWritablePath("");
}
BENCHMARK(BM_KeyValueStoreBatchOfGameKeys)->Unit(benchmark::kMicrosecond);

// Arg 1: synchronous=NORMAL, 2: synchronous=FULL, both in WAL mode.
void BM_SqliteWalBatchBySynchronous(benchmark::State& state)
{
    BenchDir dir;
    sqlite3* db = nullptr;
    sqlite3_open((dir.path / "bench.db").c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, state.range(0) == 1 ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL", nullptr, nullptr,
                 nullptr);
    sqlite3_exec(db, "CREATE TABLE kv(key TEXT PRIMARY KEY, value TEXT NOT NULL)", nullptr, nullptr, nullptr);
    sqlite3_stmt* upsert = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv(key, value) VALUES(?1, ?2)", -1, &upsert, nullptr);
    int64_t round = 0;
    for (auto _ : state)
    {
        // One explicit transaction makes the 15 upserts share a single commit; without it each
        // step would commit on its own.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (const auto& [key, value] : gameSizedBatch(++round))
        {
            sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(upsert, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
            sqlite3_step(upsert);
            // The statement is prepared once and reused, and SQLite refuses new bindings on a
            // stepped statement until it is reset.
            sqlite3_reset(upsert);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    // The statement goes first, because sqlite3_close refuses to close a connection that still has
    // one.
    sqlite3_finalize(upsert);
    sqlite3_close(db);
}
BENCHMARK(BM_SqliteWalBatchBySynchronous)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The cache is filled once before the loop, so building the strings is not timed and each pass
// writes out the same values.
void BM_UserDefaultEncWriteOut(benchmark::State& state)
{
    BenchDir dir;
    engine::FileUtils::getInstance().setWritablePath(dir.path.string());
    engine::KeyValueStore::getInstance().close();
    UserDefaultEnc::resetForTests();
    for (const auto& [key, value] : gameSizedBatch(0))
        UserDefaultEnc::getInstance()->setStringForKey(key, value);
    for (auto _ : state)
        UserDefaultEnc::getInstance()->storingAllStringMap();
    engine::KeyValueStore::getInstance().close();
    UserDefaultEnc::resetForTests();
    engine::FileUtils::getInstance().setWritablePath("");
}
BENCHMARK(BM_UserDefaultEncWriteOut)->Unit(benchmark::kMicrosecond);

void BM_UserDefaultEncCachedRead(benchmark::State& state)
{
    UserDefaultEnc::resetForTests();
    // Setting the key first makes the timed read find a value instead of falling back to the
    // default "0".
    UserDefaultEnc::getInstance()->setStringForKey("hs", "123456");
    for (auto _ : state)
        benchmark::DoNotOptimize(UserDefaultEnc::getInstance()->getStringForKey("hs", "0"));
    UserDefaultEnc::resetForTests();
}
BENCHMARK(BM_UserDefaultEncCachedRead);

} // namespace
