#pragma once
// The promotion button: puts the next promoted game's icon on an engine button, fetching the
// catalogue first when it is due, and makes a tap open the game's link, record the click, report
// it to the service and move on to the next game.
//
// One button is registered at a time; the client holds a reference to it until the next
// registration replaces it. The registration's callback is called at most once: true when an icon
// has been put on the button, false when there is nothing to show (an empty catalogue, a game
// without an icon URL, a service reply with a non-zero result code or no usable reply at all, an
// icon download that yields no picture; the button is then left as it was, or hidden when there
// is no game). Later moves to the next game (after taps) pass no callback.
//
// createPromotionSlot() builds the main menu's promotion slot as one node for the menu to add.
// Main thread only (service replies and icon downloads arrive there).

#include "engine/base/Types.h"
#include "promotion/GameInfo.h"

#include <functional>

namespace engine
{
class Sprite;
class Texture;
namespace ui
{
class Button;
}
} // namespace engine

namespace SDKOrv
{

class CrossPromotion
{
  public:
    using Callback = std::function<void(bool iconShown)>;

    // The holder picture of the main menu's slot (a frame of the menu's sprite sheet).
    static constexpr const char* HOLDER_PICTURE = "holder_crossP.png";
    // The size the main menu's icon is scaled to fill, in points.
    static constexpr float SLOT_ICON_SIZE = 80.0f;

    CrossPromotion() = delete;

    // Registers `button` (already placed where the promotion should appear) and shows the next
    // game on it; `size` is what the icon is scaled to fill. `callback` may be empty.
    static void registerButton(engine::ui::Button* button, Callback callback, const engine::Size& size);
    // Shows the next game on the registered button without asking the service.
    static void registerButtonAfterCheckAndReloadFromSV(Callback callback, const engine::Size& size);
    // Puts `texture` (may be null: nothing changes) and `game` on the registered button, then
    // calls `callback` with whether there was a texture.
    static void registerBtn(engine::Texture* texture, const GameInfo& game, Callback callback,
                            const engine::Size& size);
    static engine::ui::Button* getRegisteredButton()
    {
        return _btnRegisted;
    }

    // The main menu's promotion slot: the hidden holder picture at the right edge of the visible
    // area, half-way up plus 40, holding a new registered button (icon 80 × 80) raised by 10 above
    // the holder's centre. Once an icon is on the button the holder shows and pulses (1.03 over
    // 0.3 s, 0.93 over 0.4 s, for ever). The caller adds the holder to its layer. nullptr when the
    // holder picture is missing.
    static engine::Sprite* createPromotionSlot();

    // For tests only: gives up the registered button.
    static void resetForTests();

  private:
    // The tap action for `game` (taken by value: the button's handler that calls this is replaced
    // while it runs).
    static void onTap(GameInfo game, engine::Size size);

    static engine::ui::Button* _btnRegisted; // retained while registered
};

} // namespace SDKOrv
