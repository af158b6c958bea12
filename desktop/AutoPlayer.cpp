#include "desktop/AutoPlayer.h"

#include "app/LayerMainMenu.h"
#include "core/BlockCom.h"
#include "core/rules/GridGeometry.h"
#include "core/rules/PlacementRules.h"
#include "core/rules/TableMatrix.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "gameplay/BoardAccess.h"
#include "gameplay/DraggableCom.h"
#include "gameplay/LayerGameplay.h"
#include "gameplay/TableCom.h"
#include "popups/BasePopup.h"
#include "popups/PopupOutOfMove.h"
#include "ui/ButtonOpacity.h"

#include <algorithm>
#include <cmath>

namespace desktop
{
namespace
{

// Seconds of game time the player lets pass after tapping a button, so that the scene change or the
// popup's closing it starts is under way before the screen is read again (a second tap on a
// button that is still there would start the same thing twice).
constexpr double AFTER_TAP_SECONDS = 0.5;

CellBox boxOfMatrix(const TableMatrix& matrix)
{
    GridBounds bounds{};
    gridgeometry::calculateLimitCordinates(matrix, bounds);
    return CellBox::fromBounds(bounds);
}

int valueAt(const TableMatrix& m, int row, int column)
{
    if (row < 0 || row >= m.rowCount() || column < 0 || column >= m.columnCount())
        return 0;
    return m.grid[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

bool isEmptyCell(int value)
{
    return value == 1;
}

// The first node of type T in `node`'s tree (itself included), depth first in child order.
template <class T> T* findIn(engine::Node* node)
{
    if (node == nullptr)
        return nullptr;
    if (T* found = dynamic_cast<T*>(node))
        return found;
    for (engine::Node* child : node->getChildren())
        if (T* found = findIn<T>(child))
            return found;
    return nullptr;
}

// Whether `node` and every ancestor are visible: what a player can see and touch.
bool isShownOnScreen(const engine::Node* node)
{
    for (; node != nullptr; node = node->getParent())
        if (!node->isVisible())
            return false;
    return true;
}

// A popup whose opening has finished and whose closing has not begun.
bool isOpen(const BasePopup* popup)
{
    return popup != nullptr && popup->isRunning() && isShownOnScreen(popup) && !popup->getIsAnimating() &&
           !popup->getIsHiding();
}

// Whether any popup of the scene is on screen, open or on its way: play waits for it.
bool anyPopupShown(engine::Node* node)
{
    if (node == nullptr || !node->isVisible())
        return false;
    if (dynamic_cast<BasePopup*>(node) != nullptr)
        return true;
    for (engine::Node* child : node->getChildren())
        if (anyPopupShown(child))
            return true;
    return false;
}

ScriptCommand tapAt(engine::Vec2 point)
{
    ScriptCommand tap;
    tap.kind = ScriptCommand::Kind::Tap;
    tap.x = point.x;
    tap.y = point.y;
    return tap;
}

ScriptCommand waitFor(double seconds)
{
    ScriptCommand wait;
    wait.kind = ScriptCommand::Kind::Wait;
    wait.seconds = seconds;
    return wait;
}

} // namespace

int AutoPlayer::countIsolatedEmptyCells(const TableMatrix& board)
{
    int isolated = 0;
    for (int r = 0; r < board.rowCount(); ++r)
        for (int c = 0; c < board.columnCount(); ++c)
            if (isEmptyCell(valueAt(board, r, c)) && !isEmptyCell(valueAt(board, r - 1, c)) &&
                !isEmptyCell(valueAt(board, r + 1, c)) && !isEmptyCell(valueAt(board, r, c - 1)) &&
                !isEmptyCell(valueAt(board, r, c + 1)))
                ++isolated;
    return isolated;
}

std::optional<AutoPlayer::Move> AutoPlayer::chooseMove(const TableMatrix& board, const std::vector<Slot>& tray)
{
    const CellBox boardBox = boxOfMatrix(board);
    std::optional<Move> best;
    TableMatrix after;
    for (size_t slot = 0; slot < tray.size(); ++slot)
    {
        const TableMatrix* block = tray[slot].matrix;
        if (block == nullptr)
            continue;
        const CellBox blockBox = boxOfMatrix(*block);
        // Every offset that can put the block's box inside the frame, in the tie-break order.
        for (int rowOffset = -blockBox.botRow; rowOffset < board.rowCount() - blockBox.topRow; ++rowOffset)
        {
            for (int columnOffset = -blockBox.leftColumn; columnOffset < board.columnCount() - blockBox.rightColumn;
                 ++columnOffset)
            {
                if (!placementrules::checkDropBlockAvailable(board, *block, blockBox, rowOffset, columnOffset))
                    continue;
                std::vector<int> rows;
                std::vector<int> columns;
                placementrules::checkForClearRowsAndCols(board, boardBox, *block, blockBox, rowOffset, columnOffset,
                                                         rows, columns);
                const int points = placementrules::dropPoints(static_cast<int>(rows.size()),
                                                              static_cast<int>(columns.size()), tray[slot].blockScore);
                if (best && points < best->points)
                    continue;
                // The board after the drop and its clears, as the rules leave it.
                after = board;
                for (int r = blockBox.botRow; r <= blockBox.topRow; ++r)
                    for (int c = blockBox.leftColumn; c <= blockBox.rightColumn; ++c)
                        if (valueAt(*block, r, c) != 0)
                            after.grid[static_cast<size_t>(r + rowOffset)][static_cast<size_t>(c + columnOffset)] = 2;
                for (int row : rows)
                    for (int c = boardBox.leftColumn; c <= boardBox.rightColumn; ++c)
                        if (valueAt(after, row, c) >= 2)
                            after.grid[static_cast<size_t>(row)][static_cast<size_t>(c)] = 1;
                for (int column : columns)
                    for (int r = boardBox.botRow; r <= boardBox.topRow; ++r)
                        if (valueAt(after, r, column) >= 2)
                            after.grid[static_cast<size_t>(r)][static_cast<size_t>(column)] = 1;
                const int isolated = countIsolatedEmptyCells(after);
                if (best && points == best->points && isolated >= best->isolated)
                    continue;
                best = Move{static_cast<int>(slot), rowOffset, columnOffset, points, isolated};
            }
        }
    }
    return best;
}

AutoPlayer::AutoPlayer(uint64_t games, ScriptRunner::Hooks hooks)
    : games_(std::max<uint64_t>(1, games)), hooks_(std::move(hooks))
{
}

AutoPlayer::~AutoPlayer() = default;

void AutoPlayer::perform(std::vector<ScriptCommand> commands)
{
    // The runner's own end of script does nothing: the player decides when the run ends.
    runner_ = std::make_unique<ScriptRunner>(std::move(commands), hooks_, false);
    runner_->beforeFrame();
}

void AutoPlayer::quit()
{
    finished_ = true;
    runner_.reset();
    if (hooks_.quit)
        hooks_.quit();
    else
        engine::Director::getInstance()->end();
}

void AutoPlayer::beforeFrame()
{
    if (finished_)
        return;
    // One action at a time: its touches reach the game one phase per frame.
    if (runner_ && !runner_->isFinished())
    {
        runner_->beforeFrame();
        return;
    }
    runner_.reset();
    if (act())
    {
        idleFrames_ = 0;
        return;
    }
    const double interval = engine::Director::getInstance()->getAnimationInterval();
    if (static_cast<double>(++idleFrames_) * interval >= STUCK_SECONDS)
    {
        ENGINE_LOG_ERROR("AUTOPLAY", "nothing to do for %.0f s of game time after %llu games and %llu moves: giving up",
                         STUCK_SECONDS, static_cast<unsigned long long>(gamesFinished_),
                         static_cast<unsigned long long>(movesMade_));
        stuck_ = true;
        quit();
    }
}

void AutoPlayer::tapCentreOf(engine::Node* node, double settleSeconds)
{
    const engine::Size& size = node->getContentSize();
    const engine::Vec2 centre = node->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
    perform({tapAt(centre), waitFor(settleSeconds)});
}

bool AutoPlayer::act()
{
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* scene = director->getRunningScene();
    // Touches are not taken during a scene transition.
    if (scene == nullptr || director->isInTransition() || director->isPaused())
        return false;

    PopupOutOfMove* gameOver = findIn<PopupOutOfMove>(scene);
    if (phase_ == Phase::WaitingReplay)
    {
        if (gameOver != nullptr && isShownOnScreen(gameOver))
            return false;
        phase_ = Phase::Playing;
    }
    if (isOpen(gameOver))
    {
        ++gamesFinished_;
        ENGINE_LOG_DEBUG("AUTOPLAY", "game %llu over after %llu moves in all",
                         static_cast<unsigned long long>(gamesFinished_), static_cast<unsigned long long>(movesMade_));
        lastBoard_.clear();
        if (gamesFinished_ >= games_)
        {
            quit();
            return true;
        }
        ButtonOpacity* replay = gameOver->getReplayButton();
        if (replay == nullptr)
        {
            ENGINE_LOG_ERROR("AUTOPLAY", "the game-over popup has no replay button: quitting");
            stuck_ = true;
            quit();
            return true;
        }
        phase_ = Phase::WaitingReplay;
        tapCentreOf(replay, AFTER_TAP_SECONDS);
        return true;
    }

    if (LayerGameplay* layer = findIn<LayerGameplay>(scene))
    {
        if (anyPopupShown(scene))
            return false;
        return playMove(layer);
    }
    if (LayerMainMenu* menu = findIn<LayerMainMenu>(scene))
    {
        ButtonOpacity* play = menu->getPlayButton();
        if (play == nullptr || !isShownOnScreen(play) || anyPopupShown(scene))
            return false;
        tapCentreOf(play, AFTER_TAP_SECONDS);
        return true;
    }
    return false;
}

bool AutoPlayer::playMove(LayerGameplay* layer)
{
    TableCom* table = layer->getTable();
    BoardAccess* board = table != nullptr ? table->getBoard() : nullptr;
    if (board == nullptr || board->getBoardGrid()->getMatrix() == nullptr || table->getDraggingBlockNode() != nullptr)
        return false;

    std::vector<Slot> tray;
    for (const engine::RefPtr<BlockCom>& block : table->getBlocks())
    {
        engine::Node* node = block->getOwner();
        // A block sliding in or flying back cannot be grabbed yet; a disabled one (no move left) not at all.
        if (node != nullptr && node->getNumberOfRunningActions() > 0)
            return false;
        const bool usable = !block->getIsReadyToRelease() && block->getMatrix() != nullptr &&
                            block->getRenderer() != nullptr && node != nullptr;
        const auto* drag =
            node != nullptr ? node->getComponent<DraggableCom>(TableCom::DRAGGABLE_COMPONENT_NAME) : nullptr;
        tray.push_back(Slot{usable && drag != nullptr && drag->isEnabled() ? block->getMatrix() : nullptr,
                            block->getBlockScore()});
    }
    // A drop always changes the board (a line is longer than any block): the same board after a drag
    // means the game did not take it as the chosen drop, and the reading of the screen is wrong.
    const TableMatrix& boardMatrix = *board->getBoardGrid()->getMatrix();
    if (!lastBoard_.empty() && lastBoard_ == boardMatrix.grid)
    {
        ENGINE_LOG_WARN("AUTOPLAY", "the last drag did not make the chosen drop");
        if (++refusedInARow_ >= 3)
        {
            ENGINE_LOG_ERROR("AUTOPLAY", "three drags in a row were refused: quitting");
            stuck_ = true;
            quit();
            return true;
        }
    }
    else
    {
        refusedInARow_ = 0;
    }
    lastBoard_.clear();

    const std::optional<Move> move = chooseMove(boardMatrix, tray);
    if (!move)
        return false;

    BlockCom* block = table->getBlocks()[static_cast<size_t>(move->slot)].get();
    engine::Node* node = block->getOwner();
    engine::Node* space = node->getParent();
    if (space == nullptr)
        return false;
    const engine::Vec2 inNode = block->getRenderer()->getPosition();
    const engine::Size& cell = table->getCellSize();
    // The centre of the slot's grab box.
    const engine::Vec2 grab = inNode + block->getStartPosOwner();
    // After the lift the node sits at finger - inNode + LIFT_CELLS cells up, and the drop offset is
    // that position in whole cells: releasing here puts the node exactly on the chosen offset.
    const engine::Vec2 release(static_cast<float>(move->columnOffset) * cell.width + inNode.x,
                               static_cast<float>(move->rowOffset) * cell.height + inNode.y -
                                   TableCom::LIFT_CELLS * cell.height);
    const engine::Vec2 from = space->convertToWorldSpace(grab);
    const engine::Vec2 to = space->convertToWorldSpace(release);
    ScriptCommand drag;
    drag.kind = ScriptCommand::Kind::Drag;
    drag.x = from.x;
    drag.y = from.y;
    drag.toX = to.x;
    drag.toY = to.y;
    drag.seconds = DEFAULT_DRAG_SECONDS;
    ++movesMade_;
    lastBoard_ = boardMatrix.grid;
    perform({drag});
    return true;
}

} // namespace desktop
