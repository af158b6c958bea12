#pragma once
// Names of the custom events the screens exchange through the engine's dispatcher; none has a payload.

// Posted by the gameplay layer when no tray block fits; the gameplay scene runs the end of the game.
constexpr const char* EVENT_GAME_OVER = "EventGameOver";
// Posted by the pause popup after its theme button; the gameplay scene recolours itself and the board.
constexpr const char* EVENT_CHANGE_THEME = "EventChangeTheme";
// Heard by the gameplay scene, whose handler does nothing; nothing posts it.
constexpr const char* EVENT_WIN_GAME = "EventWinGame";
