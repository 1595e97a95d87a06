#pragma once
// The start-up sequence: the data module, then every window once, hidden, in the order in which
// their creation handlers may rely on each other. The first window is the main window. Before
// them, the files the program reads from its folder (the query files, the usage text, the
// settings) are put out of every writer's reach, as the database is once it is open.
void CreateProgram();
