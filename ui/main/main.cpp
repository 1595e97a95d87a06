// Quendra's entry: the start-up sequence, then the event loop until the main window closes.

#include "Program.h"
#include "forms/Forms.h"

int main(int argc, char** argv)
{
    forms::Application->Initialize(argc, argv);
    // An error that no creation handler takes (the data module cannot be made, as when its settings
    // cannot be read) is shown, and the program ends before any window is shown.
    if (!forms::Dispatch(CreateProgram)) {
        forms::Application->Terminate();
        forms::Application->Run();
        return 1;
    }
    return forms::Application->Run();
}
