// What callers can tell the lookup engine about a search tag. An id of 0 and an empty list or condition set no limit,
// unless a comment says otherwise.
#pragma once

#include "catalogue/stock/prices/PriceTypes.h"
#include "core/sql/Sql.h"

#include <QStringList>

namespace FindParams {

struct CostCentres
{
    bool JustSubCC = false;  // only leaves
    bool WithGroupCC = false;
};

struct AccountsByNameOrCode
{
    // Only both together change the search, and only then does EqualSearch count.
    bool SearchByName = false;
    bool SearchByCode = false;
    bool EqualSearch = false;
    int SpecialAccId = 0;
};

struct Clients
{
    bool justactiveclients = false;
    bool GetClientAddress = false;
    bool JustClients = false;
    bool JustSup = false;
    int NewClientKind = 0;  // comes back from GetInsertparam
    int ClientGroup = 0;
    IdList ClientList = {};
};

struct ClientByBarcode
{
    bool justactiveclients = false;
    bool GetClientAddress = false;
    bool JustClients = false;
    int ClientGroup = 0;
};

struct ClientsOfAccount
{
    int Acc_Id = 0;  // required
    int SpeicalClientAccId = 0;
};

struct ClientGroups
{
    int ExceptGroupId = 0;  // with all below it
    IdList GruopList = {};
};

struct Targets
{
    int OwnerId = 0;
    bool IsGroup = false;
};

struct AddressTree
{
    bool ShowAllAdress = false;        // whole addresses, with the ids and names of their parts
    bool ShowAddressBranches = false;  // the path of every node
};

struct ColumnValues
{
    Sql tbname = {};
    Sql FieldName = {};
    QString FieldCap = {};
    Sql SpecialCond = {};  // begins with "and"
};

struct ColumnValuesByKey
{
    Sql Table_name = {};
    Sql Result_Field = {};
    Sql Search_Field = {};
    Sql Search_Value = {};
    QString DefValue = {};
};

struct DeliveryAddressPart
{
    Sql FieldName = {};
    Sql SpecialCond = {};  // begins with "and"
    int FieldINdex = 0;
    QString FieldCap = {};
};

struct Stores
{
    Sql SpecialCondition = {};  // begins with "and"
    bool JustSubStor = false;
    int StorForBrId = 0;
};

struct Classes
{
    bool WithGroupClasses = false;
    bool JustSubClass = false;
};

struct Materials
{
    bool JustSellClasses = false;
    int MAtType = 0;  // 1: no production materials, 2: only those
    bool withoutSperatebarcode = false;
    bool GetAlternatMat = false;
    QString AlternatCode = {};
    int BasicAlernatMatId = 0;
    int SpecialStorId = 0;  // the default store of the class
};

struct MaterialsByBarcode
{
    IdList SpecialClasses = {};
    bool ShwoBalance = false;
    bool MatchBarcode = false;  // no search in the texts
    bool ShowPrice = false;
    int Prindex = 0;
    int SpecialStorId = 0;  // the default store of the class
    bool HideNoBalItems = false;
    int BalanceForStorId = 0;
    bool HidNotActiveItems = false;
};

struct MaterialServices
{
    int MatId = 0;
    int Utid = 0;
    int Pr_id = 0;  // the currency of the prices, and its rate
    Extended Pr_equal = 0;
};

struct Serials
{
    int Mat_ID = 0;
    int exceptbillid = 0;
    int getremain = 0;  // 0: those in stock; else those that are not
    QStringList ExEcptSnLint = {};
    Extended Ut_equal = 1;
    int SpecialStor = 0;
};

struct Specifications
{
    int SpecificType = 0;
    bool JustUseItemSpecification = false;
    bool OnlyMAtCardSpecification = false;
    bool MatchSearch = false;
    QStringList ExceptMatSpecName = {};
    bool ShowAmount = false;
    int StorId = 0;
    int MatId = 0;
};

struct SectionTexts
{
    int SecINdex = 0;  // 0 to 5
    QString SecName = {};
};

using PriceKinds = PriceKindChoices;

struct BillTypesByDirection
{
    int Btype_IO = 0;  // -1: transfers and exchanges; 0: any type, whatever hasbond says
    int hasbond = 0;   // 2: without a voucher; else with one
};

struct BillTypes
{
    static constexpr int AnyDirection = -2;

    bool hasbond = false;
    int billtypeinout = 0;
    bool IgnorReturn = false;
    bool IsReturn = false;
    bool IgnorHasBond = false;
    bool CheckStor = false;
    bool HasSotr = false;
    IdList BillTypeList = {};
};

struct BondTypes
{
    bool ispayment = false;
    bool isInOUtType = false;
};

struct DynamicBondTypes
{
    bool workasGeneranBn = false;
    bool WorkAspaymentBd = false;
    bool HideGeneralBn = false;
    bool AddSimpleBond = false;
};

struct Bills
{
    IdList SpeicalBtype = {};
    bool HideClosedBills = false;
    bool ShowClientName = false;
    bool ShowBillNote = false;
    bool SortDesc = false;
    bool GetRefBillType = false;
    bool ExceptBranshCondition = false;
    int ToBranchId = 0;
    Sql SpecialCondition = {};  // without "and"; it may use the lines if it names Store_From_ID
    bool UsePOsBills = false;
};

struct BillsOfMaterial
{
    bool HideClosedBills = false;
    bool SortDesc = false;
    bool ExceptBranshCondition = false;
    Sql SpecialCondition = {};  // without "and"
    int PosId = 0;
    int Matid = 0;
    bool UsePOsBills = false;
};

struct ReturnedPosBill
{
    qint64 BillTid = 0;
    int POsId = 0;
};

struct OrderReferences
{
    int MatId = 0;
    int ExceptBillId1 = 0;
    int ExceptBillId2 = 0;
    bool OrderSource = false;  // what is still open of the orders, instead of what is in stock
    int StorId = 0;
};

struct Currencies
{
    int DefCurId = 0;
    DateTime CurrencyDate = {};
};

struct Banks
{
    bool JustBanksThatHAveAccounts = false;
    IdList SpecailBankList = {};
};

struct Printer
{
    bool ShowMats = false;  // materials instead of classes
    int TbSecId = 0;
    QString PrinterName = {};
};

struct Branches
{
    IdList SpecialPrList = {};
    bool GetAllBranch = false;
};

struct AssetLocations
{
    int brid = 0;
    int ExceptLocationId = 0;
};

struct CustomFieldGroups
{
    int CardId = 0;
    int ExceptGroupId = 0;
};

struct CustomTable
{
    Sql Tbname = {};
    Sql keyfield = {};
    QList<Sql> fieldsarr = {};  // one column each
    QStringList fieldsCapArr = {};
    QList<Sql> SearchFieldsArr = {};
    Sql PrivateCondition = {};  // without "and"
};

}  // namespace FindParams

struct FindOptions
{
    int SpecialFinalAccId = 0;
    QString FinalAccCode;
    QString UnderFinalAccCode;
    FindParams::AccountsByNameOrCode AccountsByNameOrCode;
    FindParams::CostCentres CostCentres;

    IdList ClientGoupList;
    FindParams::Clients Clients;
    FindParams::ClientByBarcode ClientByBarcode;
    FindParams::ClientsOfAccount ClientsOfAccount;
    FindParams::ClientGroups ClientGroups;
    int AccountKindsClientId = 0;
    int ExceptDelegateGroupId = 0;
    FindParams::Targets DelegateTargets, DriverTargets, ClientTargets;

    int PhonesClientId = 0;
    int AddressesClientId = 0;
    FindParams::AddressTree AddressTree;
    FindParams::ColumnValues ColumnValues;
    FindParams::ColumnValuesByKey ColumnValuesByKey;
    FindParams::DeliveryAddressPart DeliveryAddressPart;

    FindParams::Stores Stores;
    FindParams::Classes Classes;
    FindParams::Materials Materials;
    FindParams::MaterialsByBarcode MaterialsByBarcode;
    FindParams::MaterialServices MaterialServices;
    int UnitsMatId = 0;
    int MatSecId = 0;
    FindParams::Serials Serials;
    FindParams::Specifications Specifications;
    FindParams::SectionTexts SectionTexts;
    FindParams::PriceKinds PriceKinds;

    FindParams::BillTypesByDirection BillTypesByDirection;
    FindParams::BillTypes BillTypes;
    FindParams::BondTypes BondTypes;
    FindParams::DynamicBondTypes DynamicBondTypes;
    int PaperINout = 0;
    FindParams::Bills Bills;
    FindParams::BillsOfMaterial BillsOfMaterial;
    FindParams::ReturnedPosBill ReturnedPosBill;
    FindParams::OrderReferences OrderReferences;

    FindParams::Currencies Currencies;
    FindParams::Banks Banks;
    int ExceptBankGroupId = 0;
    int CustomPaymentPosId = 0;
    int ExceptInsComp = 0;

    FindParams::Printer Printer;
    bool IgnorPosSpecified = false;
    int TableId = 0;
    int OpenTableExceptBill = 0;
    int HotelFolioId = 0;
    bool JustActiveOffers = false;
    int DeliveryDeviceId = 0;

    int UserBrid = 0;
    FindParams::Branches Branches;
    bool withoutSaledAssets = false;
    bool JustSubAssetClass = false;
    FindParams::AssetLocations AssetLocations;
    FindParams::CustomFieldGroups CustomFieldGroups;
    QString Email;
    FindParams::CustomTable CustomTable;
};
