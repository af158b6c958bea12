#pragma once
// The built-in player of --autoplay N: plays N classic games from the main menu, then quits through
// the normal end. It reads the screen as a player sees it (the tray blocks, the board, the menu's play
// button, the game-over popup), picks each move with a greedy rule and makes it with the touches a
// finger would make, fed through a ScriptRunner (a drag from the block's tray slot to the release
// point whose drop offset is the chosen one; a tap on a button). Nothing of the game is called
// directly: a move the game refuses shows in the trace as a drop that does not fit.
//
// The move rule: most points for the drop (cells + lines), then fewest isolated empty board cells
// after it (an empty cell whose four neighbours are all filled or off the board), then the lowest
// slot, the lowest row offset and the lowest column offset. Only the seeded deals vary a run: with
// --seed the whole run is reproducible.
//
// Frames: beforeFrame() is called by the run loop before every frame, as ScriptRunner's is. Main
// thread only; the hooks' targets must outlive the player.

#include "desktop/ScriptRunner.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct TableMatrix;
class LayerGameplay;

namespace engine
{
class Node;
}

namespace desktop
{

class AutoPlayer
{
  public:
    // One chosen drop: block `slot` at (rowOffset, columnOffset) (block cell (r, c) lands on board
    // cell (r + rowOffset, c + columnOffset)), worth `points`, leaving `isolated` isolated empty cells.
    struct Move
    {
        int slot = 0;
        int rowOffset = 0;
        int columnOffset = 0;
        int points = 0;
        int isolated = 0;

        bool operator==(const Move&) const = default;
    };
    // A tray slot as the chooser sees it: the block's matrix (null for a slot already used) and the
    // points its cells are worth.
    struct Slot
    {
        const TableMatrix* matrix = nullptr;
        int blockScore = 0;
    };

    // The best move by the rule above, or nothing when no block fits anywhere. Pure.
    static std::optional<Move> chooseMove(const TableMatrix& board, const std::vector<Slot>& tray);
    // The empty board cells (value 1) none of whose four neighbours is empty. Pure.
    static int countIsolatedEmptyCells(const TableMatrix& board);

    // `games`: how many games end with the game-over popup before the player quits (at least 1).
    // `hooks`: those of the game's own headless run (makeGameHooks); quit ends the run.
    AutoPlayer(uint64_t games, ScriptRunner::Hooks hooks);
    ~AutoPlayer();

    void beforeFrame();
    // The last game's popup has opened and quit was called, or the player gave up (see isStuck).
    bool isFinished() const
    {
        return finished_;
    }
    // The player saw nothing it could do for STUCK_SECONDS of game time and quit: a fault of the
    // game or of the player's reading of the screen.
    bool isStuck() const
    {
        return stuck_;
    }
    uint64_t getGamesFinished() const
    {
        return gamesFinished_;
    }
    uint64_t getMovesMade() const
    {
        return movesMade_;
    }

    // Game time without a possible action after which the player gives up.
    static constexpr double STUCK_SECONDS = 120.0;

  private:
    enum class Phase
    {
        Playing,       // in the menu or a game: taps play, makes moves
        WaitingReplay, // replay was tapped: waits until the game-over popup has gone
    };

    // Starts `commands` through a fresh runner; the next frames feed them until it has finished.
    void perform(std::vector<ScriptCommand> commands);
    // Looks at the screen and starts the next action; false when there is nothing to do yet.
    bool act();
    bool playMove(LayerGameplay* layer);
    // Taps the centre of `node` (a button) and lets `settleSeconds` of game time pass after it.
    void tapCentreOf(engine::Node* node, double settleSeconds);
    void quit();

    uint64_t games_ = 1;
    ScriptRunner::Hooks hooks_;
    std::unique_ptr<ScriptRunner> runner_;
    Phase phase_ = Phase::Playing;
    uint64_t gamesFinished_ = 0;
    uint64_t movesMade_ = 0;
    uint64_t idleFrames_ = 0;
    // The board before the last drag (empty: none since the last read) and how many drags in a row
    // left it unchanged.
    std::vector<std::vector<int16_t>> lastBoard_;
    int refusedInARow_ = 0;
    bool finished_ = false;
    bool stuck_ = false;
};

} // namespace desktop
