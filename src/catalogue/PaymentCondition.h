// How a sale is to be paid: cash or credit, when it falls due, and the discounts for paying early. Bill types, clients
// and bills each carry one.
#pragma once

#include "platform/DateTime.h"

#include <QJsonValue>

class Tu_session;

// The codes of pc_type.
namespace PaymentRule {
inline constexpr int Terms = 0;
inline constexpr int CashOnly = 1;
inline constexpr int CreditOnly = 2;
}  // namespace PaymentRule

struct PaymentTerms
{
    int pc_type = PaymentRule::Terms;
    int pc_count = 0;     // periods until the amount falls due; 0 for no term
    int pc_datetype = 0;  // 0 days, 1 weeks, 2 months
    // The discount tiers: an item for each, between "|", separated by blanks.
    QString pc_daycount;
    QString pc_disper;
    QString pc_disval;
    bool pc_AllowPaperNote = true;
    int Pc_PaperNoteDayslimit = 0;  // 0 for no limit
};

class TDC_PaymentCondition : public PaymentTerms
{
public:
    explicit TDC_PaymentCondition(Tu_session& session) : FSession(&session) {}

    void Clear() { *this = TDC_PaymentCondition(*FSession); }
    // All but the two rules on paper notes.
    void Assgin(const TDC_PaymentCondition& from);
    // Without a term, or for cash only, just the type and the rules on paper notes remain.
    void SetPaymentConditionVal(const PaymentTerms& terms);
    void LoadPaymentCondition(int origin, int originId);
    // Numbers the stand-alone conditions from 1, in the order of their keys.
    static void ResortPaymentCondition(Tu_session& session);

    QJsonValue MembersToJson() const;

    DateTime MaturityDate;

private:
    Tu_session* FSession;
};
