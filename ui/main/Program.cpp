#include "Program.h"

#include "Unit1.h"
#include "Unit3.h"
#include "forms/Forms.h"

void CreateProgram()
{
    forms::Application->CreateDataModule(DataModule3);
    forms::Application->CreateForm(Form1);
}
