#include "SchemaUpgrade.h"

#include "DatabaseSetup.h"
#include "db/IBDatabase.h"
#include "db/IBQuery.h"

#include <QRegularExpression>
#include <QSet>

QList<SchemaStep> SchemaSteps()
{
    static const QRegularExpression index(
        QStringLiteral("^CREATE\\s+(?:UNIQUE\\s+)?(?:(?:ASC|ASCENDING|DESC|DESCENDING)\\s+)?INDEX\\s+(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression collation(QStringLiteral("^CREATE\\s+COLLATION\\s+(\\w+)"),
                                              QRegularExpression::CaseInsensitiveOption);
    QList<SchemaStep> steps;
    for (const QString& sql : SplitSqlScript(SchemaScript())) {
        if (const auto m = index.match(sql); m.hasMatch())
            steps.append({SchemaStep::Index, m.captured(1).toUpper(), sql});
        else if (const auto c = collation.match(sql); c.hasMatch())
            steps.append({SchemaStep::Collation, c.captured(1).toUpper(), sql});
    }
    return steps;
}

namespace {
// Holds one value per rental, so its selectivity is one over the rentals counted when it was computed.
const QString kOneValuePerRental = QStringLiteral("IX_KOLCSONZES_KIND_DESC");
// What the catalogue query returns, beside the names of the steps done, when the statistics are stale.
const QString kStale = QStringLiteral("statistics stale");
} // namespace

SchemaState ReadSchemaState(db::TIBQuery& query)
{
    const QList<SchemaStep> steps = SchemaSteps();
    QStringList indexes, collations;
    for (int i = 0; i < steps.size(); ++i)
        (steps[i].kind == SchemaStep::Index ? indexes : collations) << QStringLiteral(":s%1").arg(i);
    QStringList parts;
    if (!indexes.isEmpty())
        parts << QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$INDEX_NAME IN (%1)")
                     .arg(indexes.join(QStringLiteral(", ")));
    if (!collations.isEmpty())
        parts << QStringLiteral(
                     "SELECT TRIM(RDB$COLLATION_NAME) FROM RDB$COLLATIONS WHERE RDB$COLLATION_NAME IN (%1)")
                     .arg(collations.join(QStringLiteral(", ")));
    // Asked only of a database that has the descending key index (the first condition ends the
    // question before any other): then the greatest key is read from it, not from every rental. An
    // index never counted (made on an empty table) is stale whatever the rentals.
    parts << QStringLiteral(
        "SELECT CAST(:stale AS VARCHAR(31)) FROM RDB$DATABASE WHERE EXISTS (SELECT 1 FROM RDB$INDICES WHERE "
        "RDB$INDEX_NAME = :one) AND EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$RELATION_NAME = 'KOLCSONZES' "
        "AND (SELECT MAX(KIND) FROM KOLCSONZES) > 0 AND (COALESCE(RDB$STATISTICS, 0) = 0 OR RDB$INDEX_NAME = "
        ":one AND (SELECT MAX(KIND) FROM KOLCSONZES) * RDB$STATISTICS > 2))");
    query.Close();
    query.SQL()->Assign({parts.join(QStringLiteral("\nUNION ALL\n"))});
    for (int i = 0; i < steps.size(); ++i)
        query.ParamByName(QStringLiteral("s%1").arg(i))->SetAsString(steps[i].name);
    query.ParamByName(QStringLiteral("stale"))->SetAsString(kStale);
    query.ParamByName(QStringLiteral("one"))->SetAsString(kOneValuePerRental);
    query.Open();
    QSet<QString> present;
    for (; !query.Eof(); query.Next())
        present << query.Fields(0)->AsString();
    query.Close();
    SchemaState state;
    for (const SchemaStep& step : steps)
        if (!present.contains(step.name))
            state.missing << step;
    state.statisticsStale = present.contains(kStale);
    return state;
}

SchemaUpgrade UpgradeSchema(db::TIBDatabase& database, db::TIBQuery& catalogue,
                            const QList<SchemaStep>& missing)
{
    SchemaUpgrade upgrade;
    const auto doneMeanwhile = [&](const SchemaStep& step) {
        for (const SchemaStep& left : ReadSchemaState(catalogue).missing)
            if (left.name == step.name)
                return false;
        return true;
    };
    for (int i = 0; i < missing.size(); ++i) {
        const SchemaStep& step = missing[i];
        // The progress window puts the seconds waited in the last %1.
        const QString what = QStringLiteral("Az adatbázis frissítése az új változathoz (%1/%2)… ")
                                 .arg(i + 1)
                                 .arg(missing.size());
        try {
            database.ExecuteApart({step.sql}, what + QStringLiteral("%1 mp"));
            upgrade.added << step.name;
        } catch (const rtl::EAbort&) {
            upgrade.outcome = SchemaUpgrade::LeftForLater;
            return upgrade;
        } catch (const db::EIBError& e) {
            // Two desks starting at once: the other one's index is as good as ours.
            if (doneMeanwhile(step))
                continue;
            if (e.Refusal() == db::EIBError::Kind::NoPermission) {
                upgrade.outcome = SchemaUpgrade::NotPermitted;
                return upgrade;
            }
            // Another desk in the middle of a write holds the table; the other steps may go on.
            if (e.HeldElsewhere()) {
                upgrade.outcome = SchemaUpgrade::LeftForLater;
                continue;
            }
            throw;
        }
    }
    return upgrade;
}

QStringList RentalStatisticsStatements(db::TIBQuery& query)
{
    query.Close();
    query.SQL()->Assign({QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES "
                                        "WHERE RDB$RELATION_NAME = 'KOLCSONZES' ORDER BY 1")});
    query.Open();
    // A name goes into the statement only as a plain name: dialect 1 has no quoted ones.
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    QStringList statements;
    for (; !query.Eof(); query.Next())
        if (const QString name = query.Fields(0)->AsString(); plain.match(name).hasMatch())
            statements << QStringLiteral("SET STATISTICS INDEX ") + name;
    query.Close();
    return statements;
}

namespace {
void RefreshRentalStatistics(db::TIBDatabase& database, db::TIBQuery& query)
{
    database.ExecuteApart(RentalStatisticsStatements(query),
                          QStringLiteral("Az adatbázis statisztikáinak frissítése… %1 mp"));
}
} // namespace

SchemaUpgrade BringSchemaUpToDate(db::TIBDatabase& database, db::TIBQuery& catalogue, SchemaState& state)
{
    SchemaUpgrade upgrade;
    if (!state.missing.isEmpty()) {
        upgrade = UpgradeSchema(database, catalogue, state.missing);
        state = ReadSchemaState(catalogue);
    }
    // A user refused a step would be refused the counting too, and a table held by another desk holds
    // it up as well: it waits for a start that finishes the steps.
    if (upgrade.outcome == SchemaUpgrade::Done && state.statisticsStale) {
        RefreshRentalStatistics(database, catalogue);
        upgrade.statisticsCounted = true;
        state.statisticsStale = false;
    }
    return upgrade;
}

QString SchemaNotPermittedNotice(const QString& databaseName)
{
    return QStringLiteral("Az adatbázis egy korábbi változat szerkezetével készült, és ez a felhasználó nem "
                          "egészítheti ki, ezért a sok kölcsönzést tartalmazó listák lassúak lehetnek. Kérje "
                          "meg a rendszergazdát, hogy futtassa egyszer ezt a parancsot:\n"
                          "quendra-createdb --upgrade %1")
        .arg(databaseName);
}
