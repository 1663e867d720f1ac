// A save's scope that needs no lock of the books, such as that of a visit's own rows.
#pragma once

#include "core/sql/Transaction.h"

// Its commit, when the answer is lost, is looked for as any save's (see Transaction).
class SaveTransaction : public Transaction
{
public:
    explicit SaveTransaction(Tconnection& connection) : Transaction(connection, Save{}) {}
};
