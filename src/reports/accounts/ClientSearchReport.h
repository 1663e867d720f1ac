// Report 186: the client cards, with their contacts, group, delegate, points and balance. The dashboard's list of
// clients over their credit limit is the same query.
#pragma once

#include "core/sql/IdList.h"
#include "reports/ReportPlan.h"

struct ReportUnit;
class Tu_session;

struct ClientSearchFilter
{
    IdList Clients;      // none: all
    IdList CostCentres;  // a choice and all below it
    QString Name;        // found anywhere in the family name
    IdList Groups;       // likewise
    int Delegate = 0;
    bool OnlyClients = false;
    bool OnlySuppliers = false;
    bool OnlyOverLimit = false;  // a supplier's credit balance counts as positive
    QString Street, Region, City, Country;
};

ReportPlan GetClientSearchReport(const Tu_session& session, const ClientSearchFilter& filter);
// Whether the user sees the client's balance; else it is not in the result at all.
bool ShowsClientBalance(const Tu_session& session);

ReportUnit ClientsearchReport();
