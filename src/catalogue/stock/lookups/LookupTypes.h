// The results of the stock functions' lookups that answer several values. A missing row leaves them empty.
#pragma once

#include "platform/Numbers.h"

#include <QList>
#include <QString>

struct NameAndAccount
{
    QString Name;
    int AccountId = 0;
};

struct DelegateInfo
{
    QString Name;
    int del_Acc_ID = 0;
    QString Del_Pers;
};

struct AssetLocationInfo
{
    QString Name;
    int loation_brid = 0;
};

struct ClientInfo
{
    QString ClientName;
    int ClientAccID = 0;  // the account in the chart
    Extended ClientDisAcc_Acc = 0;
    int PrType = 0;
    QString SpecialPriceId;      // empty when the client has no special price
    int CLientManipulateId = 0;  // the row of client_accs
    QString CLientManipulateCap;
};

struct OrderCaption
{
    QString Caption;
    int or_type = 0;
    QString or_Hint;  // the direction of the type
};

struct BillCaptionOptions
{
    bool WithClientInfo = false;
    bool ABills_UsePOsBills = false;
};

struct BillCaption
{
    QString Caption;
    int Bill_type = 0;  // the direction of the type
    int bond_id = 0;
};

struct PayTypeInfo
{
    QString Name;
    int ptaccid = 0;
    int pt_chargeacc = 0;
    int pt_type = 0;
    Extended pt_chargePer = 0;
    Extended pt_chargelimit = 0;
};

struct TransactionActivity
{
    int Id = 0;
    QString AUser;
    QString ADateTime;
};

struct InsuranceInfo
{
    QString Caption;  // both names
    int inscomp_accid = 0;
    int ic_ID = 0;
    QString insur_compName;
    QString Insur_classname;
};

struct DeliveryAddress
{
    QString City = {};
    QString Street = {};
    QString Region = {};
    QString Details = {};
    QStringList ClientCustomFieldsVal = {};

    bool operator==(const DeliveryAddress&) const = default;
};

struct TMatSections
{
    int Col_SecId = 0;
    QString Col_Caption;
    QString Col_Name;  // in stock queries: Mat_Col1 ...
    QString Col_Type;  // "N" for a number
};
using TMatSecAr = QList<TMatSections>;
