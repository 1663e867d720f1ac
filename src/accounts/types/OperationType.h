// One thing that can happen to a paper note, such as its collection, and the voucher that this writes.
#pragma once

#include <QString>

class Tu_session;

// Values of Pnop_FAccType and Pnop_SAccType: where a side of the operation's voucher takes its account from.
namespace OperationAccount {
enum : int
{
    LatestVoucher,  // the note's latest posting on that side, else its counter account
    Own,            // Pnop_FAccId or Pnop_SAccId
    Bank,
    CounterAccount
};
}

struct OperationTypeRecord
{
    QString Pnop_name;
    QString Pnop_ename;
    QString Pnop_DisplayName;  // in the session's language
    int Pnop_direction = 0;    // -1 reduces the note's remaining value, 1 restores it
    bool Pnop_InitialOP = true;
    bool Pnop_FinalOP = true;
    bool Pnop_divisible = false;
    QString Pnop_AvilabelAfterPnops = "\"0\"";  // 0: a note without an operation
    int Pnop_FAccId = 0;
    int Pnop_FAccType = OperationAccount::LatestVoucher;
    int Pnop_SAccId = 0;
    int Pnop_SAccType = OperationAccount::LatestVoucher;
    bool Pnop_Calccommision = false;
    int Pnop_BnTypeId = 0;
    QString Pnop_uuid;  // written on insert only
};

// It may be copied and assigned.
class TDC_OperationType : public OperationTypeRecord
{
public:
    // Bills pay with existing notes through this type, so it is never deleted.
    static constexpr int Collection = 1;

    explicit TDC_OperationType(Tu_session& session);

    int Pnop_id() const { return FPnop_id; }

    void Clear();
    bool loadRecord(int id);
    // Raises 1460 or 1461. SaveData does not call it.
    bool CheckData() const;
    // Always answers true: a failure raises instead.
    bool SaveData();
    // Raises 1462 for a type in use.
    bool deleteReocrd();

private:
    Tu_session* FSession;
    int FPnop_id = 0;
};

// Id 0 inserts. Answers the id.
int insup_paper_operationType(Tu_session& session, int id, const OperationTypeRecord& type);
