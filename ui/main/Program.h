#pragma once
// The start-up sequence: the data module, then every window once, hidden, in the order in which
// their creation handlers may rely on each other. The first window is the main window.
void CreateProgram();
