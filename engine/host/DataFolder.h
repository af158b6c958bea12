#pragma once
// The data folder made ready for one game, one way per host, before anything reads or writes it:
//  - desktop (DataFolder.cpp): the folder's instance lock (engine/io/InstanceLock), decided before
//    openDataFolder returns;
//  - browser (DataFolder_web.cpp): the page's lock (the Web Locks API: one game per site, however
//    many tabs), then the folder mounted on IndexedDB and the saved files read back from it,
//    decided later, between frames. From then on every change that reaches settings.db is copied
//    back to IndexedDB, and the trace's "synced" record tells when IndexedDB holds the last one.
// Main thread only; once per run.

#include <functional>
#include <string>

namespace engine::host
{

enum class DataFolderState
{
    Ready,          // this game has the folder (or the host cannot lock it at all: it goes on as before)
    InUseElsewhere, // another game holds it; nothing in the folder was changed
};

// `ready` runs once, with the state and, for InUseElsewhere, a short description of the holder
// ("process 1234", or "" when not known).
using DataFolderReady = std::function<void(DataFolderState state, const std::string& holder)>;
void openDataFolder(const std::string& folder, DataFolderReady ready);

// Tells the player that the game is already open elsewhere: a message box with `message` on the
// desktop; the page's own notice in the browser (its hook Module.tilvaneOpenElsewhere), with
// `message` on the console.
void showOpenElsewhere(const std::string& title, const std::string& message);

} // namespace engine::host
