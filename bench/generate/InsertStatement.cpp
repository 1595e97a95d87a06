/*
 * Binds rows for a prepared statement by writing native values straight into a message buffer. The
 * constructor describes the columns, reads each field's offsets from the finished metadata and
 * prepares the SQL; after that, a row is a round of setters followed by execute(). The buffer is
 * reused and not cleared between rows, so a field keeps its last value and null flag until a
 * setter touches it. A setter must match the type declared for its column.
 */
#include "InsertStatement.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace quendra::shopgen {

namespace {

constexpr unsigned kUtf8CharSet = 4;
constexpr unsigned kUtf8MaxBytesPerChar = 4;

unsigned sqlType(InsertStatement::Type type)
{
    switch (type) {
    case InsertStatement::Type::Integer:
        return SQL_LONG;
    case InsertStatement::Type::Double:
        return SQL_DOUBLE;
    case InsertStatement::Type::Text:
        return SQL_VARYING;
    case InsertStatement::Type::Timestamp:
        return SQL_TIMESTAMP;
    }
    return SQL_LONG;
}

} // namespace

InsertStatement::InsertStatement(Firebird::IMaster* master, Firebird::ThrowStatusWrapper& status,
                                 Firebird::IAttachment* attachment, Firebird::ITransaction* transaction,
                                 const char* sql, std::initializer_list<Column> columns)
    : columns_(columns)
{
    const auto count = static_cast<unsigned>(columns_.size());
    FbHandle<Firebird::IMetadataBuilder> builder(master->getMetadataBuilder(&status, count));
    for (unsigned i = 0; i < count; ++i) {
        const Column& c = columns_[i];
        // The low bit of the type marks the field nullable: only then does the engine read its flag.
        builder->setType(&status, i, sqlType(c.type) | (c.nullable ? 1u : 0u));
        if (c.type == Type::Text) {
            builder->setLength(&status, i, c.maxChars * kUtf8MaxBytesPerChar);
            builder->setCharSet(&status, i, kUtf8CharSet);
        }
    }
    // Offsets exist only once the builder has turned the descriptions into finished metadata. The
    // same metadata goes to execute() with the buffer, which is laid out by it.
    metadata_.reset(builder->getMetadata(&status));

    offsets_.resize(count);
    nullOffsets_.resize(count);
    for (unsigned i = 0; i < count; ++i) {
        offsets_[i] = metadata_->getOffset(&status, i);
        nullOffsets_[i] = metadata_->getNullOffset(&status, i);
    }
    const unsigned length = metadata_->getMessageLength(&status);
    // operator new[] aligns for any fundamental type, as the message's doubles need.
    buffer_ = std::make_unique<unsigned char[]>(length);

    statement_.reset(attachment->prepare(&status, transaction, 0, sql, SQL_DIALECT_V5, 0));
}

unsigned char* InsertStatement::field(unsigned index) { return buffer_.get() + offsets_.at(index); }

// Clears the null flag a previous row may have left. The index is not checked here: the setters
// call field() first, and its at() throws on a bad one.
void InsertStatement::setPresent(unsigned index)
{
    const short notNull = 0;
    std::memcpy(buffer_.get() + nullOffsets_[index], &notNull, sizeof notNull);
}

void InsertStatement::setInteger(unsigned index, int value)
{
    const ISC_LONG v = value;
    std::memcpy(field(index), &v, sizeof v);
    setPresent(index);
}

void InsertStatement::setDouble(unsigned index, double value)
{
    std::memcpy(field(index), &value, sizeof value);
    setPresent(index);
}

void InsertStatement::setText(unsigned index, std::string_view utf8)
{
    // The limit is in bytes, four per character: a column of 60 characters takes up to 240 bytes.
    // Longer text throws before the buffer is touched.
    const unsigned maxBytes = columns_.at(index).maxChars * kUtf8MaxBytesPerChar;
    if (utf8.size() > maxBytes)
        throw std::length_error("text of " + std::to_string(utf8.size()) + " bytes for a field of " +
                                std::to_string(maxBytes));
    const auto length = static_cast<ISC_USHORT>(utf8.size());
    unsigned char* p = field(index);
    // A varying field is a two-byte length followed by that many bytes, with no terminator.
    std::memcpy(p, &length, sizeof length);
    std::memcpy(p + sizeof length, utf8.data(), utf8.size());
    setPresent(index);
}

void InsertStatement::setTimestamp(unsigned index, ISC_TIMESTAMP value)
{
    std::memcpy(field(index), &value, sizeof value);
    setPresent(index);
}

void InsertStatement::setNull(unsigned index)
{
    const short isNull = -1;
    std::memcpy(buffer_.get() + nullOffsets_.at(index), &isNull, sizeof isNull);
}

// Takes the transaction on each call, so the statement can go on after the one it was prepared in
// has been committed.
void InsertStatement::execute(Firebird::ThrowStatusWrapper& status, Firebird::ITransaction* transaction)
{
    statement_->execute(&status, transaction, metadata_.get(), buffer_.get(), nullptr, nullptr);
}

} // namespace quendra::shopgen
