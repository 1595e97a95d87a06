#pragma once
// The price categories editor: the table PENZUGY in an editable grid with a navigator.

#include "EditorCommon.h"

class TForm12 : public forms::TForm {
    Q_OBJECT
public:
    TForm12();

    forms::TLabel* Label1;
    forms::TDBGrid* DBGrid1;
    forms::TDBNavigator* DBNavigator1;
    db::TIBTable* IBTable1;
    db::TDataSource* DataSource1;

    void FormCreate() override;
    void FormShow() override;

private:
    // Declared before the data sources, so the sources let go of their controls first.
    std::unique_ptr<db::TIBTable> table1_;
    std::unique_ptr<db::TDataSource> source1_;
};

extern TForm12* Form12;
