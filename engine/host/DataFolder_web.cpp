// The browser's data folder: one game per site through the Web Locks API, the folder on IndexedDB
// (emscripten's IDBFS), read back before the game starts and copied back after every change that
// reaches settings.db.
//
// The lock is asked for without waiting (ifAvailable) and held as long as the page lives: a second
// tab finds it taken and does not start. A browser without Web Locks runs the game unlocked, as a
// desktop folder without locks does.
//
// Copies back are one at a time: a change made while one is running is copied by one more after
// it, so IndexedDB always ends with the last change, and the trace's "synced" record comes when a
// copy has ended with nothing newer left to copy. When IndexedDB cannot be read at the start, the
// game plays on what it has, and nothing is ever copied back: a copy of an empty folder would
// delete the saves IndexedDB may still hold.

#include "engine/host/DataFolder.h"

#include "engine/base/Log.h"
#include "engine/base/Trace.h"
#include "engine/io/KeyValueStore.h"

#include <emscripten.h>

#include <utility>

namespace
{

constexpr const char* TAG = "DATA";

engine::host::DataFolderReady g_ready;
bool g_persistent = false; // IndexedDB was read: copies back may go
bool g_syncing = false;
bool g_dirty = false; // a change came after the running copy began
int g_failures = 0;    // copies in a row that failed
// A copy may fail on a file that changed while it ran: copied again, a few times at most.
constexpr int MAX_SYNC_RETRIES = 3;

void startSync();

} // namespace

// Asks for the lock; then mounts and reads back the folder. Calls tilvane_data_folder_opened(state)
// once: 0 lock held elsewhere, 1 ready, 2 ready but IndexedDB could not be read.
EM_JS(void, tilvane_data_folder_open, (const char* folderName), {
    let folder = UTF8ToString(folderName);
    while (folder.length > 1 && folder.endsWith("/"))
        folder = folder.slice(0, -1);
    function mountAndRead() {
        try
        {
            try
            {
                FS.mkdir(folder);
            }
            catch (error)
            {
                // there already
            }
            FS.mount(IDBFS, {}, folder);
        }
        catch (error)
        {
            console.warn("tilvane: cannot mount the data folder on IndexedDB", error);
            _tilvane_data_folder_opened(2);
            return;
        }
        FS.syncfs(true, function(error) {
            if (error)
                console.warn("tilvane: cannot read the saves from IndexedDB", error);
            _tilvane_data_folder_opened(error ? 2 : 1);
        });
    }
    if (!navigator.locks || typeof navigator.locks.request !== "function")
    {
        mountAndRead();
        return;
    }
    navigator.locks.request("tilvane-game", {ifAvailable : true}, function(lock) {
        if (!lock)
        {
            _tilvane_data_folder_opened(0);
            return undefined;
        }
        mountAndRead();
        // Held until the page goes.
        return new Promise(function() {});
    }).catch(function(error) {
        console.warn("tilvane: the page lock failed; running without it", error);
        mountAndRead();
    });
});

// Copies the folder to IndexedDB; calls tilvane_data_folder_synced(ok) when done.
EM_JS(void, tilvane_data_folder_sync, (), {
    FS.syncfs(false, function(error) {
        if (error)
            console.warn("tilvane: cannot copy the saves to IndexedDB", error);
        _tilvane_data_folder_synced(error ? 0 : 1);
    });
});

EM_JS(void, tilvane_open_elsewhere, (const char* message), {
    console.warn(UTF8ToString(message));
    try
    {
        if (typeof Module.tilvaneOpenElsewhere === "function")
            Module.tilvaneOpenElsewhere();
    }
    catch (error)
    {
        console.warn("tilvane: Module.tilvaneOpenElsewhere failed", error);
    }
});

namespace
{

void startSync()
{
    if (!g_persistent)
        return;
    if (g_syncing)
    {
        g_dirty = true;
        return;
    }
    g_syncing = true;
    g_dirty = false;
    tilvane_data_folder_sync();
}

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void tilvane_data_folder_synced(int ok)
{
    g_syncing = false;
    g_failures = ok != 0 ? 0 : g_failures + 1;
    if (g_dirty || (ok == 0 && g_failures <= MAX_SYNC_RETRIES))
    {
        startSync();
        return;
    }
    if (ok != 0)
        engine::Trace::record("synced");
    else
        ENGINE_LOG_ERROR(TAG, "the saves could not be copied to IndexedDB; trying again at the next change");
}

extern "C" EMSCRIPTEN_KEEPALIVE void tilvane_data_folder_opened(int state)
{
    engine::host::DataFolderReady ready = std::move(g_ready);
    g_ready = nullptr;
    if (!ready)
        return;
    if (state == 0)
    {
        ready(engine::host::DataFolderState::InUseElsewhere, std::string());
        return;
    }
    g_persistent = state == 1;
    if (!g_persistent)
        ENGINE_LOG_ERROR(TAG, "the saves in IndexedDB cannot be read: this game's progress will not be kept");
    // No threads here: the store writes on the main thread, and every change it makes is copied on.
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    store.setWriterOnMainThread(true);
    store.setCommitObserver([] { startSync(); });
    ready(engine::host::DataFolderState::Ready, std::string());
}

namespace engine::host
{

void openDataFolder(const std::string& folder, DataFolderReady ready)
{
    g_ready = std::move(ready);
    tilvane_data_folder_open(folder.c_str());
}

void showOpenElsewhere(const std::string&, const std::string& message)
{
    tilvane_open_elsewhere(message.c_str());
}

} // namespace engine::host
