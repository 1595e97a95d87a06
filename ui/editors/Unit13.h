#pragma once
// The rentals editor: the table KOLCSONZES in an editable grid with a navigator. Its members
// (Label1, DBGrid1, DBNavigator1, IBTable1, DataSource1) are those of every table editor.

#include "TableEditor.h"

class TForm13 : public editors::TTableEditor {
    Q_OBJECT
public:
    TForm13();
};

extern TForm13* Form13;
