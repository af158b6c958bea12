#pragma once
// The two colour themes. The value is stored as its decimal number; any value other than Light
// (a damaged or unknown stored number) is drawn as Dark.

enum class ThemeType : int
{
    Light = 1,
    Dark = 2,
};
