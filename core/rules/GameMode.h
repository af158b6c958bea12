#pragma once
// The game modes; only Classic has a game behind it (dealing, saving and score saving act only there).

enum class GameMode : int
{
    Classic = 0,
    Puzzle = 1,
};
