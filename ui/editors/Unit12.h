#pragma once
// The price categories editor: the table PENZUGY in an editable grid with a navigator. Its members
// (Label1, DBGrid1, DBNavigator1, IBTable1, DataSource1) are those of every table editor.

#include "TableEditor.h"

class TForm12 : public editors::TTableEditor {
    Q_OBJECT
public:
    TForm12();
};

extern TForm12* Form12;
