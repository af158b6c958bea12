#include "engine/host/DataFolder.h"

#include "engine/io/InstanceLock.h"

#include <SDL.h>

namespace engine::host
{

void openDataFolder(const std::string& folder, DataFolderReady ready)
{
    // Held until the process ends (the kernel drops it then, however the process ends).
    static InstanceLock lock;
    if (lock.acquire(folder) == InstanceLock::Result::HeldByAnother)
    {
        ready(DataFolderState::InUseElsewhere,
              lock.getHolderPid() > 0 ? "process " + std::to_string(lock.getHolderPid()) : std::string());
        return;
    }
    ready(DataFolderState::Ready, std::string());
}

void showOpenElsewhere(const std::string& title, const std::string& message)
{
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr);
}

} // namespace engine::host
