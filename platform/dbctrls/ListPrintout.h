#pragma once
// A data set's rows on paper. Each page holds the caption with the moment of printing, the column
// titles, as many rows as fit and the page's number; the columns are as wide as their texts, and
// narrowed together, their texts cut short, when the paper is not wide enough. A page is drawn from
// the rows it holds alone, so a list of a million rows is laid out at once and drawn page by page.

#include "db/DB.h"
#include "forms/Printing.h"

#include <vector>

namespace dbctrls {

class TListPrintout : public forms::TPrintout {
public:
    // Fetches the rest of the rows now: long work the user may give up (rtl::EAbort). The current
    // row does not move. The rows must not change while the printout lives.
    TListPrintout(db::TDataSet& ds, QString caption, QString moment);

    QString Title() const override { return caption_; }
    // Landscape when the columns are wider than a portrait page.
    void SetUp(QPageLayout& paper) const override;
    int Paginate(const QSizeF& area) override;
    void PrintPage(QPainter& painter, int page) const override;

private:
    db::TDataSet& ds_;
    QString caption_;
    QString moment_;
    std::vector<qreal> natural_; // the columns' widths before any narrowing
    // The last layout.
    QSizeF area_;
    std::vector<qreal> widths_;
    int perPage_ = 1;
    int pages_ = 1;
};

} // namespace dbctrls
