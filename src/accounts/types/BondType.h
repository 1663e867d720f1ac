// A kind of voucher (receipt, payment, journal ...): its defaults, its numbering and what it may hold.
#pragma once

#include <QString>

class Tu_session;

// Values of Bntype_io.
namespace BondDirection {
enum : int
{
    Neither,
    Receipt,
    Payment
};
}

struct BondTypeRecord
{
    // The stored number of "the system's window colour"; other colours are red + 256 * green + 65536 * blue.
    static constexpr int WindowColour = int(0xFF000005);

    QString bn_name;
    QString bn_Ename;
    int bn_defacc = 0;
    bool bn_cost4allacc = false;
    bool bn_makebn4col = true;
    int bn_color1 = WindowColour;
    int bn_color2 = WindowColour;
    QString bfooter;
    QString MenuName;
    QString MenuEName;
    bool WorkAsGeneralBn = false;
    bool WorkAsDailyBn = false;
    int bn_copycount = 0;
    int bondType_order = 0;
    bool WorkAsbillpayment = false;
    int bn_defcurid = 0;
    int bn_DefPerlevel = 0;
    qint64 bn_startbnid = 1;
    QString bntype_uuid;
    int Bntype_Defcc = 0;
    bool Bntype_addclientdel = false;
    bool Bntype_autopost = true;
    QString Bntype_customfields;
    int Bntype_io = BondDirection::Neither;
    bool Bntype_EnforceRid = false;
    bool Bntype_EnforceCC = false;
    bool Bntype_WorkAsBeginningBn = false;
    QString Bntype_idformat;  // letters Y, M and D in that order, then "#" for the running number
    bool Bntype_MultiPayments = false;
    QString Bntype_MultiPaymentsAccs;
    bool WorkAsclientpayment = false;
    bool bn_usevat = false;
    bool bn_changevatper = false;
    bool Bntype_ShowPN = false;
    int Bntype_Pntid = 0;
    int bn_vat_Acc = 0;
};

// It may be copied and assigned.
class TDC_bond_type : public BondTypeRecord
{
public:
    explicit TDC_bond_type(Tu_session& session) : FSession(&session) {}

    int bn_typeid() const { return Fbn_typeid; }
    QString Display_Name() const;
    bool IsEditMode() const { return Fbn_typeid != 0; }
    bool IsReciveBond() const { return Bntype_io == BondDirection::Receipt; }
    bool IsPayBond() const { return Bntype_io == BondDirection::Payment; }
    bool IsPaymentBond() const { return IsReciveBond() || IsPayBond(); }

    void Clear();
    // The next save inserts a copy.
    void InitFOrRepeatBondType();
    int GetNewTypeId() const;
    // Id 0, or one that does not exist, clears. `loadForBond` switches off what a voucher of the type cannot use.
    void LoadBondType(int id, bool loadForBond = false);

    // A broken rule raises EAccountException (1600 to 1606).
    bool CheckData();
    bool CheckIdFormat();
    bool SaveData(bool checkDataValidation = true);
    // Always answers true: a failure raises instead.
    bool CheckDelete() const;
    // False for a type that is not stored.
    bool Delete();

private:
    void LimitForVoucher();
    void DropWhatNeedsADirection();

    Tu_session* FSession;
    int Fbn_typeid = 0;
};
