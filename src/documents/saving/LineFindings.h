// What one check has found wrong with the lines of a bill. Each finding is listed beside its line; together they make
// one refusal or one question. A check of a single line only lists.
#pragma once

#include "documents/Bill.h"

struct LineError
{
    int Group;
    int Code;
    QString Text;
};

class LineFindings
{
public:
    explicit LineFindings(TBC_bill& bill, const TDc_bill_detail* specialItem = nullptr)
        : FBill(bill), FSpecialItem(specialItem)
    {
    }

    // The same material, store, specification and sections.
    static bool IsSameLot(const TDc_bill_detail& first, const TDc_bill_detail& second);
    bool Concerns(const TDc_bill_detail& line) const;

    void Add(TDc_bill_detail& line, const LineError& error, const QString& message);
    // The message is the text after the material's name.
    void AddOfMaterial(TDc_bill_detail& line, int group, int code, const QString& text);

    // Both are true when nothing was found, and Confirm also when the person wants to go on.
    bool Refuse(int code) const;
    bool Confirm() const;

private:
    QString Message() const;

    TBC_bill& FBill;
    const TDc_bill_detail* FSpecialItem;
    TDc_bill_detail* FFirstLine = nullptr;
    QStringList FMessages;
};
