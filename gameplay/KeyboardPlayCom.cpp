#include "gameplay/KeyboardPlayCom.h"

#include "core/BlockCom.h"
#include "engine/events/Event.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Node.h"
#include "engine/widgets/FocusNavigator.h"
#include "gameplay/BoardAccess.h"
#include "gameplay/DraggableCom.h"
#include "gameplay/TableCom.h"

#include <algorithm>

KeyboardPlayCom* KeyboardPlayCom::create()
{
    auto* component = new KeyboardPlayCom();
    return engine::autoreleaseIfInit(component, component->init());
}

bool KeyboardPlayCom::init()
{
    if (!engine::Component::init())
    {
        return false;
    }
    setName(COMPONENT_NAME);
    return true;
}

KeyboardPlayCom::~KeyboardPlayCom()
{
    unregisterListener();
}

void KeyboardPlayCom::registerListener()
{
    engine::Node* owner = getOwner();
    if (listener || owner == nullptr)
    {
        return;
    }
    engine::EventListenerKeyboard* keys = engine::EventListenerKeyboard::create();
    keys->onKeyPressed = [this](int keyCode, engine::Event* event) {
        if (handleKeyPressed(keyCode))
        {
            event->stopPropagation();
        }
    };
    keys->onKeyReleased = [this](int keyCode, engine::Event* event) {
        if (handleKeyReleased(keyCode))
        {
            event->stopPropagation();
        }
    };
    listener = keys;
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, owner);
}

void KeyboardPlayCom::unregisterListener()
{
    if (!listener)
    {
        return;
    }
    engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener.get());
    listener = nullptr;
}

void KeyboardPlayCom::onEnter()
{
    engine::Component::onEnter();
    registerListener();
}

void KeyboardPlayCom::onExit()
{
    // A block held by keys cannot stay lifted over a table that is not on screen.
    putBack();
    forget();
    backKeyDown = false;
    unregisterListener();
    engine::Component::onExit();
}

void KeyboardPlayCom::onRemove()
{
    unregisterListener();
    engine::Component::onRemove();
}

TableCom* KeyboardPlayCom::table() const
{
    engine::Node* owner = getOwner();
    return owner != nullptr ? owner->getComponent<TableCom>(TableCom::COMPONENT_NAME) : nullptr;
}

DraggableCom* KeyboardPlayCom::draggableOf(engine::Node* node) const
{
    return node != nullptr ? node->getComponent<DraggableCom>(TableCom::DRAGGABLE_COMPONENT_NAME) : nullptr;
}

bool KeyboardPlayCom::isBlocked() const
{
    return engine::FocusNavigator::isBehindModal(getOwner());
}

bool KeyboardPlayCom::isHolding() const
{
    if (!held)
    {
        return false;
    }
    TableCom* tableCom = table();
    DraggableCom* drag = draggableOf(held.get());
    // The table drags the block, and no finger does: after a cancel a finger may have taken it.
    return tableCom != nullptr && drag != nullptr && tableCom->getDraggingBlockNode() == held.get() &&
           !drag->getIsDraging();
}

bool KeyboardPlayCom::isUsingBackKey() const
{
    return isHolding() || backKeyDown;
}

int KeyboardPlayCom::getHeldSlot() const
{
    return isHolding() ? heldSlot : -1;
}

engine::Vec2 KeyboardPlayCom::getTargetOffset() const
{
    return engine::Vec2(static_cast<float>(columnOffset), static_cast<float>(rowOffset));
}

engine::Vec2 KeyboardPlayCom::positionOf(int row, int column) const
{
    // The table rounds a block node's position to cells: a whole number of cells is that offset.
    const engine::Size& cell = table()->getCellSize();
    return engine::Vec2(static_cast<float>(column) * cell.width, static_cast<float>(row) * cell.height);
}

void KeyboardPlayCom::offsetLimits(int& lowRow, int& highRow, int& lowColumn, int& highColumn) const
{
    GridCom* board = table()->getBoard()->getBoardGrid();
    BlockCom* block = held->getComponent<BlockCom>(BlockCom::COMPONENT_NAME);
    lowRow = static_cast<int>(board->getBotCoordinate().y) - static_cast<int>(block->getBotCoordinate().y);
    highRow = static_cast<int>(board->getTopCoordinate().y) - static_cast<int>(block->getTopCoordinate().y);
    lowColumn = static_cast<int>(board->getLeftCoordinate().x) - static_cast<int>(block->getLeftCoordinate().x);
    highColumn = static_cast<int>(board->getRightCoordinate().x) - static_cast<int>(block->getRightCoordinate().x);
    highRow = std::max(lowRow, highRow);
    highColumn = std::max(lowColumn, highColumn);
}

void KeyboardPlayCom::forget()
{
    held = nullptr;
    heldSlot = -1;
    unscheduleUpdate();
}

bool KeyboardPlayCom::pickUp(int slot)
{
    engine::RefPtr<TableCom> tableCom(table());
    if (!tableCom || tableCom->getBoard() == nullptr || isBlocked() || slot < 0 ||
        slot >= static_cast<int>(tableCom->getBlocks().size()))
    {
        return false;
    }
    const bool swapping = isHolding();
    if (swapping && slot == heldSlot)
    {
        return false;
    }
    if (!swapping && tableCom->getDraggingBlockNode() != nullptr)
    {
        return false; // a finger drags: one block at a time
    }
    engine::RefPtr<BlockCom> block = tableCom->getBlocks()[static_cast<size_t>(slot)];
    engine::RefPtr<engine::Node> node(block->getOwner());
    engine::RefPtr<DraggableCom> drag(draggableOf(node.get()));
    // What rules a block out whatever else is held, before the held one is let go for it.
    if (!node || !drag || !drag->isEnabled() || drag->getIsDraging() || block->getRenderer() == nullptr ||
        block->getIsReadyToRelease() || node->getActionByTag(TableCom::MOVE_BACK_TAG) != nullptr ||
        !drag->onCheckBoundingBox || !drag->onTouched)
    {
        return false;
    }
    if (swapping)
    {
        putBack();
    }
    // The grab a finger makes on the slot point itself: the table's own test of what may be taken.
    const engine::Vec2 renderer = block->getRenderer()->getPosition();
    if (!drag->onCheckBoundingBox(node.get(), block->getStartPosOwner() + renderer))
    {
        return false;
    }
    held = node;
    heldSlot = slot;
    int lowRow = 0;
    int highRow = 0;
    int lowColumn = 0;
    int highColumn = 0;
    offsetLimits(lowRow, highRow, lowColumn, highColumn);
    rowOffset = lowRow + (highRow - lowRow) / 2;
    columnOffset = lowColumn + (highColumn - lowColumn) / 2;
    // The finger that the lift would carry the block to the chosen offset from.
    const engine::Vec2 finger = positionOf(rowOffset, columnOffset) + renderer -
                                engine::Vec2(0.0f, TableCom::LIFT_CELLS * tableCom->getCellSize().height);
    drag->onTouched(node.get(), finger);
    if (tableCom->getDraggingBlockNode() != node.get())
    {
        forget();
        return false;
    }
    scheduleUpdate();
    return true;
}

bool KeyboardPlayCom::moveBy(int rows, int columns)
{
    if (!isHolding() || isBlocked())
    {
        return false;
    }
    int lowRow = 0;
    int highRow = 0;
    int lowColumn = 0;
    int highColumn = 0;
    offsetLimits(lowRow, highRow, lowColumn, highColumn);
    const int row = std::clamp(rowOffset + rows, lowRow, highRow);
    const int column = std::clamp(columnOffset + columns, lowColumn, highColumn);
    if (row == rowOffset && column == columnOffset)
    {
        return false;
    }
    engine::RefPtr<KeyboardPlayCom> self(this);
    engine::RefPtr<engine::Node> node = held;
    engine::RefPtr<DraggableCom> drag(draggableOf(node.get()));
    const engine::Vec2 movement = positionOf(row, column) - positionOf(rowOffset, columnOffset);
    rowOffset = row;
    columnOffset = column;
    // Where the lift has landed the block sits exactly on the new cell; a lift still under way is moved
    // with the block, as for a finger, and lands there.
    if (node->getActionByTag(TableCom::LIFT_TAG) == nullptr)
    {
        node->setPosition(positionOf(row, column));
    }
    else
    {
        node->setPosition(node->getPosition() + movement);
    }
    if (drag->onDrag)
    {
        drag->onDrag(node.get(), movement);
    }
    return true;
}

bool KeyboardPlayCom::drop()
{
    if (!isHolding() || isBlocked())
    {
        return false;
    }
    engine::RefPtr<KeyboardPlayCom> self(this);
    engine::RefPtr<engine::Node> node = held;
    engine::RefPtr<DraggableCom> drag(draggableOf(node.get()));
    node->stopActionByTag(TableCom::LIFT_TAG);
    const engine::Vec2 at = positionOf(rowOffset, columnOffset);
    node->setPosition(at);
    // Let go before the release runs: its callbacks (a new deal) may already pick up again.
    forget();
    if (drag->onDrop)
    {
        drag->onDrop(node.get(), at);
    }
    return true;
}

bool KeyboardPlayCom::putBack()
{
    if (!isHolding())
    {
        return false;
    }
    engine::RefPtr<KeyboardPlayCom> self(this);
    engine::RefPtr<DraggableCom> drag(draggableOf(held.get()));
    forget();
    drag->stopDragging();
    return true;
}

void KeyboardPlayCom::update(float /*dt*/)
{
    if (!isHolding())
    {
        forget();
        return;
    }
    if (isBlocked())
    {
        putBack();
        return;
    }
    TableCom* tableCom = table();
    const engine::Vec2 target = getTargetOffset();
    // A finger's preview comes with its next move; keys show it as soon as the block has landed.
    if (tableCom->getIsShowNewEffect() && held->getActionByTag(TableCom::LIFT_TAG) == nullptr &&
        tableCom->getLastPreviewCell() != target)
    {
        engine::RefPtr<DraggableCom> drag(draggableOf(held.get()));
        if (drag->onDrag)
        {
            drag->onDrag(held.get(), engine::Vec2());
        }
    }
}

bool KeyboardPlayCom::handleKeyPressed(int keyCode)
{
    // The touches' rule: nothing is picked up or dropped while the screen fades in or out.
    if (engine::Director::getInstance()->isInTransition())
    {
        return false;
    }
    engine::RefPtr<KeyboardPlayCom> self(this);
    if (keyCode == engine::KeyCode::BACK)
    {
        // Esc with a block in hand puts it back and is not the back key; an Esc without one is (and a
        // release lost on the way is forgotten).
        backKeyDown = !isBlocked() && putBack();
        return backKeyDown;
    }
    if (isBlocked())
    {
        return false;
    }
    if (keyCode >= engine::KeyCode::digit(1) && keyCode <= engine::KeyCode::DIGIT_9)
    {
        return pickUp(keyCode - engine::KeyCode::digit(1));
    }
    if (!isHolding())
    {
        return false;
    }
    switch (keyCode)
    {
    case engine::KeyCode::UP_ARROW:
        moveBy(1, 0);
        return true;
    case engine::KeyCode::DOWN_ARROW:
        moveBy(-1, 0);
        return true;
    case engine::KeyCode::LEFT_ARROW:
        moveBy(0, -1);
        return true;
    case engine::KeyCode::RIGHT_ARROW:
        moveBy(0, 1);
        return true;
    case engine::KeyCode::ENTER:
    case engine::KeyCode::SPACE:
        drop();
        return true;
    default:
        return false;
    }
}

bool KeyboardPlayCom::handleKeyReleased(int keyCode)
{
    if (keyCode != engine::KeyCode::BACK || !backKeyDown)
    {
        return false;
    }
    backKeyDown = false;
    return true;
}
