#pragma once
// The whole game behind one call, so that the desktop executable and the native library that a
// Java launcher loads run the same code.

// Parses the command line (argv[0] is the program name), runs the game and returns the process's
// exit status: 0 after a normal end, 1 when the run failed, 2 for a bad command line. SDL is shut
// down before it returns. Main thread only, once per process.
int runGame(int argc, char** argv);
