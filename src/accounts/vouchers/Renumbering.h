// The days whose documents are numbered anew. A zero date sets no bound, but locked days are always left alone.
#pragma once

#include "core/sql/Sql.h"

class Tu_session;

class RenumberedPeriod
{
public:
    RenumberedPeriod(const Tu_session& session, DateTime from, DateTime to);

    // Conditions on a date column, without "and".
    Sql Holds(const Sql& column) const;
    Sql Before(const Sql& column) const;

private:
    DateTime FFrom;
    DateTime FTo;
};
