// The lookup engine: finds the records of one kind, named by a search tag, from the text that a person typed.
//
//     TBC_Find finder(session, SearchTag::Clients);
//     finder.Set_STag_Clients(groups);
//     finder.find(text);
//     for (const Row& row : finder.QFind) ...
#pragma once

#include "core/sql/Query.h"
#include "find/FindOptions.h"
#include "find/SearchTag.h"

#include <QJsonValue>

class Tu_session;
struct Lookup;

namespace MatchKind {
enum : int
{
    Contains,
    StartsWith,
    EndsWith
};
}  // namespace MatchKind

class TBC_Find
{
public:
    TBC_Find(Tu_session& session, int searchTag);

    // Every tag that finds something, in ascending order.
    static IdList KnownTags();

    int WhatToFind() const { return FWhatToFind; }
    void SetWhatToFind(int searchTag);
    // A MatchKind, which is remembered for each user and tag. Any other number searches like Contains.
    int Matchtype() const { return FMatchtype; }
    void SetMatchtype(int kind);

    // Opens QFind, whose fields then say how a list should show them. An unknown tag leaves it as it is.
    void find(const QString& text, const IdList& selectedIds = {});
    // The rows as an array of objects, or an empty object before the first find. The four keys rename the columns
    // below; values that the user has no right to see are blank.
    QJsonValue getjson(const QString& idKey = {}, const QString& valueKey = {}, const QString& extraKey = {},
                       const QString& totalKey = {});
    // The kind that a client created from this lookup is to get.
    int GetInsertparam() const;

    TQuery QFind;
    bool TryToMath = false;  // keeps only the one row whose code or name equals the text
    bool AddLimit = true;
    int LimitVal = 100;
    bool MultiSelect = false;   // the selected rows come first, whatever the text
    bool GetAllFields = false;  // some tags then add the other columns of their table

    // The columns of the last find that hold the id, the text, the code and the balance.
    QString IDFieldname;
    QString Valuefieldname;
    QString Extrafieldname;
    QString Totalfieldname;

    // The options stay until they are set again, also across tags.

    // Accounts and cost centres.
    void Set_STag_BondAccs_Params(int finalAccountId) { FOptions.SpecialFinalAccId = finalAccountId; }
    void Set_STag_FinallAcc_Params(const QString& code) { FOptions.FinalAccCode = code; }
    void Set_STag_OrdSumAccs_Params(const QString& finalCode) { FOptions.UnderFinalAccCode = finalCode; }
    void Set_STag_AccWD_Params(const FindParams::AccountsByNameOrCode& to) { FOptions.AccountsByNameOrCode = to; }
    void Set_STag_CostCenters_Params(const FindParams::CostCentres& to) { FOptions.CostCentres = to; }

    // Clients, delegates and their targets.
    void Set_STag_Clients(const IdList& groups) { FOptions.ClientGoupList = groups; }
    void Set_STag_ClientAdv_Params(const FindParams::Clients& to) { FOptions.Clients = to; }
    void Set_Stag_ClientByBarcode_Params(const FindParams::ClientByBarcode& to) { FOptions.ClientByBarcode = to; }
    void Set_STag_ClientAccs_Params(const FindParams::ClientsOfAccount& to) { FOptions.ClientsOfAccount = to; }
    void Set_STag_Groups_Params(const FindParams::ClientGroups& to) { FOptions.ClientGroups = to; }
    void Set_STag_CLientManipulate(int clientId) { FOptions.AccountKindsClientId = clientId; }
    void Set_STag_Del_Groups_Params(int exceptGroupId) { FOptions.ExceptDelegateGroupId = exceptGroupId; }
    void Set_STag_DelTarget(const FindParams::Targets& to) { FOptions.DelegateTargets = to; }
    void Set_STag_DriverTarget(const FindParams::Targets& to) { FOptions.DriverTargets = to; }
    void Set_STag_ClientTarget(const FindParams::Targets& to) { FOptions.ClientTargets = to; }

    // Addresses and other free texts.
    void Set_STag_DelvClientTel(int clientId) { FOptions.PhonesClientId = clientId; }
    void Set_STag_DelvClientAddress(int clientId) { FOptions.AddressesClientId = clientId; }
    void Set_STag_ClientAddressRegion(const FindParams::AddressTree& to) { FOptions.AddressTree = to; }
    void Set_Stag_StringFieldSearch_Params(const FindParams::ColumnValues& to) { FOptions.ColumnValues = to; }
    void Set_Stag_Notes_Params(const FindParams::ColumnValuesByKey& to) { FOptions.ColumnValuesByKey = to; }
    void Set_Stag_ClientDelivaryAddress_Params(const FindParams::DeliveryAddressPart& to)
    {
        FOptions.DeliveryAddressPart = to;
    }

    // Materials and stock.
    void Set_STag_Storages_Params(const FindParams::Stores& to) { FOptions.Stores = to; }
    void Set_STag_Classes_Params(const FindParams::Classes& to) { FOptions.Classes = to; }
    void Set_STag_MatsProcs_Params(const FindParams::Materials& to) { FOptions.Materials = to; }
    void Set_STag_MatProcBarcode_Params(const FindParams::MaterialsByBarcode& to) { FOptions.MaterialsByBarcode = to; }
    void Set_STag_MatService_Params(const FindParams::MaterialServices& to) { FOptions.MaterialServices = to; }
    void Set_Stag_MatUnits_Params(int materialId) { FOptions.UnitsMatId = materialId; }
    void Set_STag_MatSec_Params(int sectionId) { FOptions.MatSecId = sectionId; }
    void Set_Stag_MaterialSn_Params(const FindParams::Serials& to) { FOptions.Serials = to; }
    void Set_Stag_MatSpecification_Params(const FindParams::Specifications& to) { FOptions.Specifications = to; }
    void Set_STag_MatSections_Params(const FindParams::SectionTexts& to) { FOptions.SectionTexts = to; }
    void Set_STag_custom_PriceType(const FindParams::PriceKinds& to) { FOptions.PriceKinds = to; }

    // Documents and their types.
    void Set_STag_BillTypes_Params(const FindParams::BillTypesByDirection& to) { FOptions.BillTypesByDirection = to; }
    void Set_STag_BillType_Params(const FindParams::BillTypes& to) { FOptions.BillTypes = to; }
    void Set_STag_Bonds_Params(const FindParams::BondTypes& to) { FOptions.BondTypes = to; }
    void Set_STag_DynamicBn_Params(const FindParams::DynamicBondTypes& to) { FOptions.DynamicBondTypes = to; }
    void Set_Stag_PaperType_Params(int direction) { FOptions.PaperINout = direction; }
    void Set_STag_AllBills_Params(const FindParams::Bills& to) { FOptions.Bills = to; }
    void Set_STag_BillsbyMaT_Params(const FindParams::BillsOfMaterial& to) { FOptions.BillsOfMaterial = to; }
    void Set_STag_PosRetrunOrginBill_Params(const FindParams::ReturnedPosBill& to) { FOptions.ReturnedPosBill = to; }
    void Set_Stag_OrderRefMat_Params(const FindParams::OrderReferences& to) { FOptions.OrderReferences = to; }

    // Means and parties of payment.
    void Set_STag_Currency_Params(const FindParams::Currencies& to) { FOptions.Currencies = to; }
    void Set_Stag_Banks_Params(const FindParams::Banks& to) { FOptions.Banks = to; }
    void Set_STag_bank_Groups_Params(int exceptGroupId) { FOptions.ExceptBankGroupId = exceptGroupId; }
    void Set_STag_custom_payment_Params(int posId) { FOptions.CustomPaymentPosId = posId; }
    void Set_STag_InsurComp_Params(int exceptCompanyId) { FOptions.ExceptInsComp = exceptCompanyId; }

    // Points of sale, restaurants, hotels and delivery.
    void Set_STag_MatClass_Params(const FindParams::Printer& to) { FOptions.Printer = to; }
    void Set_STag_sellPoints_Params(bool ignoreOwnPos) { FOptions.IgnorPosSpecified = ignoreOwnPos; }
    void Set_Stag_ResTables_Params(int tableId) { FOptions.TableId = tableId; }
    void Set_Stag_OpenTables_Params(int exceptBillId) { FOptions.OpenTableExceptBill = exceptBillId; }
    void Set_STag_HotelResClientRoom_Params(int folioId) { FOptions.HotelFolioId = folioId; }
    void Set_STag_PosOffers(bool justActive) { FOptions.JustActiveOffers = justActive; }
    void Set_STag_DelWayes(int deviceId) { FOptions.DeliveryDeviceId = deviceId; }

    // Organisation, assets and reports.
    void Set_Stag_users_Params(int branchId) { FOptions.UserBrid = branchId; }
    void Set_STag_Branches_Params(const FindParams::Branches& to) { FOptions.Branches = to; }
    void Set_Stag_Assets_Params(bool withoutSold) { FOptions.withoutSaledAssets = withoutSold; }
    void Set_Stag_AssetsClass_Params(bool justLeaves) { FOptions.JustSubAssetClass = justLeaves; }
    void Set_STag_AssetsLocations_Params(const FindParams::AssetLocations& to) { FOptions.AssetLocations = to; }
    void Set_STag_CustomFields_Groups_Params(const FindParams::CustomFieldGroups& to)
    {
        FOptions.CustomFieldGroups = to;
    }
    void Set_Stag_EmailReports_Params(const QString& address) { FOptions.Email = address; }
    void Set_STag_custom_Params(const FindParams::CustomTable& to) { FOptions.CustomTable = to; }

private:
    void ExecuteFind(const Lookup& lookup, const QString& text, bool tryToMatch);
    void Present(const Lookup& lookup);
    QJsonArray QueryToJson() const;

    Tu_session& FSession;
    FindOptions FOptions;
    int FWhatToFind = 0;
    int FMatchtype = MatchKind::Contains;
    QList<int> FWithheldColumns;
};

using TDC_Find = TBC_Find;
