// Quendra's entry: the start-up sequence, then the event loop until the main window closes.

#include "Program.h"
#include "forms/Forms.h"

int main(int argc, char** argv)
{
    forms::Application->Initialize(argc, argv);
    CreateProgram();
    return forms::Application->Run();
}
