// Every builder of SQL, inside a real statement over the ledger.
#include "accounts/AccFunctions.h"
#include "catalogue/stock/StockSqlText.h"
#include "core/sql/WorkTables.h"
#include "support/StockTest.h"

using namespace Template;

class StockSql : public StockTest
{
protected:
    TQuery Lines(const Sql& columns, const Sql& rest = {}, const Sql& joins = {})
    {
        return Db.Query(Sql(R"(select {} from storage, bill_detail join bill on bill.Bill_ID = bill_detail.Bill_ID
                                    join bill_type on BType_ID = Bill_Type_ID
                                    join units units1 on Ut_Id = Unit_ID
                                    join material on Material_id = Process_Material_ID {} {}
                               where {} {})",
                            columns, TDc_AccFunctions::AddCurrBulletinjoin("Movement_Date", ledger.Dollar), joins,
                            StoreJoinCondition(), rest));
    }
    Extended Of(int bill, const Sql& value) { return Lines(value, Sql("and bill.Bill_ID = {}", bill))[0].AsFloat(); }
    // The ledger's bills have the ids 1 to 8.
    std::string Bills(const Sql& condition, const Sql& order = "bill.Bill_ID")
    {
        const Sql ids("group_concat(distinct bill.Bill_ID order by {} separator '')", order);
        return Lines(ids, condition)[0].AsString().toStdString();
    }
};

TEST_F(StockSql, TypeAndOriginConditionsPickTheirBills)
{
    EXPECT_EQ(Bills("and" + GetInBillTypesCondition()), "1267");
    EXPECT_EQ(Bills(stock.AddBuyBillTypesConditions({.CheckHaveBond = true})), "1267");
    EXPECT_EQ(Bills(stock.AddSellBillTypesConditions()), "358");
    EXPECT_EQ(Bills("and" + GetAvgInBillTypesCondition(session)), "126");
    Options().ReturnBuyEffectCost = Options().UseContinousInvCost = true;
    EXPECT_EQ(Bills("and" + GetAvgInBillTypesCondition(session)), "1267");
    EXPECT_EQ(Bills({}, GetBillDirectionOrderSql({.WithTypePrefix = true}) + ", bill.Bill_ID"), "12674385");
    EXPECT_EQ(Bills({}, GetBillDirectionOrderSql({.Ascending = true, .WithoutSales = true}) + ", bill.Bill_ID"),
              "35847126");

    Db.Execute(R"(update bill set Bill_Orgin = 11 where Bill_ID in (2, 3);
                  update bill set Bill_Orgin = 17, Bill_OrginId = if(Bill_ID = 5, 3, 1) where Bill_ID in (5, 6);
                  update bill_type set BType_exchange = 'Y', BType_inbillid = 2 where BType_ID = 1)");
    EXPECT_EQ(Bills(AddBillOriginCondition({})), "12345678");
    EXPECT_EQ(Bills(AddBillOriginCondition({.ExcludeInOfOrigin = true})), "1345678");
    EXPECT_EQ(Bills(AddBillOriginCondition({.ExcludeOutOfOrigin = true})), "124678");
    EXPECT_EQ(Bills(AddBillOriginCondition({true, true})), "14678");
    EXPECT_EQ(Bills(Sql("and {} = 0", ZeroForOriginSql("Amount", true))), "3");
    EXPECT_EQ(Bills(stock.AddBuyBillTypesConditions()), "7");
    EXPECT_EQ(Bills(stock.AddSellBillTypesConditions()), "5");
}

TEST_F(StockSql, LineValuesFollowUnitCurrencyAndLevel)
{
    // Half a box at 120, less a discount of 10 and 5 of the bill's, with 3 of VAT.
    Db.Execute(R"(update bill_detail set MatDiscount = 6, MatDiscount2 = 4, MatAdd = 1, bd_vatval = 3, costprice = 90,
                                         continuousinv_price = 66 where Bill_ID = 8;
                  update bill_detail set costprice = 11, bd_vatval = 2, bd_delvstor = 9 where Bill_ID = 6;
                  update bill set Bill_VAtVal = 3, bill_insval = 7;
                  update bill_type set btype_usettc = 'Y')");
    const std::tuple<int, Sql, Extended> cases[] = {
        {8, stock.GetBillItemDiscount({.GetRowTotal = true}), 10},
        {8, stock.GetBillItemDiscount({.UnitTbl = "units1"}), 20},
        {8, stock.GetBillItemDiscount({.GetRowTotal = true, .GetOver = true, .ExcludeVat = true}), 12},
        {8, stock.GetBillItemAdd(), 2},
        {8, stock.GetBillItemAdd({.GetOver = true}), 0},
        {6, stock.GetBillItemAdd({.GetRowTotal = true, .GetOver = true, .ExcludeVat = true}), 8},
        {8, stock.GetBillItemVat(), 6},
        {8, stock.CorrectBilltotalPrivilage({.addas = true, .DecVatValue = true, .decInsurVal = true}), 50},
        {8, stock.CorrectCostbuyPricePrivilage({.addas = true}), 70},
        {8, stock.CorrectBillValForCurrency(ledger.Dollar, 2, "bill.total"), 30},
        {2, stock.CorrectBillValForCurrency(ledger.Dollar, 2, "bill.total"), 70},
        {8, GetLineDirectionSql(), -1},
        {4, stock.GetBillDetailStorIdSql(false), ledger.Van},
        {1, stock.GetBillDetailStorIdSql(false), 0},
        {1, stock.GetBillDetailStorIdSql(true), ledger.Main},
        {6, stock.GetBillDetailStorIdSql(true), 9},
    };
    for (const auto& [bill, value, expected] : cases)
        EXPECT_FIGURE(Of(bill, value), expected) << qPrintable(value.Text());
    Options().BillcostPrIndex = 12;
    EXPECT_EQ(Of(8, stock.GetcostbuypriceField()), 66);
    EXPECT_EQ(Of(6, stock.GetcostbuypriceField()), 7);

    Db.Execute(R"(update bill_type set per_level = 5 where BType_ID = 1;
                  update bill set per_level = if(Bill_ID = 1, 4, 1000) where Bill_ID < 3)");
    LoginAs(company.AddUser({.Denied = {448}, .Level = 3}));
    EXPECT_EQ(Of(8, stock.GetBillItemVat()), 0);
    EXPECT_EQ(Of(8, stock.GetBillItemVat({.IgnorPricePrivilage = true})), 6);
    EXPECT_EQ(Of(8, stock.CorrectBilltotalPrivilage()), 0);
    EXPECT_EQ(Of(6, stock.CorrectCostbuyPricePrivilage({.addas = true})), 0);
    EXPECT_EQ(Of(6, stock.CorrectCostbuyPricePrivilage({.CheckCostPricePrivilage = false})), 7);
    EXPECT_EQ(Bills(stock.AddBillGeneralConDtions()), "345678");
    EXPECT_EQ(Bills(stock.AddBillGeneralConDtions({.ShowHideRoutedPerLevel = true})), "2345678");
    Options().User_HideOtherUsersBills = true;
    EXPECT_EQ(Bills(stock.AddBillGeneralConDtions()), "");
}

TEST_F(StockSql, SpecificationsAreIdsOnLinesOrTextsOnTheCard)
{
    Db.Execute(
        R"(insert into mat_specdef (msd_id, msd_sectionid, msd_code, msd_name) values (4, 0, 'R', 'Red'), (5, 1, 'L', 'Large');
                  update bill_detail set bd_colorid = 4, bd_sizeid = 5 where Bill_ID = 1;
                  update bill_detail set bd_sizeid = 5, bd_Sourceid = Bill_ID - 2 where Bill_ID in (2, 3);
                  update material set Material_Source = ' Spain ', Material_SupId = 3)");
    const auto described = [&] {
        return Lines("1" + AddSpecDefColumnsSql(session, {.OnlyEnabled = true}) + AddMatSpecTextColumns(session, false),
                     "group by bill.Bill_ID" + stock.AddItemSpecificationGroupToSQl(LineSpecColumns()) +
                         AddSpecDefColumnsSql(session, {.NamesOnly = true, .OnlyEnabled = true}) +
                         AddMatSpecTextColumns(session, true),
                     AddSpecDefJoinsSql(session, LineSpecColumns("bill_detail")));
    };
    EXPECT_EQ(described()["Mcolor"].AsString(), "");
    EXPECT_EQ(Bills(stock.AddMatSpecificationConditionSql({.SizeId = 5})), "12345678");
    EXPECT_EQ(Lines("1" + AddSpecDefColumnsSql(session, {.Section = SpecSection::Source})).FieldCount(), 3);

    SetOption("EnabelMultiItemSpecification", 1);
    const TQuery first = described();
    EXPECT_EQ(first["Mcolor"].AsString() + first["Msizeid"].AsString() + first["MSource"].AsString(), "Red5 Spain ");
    EXPECT_EQ(Bills(stock.AddMatSpecificationConditionSql({.SizeId = 5})), "12");

    SpecFilter filter{.Color = {4, "Red"}, .Source = {0, "Spain"}, .MatSupid = 3};
    EXPECT_EQ(Bills(stock.AddMatSpecificationConditionByFram(true, filter)), "1");
    EXPECT_EQ(Bills(stock.AddMatSpecificationConditionByFram(false, filter)), "12345678");
    filter.ChecmicalTxt = filter.NoteTxt = filter.ManuCompTxt = "it's";
    EXPECT_EQ(Bills(stock.AddMatSpecificationConditionByFram(false, filter)), "");

    EXPECT_EQ(stock.GetSepcByCode("R", SpecSection::Color).Name, "Red");
    EXPECT_EQ(stock.GetSepcByCode("Large", SpecSection::Size).Id, 0);
    EXPECT_EQ(stock.GetSepcByCode("Large", SpecSection::Size, true).Id, 5);
    TMatSpec spec{.Size = "old", .Source = "kept", .ColorId = 4};
    stock.GetSpecifcationsByIds(spec);
    EXPECT_EQ(spec, (TMatSpec{.color = "Red", .Source = "kept", .ColorId = 4}));
}

TEST_F(StockSql, SectionsAreAttributesOrQuantities)
{
    Db.Execute(Sql("insert into mat_sections (Sec_Name) values ('A'), ('B'); "
                   "update bill_detail set mat_col = {} where Bill_ID = 4",
                   PackSections({"x~y", "", "", "5"})));
    LoginAsAdmin();
    EXPECT_EQ(stock.GetMatSection().RowAt(1)["Sec_Index"].AsInteger(), 1);
    EXPECT_EQ(Bills(stock.addmatcolcondition(SectionValues{"xy", " ", "", "5"})), "4");
    EXPECT_EQ(Bills(stock.addmatcolcondition(std::array<Sql, 6>{"m_sn"}, "bill_detail", true)), "1235678");
    EXPECT_EQ(
        Lines("1" + stock.addmatcolres(), "group by Process_Material_ID" + AddMatColColumnsSql(session)).RecordCount(),
        2);

    Options().MatSecAsVariableut = true;
    EXPECT_EQ(Bills(stock.addmatcolcondition(SectionValues{"xy"})), "12345678");
    const TQuery byStore = Lines("1" + stock.addmatcolres(), "group by Storage_ID");
    EXPECT_EQ(byStore.RowAt(0)["Mat_Col4"].AsFloat(), -5);
    EXPECT_EQ(byStore.RowAt(1)["Mat_Col4"].AsFloat(), 5);

    IdList codes;
    for (const CodedChoice& choice :
         stock.GetUnitsList({.GetVariableUnits = true, .AddSellUt = true, .ShowAllUnits = true}))
        codes << choice.Code;
    EXPECT_EQ(codes, IdList({60000, 1, 50000, 2, 1000001, 1000002}));
}

TEST_F(StockSql, ABarcodeMatchesOneWholeCodeOfTheColumn)
{
    Db.Execute(
        Sql("update units set ut_Barcode = '1234 12 ab9' where Ut_Id = {}; update material set Material_BarCode = '77'",
            ledger.Box));
    const auto found = [&](const char* code) {
        return company.Count("units", stock.GetMatBarocdeCondition(code, false, "ut_barcode"));
    };
    const auto shown = [&](int bill) {
        return Lines("1" + stock.GetMatBarcodeField({"code", true, true}), Sql("and bill.Bill_ID = {}", bill))["code"]
            .AsString();
    };
    EXPECT_EQ(found("12"), 0);
    EXPECT_EQ(company.Count("units", stock.GetMatBarocdeCondition(" %AB9 ", true, "ut_barcode")), 1);
    Options().PosEnableMultiItemBarcode = true;
    EXPECT_EQ(IdList({found("12"), found("AB9"), found("23")}), IdList({1, 1, 0}));
    EXPECT_EQ(shown(ledger.BoxSale), "1234");
    EXPECT_EQ(shown(ledger.FirstSale), "77");
}

TEST_F(StockSql, PiecesOverOtherTables)
{
    const int voucher = company.Insert("acc_bonds", "Bn_Orgin2 = 65, Bn_OrginId = 8, Bn_Origin = 500");
    for (int value : {5, 6})
        company.Insert("acc_moneymoves", Sql("MM_Bn_Id = {}, MM_Acc_Id = {}, MM_Val = {}", voucher, Cash, value));
    WorkTables tables(Db);
    CreateBondBillsTempSql(tables, "paid_bills", 65, Cash);
    EXPECT_EQ(Db.SelectIds("select bill_id from paid_bills"), IdList{8});

    Db.Execute(Sql(R"(update acc_account set acc_daenBal = -1 where Acc_Id = {};
                      insert into bill_delivery set Bdel_clientaddress = 'Land - Town - Street';
                      insert into cust_or set cur_id = {}, cur_equal = 2; insert into paytype set pt_type = 1)",
                   Cash, ledger.Dollar));
    EXPECT_EQ(company.Count("acc_account", "true" + AddNonZeroBalanceCondition(Sql("Acc_Id = {}", Bank))), 2);
    EXPECT_EQ(Db.RunSelect(Sql("select {} from bill_delivery", GetDeliveryAddressPartSql(1)), ""), "Town");
    EXPECT_EQ(Db.RunSelect(Sql("select {} from cust_or {}", stock.CorrectOrderValForCurrency(1, 1, "21"),
                               TDc_AccFunctions::AddCurrBulletinjoin("Movement_Date", 1)),
                           0),
              42);
    EXPECT_EQ(Db.SelectIds(GetPayTypesSql(session, true)), IdList{2});
    EXPECT_EQ(Db.SelectIds(GetPayTypesSql(session, false, 1)), IdList{1});
    EXPECT_EQ(Lines(stock.Get_Sql_OperationKindName())[0].AsString(), session.Text(3038_tag));
    EXPECT_EQ(Db.RunSelect(Sql("select sum({}) + sum({}) from mat_balancing", stock.GetMatBalancingAmountField(false),
                               stock.GetMatBalancingTotalField(false)),
                           0),
              56 + 360);
}

TEST_F(StockSql, TablesAndColumnsByNameKindSectionAndBranch)
{
    using Table = Sql (TBc_StorFunctions::*)(bool) const;
    Options().AutoPostPosBills = false;
    for (const Table table :
         {&TBc_StorFunctions::GetPOsBilltblName, &TBc_StorFunctions::GetPOsBillDettblName,
          &TBc_StorFunctions::GetPOsAddTbName, &TBc_StorFunctions::GetPosBillDeliveryTbName,
          &TBc_StorFunctions::GetPosBillMMdetailsTbName, &TBc_StorFunctions::GetPOsPaymentDettblName,
          &TBc_StorFunctions::GetPOsReferenceDettblName})
        EXPECT_EQ(Db.RunSelect(Sql("select count(*) from {}", (stock.*table)(true)), -1), 0);
    EXPECT_EQ(Db.RunSelect(Sql("select count(*) from {}", stock.GetPOsBilltblName(false)), -1), 8);
    Options().AutoPostPosBills = true;
    EXPECT_EQ(Db.RunSelect(Sql("select count(*) from {}", stock.GetPOsBillDettblName(true)), -1), 8);

    // A value is valid while its query stays open: each is read within the statement that holds the query.
    const auto ofUnit = [&](int unit, const Sql& column) {
        return Db.Query(Sql("select {} from units where Ut_Id = {}", column, unit));
    };
    EXPECT_FIGURE(ofUnit(ledger.Piece, Sql("units.{}", stock.GetPriceFieldByIndex(PriceKind::Sell)))[0].AsFloat(), 11);
    EXPECT_FIGURE(ofUnit(ledger.Piece, stock.GetPriceColNameByIndex(PriceKind::Buy))[0].AsFloat(), 4);
    EXPECT_TRUE(stock.GetPriceFieldByIndex(PriceKind::LastBuy).IsEmpty());

    Options().PosEnableMultiItemBarcode = true;
    Db.Execute(Sql("update units set ut_barcode = ' 55 66' where Ut_Id = {}", ledger.Box));
    EXPECT_EQ(ofUnit(ledger.Box, stock.GetBarcodeField("ut_barcode", {.AddAs = true}))[0].AsString(), "55");

    Db.Execute(R"(update bill_detail set bd_sizeid = 5 where Bill_ID = 2;
                  update mat_balancing set mat_sizeid = 5 where storage_id = 1)");
    EXPECT_EQ(Bills(Sql("and {} = 5", stock.GetBillDetailsSpecificationFieldByType(SpecSection::Size))), "2");
    EXPECT_EQ(company.Count("mat_balancing",
                            Sql("{} = 5", stock.GetMat_balancingSpecificationFieldByType(SpecSection::Size))),
              1);
    EXPECT_TRUE(stock.GetBillDetailsSpecificationFieldByType(SpecSection::Chemical).IsEmpty());

    Db.Execute(Sql("update bill_detail set mat_col = {} where Bill_ID = 4", PackSections({"x", "", "y"})));
    const auto sections = [&](int bill, const SectionColumns& columns, bool inUse = true) {
        return Lines("1" + stock.Get_SQl_MAtAddCol(inUse, false, columns), Sql("and bill.Bill_ID = {}", bill));
    };
    EXPECT_EQ(sections(4, {})["Mat_Col1"].AsString() + sections(4, {})["Mat_Col3"].AsString(), "xy");
    EXPECT_EQ(sections(1, {})["Mat_Col3"].AsString(), "") << "a line without sections";
    EXPECT_EQ(sections(4, {.JustAddColumns = true})["Mat_Col3"].AsString(), "");
    EXPECT_EQ(sections(4, {}, false)["Mat_Col1"].AsString(), "");
    EXPECT_EQ(Lines(stock.Get_Sql_MatSecAmt(2, "'-'"), "and bill.Bill_ID = 1")[0].AsString(), "-");

    const auto balanceRows = [&](const StockKey& key) {
        return company.Count("mat_balancing", "true" + stock.GetMAtBalancingCondtion(key));
    };
    EXPECT_EQ(balanceRows(Oil()), 2);
    Options().SepeateCostBySn = true;
    EXPECT_EQ(balanceRows({.Material = ledger.Oil, .Serial = "x'\\"}), 0);
    EXPECT_EQ(balanceRows(Oil()), 2);

    const int father = company.AddBranch();
    const int branch = company.AddBranch({.Father = father});
    const int other = company.AddBranch();
    company.Insert("branch_matprice", Sql("brp_brid = {}, brp_utid = {}, brp_sellprice = 6", father, ledger.Piece));
    const auto branchPrice = [&](int id) {
        return Db.RunSelect(Sql("select ifnull(brp_sellprice, -1) from units {} where Ut_Id = {}",
                                stock.AddBranchPriceJoin(id), ledger.Piece),
                            0.0L);
    };
    EXPECT_FIGURE(branchPrice(branch), 6);
    company.Insert("branch_matprice", Sql("brp_brid = {}, brp_utid = {}, brp_sellprice = 13", branch, ledger.Piece));
    EXPECT_FIGURE(branchPrice(branch), 13);
    EXPECT_FIGURE(branchPrice(other), -1);
    EXPECT_TRUE(stock.AddBranchPriceJoin(0).IsEmpty()) << "outside a branch";

    LoginAs(company.AddUser({.Denied = {435}}));
    EXPECT_EQ(ofUnit(ledger.Piece, stock.GetPriceColNameByIndex(PriceKind::Buy))[0].AsFloat(), 0);
    EXPECT_FIGURE(ofUnit(ledger.Piece, stock.GetPriceColNameByIndex(PriceKind::Buy, false))[0].AsFloat(), 4);
}
