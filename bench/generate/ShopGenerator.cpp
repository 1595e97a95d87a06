/*
 * Creates a Firebird database, runs the schema script and fills the tables with generated rows,
 * then reopens the file once to switch forced writes back on. generateShop() owns the attachment
 * and the error handling, while ShopFiller owns the current transaction and the random generator.
 * Categories, prices, films and customers go in before the rentals, which refer to them by ids
 * counted from 1. All random choices come from one generator, so adding, removing or moving a draw
 * changes what a seed produces from there on. On failure the transaction is rolled back, the new
 * database dropped and the error text rethrown as std::runtime_error.
 */
#include "ShopGenerator.h"

#include "DatabaseSetup.h"
#include "FbHandle.h"
#include "InsertStatement.h"
#include "Rng.h"
#include "ShopWords.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

using namespace quendra::shopgen;

namespace {

constexpr int kCommitEvery = 100'000;
constexpr int kRentalYears = 5;
constexpr int kFirstFilmYear = 1950;
constexpr int kLastFilmYear = 2026;

// A rental period and its fee. The position in kPriceCategories plus one is the PIND key, so
// reordering the array renumbers the categories, and kPriceWeights must keep the same order.
struct PriceCategory {
    int hours;
    double fee;
};
// The last one is the dearer one-day rate for new releases.
constexpr std::array kPriceCategories = {PriceCategory{24, 500}, PriceCategory{48, 800},
                                         PriceCategory{72, 1000}, PriceCategory{168, 1500},
                                         PriceCategory{24, 700}};
// How often each price category is chosen, in percent.
constexpr std::array kPriceWeights = {45, 25, 14, 10, 6};

// Seconds since Firebird's day zero, 17 November 1858, in local time (DATE holds no time zone).
using FbSeconds = std::int64_t;

// Days from 1 January 1970 to a Gregorian date, negative before it. Counting years from March puts
// the leap day at the end of the year, so month lengths follow one formula. For 17 November 1858:
// era 4, year of era 258, day of year 261, day of era 94493, giving 584388 + 94493 - 719468 =
// -40587.
std::int64_t daysFromCivil(int y, unsigned m, unsigned d)
{
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted by 399 first to round down to
    // the right 400-year era.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct LocalNow {
    FbSeconds seconds;
    int year;
};

// Subtracting the day number of 17 November 1858 moves the count from the 1970 epoch to Firebird's
// day zero; the local time of day is then added in seconds.
LocalNow localNow()
{
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    const std::int64_t day = daysFromCivil(tm.tm_year + 1900, static_cast<unsigned>(tm.tm_mon + 1),
                                           static_cast<unsigned>(tm.tm_mday)) -
                             daysFromCivil(1858, 11, 17);
    return {day * 86400 + tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec, tm.tm_year + 1900};
}

// Splits seconds into whole days and the time of day, which Firebird counts in fractions of a
// second. At 10:00 the remainder is 36000 seconds, multiplied by ISC_TIME_SECONDS_PRECISION. The
// input must not be negative, or the remainder would be negative too.
ISC_TIMESTAMP toTimestamp(FbSeconds s)
{
    ISC_TIMESTAMP ts;
    ts.timestamp_date = static_cast<ISC_DATE>(s / 86400);
    ts.timestamp_time = static_cast<ISC_TIME>((s % 86400) * ISC_TIME_SECONDS_PRECISION);
    return ts;
}

std::string statusText(Firebird::IMaster* master, const Firebird::IStatus* status)
{
    char buffer[2048];
    const unsigned length = master->getUtilInterface()->formatStatus(buffer, sizeof buffer,
                                                                     const_cast<Firebird::IStatus*>(status));
    // The reported length is capped so that the string never reads past the buffer, whatever the
    // length of the message.
    return std::string(buffer, std::min<size_t>(length, sizeof buffer - 1));
}

// Status objects belong to the Firebird library and are given back with dispose(), not delete.
struct StatusDeleter {
    void operator()(Firebird::IStatus* s) const { s->dispose(); }
};

// Fills a freshly created database. Rows go in through one prepared statement a table, in one
// transaction that is committed and renewed every kCommitEvery rows to bound its undo log.
class ShopFiller {
public:
    // The clock is read once here, so all dates of a run are relative to the same moment however
    // long the filling takes. The master, status and attachment are borrowed and must outlive the
    // filler.
    ShopFiller(Firebird::IMaster* master, Firebird::ThrowStatusWrapper& status,
               Firebird::IAttachment* attachment, unsigned seed)
        : master_(master), status_(status), attachment_(attachment), rng_(seed), now_(localNow())
    {
    }

    // The schema is committed in a transaction of its own before any insert is prepared, because
    // the new tables can be used only after that. The last commit covers the rows since rowDone()
    // last renewed the transaction.
    void run(int films, int customers, int rentals, int stillOut)
    {
        runSchema();
        startTransaction();
        fillCategories();
        fillPrices();
        fillFilms(films);
        fillCustomers(customers);
        fillRentals(rentals, films, customers, stillOut);
        transaction_->commit(&status_);
        transaction_.release();
    }

    // After a failure: leave nothing half-done behind the caller's back.
    void abandon()
    {
        // There is no transaction if the schema step failed, or if a new one could not be started
        // after a commit.
        if (!transaction_)
            return;
        // A separate status that does not throw: a failing rollback must not replace the error the
        // caller is about to rethrow.
        Firebird::CheckStatusWrapper quiet(master_->getStatus());
        transaction_->rollback(&quiet);
        if (!(quiet.getState() & Firebird::IStatus::STATE_ERRORS))
            transaction_.release();
        quiet.dispose();
    }

private:
    void runSchema()
    {
        FbHandle<Firebird::ITransaction> ddl(attachment_->startTransaction(&status_, 0, nullptr));
        for (const QString& text : SplitSqlScript(SchemaScript())) {
            // Kept in a local so that the pointer stays valid during the call. The length is
            // passed as 0, so the engine relies on the terminating zero.
            const QByteArray statement = text.toUtf8();
            attachment_->execute(&status_, ddl.get(), 0, statement.constData(), SQL_DIALECT_V5, nullptr,
                                 nullptr, nullptr, nullptr);
        }
        ddl->commit(&status_);
        ddl.release();
    }

    void startTransaction() { transaction_.reset(attachment_->startTransaction(&status_, 0, nullptr)); }

    // Counts rows across all tables: with 250,000 in total it commits after 100,000 and 200,000,
    // and run() commits the rest. A renewal replaces the transaction object, so the fill methods
    // must fetch transaction_.get() anew for each row and not keep the pointer.
    void rowDone()
    {
        if (++rowsInTransaction_ < kCommitEvery)
            return;
        transaction_->commit(&status_);
        transaction_.release();
        startTransaction();
        rowsInTransaction_ = 0;
    }

    // The columns must be listed in the order of the question marks in the SQL, since the setters
    // address them by that position.
    InsertStatement prepare(const char* sql, std::initializer_list<InsertStatement::Column> columns)
    {
        return InsertStatement(master_, status_, attachment_, transaction_.get(), sql, columns);
    }

    // Numbers the categories from 1 without gaps; fillFilms() relies on this when it draws a
    // category id from the size of the list.
    void fillCategories()
    {
        using T = InsertStatement::Type;
        auto insert =
            prepare("insert into FKATEGORIA (FKATIND, FKLEIR) values (?, ?)", {{T::Integer}, {T::Text, 100}});
        int index = 0;
        for (auto name : words::filmCategories()) {
            insert.setInteger(0, ++index);
            insert.setText(1, name);
            insert.execute(status_, transaction_.get());
            rowDone();
        }
    }

    void fillPrices()
    {
        using T = InsertStatement::Type;
        auto insert = prepare("insert into PENZUGY (PIND, AROSSZEG, ARLEJAR) values (?, ?, ?)",
                              {{T::Integer}, {T::Double}, {T::Integer}});
        for (size_t i = 0; i < kPriceCategories.size(); ++i) {
            insert.setInteger(0, static_cast<int>(i + 1));
            insert.setDouble(1, kPriceCategories[i].fee);
            insert.setInteger(2, kPriceCategories[i].hours);
            insert.execute(status_, transaction_.get());
            rowDone();
        }
    }

    // The square root pushes the years toward the recent end. A draw of 0.25 gives 0.5, and 0.5 *
    // 77 years adds 38, so about a quarter of the films date from 1988 or earlier. The largest
    // addition is 76, which gives 2026.
    void fillFilms(int films)
    {
        using T = InsertStatement::Type;
        auto insert = prepare("insert into FILMEK (FIND, FCIM, FEV, FKATIND) values (?, ?, ?, ?)",
                              {{T::Integer}, {T::Text, 200}, {T::Integer}, {T::Integer}});
        const auto categories = static_cast<std::uint32_t>(words::filmCategories().size());
        for (int id = 1; id <= films; ++id) {
            // A shop stocks more recent films than old ones.
            const int year = kFirstFilmYear +
                             static_cast<int>(std::sqrt(rng_.unit()) * (kLastFilmYear - kFirstFilmYear + 1));
            insert.setInteger(0, id);
            insert.setText(1, words::filmTitle(rng_));
            insert.setInteger(2, std::min(year, kLastFilmYear));
            insert.setInteger(3, static_cast<int>(rng_.below(categories)) + 1);
            insert.execute(status_, transaction_.get());
            rowDone();
        }
    }

    void fillCustomers(int customers)
    {
        using T = InsertStatement::Type;
        auto insert =
            prepare("insert into TAGOK (TIND, TVEZNEV, TKERNEV, TSZULEVE, TLAKCIM, TREGEVE) "
                    "values (?, ?, ?, ?, ?, ?)",
                    {{T::Integer}, {T::Text, 60}, {T::Text, 60}, {T::Integer}, {T::Text, 200}, {T::Integer}});
        for (int id = 1; id <= customers; ++id) {
            const int born = rng_.between(1940, now_.year - 16);
            insert.setInteger(0, id);
            insert.setText(1, words::surname(rng_));
            insert.setText(2, words::givenName(rng_));
            insert.setInteger(3, born);
            insert.setText(4, words::address(rng_));
            // Nobody joins before turning 16 or before 1995: someone born in 1970 gets a year from
            // 1995 on, someone born in 2000 from 2016 on. The birth year ends 16 years before now,
            // so the range is never empty.
            insert.setInteger(5, rng_.between(std::clamp(born + 16, 1995, now_.year), now_.year));
            insert.execute(status_, transaction_.get());
            rowDone();
        }
    }

    // Walks the weights, subtracting each one passed. A draw of 75 leaves 30 after the first and 5
    // after the second, and 5 < 14 selects category 3. The weights add up to 100, so the final
    // return is reached only if they are changed to a smaller sum.
    int pickPriceCategory()
    {
        int w = static_cast<int>(rng_.below(100));
        for (size_t i = 0; i < kPriceWeights.size(); ++i) {
            if (w < kPriceWeights[i])
                return static_cast<int>(i + 1);
            w -= kPriceWeights[i];
        }
        return 1;
    }

    // A few regulars and hits account for most rentals.
    int pickSkewed(int count, double exponent)
    {
        // An exponent above 1 pulls the draw toward low ids. With 1000 customers and exponent 1.6,
        // a draw of 0.5 becomes about 0.33 and gives id 330, so half of the rentals go to the
        // first third. The count must be at least 1, which generateShop() checks.
        return 1 + std::min(count - 1, static_cast<int>(std::pow(rng_.unit(), exponent) * count));
    }

    void fillRentals(int rentals, int films, int customers, int stillOut)
    {
        // Leaving here also keeps the division by the number of rentals below from meeting a zero.
        if (rentals <= 0)
            return;
        using T = InsertStatement::Type;
        auto insert = prepare("insert into KOLCSONZES (KIND, TIND, FIND, PIND, KDATUM, KDLEJAR, VISSZAHOZVA) "
                              "values (?, ?, ?, ?, ?, ?, ?)",
                              {{T::Integer},
                               {T::Integer},
                               {T::Integer},
                               {T::Integer},
                               {T::Timestamp},
                               {T::Timestamp},
                               {T::Timestamp, 0, true}});
        // Rentals run from kRentalYears ago to yesterday, in kind order, within opening hours 10-20.
        const int days = kRentalYears * 365;
        const FbSeconds firstDay = (now_.seconds / 86400 - days) * 86400;
        const double daysPerRental = static_cast<double>(days) / rentals;
        for (int i = 0; i < rentals; ++i) {
            // Each rental falls at a random point in its own equal slice of the period, which
            // keeps the ids in time order. With 3650 rentals a slice is half a day: i = 3 and a
            // draw of 0.5 give position 1.75, which is day 1 at 10:00 plus 7.5 hours, or 17:30.
            const double position = (i + rng_.unit()) * daysPerRental;
            const double day = std::floor(position);
            const FbSeconds start = firstDay + static_cast<FbSeconds>(day) * 86400 + 10 * 3600 +
                                    static_cast<FbSeconds>((position - day) * 10 * 3600);
            const int price = pickPriceCategory();
            const FbSeconds period = kPriceCategories[price - 1].hours * FbSeconds{3600};
            const FbSeconds due = start + period;

            insert.setInteger(0, i + 1);
            insert.setInteger(1, pickSkewed(customers, 1.6));
            insert.setInteger(2, pickSkewed(films, 1.8));
            insert.setInteger(3, price);
            insert.setTimestamp(4, toTimestamp(start));
            insert.setTimestamp(5, toTimestamp(due));
            // Most come back in time, some late; what would come back after now is still out,
            // and the few never returned are the overdue ones.
            FbSeconds returned = -1;
            // About 76% come back between an hour after the start and a minute before the due
            // time, 19% between ten minutes and ten days late, and 4.5% keep -1, which means not
            // returned.
            if (rng_.chance(0.955)) {
                returned = rng_.chance(0.8) ? start + rng_.between(3600, static_cast<int>(period) - 60)
                                            : due + rng_.between(600, 10 * 86400);
            }
            // This adjustment comes after the random draws and makes none itself, so the setting
            // does not disturb the sequence. With 100 rentals and stillOut 5, ids 96 to 100 stay
            // out; a value of at least the rental count leaves all of them out.
            if (stillOut >= 0) {
                // Every rental but the newest is back, by its due time or by now.
                if (i >= rentals - stillOut)
                    returned = -1;
                else if (returned < 0 || returned > now_.seconds)
                    returned = std::min(due, now_.seconds);
            }
            if (returned >= 0 && returned <= now_.seconds)
                insert.setTimestamp(6, toTimestamp(returned));
            else
                insert.setNull(6);
            insert.execute(status_, transaction_.get());
            rowDone();
        }
    }

    Firebird::IMaster* master_;
    Firebird::ThrowStatusWrapper& status_;
    Firebird::IAttachment* attachment_;
    FbHandle<Firebird::ITransaction> transaction_;
    Rng rng_;
    LocalNow now_;
    // Rows inserted since the last commit, whichever table they went into.
    int rowsInTransaction_ = 0;
};

} // namespace

void generateShop(const std::string& dbPath, int films, int customers, int rentals, unsigned seed,
                  int stillOut)
{
    // Checked before anything is created, because the skewed picks need at least one film and one
    // customer to choose from.
    if (films < 1 || customers < 1 || rentals < 0)
        throw std::invalid_argument(
            "a shop needs at least one film and one customer, and no negative rentals");

    db::ChooseLockDirectory();
    Firebird::IMaster* master = Firebird::fb_get_master_interface();
    std::unique_ptr<Firebird::IStatus, StatusDeleter> statusObject(master->getStatus());
    Firebird::ThrowStatusWrapper status(statusObject.get());

    // Declared outside the try block so that the cleanup below can tell whether a database was
    // created and is still attached.
    FbHandle<Firebird::IAttachment> attachment;
    std::string failure;
    try {
        FbHandle<Firebird::IProvider> provider(master->getDispatcher());
        FbHandle<Firebird::IXpbBuilder> dpb(
            master->getUtilInterface()->getXpbBuilder(&status, Firebird::IXpbBuilder::DPB, nullptr, 0));
        dpb->insertString(&status, isc_dpb_user_name, "SYSDBA");
        dpb->insertInt(&status, isc_dpb_sql_dialect, SQL_DIALECT_V5);
        dpb->insertString(&status, isc_dpb_set_db_charset, "UTF8");
        dpb->insertString(&status, isc_dpb_lc_ctype, "UTF8");
        dpb->insertInt(&status, isc_dpb_page_size, 8192);
        // Synchronous page writes would cost a minute per million rentals: filling runs without
        // them, and they are switched back on for the finished database below.
        dpb->insertInt(&status, isc_dpb_force_write, 0);
        attachment.reset(provider->createDatabase(&status, dbPath.c_str(), dpb->getBufferLength(&status),
                                                  dpb->getBuffer(&status)));

        ShopFiller filler(master, status, attachment.get(), seed);
        // The open transaction has to be rolled back while the attachment is still there, before
        // the cleanup below drops the database.
        try {
            filler.run(films, customers, rentals, stillOut);
        } catch (...) {
            filler.abandon();
            throw;
        }
        attachment->detach(&status);
        attachment.release();

        // The write mode is stored in the database itself, so attaching once with the flag set and
        // detaching again is enough to make it last.
        FbHandle<Firebird::IXpbBuilder> reopen(
            master->getUtilInterface()->getXpbBuilder(&status, Firebird::IXpbBuilder::DPB, nullptr, 0));
        reopen->insertString(&status, isc_dpb_user_name, "SYSDBA");
        reopen->insertInt(&status, isc_dpb_force_write, 1);
        FbHandle<Firebird::IAttachment> settle(provider->attachDatabase(
            &status, dbPath.c_str(), reopen->getBufferLength(&status), reopen->getBuffer(&status)));
        settle->detach(&status);
        settle.release();
    } catch (const Firebird::FbException& e) {
        failure = statusText(master, e.getStatus());
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (failure.empty())
        return;
    // The attachment is set only after createDatabase() succeeds, so a file that already existed
    // is not dropped. It is empty again after the detach, so a failure while reopening leaves the
    // filled database in place.
    if (attachment) {
        // The half-filled database is of no use to anyone.
        Firebird::CheckStatusWrapper quiet(master->getStatus());
        attachment->dropDatabase(&quiet);
        if (!(quiet.getState() & Firebird::IStatus::STATE_ERRORS))
            attachment.release();
        quiet.dispose();
    }
    throw std::runtime_error(dbPath + ": " + failure);
}
