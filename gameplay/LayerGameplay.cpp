#include "gameplay/LayerGameplay.h"

#include "core/BlockCom.h"
#include "core/ResolutionManager.h"
#include "core/rules/BlockCatalogue.h"
#include "core/rules/GameEvents.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Trace.h"
#include "engine/events/EventDispatcher.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Node.h"
#include "gameplay/BoardAccess.h"
#include "gameplay/BoardCom.h"
#include "gameplay/KeyboardPlayCom.h"
#include "gameplay/TableCom.h"
#include "storage/UserDefaultEnc.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace
{

// Whether a saved board can be played on: its board rows hold only empty or taken cells and nothing lies
// outside them, as every board the game stores does. A text that was never a board (a damaged store)
// reads as cells of 0, which would leave no board to play on.
bool isPlayableBoard(const TableMatrix& board)
{
    if (board.rowCount() != FRAME_ROWS || board.columnCount() != FRAME_COLUMNS)
    {
        return false;
    }
    for (int r = 0; r < FRAME_ROWS; ++r)
    {
        const bool inBoard = r >= BOARD_FIRST_ROW && r <= BOARD_LAST_ROW;
        for (const int16_t value : board.grid[static_cast<size_t>(r)])
        {
            if (inBoard ? value < 1 : value != 0)
            {
                return false;
            }
        }
    }
    return true;
}

// Whether a saved tray block is one of the catalogue's shapes, in one of its turns, at the corner of its frame
// and in one colour, as every block the game stores is. A damaged text reads as no cell at all or as cells
// that make no block.
bool isCatalogueBlock(const TableMatrix& block)
{
    if (block.rowCount() != FRAME_ROWS || block.columnCount() != FRAME_COLUMNS)
    {
        return false;
    }
    int16_t colour = 0;
    for (const std::vector<int16_t>& row : block.grid)
    {
        for (const int16_t value : row)
        {
            if (value != 0 && colour != 0 && value != colour)
            {
                return false;
            }
            colour = value != 0 ? value : colour;
        }
    }
    if (colour == 0)
    {
        return false;
    }
    for (int type = BLOCK_TYPE_FIRST; type <= BLOCK_TYPE_LAST; ++type)
    {
        const BlockShape* shape = blockcatalogue::findShape(type);
        for (int turns = 0; shape != nullptr && turns < 4; ++turns)
        {
            const std::vector<std::vector<uint8_t>> pattern = blockcatalogue::turnedPattern(*shape, turns);
            bool same = true;
            for (size_t r = 0; same && r < static_cast<size_t>(FRAME_ROWS); ++r)
            {
                for (size_t c = 0; same && c < static_cast<size_t>(FRAME_COLUMNS); ++c)
                {
                    const bool inShape = r < pattern.size() && c < pattern[r].size() && pattern[r][c] != 0;
                    same = inShape == (block.grid[r][c] != 0);
                }
            }
            if (same)
            {
                return true;
            }
        }
    }
    return false;
}

std::string blockKey(int id)
{
    char key[32];
    std::snprintf(key, sizeof key, LayerGameplay::KEY_BOARD_BLOCK_FORMAT, id);
    return key;
}

// The board, the tray and the score (stored by the scene's score callback, which runs before the
// layer's saving steps) have just changed: they reach the disk off the frame's critical path, so
// that a crash or a power cut loses at most the move being written.
void writeOutCompletedMove()
{
    UserDefaultEnc::getInstance()->storingAllStringMapInBackground();
}

void dispatchGameOver()
{
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_GAME_OVER);
    // The scene's game-over handling has raised the best score by now.
    writeOutCompletedMove();
}

} // namespace

LayerGameplay* LayerGameplay::create()
{
    auto* layer = new LayerGameplay();
    return engine::autoreleaseIfInit(layer, layer->init());
}

bool LayerGameplay::init()
{
    if (!engine::Layer::init())
    {
        return false;
    }
    const engine::Director* director = engine::Director::getInstance();
    visibleSize = director->getVisibleSize();
    visibleOrigin = director->getVisibleOrigin();
    TableCom* table = TableCom::create(TableMatrix::createDefaultTableMatrix(FRAME_ROWS, FRAME_COLUMNS));
    if (table == nullptr)
    {
        return false;
    }
    table->setIsShowNewEffect(UserDefaultEnc::getInstance()->getBoolForKey(KEY_IS_SHOW_NEW_EFF, false));
    if (!addComponent(table))
    {
        return false;
    }
    KeyboardPlayCom* keys = KeyboardPlayCom::create();
    return keys != nullptr && addComponent(keys);
}

void LayerGameplay::onEnter()
{
    engine::Layer::onEnter();
    TableCom* table = getTable();
    if (table == nullptr)
    {
        return;
    }
    // The table is this layer's component and keeps the layer alive while it runs a drop, so the plain
    // pointer in these callbacks is always valid when they run.
    table->setOnAllBlocksInBoard([this](bool boardIsEmpty) { onPutedAllBlocksInTable(boardIsEmpty); });
    table->setOnOutOfMove([this]() { onOutOfMove(); });
    table->setOnPlaceBlockInBoard([this](TableCom* placedOn) { onPlaceBlockInBoard(placedOn); });
    table->setOnIncreaseScore(onIncreaseScore);
}

TableCom* LayerGameplay::getTable() const
{
    return getComponent<TableCom>(TableCom::COMPONENT_NAME);
}

KeyboardPlayCom* LayerGameplay::getKeyboardPlay() const
{
    return getComponent<KeyboardPlayCom>(KeyboardPlayCom::COMPONENT_NAME);
}

bool LayerGameplay::isBackKeyTakenByKeys() const
{
    const KeyboardPlayCom* keys = getKeyboardPlay();
    return keys != nullptr && keys->isUsingBackKey();
}

LayerGameplay::OnIncreaseScore LayerGameplay::getOnIncreaseScore() const
{
    return onIncreaseScore;
}

void LayerGameplay::setOnIncreaseScore(OnIncreaseScore callback)
{
    onIncreaseScore = std::move(callback);
}

bool LayerGameplay::reloadClassicGame(bool resume)
{
    TableCom* table = getTable();
    if (table == nullptr)
    {
        return false;
    }
    currentGameMode = GameMode::Classic;
    table->reset();
    table->setCurrentGameMode(currentGameMode);

    UserDefaultEnc* store = UserDefaultEnc::getInstance();
    const bool finished = store->getBoolForKey(KEY_FINISH_CLASSIC_GAME, false);
    std::vector<TableMatrix*> tray;
    TableMatrix* board = nullptr;
    if (resume && !finished)
    {
        board = TableMatrix::getTableMatrixFromUserDefault(KEY_BOARD_GAME);
        if (board != nullptr && !isPlayableBoard(*board))
        {
            ENGINE_LOG_WARN("GAME", "the saved board is damaged: a new game starts");
            delete board;
            board = nullptr;
        }
        TableMatrix* saved[TRAY_SLOTS];
        bool anySaved = false;
        for (int i = 0; i < TRAY_SLOTS; ++i)
        {
            saved[i] = TableMatrix::getTableMatrixFromUserDefault(blockKey(i));
            // A damaged block is a used-up slot: neither an empty block nor a shape the game has no rules for.
            if (saved[i] != nullptr && !isCatalogueBlock(*saved[i]))
            {
                ENGINE_LOG_WARN("GAME", "the saved tray block %d is damaged: its slot is left empty", i);
                delete saved[i];
                saved[i] = nullptr;
            }
            anySaved = anySaved || saved[i] != nullptr;
        }
        if (anySaved)
        {
            tray.assign(saved, saved + TRAY_SLOTS);
        }
    }
    const bool resumed = board != nullptr;
    if (!resumed)
    {
        // A new game; saved blocks without a saved board still fill the tray.
        store->setStringForKey(KEY_CURRENT_SCORE, "0");
        board = BoardCom::createBoardMatrixForDefaultBoard();
    }
    table->addBoard(board);
    push3BlockToTable(std::move(tray));
    if (resume)
    {
        store->setBoolForKey(KEY_FINISH_CLASSIC_GAME, false);
    }
    return resumed;
}

void LayerGameplay::push3BlockToTable(std::vector<TableMatrix*> matrices)
{
    TableCom* table = getTable();
    if (currentGameMode != GameMode::Classic || table == nullptr)
    {
        for (TableMatrix* m : matrices)
        {
            delete m;
        }
        return;
    }
    TableCom::Blocks tray = table->getBlocks();
    // The first deal of a layer makes the three blocks; their placeholder matrices are replaced below (the
    // catalogue still draws their rotations).
    while (static_cast<int>(tray.size()) < TRAY_SLOTS)
    {
        BlockCom* block = table->addBlock(BlockCom::createTableMatrixForBlock(BLOCK_SINGLE, CELL_COLOR_1, 0, 0));
        if (block == nullptr)
        {
            for (TableMatrix* m : matrices)
            {
                delete m;
            }
            return;
        }
        tray.emplace_back(block);
    }

    bool anyPlaceable = false;
    for (int i = 0; i < TRAY_SLOTS; ++i)
    {
        TableMatrix* candidate = nullptr;
        if (i < static_cast<int>(matrices.size()))
        {
            candidate = matrices[static_cast<size_t>(i)];
        }
        else
        {
            // Three separate draws, in this order: a seeded run replays the same deals.
            const int shape = engine::random::uniformInt(BLOCK_TYPE_FIRST, BLOCK_TYPE_LAST);
            const int colour = engine::random::uniformInt(CELL_COLOR_FIRST, CELL_COLOR_LAST);
            candidate = BlockCom::createTableMatrixForBlock(static_cast<BlockDefaulType>(shape),
                                                            static_cast<CellColorType>(colour), 0, 0);
        }
        const bool released = candidate == nullptr;
        TableMatrix* slotMatrix =
            released ? TableMatrix::createDefaultTableMatrix(FRAME_ROWS, FRAME_COLUMNS) : candidate;

        BlockCom* block = tray[static_cast<size_t>(i)].get();
        if (engine::Node* node = block->getOwner())
        {
            node->stopAllActions();
            node->setPosition(0.0f, 0.0f);
        }
        block->changeMatrix(slotMatrix);
        block->setId(i);
        block->setIsReadyToRelease(released);
        if (engine::Node* renderer = block->getRenderer())
        {
            renderer->setScale(TableCom::TRAY_SCALE);
        }
        const bool placeable = table->checkBlockCanPlaceInBoard(block, false);
        block->blurRenderer(!placeable);
        anyPlaceable = anyPlaceable || placeable;
    }
    for (size_t i = TRAY_SLOTS; i < matrices.size(); ++i)
    {
        delete matrices[i];
    }
    recordDeal(table);
    for (int i = 0; i < TRAY_SLOTS; ++i)
    {
        presentBlock(i, table, anyPlaceable);
    }

    saveBoardAndBlocksToUserDefaultClassicMode(table);
    checkOutOfMoveGameAndStoreToLocal();
    writeOutCompletedMove();
    table->setEnableTouchEventBlocks(anyPlaceable);
}

void LayerGameplay::presentBlock(int slot, TableCom* table, bool anyPlaceable)
{
    BlockCom* block = table->getBlocks()[static_cast<size_t>(slot)].get();
    engine::Node* node = block->getOwner();
    if (node == nullptr)
    {
        return;
    }
    const float scale = ResolutionManager::getInstance()->getScaleRatio();
    const engine::Vec2 inNode = block->getRenderer() != nullptr ? block->getRenderer()->getPosition() : engine::Vec2();
    const engine::Vec2 home(visibleSize.width * 0.5f +
                                scale * (SLOT_SPACING * static_cast<float>(slot) - SLOT_SPACING) - inNode.x,
                            (1.0f - scale) * TRAY_Y_SHRINK + TRAY_Y - inNode.y);
    block->setStartPosOwner(home);
    // One layout width to the right: off the screen the layout fills, whatever the window's size now.
    node->setPosition(home.x + getLayoutBox().size.width, home.y);
    engine::FiniteTimeAction* slide =
        engine::EaseExponentialOut::create(engine::MoveTo::create(SLIDE_IN_SECONDS, home));
    engine::FiniteTimeAction* check = nullptr;
    if (slot == TRAY_SLOTS - 1)
    {
        // The action lives on a child of this layer: when the layer goes, so does the node and its actions;
        // a node taken elsewhere no longer speaks for this layer.
        check = engine::CallFunc::create([this, node, anyPlaceable] {
            if (!anyPlaceable && node->getParent() == this)
            {
                onOutOfMove();
            }
        });
    }
    node->runAction(engine::Sequence::create(slide, check));
}

void LayerGameplay::recordDeal(TableCom* table)
{
    if (!engine::Trace::isOn())
    {
        return;
    }
    engine::ValueVector tray;
    engine::ValueVector released;
    for (const engine::RefPtr<BlockCom>& block : table->getBlocks())
    {
        tray.emplace_back(block->getMatrix() != nullptr ? TableMatrix::convertMatrixToString(block->getMatrix()->grid)
                                                        : std::string());
        released.emplace_back(block->getIsReadyToRelease());
    }
    const TableMatrix* board = table->getBoard() != nullptr ? table->getBoard()->getBoardGrid()->getMatrix() : nullptr;
    engine::Trace::record(
        "deal",
        {{"board", engine::Value(board != nullptr ? TableMatrix::convertMatrixToString(board->grid) : std::string())},
         {"tray", engine::Value(std::move(tray))},
         {"released", engine::Value(std::move(released))}});
}

void LayerGameplay::onPlaceBlockInBoard(TableCom* table)
{
    if (table == nullptr || table->checkAllBlocksAlreadyRelease())
    {
        return; // the deal that follows stores the game
    }
    checkOutOfMoveGameAndStoreToLocal();
    saveBoardAndBlocksToUserDefaultClassicMode(table);
    writeOutCompletedMove();
}

void LayerGameplay::onPutedAllBlocksInTable(bool /*boardIsEmpty*/)
{
    if (currentGameMode == GameMode::Classic)
    {
        push3BlockToTable({});
    }
}

void LayerGameplay::onOutOfMove()
{
    engine::Trace::record("outofmove");
    TableCom* table = getTable();
    BoardCom* board = table != nullptr ? table->getBoardCom() : nullptr;
    if (board != nullptr && UserDefaultEnc::getInstance()->getBoolForKey(KEY_IS_SHOW_NEW_EFF, false))
    {
        board->grayAllAvailableCell(dispatchGameOver);
        return;
    }
    dispatchGameOver();
}

void LayerGameplay::saveBoardAndBlocksToUserDefaultClassicMode(TableCom* table)
{
    if (currentGameMode != GameMode::Classic || table == nullptr)
    {
        return;
    }
    if (BoardAccess* board = table->getBoard())
    {
        TableMatrix::storingTableMatrixToUserDefault(board->getBoardGrid()->getMatrix(), KEY_BOARD_GAME);
    }
    for (const engine::RefPtr<BlockCom>& block : table->getBlocks())
    {
        TableMatrix::storingTableMatrixToUserDefault(block->getIsReadyToRelease() ? nullptr : block->getMatrix(),
                                                     blockKey(block->getId()));
    }
}

void LayerGameplay::checkOutOfMoveGameAndStoreToLocal()
{
    TableCom* table = getTable();
    if (currentGameMode != GameMode::Classic || table == nullptr || table->checkAllBlocksAlreadyRelease())
    {
        return;
    }
    if (table->checkOutOfMove())
    {
        UserDefaultEnc::getInstance()->setBoolForKey(KEY_FINISH_CLASSIC_GAME, true);
        // The end is announced only after the tray's slide or the grey-out; a player who leaves
        // meanwhile must not lose the game's score.
        if (OnGameEndDecided decided = onGameEndDecided)
        {
            decided();
        }
    }
}

void LayerGameplay::cancelTouchDraggingBlock(bool playSound)
{
    if (TableCom* table = getTable())
    {
        table->cancelDragBlock(playSound);
    }
}

void LayerGameplay::onChangeTheme(ThemeType theme)
{
    if (TableCom* table = getTable())
    {
        table->onChangeTheme(theme);
    }
}

engine::Rect LayerGameplay::getLayoutBox() const
{
    const float board =
        static_cast<float>(FRAME_COLUMNS) * ResolutionManager::getInstance()->getCellSize() + 2.0f * LAYOUT_SIDE_MARGIN;
    const float width = std::max(visibleSize.width, board);
    return engine::Rect(visibleOrigin.x + 0.5f * (visibleSize.width - width), visibleOrigin.y, width,
                        visibleSize.height);
}
