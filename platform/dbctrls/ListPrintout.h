#pragma once
// A data set's rows on paper. Each page holds the caption with the moment of printing, the column
// titles, as many rows as fit and the page's number; the columns are as wide as their texts, and
// narrowed together, their texts cut short, when the paper is not wide enough.

#include "db/DB.h"
#include "forms/Printing.h"

#include <vector>

class QPaintDevice;

namespace dbctrls {

class TListPrintout : public forms::TPrintout {
public:
    // Fetches the rest of the rows now: long work the user may give up (rtl::EAbort). The current
    // row does not move. The rows must not change while the printout lives.
    TListPrintout(db::TDataSet& ds, QString caption, QString moment);

    QString Title() const override { return caption_; }
    // Landscape when the columns are wider than a portrait page.
    void SetUp(QPrinter& printer) const override;
    void Print(QPainter& painter, QPrinter& printer) const override;

private:
    std::vector<qreal> naturalWidths(QPaintDevice* device) const;

    db::TDataSet& ds_;
    QString caption_;
    QString moment_;
};

} // namespace dbctrls
