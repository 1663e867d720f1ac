// The user's past visits.
#pragma once

#include "app/home/Today.h"

struct VisitFilter
{
    DateTime From;  // whole days
    DateTime To;
    int ClientId = 0;
    std::optional<int> Status = {};  // a VisitStatus
    // Parts of the client's address.
    QString City = {};
    QString Region = {};
    QString Street = {};
};

struct PastVisit
{
    int Id = 0;
    int Status = 0;
    QString ClientName;
    DateTime Start;
    DateTime End;
    QString Note;
    QString NotSellingReasons;
};

// The newest first.
QList<PastVisit> FindVisits(Tu_session& session, const VisitFilter& filter);
