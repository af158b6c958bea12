#pragma once
// What a popup tells its listeners: its opening animation has finished (Shown) or its closing
// animation has finished (Hidden).

enum class PopupStateType : int
{
    Shown = 0,
    Hidden = 1,
};
