#pragma once

#include "FbHandle.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

namespace quendra::shopgen {

// A prepared statement with one input message that we lay out ourselves, so rows are bound in
// their native form and nothing is converted to text on the way.
class InsertStatement {
public:
    enum class Type { Integer, Double, Text, Timestamp };
    struct Column {
        Type type;
        unsigned maxChars = 0; // Text only
        bool nullable = false;
    };

    InsertStatement(Firebird::IMaster* master, Firebird::ThrowStatusWrapper& status,
                    Firebird::IAttachment* attachment, Firebird::ITransaction* transaction, const char* sql,
                    std::initializer_list<Column> columns);

    void setInteger(unsigned index, int value);
    void setDouble(unsigned index, double value);
    void setText(unsigned index, std::string_view utf8);
    void setTimestamp(unsigned index, ISC_TIMESTAMP value);
    void setNull(unsigned index);

    void execute(Firebird::ThrowStatusWrapper& status, Firebird::ITransaction* transaction);

private:
    unsigned char* field(unsigned index);
    void setPresent(unsigned index);

    std::vector<Column> columns_;
    FbHandle<Firebird::IMessageMetadata> metadata_;
    FbHandle<Firebird::IStatement> statement_;
    std::vector<unsigned> offsets_;
    std::vector<unsigned> nullOffsets_;
    std::unique_ptr<unsigned char[]> buffer_;
};

} // namespace quendra::shopgen
