// Who pays a bill: its client as read when chosen, and the insurance that covers a share of it.
#pragma once

#include "core/sql/IdList.h"
#include "platform/Numbers.h"

#include <QJsonObject>

class TBC_bill;
class Tu_session;

struct BillClientRecord
{
    int clientId = 0;
    QString ClientName;
    int ClientAccId = 0;            // the account in the chart
    Extended ClientDisAcc_Acc = 0;  // a discount percentage
    bool HaveDisAcc = false;
    int ClientPrType = 0;
    int client_vatstat = 0;
    bool HaveSpecialPriceId = false;
    int ClientManipulateId = 0;  // the row of client_accs
    QString CLientManipulateCap;
    Extended Client_MaxVal = 0;
    Extended client_CreditLimit = 0;
    int cur_id = 0;
    Extended Cur_Equal = 0;
    int salesman_id = 0;
    int client_StorId = 0;
    int Client_cc_id = 0;
    IdList ClientGroupList;  // the group and its ancestors
    int ID_GROUP = 0;
    bool ShowJustClientItems = false;
    Extended CurClientpoints = 0;  // without those of this bill
};

class TBillClient : public BillClientRecord
{
public:
    TBillClient(Tu_session& session, TBC_bill& bill) : FSession(session), FBill(bill) {}

    void Clear() { static_cast<BillClientRecord&>(*this) = {}; }
    // A client that is missing, hidden from the user or without that account leaves the object cleared.
    void SetClient(int id, int manipulateId);
    QJsonObject ToJson() const;

private:
    Tu_session& FSession;
    TBC_bill& FBill;
};

struct InsuranceRecord
{
    int ic_ID = 0;  // the class; 0 for no insurance
    int inscomp_id = 0;
    int inscomp_accid = 0;
    QString inscomp_name = {};
    QString ic_Name = {};
    QString insCardno = {};
    Extended Ins_Percent = 0;
};

class TInsurance : public InsuranceRecord
{
public:
    TInsurance(Tu_session& session, TBC_bill& bill) : FSession(session), FBill(bill) {}

    void Clear()
    {
        static_cast<InsuranceRecord&>(*this) = {};
        Hidden = false;
    }
    // Looks up missing names. The lines keep their shares.
    void Fill_InsuranceInfoRec(const InsuranceRecord& insurance);
    // These two give every line its share anew.
    void Setic_ID(int id);
    void SetIns_Percent(Extended percent);
    // Its insurer and class carry no id nor name for a user whose level the insurer is above; the keys stay.
    QJsonObject ToJson() const;
    // The insurer lies above the user's level: the bill keeps it, but shows him neither its name nor its ids.
    bool Hidden = false;

private:
    Tu_session& FSession;
    TBC_bill& FBill;
};
