#pragma once
// Bringing a database that an earlier version made up to the schema of this one (schema.sql). The
// indexes and collations that schema.sql creates are its steps: each is done when the catalogue
// holds an index or collation of its name, so a database made new and one brought up to date hold
// the same, and running the steps again changes nothing. Nothing else is changed: the tables and
// their rows stay as they are.

#include <QList>
#include <QString>
#include <QStringList>

namespace db {
class TIBDatabase;
class TIBQuery;
} // namespace db

struct SchemaStep {
    enum Kind { Index, Collation };
    Kind kind;
    QString name; // as the catalogue holds it
    QString sql;  // the CREATE statement, as schema.sql has it
};

// The collation by which texts sort in Hungarian order.
inline const QString kHungarianCollation = QStringLiteral("HUNGARIAN");

// The steps, in schema.sql's order.
QList<SchemaStep> SchemaSteps();

// What the catalogue says of a database, in one query run through `query` (its connection and
// transaction): the steps it has not done, and whether the statistics of its rentals' indexes are
// to be counted anew (below).
struct SchemaState {
    QList<SchemaStep> missing;
    bool statisticsStale = false;
};
SchemaState ReadSchemaState(db::TIBQuery& query);

struct SchemaUpgrade {
    enum Outcome {
        Done,         // every step is done now
        NotPermitted, // the user may not change the schema: nothing more was tried
        LeftForLater, // another connection held a table, or the user gave up: the rest waits
    };
    Outcome outcome = Done;
    QStringList added;              // the steps this run did
    bool statisticsCounted = false; // BringSchemaUpToDate counted the rentals' statistics anew
};

// Does the steps in `missing`, one after another, each on a connection of its own while the caller
// waits as for long work (TIBDatabase::ExecuteApart): a step refused for want of rights ends with
// NotPermitted; one given up by the user ends with LeftForLater, as does, once the other steps are
// done, one refused because another connection holds its table (in the middle of a write); a step
// that another connection did meanwhile counts as done (seen through `catalogue`). Any other
// refusal is raised.
SchemaUpgrade UpgradeSchema(db::TIBDatabase& database, db::TIBQuery& catalogue,
                            const QList<SchemaStep>& missing);

// Firebird's optimizer chooses its way by the statistics of the indexes, which it computes only as
// an index is made: those of a database made new would stay those of its empty tables, and the
// overdue report would then walk a whole index of the rentals. They are stale once the rentals have
// doubled since they were counted, or when one of the rentals' indexes was never counted (made on an
// empty table, as those of a database made new, or made by an earlier version); a database that
// lacks the descending key index is not asked. The statements that count them anew:
QStringList RentalStatisticsStatements(db::TIBQuery& query);

// Brings the database up to date as far as this user may: the steps `state` (read just before)
// lacks, as UpgradeSchema does them; then, once every step is done, the rentals' index statistics
// where they are stale (run as ExecuteApart runs its work). `state` is left as the catalogue says after the
// steps.
SchemaUpgrade BringSchemaUpToDate(db::TIBDatabase& database, db::TIBQuery& catalogue, SchemaState& state);

// What the staff are told when the database lacks steps that this user may not do.
QString SchemaNotPermittedNotice(const QString& databaseName);
