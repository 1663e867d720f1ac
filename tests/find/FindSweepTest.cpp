// Every search tag, with every option, must give a statement that the database takes.
#include "find/Find.h"
#include "session/options/Options.h"
#include "support/SessionTest.h"
#include "support/StockLedger.h"

namespace {

void SetOptionsOfCards(TBC_Find& finder, bool variant)
{
    finder.Set_STag_BondAccs_Params(1);
    finder.Set_STag_FinallAcc_Params(variant ? "00" : "no ' such");
    finder.Set_STag_OrdSumAccs_Params(variant ? "01" : "no ' such");
    finder.Set_STag_AccWD_Params({true, true, variant, Template::Cash});
    finder.Set_STag_CostCenters_Params({true, variant});
    finder.Set_STag_Clients({1});
    finder.Set_STag_ClientAdv_Params({true, true, variant, !variant, 1, 1, {1}});
    finder.Set_Stag_ClientByBarcode_Params({true, true, true, 1});
    finder.Set_STag_ClientAccs_Params({1, 1});
    finder.Set_STag_Groups_Params({1, {2}});
    finder.Set_STag_Del_Groups_Params(1);
    finder.Set_STag_DelTarget({1, variant});
    finder.Set_STag_DriverTarget({1, variant});
    finder.Set_STag_ClientTarget({1, variant});
    finder.Set_STag_ClientAddressRegion({true, variant});
    finder.Set_Stag_StringFieldSearch_Params({"client", "Client_city", "City", "and per_level = 0"});
    finder.Set_Stag_Notes_Params({"bill", "Notes", "Bill_Type_ID", "1"});
    finder.Set_STag_Storages_Params({"and Storage_ID <> 5", true, 1});
    finder.Set_STag_Classes_Params({variant, true});
    finder.Set_STag_MatsProcs_Params({true, 1 + variant, variant, true, "a'", 1, 1});
    finder.Set_STag_MatProcBarcode_Params({{1}, true, variant, true, variant ? 1 : 99, 1, true, 1, true});
    finder.Set_STag_MatService_Params({1, 1, 2, 2});
    finder.Set_Stag_MaterialSn_Params({1, 1, variant, {"a'b"}, 12, variant});
    finder.Set_Stag_MatSpecification_Params({variant ? 1 : 9, true, false, variant, {"a'b"}, true, 1, 1});
    finder.Set_STag_MatSections_Params({variant ? 2 : 6, "Part"});
    finder.Set_STag_custom_PriceType(
        {.PrType = PriceKindSet(variant ? 1 : 99), .AddNoPrice = variant, .NoPriceCap = "a'"});
}

void SetOtherOptions(TBC_Find& finder, bool variant)
{
    finder.Set_STag_BillTypes_Params({variant ? -1 : 1, 2});
    finder.Set_STag_BillType_Params({true, -2, variant, true, variant, true, true, {1}});
    finder.Set_STag_Bonds_Params({true, variant});
    finder.Set_STag_DynamicBn_Params({true, true, variant, true});
    finder.Set_Stag_PaperType_Params(variant ? -1 : 1);
    finder.Set_STag_AllBills_Params({{1}, true, true, true, true, true, variant, 1, "store_from_id = 1", variant});
    finder.Set_STag_BillsbyMaT_Params({true, true, variant, "Store_From_ID = 1", 1, 1, variant});
    finder.Set_STag_PosRetrunOrginBill_Params({1, 1});
    finder.Set_Stag_OrderRefMat_Params({1, 1, 2, variant, 1});
    finder.Set_STag_Currency_Params({variant, DateTime::FromDate(2024, 3, 1)});
    finder.Set_Stag_Banks_Params({true, {1}});
    finder.Set_STag_bank_Groups_Params(1);
    finder.Set_STag_custom_payment_Params(1);
    finder.Set_STag_InsurComp_Params(1);
    finder.Set_STag_MatClass_Params({variant, 1, R"(\\till\printer)"});
    finder.Set_STag_sellPoints_Params(variant);
    finder.Set_Stag_ResTables_Params(1);
    finder.Set_Stag_OpenTables_Params(1);
    finder.Set_STag_HotelResClientRoom_Params(1);
    finder.Set_STag_PosOffers(true);
    finder.Set_STag_DelWayes(1);
    finder.Set_Stag_users_Params(1);
    finder.Set_STag_Branches_Params({{1}, variant});
    finder.Set_Stag_Assets_Params(true);
    finder.Set_Stag_AssetsClass_Params(true);
    finder.Set_STag_AssetsLocations_Params({1, 1});
    finder.Set_STag_CustomFields_Groups_Params({1, 1});
    finder.Set_Stag_EmailReports_Params("o'neil@example.com");
    finder.Set_STag_custom_Params({"material",
                                   "Material_id",
                                   {"Material_code", "Material_aname as nm"},
                                   {"Code"},
                                   QList<Sql>(variant ? 2 : 0, "Material_code"),
                                   "per_level = 0"});
}

class FindSweep : public SessionTest
{
protected:
    void Sweep(const std::function<void(TBC_Find&)>& prepare = [](TBC_Find&) {})
    {
        for (const int tag : TBC_Find::KnownTags()) {
            SCOPED_TRACE(tag);
            TBC_Find finder(session, tag);
            finder.TryToMath = finder.MultiSelect = true;
            prepare(finder);
            try {
                finder.find("زيت 1");
                finder.find("", {3, 1});
                EXPECT_TRUE(finder.getjson("id", "name").isArray());
                finder.find("");
                finder.find(R"(x\' or 1 = 1) -- "; \\)");
                // These two may ignore the text: one wants a date, the other can be held to one currency.
                EXPECT_TRUE(finder.QFind.IsEmpty() || tag == SearchTag::BillsOfMaterial ||
                            tag == SearchTag::Currencies);
            } catch (const std::exception& error) {
                ADD_FAILURE() << error.what();
            }
        }
    }

    void SweepWithOptions()
    {
        for (const bool variant : {false, true}) {
            Sweep([&](TBC_Find& finder) {
                finder.SetMatchtype(variant ? MatchKind::StartsWith : MatchKind::EndsWith);
                finder.GetAllFields = variant;
                SetOptionsOfCards(finder, variant);
                SetOtherOptions(finder, variant);
            });
        }
    }

    StockLedger ledger{company};
};

TEST_F(FindSweep, AsTheAdministrator)
{
    LoginAsAdmin();
    EXPECT_EQ(TBC_Find::KnownTags().size(), 130);
    Sweep();
    SweepWithOptions();
}

TEST_F(FindSweep, AsARestrictedUserOfABranchThatUsesEveryFeature)
{
    const int branch = company.AddBranch({.Stores = {1}, .Classes = {1}, .Materials = {ledger.Oil.Id}});
    LoginAs(company.AddUser({.Denied = {371, 435, 436},
                             .Level = 1,
                             .Branch = branch,
                             .Branches = {branch},
                             .Accounts = {Template::Cash},
                             .CostCentres = {company.AddCostCentre()},
                             .Classes = {1},
                             .Stores = {1}}));
    UseEnglish();
    TBC_Options& options = *session.Options;
    for (bool* feature :
         {&options.HaveClientAddress, &options.SetSnPriceFromBuyBills, &options.SepeatecostBySpecifications,
          &options.ShowCurEqualInsedOfRate, &options.PosEnableMultiItemBarcode, &options.ReturnFromSamePos,
          &options.EnabelMultiItemSpecification})
        *feature = true;
    options.AutoPostPosBills = !options.AutoPostPosBills;
    options.Cur_Use_PosProperty = "1";
    options.Cur_PosCustGrp = options.Cur_Pospos = 1;
    Sweep();
    SweepWithOptions();
}

}  // namespace
