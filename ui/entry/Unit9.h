#pragma once
// The new-rental window: a customer, a film and a price category picked in three lists; the
// rental starts when the window is shown and falls due the price category's hours later.

#include "db/IBQuery.h"
#include "dbctrls/DBGrid.h"
#include "forms/Forms.h"

#include <memory>

class TForm9 : public forms::TForm {
    Q_OBJECT
public:
    TForm9();
    ~TForm9() override;

    forms::TLabel* Label1;
    forms::TLabel* Label2;
    dbctrls::TDBGrid* DBGrid1;
    forms::TLabel* Label3;
    dbctrls::TDBGrid* DBGrid2;
    forms::TLabel* Label4;
    dbctrls::TDBGrid* DBGrid3;
    forms::TLabel* Label5;
    forms::TLabel* Label6;
    forms::TButton* Button1;

    db::TIBQuery* IBQuery1;
    db::TIBQuery* IBQuery2;
    db::TIBQuery* IBQuery3;
    db::TDataSource* DataSource1;
    db::TDataSource* DataSource2;
    db::TDataSource* DataSource3;

    // The start of the rental being recorded, as date-time text: the moment the window was last
    // shown (or created).
    QString RentalStart;

    void FormCreate() override;
    void FormShow() override;
    void FormClose() override;
    void Button1Click();

    // The rental's INSERT: the key computed by the server inside it, every value a parameter
    // (:tind, :find, :pind, :kdatum, :kdlejar, :visszahozva).
    static QStringList RentalInsertSql();

private:
    void TakeRentalStart();
    std::vector<std::unique_ptr<db::TIBQuery>> queries_;
    std::vector<std::unique_ptr<db::TDataSource>> sources_;
};

extern TForm9* Form9;
