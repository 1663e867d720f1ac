// The vouchers of two postings that a delegate writes: a client's receipt or payment, and a custom payment.
// Each is stored in one transaction with its field event.
#pragma once

#include "accounts/vouchers/Bond.h"
#include "core/Tag.h"

class TDataModule1;

struct CashAmount
{
    Extended Value = 0;
    int CurrencyId = 0;
    Extended Rate = 1;
    QString Note = {};
};

class CashVoucher
{
public:
    bool IsStored() const { return Bond.Bn_Id != 0; }
    // That of the first posting.
    Extended SignedValue() const;

    TBC_Bond Bond;

protected:
    explicit CashVoucher(TDataModule1& app);

    // Raises 1403 when another person is editing it. The lock holds while the voucher lives.
    void OpenForChange();
    // Only a stored voucher keeps its accounts: after a refusal the next attempt may name others.
    bool KeepsPostings() const { return IsStored() && Bond.Acc_moneymovesList.Count() >= 2; }
    void SetPostings(PostingValues first, PostingValues second);
    // Gives the first posting the amount, as the books keep it, when `firstDebit`, else its opposite, and the second
    // posting the opposite of the first. A refusal names `field`.
    bool Store(const CashAmount& amount, Tag field, bool firstDebit, const std::function<void()>& recordEvent);

    TDataModule1& FApp;
};

struct BondParty
{
    int Account = 0;
    int AccountLink = 0;  // the row of client_accs
    int CostCentre = 0;
};

class ClientBond : public CashVoucher
{
public:
    // Id 0 is a new bond of the type.
    ClientBond(TDataModule1& app, int bondId, int typeId);

    const TDC_bond_type& Type() const { return *Bond.bond_type; }
    bool NeedsClient() const { return !KeepsPostings(); }

    bool Save(const CashAmount& amount, const BondParty& client);
    void Delete();
    void Print(int clientId) const;

private:
    int CashAccount() const;
};

struct TCustomPayment
{
    enum Direction : int
    {
        Receipt,
        Payment,
        Either
    };

    // Empty when there is no such kind.
    static TCustomPayment Load(Tu_session& session, int kindId);

    int cp_id = 0;
    QString Name;
    int acc_id = 0;
    int cash_acc_id = 0;
    int cp_type = Receipt;
    int bond_type_id = 0;
    bool cp_showclients = false;
};

struct CustomPaymentDetails
{
    bool IsPaid = false;
    DateTime Date = {};
    int ClientAccount = 0;  // for a kind that shows clients
};

class CustomPaymentVoucher : public CashVoucher
{
public:
    CustomPaymentVoucher(TDataModule1& app, int bondId);

    bool Save(const TCustomPayment& kind, const CashAmount& amount, const CustomPaymentDetails& details);
};
