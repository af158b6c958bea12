#pragma once
// The layer that holds the play: it owns the play table (board and tray of three blocks), deals the tray,
// answers the table's callbacks and keeps the classic game in progress in the settings store, so that it
// can be resumed after the scene or the whole app is left.
//
// What the scene that holds it gives and gets:
//   - setOnIncreaseScore(fn) before the layer enters the scene: fn(points) after every scored drop (the
//     scene shows and stores the score);
//   - reloadClassicGame(true) on each entry of the scene, reloadClassicGame(false) for a replay;
//   - setOnGameEndDecided(fn): fn() as soon as the game is known to be over (the finished mark is
//     stored), before that move's write-out, so the end can be booked even when the player leaves
//     before it is announced;
//   - the custom event "EventGameOver" when no tray block fits any more (after the grey-out when
//     "is_show_new_eff" is set; after the tray's slide when a deal fits nowhere);
//   - onChangeTheme(theme) after a theme change; cancelTouchDraggingBlock() when play must stop (a
//     block held by keys goes back as well);
//   - keyboard play (KeyboardPlayCom, a component of the layer): the scene's back-key handler does
//     nothing while isBackKeyTakenByKeys() (Esc then puts a block held by keys back instead of pausing).
//
// Saved game (settings store, cell-matrix text form): "key_board_game", "key_board_block_0..2" (empty
// text for a placed block), "key_finish_classic_game", and "key_current_score" set to "0" by a new game.
// The writes go to the store's cache, which is then written out in the background after every completed move
// (each placement and each deal) and after the game-over event. Dealing and saving act only in the classic
// mode. Main thread only.

#include "app/ThemeType.h"
#include "core/rules/GameMode.h"
#include "core/rules/TableMatrix.h"
#include "engine/base/Types.h"
#include "engine/scene/Layer.h"

#include <functional>
#include <utility>
#include <vector>

class KeyboardPlayCom;
class TableCom;

class LayerGameplay : public engine::Layer
{
  public:
    using OnIncreaseScore = std::function<void(int points)>;
    using OnGameEndDecided = std::function<void()>;

    static constexpr const char* KEY_BOARD_GAME = "key_board_game";
    // Formatted with the block's id 0, 1 or 2.
    static constexpr const char* KEY_BOARD_BLOCK_FORMAT = "key_board_block_%d";
    static constexpr const char* KEY_FINISH_CLASSIC_GAME = "key_finish_classic_game";
    static constexpr const char* KEY_CURRENT_SCORE = "key_current_score";
    static constexpr const char* KEY_IS_SHOW_NEW_EFF = "is_show_new_eff";
    // Tray layout, design units at scale ratio 1: slot i's centre at x = W/2 + (190 i - 190) s and
    // y = 220 + 150 (1 - s).
    static constexpr float SLOT_SPACING = 190.0f;
    static constexpr float TRAY_Y = 220.0f;
    static constexpr float TRAY_Y_SHRINK = 150.0f;
    static constexpr float SLIDE_IN_SECONDS = 1.0f;
    static constexpr int TRAY_SLOTS = 3;

    // Null when the layer cannot be made.
    static LayerGameplay* create();
    bool init() override;
    // Installs the table's callbacks (the score callback as set at this moment).
    void onEnter() override;

    // Starts (resume false, or nothing resumable) or resumes a classic game and deals the tray. True
    // when a saved board was resumed; false for a new game (also when the saved board was damaged),
    // and without a table.
    bool reloadClassicGame(bool resume);
    // Deals the tray: entry i (may be null: a used-up slot) for slot i, random blocks for the slots beyond
    // the list. The matrices become the blocks' (entries past the third are deleted). Nothing in a mode
    // other than classic (the matrices are deleted).
    void push3BlockToTable(std::vector<TableMatrix*> matrices);

    virtual void onPutedAllBlocksInTable(bool boardIsEmpty);
    virtual void onPlaceBlockInBoard(TableCom* table);
    virtual void saveBoardAndBlocksToUserDefaultClassicMode(TableCom* table);
    virtual void checkOutOfMoveGameAndStoreToLocal();
    virtual OnIncreaseScore getOnIncreaseScore() const;
    virtual void setOnIncreaseScore(OnIncreaseScore callback);
    // Called each time the finished mark is stored (empty: skipped).
    void setOnGameEndDecided(OnGameEndDecided callback)
    {
        onGameEndDecided = std::move(callback);
    }

    // No move left: greys the board first when "is_show_new_eff" is set, then posts "EventGameOver".
    void onOutOfMove();
    // Ends a drag in progress (nothing without one); without `playSound` the block goes back silently.
    void cancelTouchDraggingBlock(bool playSound = true);
    void onChangeTheme(ThemeType theme);

    // The play table (a component of this layer), or null.
    TableCom* getTable() const;
    // Keyboard play on the table (a component of this layer), or null.
    KeyboardPlayCom* getKeyboardPlay() const;
    // Whether the back key belongs to keyboard play now (KeyboardPlayCom::isUsingBackKey): the scene's
    // back-key handler then leaves it alone.
    bool isBackKeyTakenByKeys() const;
    GameMode getCurrentGameMode() const
    {
        return currentGameMode;
    }
    // Tests and later modes: dealing and saving act only in Classic.
    void setCurrentGameMode(GameMode mode)
    {
        currentGameMode = mode;
    }
    // The visible size recorded at creation (its width places the tray).
    const engine::Size& getVisibleSizeAtCreation() const
    {
        return visibleSize;
    }
    // The part of the layer that its layout fills: the visible area at creation, widened about its
    // centre to the ten-cell board with a margin either side where the window has since become
    // narrower than the layout (the cell size was fixed at start). The tray and the popups lie
    // within the board's width.
    engine::Rect getLayoutBox() const;
    static constexpr float LAYOUT_SIDE_MARGIN = 20.0f;

  protected:
    LayerGameplay() = default;

  private:
    // Puts slot i's node in its slot (remembered as its start position) and slides it in from one screen
    // width to the right; slot 2's slide ends with the out-of-move check.
    void presentBlock(int slot, TableCom* table, bool anyPlaceable);
    void recordDeal(TableCom* table);

    engine::Size visibleSize;
    engine::Vec2 visibleOrigin;
    GameMode currentGameMode = GameMode::Classic;
    OnIncreaseScore onIncreaseScore;
    OnGameEndDecided onGameEndDecided;
};
