#pragma once
// The rentals editor: the table KOLCSONZES in an editable grid with a navigator.

#include "EditorCommon.h"

class TForm13 : public forms::TForm {
    Q_OBJECT
public:
    TForm13();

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

extern TForm13* Form13;
