/*
 * Opens or creates a Firebird database and runs single statements on it through the client
 * library's object interface. Statements go through run, which supplies a throwing status and a
 * transaction, commits after the body and translates the library's exception. The two reading
 * calls describe a one-column output message with singleField, let the engine convert the value
 * into a raw buffer and ask isNull before decoding it. The constructor uses run as well, but
 * without a transaction, because no attachment exists yet.
 */
#pragma once

// A bare OO-API connection for checking databases in tests: each call runs in its own committed
// transaction, in SQL dialect 1, and errors come back as std::runtime_error with the server's text.
#include "FbHandle.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class BareConnection {
public:
    // A null password is left out of the connection parameters altogether, while the user name is
    // sent in either case.
    static BareConnection attach(const std::string& name, const char* user = "SYSDBA",
                                 const char* password = nullptr)
    {
        return BareConnection(name, user, password, false);
    }
    static BareConnection create(const std::string& name, const char* user, const char* password)
    {
        return BareConnection(name, user, password, true);
    }

    BareConnection(BareConnection&&) = default;
    ~BareConnection()
    {
        // An empty handle has nothing to detach.
        if (!attachment_)
            return;
        // A checking status is used here, not the throwing one of run: an exception leaving a
        // destructor would end the test program.
        Firebird::CheckStatusWrapper quiet(master_->getStatus());
        attachment_->detach(&quiet);
        // A successful detach already gives up the interface's reference, so the handle must let
        // go of it without releasing it again. After a failure the handle still owns it.
        if (!(quiet.getState() & Firebird::IStatus::STATE_ERRORS))
            attachment_.release();
        quiet.dispose();
    }

    void execute(const std::string& sql)
    {
        run([&](Firebird::ThrowStatusWrapper& st, Firebird::ITransaction* tra) {
            // The length 0 tells the library that the statement ends at its NUL. No input or
            // output message is passed, so this suits statements without parameters or result
            // columns.
            attachment_->execute(&st, tra, 0, sql.c_str(), SQL_DIALECT_V5, nullptr, nullptr, nullptr,
                                 nullptr);
        });
    }

    // A singleton select of one value, converted by the engine; null gives -1.
    std::int64_t number(const std::string& sql)
    {
        // Stays as it is when the value is null, so a stored -1 and a null look the same to the
        // caller.
        std::int64_t result = -1;
        run([&](Firebird::ThrowStatusWrapper& st, Firebird::ITransaction* tra) {
            auto out = singleField(st, SQL_INT64, sizeof(std::int64_t));
            std::vector<unsigned char> buffer(out->getMessageLength(&st) + 8);
            attachment_->execute(&st, tra, 0, sql.c_str(), SQL_DIALECT_V5, nullptr, nullptr, out.get(),
                                 buffer.data());
            if (!isNull(st, out.get(), buffer))
                std::memcpy(&result, buffer.data() + out->getOffset(&st, 0), sizeof result);
        });
        return result;
    }

    // A null gives an empty string. The value is requested as at most 4000 bytes in character set
    // 4 and decoded as UTF-8, so those two choices must change together.
    QString text(const std::string& sql)
    {
        QString result;
        run([&](Firebird::ThrowStatusWrapper& st, Firebird::ITransaction* tra) {
            auto out = singleField(st, SQL_VARYING, 4000, 4);
            std::vector<unsigned char> buffer(out->getMessageLength(&st) + 8);
            attachment_->execute(&st, tra, 0, sql.c_str(), SQL_DIALECT_V5, nullptr, nullptr, out.get(),
                                 buffer.data());
            if (isNull(st, out.get(), buffer))
                return;
            // A varying value is a two-byte length followed by that many bytes, not characters:
            // "Vígjáték" has 8 characters but arrives with length 11. memcpy avoids reading the
            // length through a possibly misaligned pointer.
            const unsigned char* p = buffer.data() + out->getOffset(&st, 0);
            ISC_USHORT length;
            std::memcpy(&length, p, sizeof length);
            result = QString::fromUtf8(reinterpret_cast<const char*>(p + sizeof length), length);
        });
        return result;
    }

private:
    BareConnection(const std::string& name, const char* user, const char* password, bool create)
        : master_(Firebird::fb_get_master_interface())
    {
        // The final false keeps run from starting a transaction, which would go through the
        // attachment_ that this body is about to set.
        run(
            [&](Firebird::ThrowStatusWrapper& st, Firebird::ITransaction*) {
                quendra::shopgen::FbHandle<Firebird::IProvider> provider(master_->getDispatcher());
                quendra::shopgen::FbHandle<Firebird::IXpbBuilder> dpb(
                    master_->getUtilInterface()->getXpbBuilder(&st, Firebird::IXpbBuilder::DPB, nullptr, 0));
                dpb->insertString(&st, isc_dpb_user_name, user);
                if (password)
                    dpb->insertString(&st, isc_dpb_password, password);
                // Makes the connection exchange text as UTF-8, which lets tests write accented
                // literals directly in their statements.
                dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
                if (create) {
                    dpb->insertInt(&st, isc_dpb_sql_dialect, SQL_DIALECT_V5);
                    dpb->insertString(&st, isc_dpb_set_db_charset, "UTF8");
                    attachment_.reset(provider->createDatabase(&st, name.c_str(), dpb->getBufferLength(&st),
                                                               dpb->getBuffer(&st)));
                } else {
                    attachment_.reset(provider->attachDatabase(&st, name.c_str(), dpb->getBufferLength(&st),
                                                               dpb->getBuffer(&st)));
                }
            },
            false);
    }

    // Gives the body a fresh status and, unless told otherwise, a transaction. Only Firebird's own
    // exception is translated; others pass through unchanged.
    template <class F> void run(F body, bool inTransaction = true)
    {
        std::unique_ptr<Firebird::IStatus, void (*)(Firebird::IStatus*)> status(
            master_->getStatus(), [](Firebird::IStatus* s) { s->dispose(); });
        Firebird::ThrowStatusWrapper st(status.get());
        try {
            if (!inTransaction)
                return body(st, nullptr);
            quendra::shopgen::FbHandle<Firebird::ITransaction> tra(
                attachment_->startTransaction(&st, 0, nullptr));
            body(st, tra.get());
            // A successful commit consumes the transaction's reference, so the handle releases its
            // pointer afterwards. If the body or the commit throws, that step is skipped and the
            // handle remains the owner.
            tra->commit(&st);
            tra.release();
        } catch (const Firebird::FbException& e) {
            char text[2048];
            // The count is capped at 2047, so the string cannot read beyond the buffer whatever
            // length is reported.
            const unsigned n = master_->getUtilInterface()->formatStatus(text, sizeof text, e.getStatus());
            throw std::runtime_error(std::string(text, std::min<size_t>(n, sizeof text - 1)));
        }
    }

    quendra::shopgen::FbHandle<Firebird::IMessageMetadata>
    singleField(Firebird::ThrowStatusWrapper& st, unsigned type, unsigned length, unsigned charSet = 0)
    {
        quendra::shopgen::FbHandle<Firebird::IMetadataBuilder> builder(master_->getMetadataBuilder(&st, 1));
        // The low bit of an SQL type marks the column as nullable, which isNull relies on.
        builder->setType(&st, 0, type | 1);
        builder->setLength(&st, 0, length);
        if (charSet)
            builder->setCharSet(&st, 0, charSet);
        return quendra::shopgen::FbHandle<Firebird::IMessageMetadata>(builder->getMetadata(&st));
    }

    // Reads the two-byte indicator the engine writes beside the value; any nonzero flag means
    // null, and the data bytes must then not be decoded.
    static bool isNull(Firebird::ThrowStatusWrapper& st, Firebird::IMessageMetadata* meta,
                       const std::vector<unsigned char>& buffer)
    {
        short flag;
        std::memcpy(&flag, buffer.data() + meta->getNullOffset(&st, 0), sizeof flag);
        return flag != 0;
    }

    // Declared before attachment_ and set in the initializer list, since run needs it as soon as
    // the constructor's body starts.
    Firebird::IMaster* master_;
    quendra::shopgen::FbHandle<Firebird::IAttachment> attachment_;
};
