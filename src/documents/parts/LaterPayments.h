// The arguments of a payment that is made against a stored bill, by voucher or by paper note.
#pragma once

#include "platform/DateTime.h"
#include "platform/Numbers.h"

#include <QString>

struct LaterPayment
{
    static constexpr int DefaultBranch = -1;  // that of the voucher's or the note's type

    int TypeId = 0;
    Extended Value = 0;  // 0: the bill's total
    DateTime Date = {};  // zero: the server's time
    int Branch = DefaultBranch;
    int CurId = 0;          // 0: the bill's
    Extended CurEqual = 0;  // 0: the currency's standing rate
    int Delegate = 0;
    QString Note = {};
    QString Reference = {};  // the voucher's receipt number, or the note's internal one
};

struct PaperDetails
{
    QString Number = {};
    DateTime MaturityDate = {};
    QString Drawer = {};
    int BankId = 0;
    int ExportBankId = 0;
};
