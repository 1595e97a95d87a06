/*
 * Keeps prepared statements by SQL text for reuse. Take removes one from the cache, so two
 * borrowers never share it; Give returns it, unless Clear came in between.
 */
#include "Engine.h"

namespace db {

using namespace Firebird;

Ref<IStatement> StatementCache::Take(IAttachment* att, ITransaction* tra, const QString& sql)
{
    Ref<IStatement> statement;
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
        if (it->sql == sql) {
            statement = std::move(it->statement);
            kept_.erase(it);
            break;
        }
    }
    if (!statement)
        statement = PrepareStatement(att, tra, sql);
    lent_.insert(statement.get());
    return statement;
}

void StatementCache::Give(const QString& sql, Ref<IStatement> statement)
{
    if (!statement || lent_.erase(statement.get()) == 0)
        return; // lent before a clear: it belongs to an older schema or connection
    kept_.push_front({sql, std::move(statement)});
    // The back holds the statement returned longest ago. One SQL text lent twice may be kept
    // twice.
    if (kept_.size() > kCapacity)
        kept_.pop_back();
}

void StatementCache::Clear()
{
    kept_.clear();
    lent_.clear();
}

} // namespace db
