#pragma once
// The films and film categories editor: FILMEK in the upper grid, FKATEGORIA in the lower one,
// each with its own navigator; the two tables are independent of each other.

#include "TableEditor.h"

class TForm8 : public forms::TForm {
    Q_OBJECT
public:
    TForm8();

    forms::TLabel* Label1;
    dbctrls::TDBGrid* DBGrid1;
    dbctrls::TDBNavigator* DBNavigator1;
    dbctrls::TDBNavigator* DBNavigator2;
    dbctrls::TDBGrid* DBGrid2;
    db::TIBTable* IBTable1;
    db::TIBTable* IBTable2;
    db::TDataSource* DataSource1;
    db::TDataSource* DataSource2;
    editors::ShownRow RowToShow;

    void FormCreate() override;
    void FormShow() override;

private:
    // Declared before the data sources, so the sources let go of their controls first.
    std::unique_ptr<db::TIBTable> table1_, table2_;
    std::unique_ptr<db::TDataSource> source1_, source2_;
};

extern TForm8* Form8;
