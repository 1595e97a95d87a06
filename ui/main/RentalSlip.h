#pragma once
// The slip a customer signs for a rental: the rental's key, the customer, the film, the price
// category's fee and hours, the start and the due time, and a line for the signature.

#include "forms/Printing.h"

#include <QString>

struct RentalSlip {
    QString key;
    QString customer; // surname and given name
    QString film;
    QString fee;
    QString hours;
    QString start; // date-time texts
    QString due;
};

// Reads the rental whose key is `key` in the program's transaction, the key bound as a value.
// Raises an error when there is no such rental.
RentalSlip ReadRentalSlip(const QString& key);

class TRentalSlipPrintout : public forms::TPrintout {
public:
    TRentalSlipPrintout(RentalSlip slip, QString moment) : slip_(std::move(slip)), moment_(std::move(moment))
    {
    }

    QString Title() const override;
    int Paginate(const QSizeF& area) override;
    void PrintPage(QPainter& painter, int page) const override;

private:
    RentalSlip slip_;
    QString moment_;
    qreal width_ = 0;
};
