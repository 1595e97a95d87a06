#pragma once
// The customers editor: the table TAGOK in an editable grid with a navigator. Its members
// (Label1, DBGrid1, DBNavigator1, IBTable1, DataSource1) are those of every table editor.

#include "TableEditor.h"

class TForm11 : public editors::TTableEditor {
    Q_OBJECT
public:
    TForm11();
};

extern TForm11* Form11;
