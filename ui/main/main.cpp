// Quendra's entry: the data module first, then every window once, hidden, in a fixed order (each
// creation handler may rely on those before it); then the event loop until the main window closes.

#include "Unit1.h"
#include "Unit3.h"
#include "forms/Forms.h"

int main(int argc, char** argv)
{
    forms::Application->Initialize(argc, argv);
    forms::Application->CreateDataModule(DataModule3);
    forms::Application->CreateForm(Form1);
    return forms::Application->Run();
}
