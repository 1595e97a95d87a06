#pragma once
// The start-up sequence: the data module, then every window once, hidden, in the order in which
// their creation handlers may rely on each other. The first window is the main window. Before
// them, the files the program reads from its folder (the query files, the usage text, the
// settings) are put out of every writer's reach, as the database is once it is open.
void CreateProgram();

// The program gone again: every window and the data module destroyed, and what a run set for the
// whole process (the view chosen, the regional settings read, the error reporting, and the seams
// a test sets: a fixed clock, the error box's hook, the long work's delay and giving up) back as a
// process starts with it, so that the program can be created again in the same process.
void DestroyProgram();
