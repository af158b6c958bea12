#pragma once
// Keyboard play on the play table, for players who cannot or would rather not drag:
//   1, 2, 3         pick up the tray block of that slot as a finger's grab does: the table's own hit
//                   test and lift (with its sound), the block then held exactly as a dragged one;
//   arrow keys      move it one cell at a time over the board, through the table's drag handler, so
//                   the preview is the one a drag shows;
//   Enter, Space    drop it through the table's release: offset, fit, score and fly-back as a finger's;
//   Esc             put it back, as a cancelled touch.
// Each goes through the drag callbacks the table bound to the block's DraggableCom. The held block
// starts over the middle of the board and never leaves it (a press at the edge does nothing); a drop
// first ends a lift still under way, so the block drops where the keys put it. Another digit puts the
// held block back and picks up that slot's block, when that one can be taken (else the held one stays).
//
// One block at a time, shared with the fingers: a pick-up while a finger drags is ignored, and the table
// refuses a finger's grab while a block is held by keys. A slot whose block a finger could not grab
// (placed, flying back, touch disabled at the end of the moves) is not picked up. While a popup (a
// modal node, engine::FocusNavigator) is open over the table, keys are left alone, and a block held
// then is put back. Key presses during a scene transition are left alone too, as touches are.
//
// The back key: while a block is held, Esc puts it back and goes no further, and neither does its
// release, so a scene's back-key handler behind this listener never pauses for it; one that hears the
// key before it asks isUsingBackKey().
//
// Attached to the node that owns the TableCom (LayerGameplay) under COMPONENT_NAME. Its keyboard
// listener (scene-graph priority of the owner) lives while the owner is in the running scene; leaving
// it puts a held block back. Main thread only.

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/scene/Component.h"

class DraggableCom;
class TableCom;

namespace engine
{
class EventListenerKeyboard;
class Node;
} // namespace engine

class KeyboardPlayCom : public engine::Component
{
  public:
    static constexpr const char* COMPONENT_NAME = "KeyboardPlayCom";

    static KeyboardPlayCom* create();
    bool init() override;
    ~KeyboardPlayCom() override;

    // What the keys do (the listener calls these); each returns whether it did something.
    bool pickUp(int slot);
    // Moves the held block `rows` up and `columns` to the right, as far as the board allows.
    bool moveBy(int rows, int columns);
    bool drop();
    bool putBack();

    // Whether a block is held by keys now.
    bool isHolding() const;
    // Whether the back key is keyboard play's now: a block is held, or the Esc press that put one
    // back has not been released yet.
    bool isUsingBackKey() const;
    // The slot of the held block (-1 without one) and where the keys put it: x = column offset,
    // y = row offset (the table's drop offsets).
    int getHeldSlot() const;
    engine::Vec2 getTargetOffset() const;

    void onEnter() override;
    void onExit() override;
    void onRemove() override;
    // While a block is held: shows the preview once the lift has landed, and puts the block back when a
    // popup opens over the table.
    void update(float dt) override;

  protected:
    KeyboardPlayCom() = default;

  private:
    bool handleKeyPressed(int keyCode);
    bool handleKeyReleased(int keyCode);
    TableCom* table() const;
    DraggableCom* draggableOf(engine::Node* node) const;
    // Whether the owner lies under an open popup.
    bool isBlocked() const;
    // The node position that puts the held block at `(row, column)` offsets.
    engine::Vec2 positionOf(int rowOffset, int columnOffset) const;
    // The offsets the held block may take: every cell on the board.
    void offsetLimits(int& lowRow, int& highRow, int& lowColumn, int& highColumn) const;
    void forget();
    void registerListener();
    void unregisterListener();

    engine::RefPtr<engine::Node> held;
    int heldSlot = -1;
    int rowOffset = 0;
    int columnOffset = 0;
    bool backKeyDown = false;
    engine::RefPtr<engine::EventListenerKeyboard> listener;
};
