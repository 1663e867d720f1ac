// What vouchers leave open on the accounts of clients, with the day on which each falls due. A bill learns from it
// whether its client has matured instalments. It may run inside a Transaction.
#pragma once

#include "accounts/functions/AccFunctionTypes.h"
#include "core/sql/Conditions.h"
#include "core/sql/Query.h"

class QueryPlan;
class Tu_session;

// What a summary has a row for.
enum class PaymentConditionGroup
{
    Voucher = 1,  // no summary
    Client,
    ClientGroup,
    Date,
    Delegate,
};

// Whatever is left out sets no limit.
struct PaymentConditionFilter
{
    enum Side
    {
        BothSides,
        Receivable,
        Payable,
    };
    enum Settlement
    {
        PaidOrNot,
        Unpaid,
        Paid,
    };

    DateRange Dates = {};  // of the postings
    DateRange Maturity = {};
    int CurId = BasicCurrencyId;  // of the result
    int BranchId = 0;             // with its sub-branches
    int AccountId = 0;
    int ValueSign = BothSides;
    int PaidState = PaidOrNot;
    bool OnlyWithCondition = false;
    bool AllConditionOrigins = true;  // else without the conditions of origin 3
    PostingOrigins Origins = {{PostingOrigins::AllTypes}, {PostingOrigins::AllTypes}};

    int CounterAccountId = 0;
    int CostCentreId = 0;
    NoteFilter Note = {};
    int DelegateId = 0;  // of the posting or of its bill
    int ClientId = 0;
    int ClientAccId = 0;  // the client's own id on a shared account
    int ClientGroupId = 0;
    QString Region = {};
    QString Street = {};
    QString City = {};
    QString Country = {};
    QString Address = {};
    Sql ClientCustomCondition = {};  // on `client`; begins with "and"

    QList<PaymentConditionGroup> GroupBy = {PaymentConditionGroup::Voucher};
    // Only what the user may see; a rule of the company looks at the whole books.
    bool WithinRights = true;
};

// A row for each voucher and account, by maturity, or their summary. orginalVal, PaymentVal and remainval are
// positive, and daean is 1, where the client owes.
TQuery GetPaymentConditionReport(Tu_session& session, const PaymentConditionFilter& filter);
QueryPlan PaymentConditionPlan(Tu_session& session, const PaymentConditionFilter& filter);
