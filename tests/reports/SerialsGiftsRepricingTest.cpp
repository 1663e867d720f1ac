// Serial numbers, free items and the log of price changes, on the report ledger with a phone tracked by serial
// numbers and a few more bills:
//
//   day  bill         party     phones                        more
//   11   purchase     Supplier  5001, 5002, 5003, 5004
//   12   sale         Samir     5001, 5002
//   13   sale         Huda      one without a serial           2 rice at 4 and 1 free, 3 oil at 10 and 2 free
//   14   sale         Samir     5001, 5002 again: both oversold
//   15   purchase     Supplier  5003, 5004 again: both entered twice
//
// FirstSale of the ledger gives 2 oil free beside its 10. Oil's sell price then goes from 10 to 12 and its buy price
// from 5 to 6; rice's half-wholesale price from 0 to 3.
#include "session/writers/UnitWriters.h"
#include "support/Bills.h"
#include "support/ReportLedger.h"
#include "support/RestaurantLedger.h"

using namespace testing;

namespace {

enum Report
{
    ItemCard = 14,
    Serials = 482,
    FreeItems = 538,
    Repricing = 789,
};

double Number(const QJsonValue& row, const char* field)
{
    return row[field].toVariant().toDouble();
}

class SerialsGiftsRepricing : public ReportLedger
{
protected:
    SerialsGiftsRepricing()
    {
        SetOption("AutoPostPosBills", 1);
        SetOption("AlertNegSell", 0);
        const auto phones = [&](const QStringList& serials) {
            QList<LineSpec> lines;
            for (const QString& serial : serials)
                lines.append({.Material = Phone, .Quantity = 1, .Price = 60, .Serial = serial});
            return lines;
        };
        SerialPurchase = SaveBill(11, company.NewPurchase(Supplier, phones({"5001", "5002", "5003", "5004"})));
        FirstPhoneSale = SaveBill(12, company.NewSale(Samir, phones({"5001", "5002"})));
        GiftSale = SaveBill(13, company.NewSale(Huda, {{Phone, 1, 100},
                                                       {.Material = Rice, .Quantity = 2, .Price = 4, .Gift = 1},
                                                       {.Material = Oil, .Quantity = 3, .Price = 10, .Gift = 2}}));
        Oversale = SaveBill(14, company.NewSale(Samir, phones({"5001", "5002"})));
        SecondPurchase = SaveBill(15, company.NewPurchase(Supplier, phones({"5003", "5004"})));
    }

    ReportAnswer Run(int report, const ControlValues& values = {}) { return RunReport(session, report, values); }

    // The serials of report 482's rows, with the day of each.
    QStringList SerialDays(const ControlValues& values)
    {
        const ReportAnswer answer = Run(Serials, ControlValues{{"DFrom", 0}, {"DTo", 0}} + values);
        QStringList found;
        for (const QJsonValue& row : answer.Rows())
            found << QStringLiteral("%1@%2")
                         .arg(row["m_sn"].toString())
                         .arg(QDateTime::fromString(row["Movement_Date"].toString(), Qt::ISODate).date().day());
        return found;
    }

    void Log(const TestMaterial& material, const std::function<void(UnitRecord&)>& change, int hour)
    {
        UnitRecord unit;
        unit.ReadColumns(Db.Query(Sql("select * from units where Ut_Id = {}", material.Unit())));
        change(unit);
        const int before = Db.RunSelect("select ifnull(max(id), 0) from mat_reprice_det", 0);
        insup_units(session, Myedit, unit, {.PricesOnly = true, .LogReprice = true, .RepriceOrigin = 2});
        Db.Execute(Sql("update mat_reprice_det set Create_Date = {} where id > {}",
                       March(20).At(DateTime::FromTime(hour, 59, 0)), before));
    }

    const TestMaterial Phone =
        company.AddMaterial({.Name = "Phone", .SellPrice = 100, .BuyPrice = 60, .Set = "material_hassn = 'Y'"});
    int SerialPurchase = 0, FirstPhoneSale = 0, GiftSale = 0, Oversale = 0, SecondPurchase = 0;
};

TEST_F(SerialsGiftsRepricing, EachSerialKeepsARunningBalanceOfItsOwn)
{
    const ControlValues phone{{"F_Material", Phone.Id}};
    EXPECT_THAT(SerialDays(phone), ElementsAre("5001@11", "5001@12", "5001@14", "5002@11", "5002@12", "5002@14",
                                               "5003@11", "5003@15", "5004@11", "5004@15"));
    // Both serials sold twice, each at the sale that took it below zero; with one balance for the phone, only the
    // last sale would show.
    EXPECT_THAT(SerialDays(phone + ControlValues{{"cb_report", 1}}), ElementsAre("5001@14", "5002@14"));
    // Both bought twice, each at its second purchase; 5004's first purchase holds one phone, which is no fault.
    EXPECT_THAT(SerialDays(phone + ControlValues{{"cb_report", 2}}), ElementsAre("5003@15", "5004@15"));
    // The phone that was sold without one.
    const ReportAnswer without = Run(Serials, {{"DFrom", 0}, {"DTo", 0}, {"cb_report", 3}});
    EXPECT_THAT(without.Numbers("Bill_Id"), ElementsAre(GiftSale));
    EXPECT_THAT(without.Texts("Material_name"), ElementsAre("Phone"));
    // The lines of the chosen period only; the balance still runs over the whole history.
    EXPECT_THAT(SerialDays(phone + ControlValues{{"cb_report", 1}, {"DFrom", Day(2024, 3, 13)}}),
                ElementsAre("5001@14", "5002@14"));
    EXPECT_THAT(SerialDays(phone + ControlValues{{"cb_report", 2}, {"DTo", Day(2024, 3, 14)}}), IsEmpty());
}

TEST_F(SerialsGiftsRepricing, AThreadedRunAnswersAsTheDirectOne)
{
    for (const int kind : {0, 1, 2, 3}) {  // every serial, oversold, entered twice, without one
        SCOPED_TRACE(kind);
        const ControlValues values{{"DFrom", 0}, {"DTo", 0}, {"cb_report", kind}};
        const QJsonObject direct = Run(Serials, values).Document;
        EXPECT_FALSE(direct["DATA"].toArray().isEmpty());
        // Twice, as the work tables of the first run stay on the worker's connection.
        for (int run = 0; run < 2; ++run)
            EXPECT_TRUE(RunReportThreaded(session, Serials, values) == direct);
    }
    EXPECT_TRUE(RunReportThreaded(session, FreeItems, {{"DTP_From", 0}}) == Run(FreeItems, {{"DTP_From", 0}}).Document);
}

// A bill's total in dollars that ends on half a cent is shown at the even cent, as in every other report.
TEST_F(SerialsGiftsRepricing, FreeItemsShowAHalfCentAtTheEvenCent)
{
    const int bill =
        SaveBill(16, company.NewSale(Samir, {{.Material = Rice, .Quantity = 1, .Price = 0.25, .Gift = 1}}));
    const ReportAnswer dollars = Run(FreeItems, {{"DTP_From", 0}, {"Frm_Currency", Dollar}});
    QList<double> totals;
    for (const QJsonValue& row : dollars.Rows()) {
        if (Number(row, "bill_id") == bill && Number(row, "Record_Type") == 0)
            totals << Number(row, "total");
    }
    EXPECT_THAT(totals, ElementsAre(0.12));
}

TEST_F(SerialsGiftsRepricing, ATransferMovesASerialWithoutBreakingItsBalance)
{
    SaveBill(13, company.NewTransfer(Main, Van, {{.Material = Phone, .Quantity = 1, .Price = 60, .Serial = "5003"}}));
    const ControlValues phone{{"F_Material", Phone.Id}};
    // Once from Main and once into Van.
    const ReportAnswer moved = Run(Serials, phone + ControlValues{{"DFrom", 0}, {"DTo", 0}, {"frm_Sn", "5003"}});
    EXPECT_THAT(moved.Texts("Storage_Name"), ElementsAre(Ne("Van"), Ne("Van"), "Van", Ne("Van")));
    EXPECT_THAT(SerialDays(phone + ControlValues{{"cb_report", 1}}), ElementsAre("5001@14", "5002@14"));
    EXPECT_THAT(SerialDays(phone + ControlValues{{"cb_report", 2}}), ElementsAre("5003@15", "5004@15"));
}

TEST_F(SerialsGiftsRepricing, SerialFiltersAreWholeNumbersAndQuotedTexts)
{
    const ControlValues kind0{{"F_Material", Phone.Id}};
    struct Case
    {
        QString From, To;
        QStringList Serials;
    };
    const QList<Case> cases{
        {"5002", "5003", {"5002", "5002", "5002", "5003", "5003"}},
        {"5004", "", {"5004", "5004"}},
        // A bound that is no whole number of at least 0 sets none.
        {"-1", "5001 or 1=1", {"5001", "5001", "5001", "5002", "5002", "5002", "5003", "5003", "5004", "5004"}},
        {" 5004 ", "abc", {"5004", "5004"}},
    };
    for (const Case& bounds : cases) {
        SCOPED_TRACE(bounds.From.toStdString() + " to " + bounds.To.toStdString());
        const ReportAnswer answer =
            Run(Serials,
                kind0 + ControlValues{{"DFrom", 0}, {"DTo", 0}, {"edt_FrmSn", bounds.From}, {"edt_ToSn", bounds.To}});
        EXPECT_EQ(answer.Texts("m_sn"), bounds.Serials);
    }
    // Texts are compared as they stand.
    for (const char* text : {"5001' or '1'='1", "5001\\", "%"}) {
        EXPECT_THAT(Run(Serials, {{"DFrom", 0}, {"DTo", 0}, {"suiNumberEdit1", text}}).Rows(), IsEmpty());
        EXPECT_THAT(Run(Serials, {{"DFrom", 0}, {"DTo", 0}, {"ENote", text}, {"cb_notestate", 0}}).Rows(), IsEmpty());
        EXPECT_THAT(Run(Serials, {{"DFrom", 0}, {"DTo", 0}, {"frm_Sn", text}}).Rows(), IsEmpty());
    }
    // The serials that came on a bill of Samir: those he bought.
    const ReportAnswer bySamir =
        Run(Serials, kind0 + ControlValues{{"DFrom", 0}, {"DTo", 0}, {"F_Supplier", Samir.Id}});
    EXPECT_THAT(bySamir.Texts("m_sn"), ElementsAre("5001", "5001", "5001", "5002", "5002", "5002"));
}

TEST_F(SerialsGiftsRepricing, SerialsKeepToTheStoresOfTheUser)
{
    LoginAs(company.AddUser({.Stores = {Van}}));
    EXPECT_THAT(Run(Serials, {{"DFrom", 0}, {"DTo", 0}}).Rows(), IsEmpty());
    EXPECT_THAT(Run(Serials, {{"DFrom", 0}, {"DTo", 0}, {"cb_report", 1}}).Rows(), IsEmpty());
}

TEST_F(SerialsGiftsRepricing, FreeItemsListEachBillAboveItsGifts)
{
    const ReportAnswer gifts = Run(FreeItems, {{"DTP_From", 0}});
    EXPECT_THAT(gifts.Numbers("bill_id"), ElementsAre(FirstSale, FirstSale, GiftSale, GiftSale, GiftSale));
    EXPECT_THAT(gifts.Numbers("Record_Type"), ElementsAre(0, 1, 0, 1, 1));
    EXPECT_THAT(gifts.Texts("Mat_NAme"), ElementsAre("", "Oil", "", "Rice", "Oil"));
    EXPECT_THAT(gifts.Numbers("Mat_Gift"), ElementsAre(2, 2, 3, 1, 2));
    EXPECT_THAT(gifts.Numbers("TotGift"), ElementsAre(20, 20, 24, 4, 20));
    EXPECT_THAT(gifts.Numbers("total"), ElementsAre(100, 0, 138, 0, 0));
    EXPECT_EQ(gifts.Total("total"), 238);
    EXPECT_EQ(gifts.Total("BillTotGift"), 44);
    // In dollars, at 2.
    const ReportAnswer dollars = Run(FreeItems, {{"DTP_From", 0}, {"Frm_Currency", Dollar}});
    EXPECT_THAT(dollars.Numbers("TotGift"), ElementsAre(10, 10, 12, 2, 10));
    EXPECT_THAT(dollars.Numbers("total"), ElementsAre(50, 0, 69, 0, 0));

    // Every line of those bills and of the others.
    const ReportAnswer all = Run(FreeItems, {{"DTP_From", 0}, {"Cb_GiftMat", 0}, {"F_MultiSelect1", Rice.Id}});
    EXPECT_THAT(all.Numbers("Mat_Gift"), ElementsAre(0, 0, 0, 0, 0, 0, 0, 0, 1, 1));
    // No document type: no bill.
    EXPECT_THAT(Run(FreeItems, {{"DTP_From", 0}, {"Frm_bill", ""}}).Rows(), IsEmpty());
    // Texts are compared as they stand.
    for (const char* text : {"x' or '1'='1", "x\\' or 1=1 -- ", "%"}) {
        SCOPED_TRACE(text);
        for (const char* control : {"EAcc_Notes", "suiNumberEdit1"})
            EXPECT_THAT(Run(FreeItems, {{"DTP_From", 0}, {control, text}}).Rows(), IsEmpty()) << control;
    }
}

TEST_F(SerialsGiftsRepricing, FreeItemsAgreeWithTheItemCard)
{
    const ReportAnswer card = Run(ItemCard, {{"F_Material", Oil.Id}, {"CB_Ut", 1}, {"Cb_GiftMat", 2}});
    QMap<double, double> onCard;
    for (const QJsonValue& row : card.Rows())
        onCard[Number(row, "Bill_id")] += std::abs(Number(row, "Gift"));
    QMap<double, double> free;
    for (const QJsonValue& row : Run(FreeItems, {{"DTP_From", 0}, {"F_MultiSelect1", Oil.Id}}).Rows())
        if (Number(row, "Record_Type") == 1)
            free[Number(row, "bill_id")] += Number(row, "Mat_Gift");
    onCard.remove(0);
    EXPECT_EQ(free, onCard);
    EXPECT_EQ(free.keys(), (QList<double>{double(FirstSale), double(GiftSale)}));
}

TEST_F(SerialsGiftsRepricing, FreeItemsShowNoPriceAboveTheUsersLevel)
{
    Db.Execute(Sql("update bill_type set per_level = 5 where BType_ID = {}", Template::SalesBill));
    LoginAs(company.AddUser({.Level = 1}));
    const ReportAnswer gifts = Run(FreeItems, {{"DTP_From", 0}});
    EXPECT_THAT(gifts.Numbers("bill_id"), ElementsAre(FirstSale, FirstSale, GiftSale, GiftSale, GiftSale));
    EXPECT_THAT(gifts.Numbers("TotGift"), Each(0));
    EXPECT_THAT(gifts.Numbers("total"), Each(0));
}

TEST_F(SerialsGiftsRepricing, FreeItemsKeepToTheStoresLevelsAndClassesOfTheUser)
{
    // Both bills give from Main.
    LoginAs(company.AddUser({.Stores = {Van}}));
    EXPECT_THAT(Run(FreeItems, {{"DTP_From", 0}}).Rows(), IsEmpty());
    // Oil's gift line of the second bill is above the user's level: its bill keeps the rice.
    Db.Execute(
        Sql("update bill_detail set per_level = 5 where Bill_ID = {} and Process_Material_ID = {}", GiftSale, Oil.Id));
    LoginAs(company.AddUser({.Level = 1}));
    const ReportAnswer gifts = Run(FreeItems, {{"DTP_From", 0}});
    EXPECT_THAT(gifts.Texts("Mat_NAme"), ElementsAre("", "Oil", "", "Rice"));
    EXPECT_EQ(gifts.Total("BillTotGift"), 24);
    // A point of sale that serves the grains alone.
    session.Options->Cur_Use_PosProperty = "1";
    session.Options->Cur_PosClasses = {Grain};
    EXPECT_THAT(Run(FreeItems, {{"DTP_From", 0}}).Texts("Mat_NAme"), ElementsAre("", "Rice"));
}

// The bills of the restaurant, kept in the tables of the point of sale.
class FreeItemsAtTables : public RestaurantLedger
{
protected:
    FreeItemsAtTables() : RestaurantLedger(false) {}

    // The bills of the header rows.
    QList<int> Bills(const ControlValues& values)
    {
        QList<int> bills;
        for (const QJsonValue& row :
             RunReport(session, FreeItems, ControlValues{{"DTP_From", 0}, {"DTP_To", 0}} + values).Rows())
            if (Number(row, "Record_Type") == 0)
                bills << int(Number(row, "bill_id"));
        return bills;
    }
};

TEST_F(FreeItemsAtTables, TheWaiterTheSectionAndTheTableKeepTheirBills)
{
    const ControlValues every{{"Cb_GiftMat", 0}};
    EXPECT_THAT(Bills({}), ElementsAre(Dinner.Id));
    EXPECT_THAT(Bills(every), IsSupersetOf({Lunch.Id, Family.Id, Dinner.Id, Takeaway.Id}));
    EXPECT_THAT(Bills(every + ControlValues{{"frm_garson", Lina}}), ElementsAre(Family.Id));
    EXPECT_THAT(Bills(every + ControlValues{{"F_Section", Hall}}),
                UnorderedElementsAre(Lunch.Id, Family.Id, Dinner.Id));
    EXPECT_THAT(Bills(every + ControlValues{{"Edt_Tbid", 12}}), ElementsAre(Dinner.Id));
}

TEST_F(SerialsGiftsRepricing, RepricingListsTheChangesOfTheDayOldestFirst)
{
    Log(
        Oil, [](UnitRecord& unit) { unit.Ut_Sell_Price = 12; }, 9);
    Log(
        Rice, [](UnitRecord& unit) { unit.Ut_HG_Price = 3; }, 10);
    Log(
        Oil, [](UnitRecord& unit) { unit.Ut_BuyPrice = 6; }, 23);

    const ReportAnswer all = Run(Repricing);
    EXPECT_THAT(all.Texts("Mat_NAme"), ElementsAre("Oil", "Rice", "Oil"));
    EXPECT_THAT(all.Numbers("mat_oldsellprice"), ElementsAre(10, 4, 12));
    EXPECT_THAT(all.Numbers("mat_sellprice"), ElementsAre(12, 4, 12));
    EXPECT_THAT(all.Numbers("mat_buyprice"), ElementsAre(5, 2, 6));
    EXPECT_THAT(all.Numbers("mat_hgprice"), ElementsAre(0, 3, 0));
    EXPECT_THAT(all.Texts("User"), Each(Ne(QString())));
    EXPECT_FALSE(all.Document.contains("totals") && !all.Document["totals"].toArray().isEmpty());

    struct Case
    {
        int Kind;
        QStringList Materials;
    };
    for (const Case& kind :
         QList<Case>{{-1, {"Oil", "Rice", "Oil"}}, {1, {"Oil"}}, {0, {"Oil"}}, {2, {"Rice"}}, {3, {}}}) {
        SCOPED_TRACE(kind.Kind);
        EXPECT_EQ(Run(Repricing, {{"Frm_PrType1", kind.Kind}}).Texts("Mat_NAme"), kind.Materials);
    }
    // Other days have none; the class of rice has its change.
    EXPECT_THAT(Run(Repricing, {{"DTP_From", Day(2024, 3, 21)}, {"DTP_To", Day(2024, 3, 21)}}).Rows(), IsEmpty());
    EXPECT_THAT(Run(Repricing, {{"F_Class", Grain}}).Texts("Mat_NAme"), ElementsAre("Rice"));
    // A change whose user is gone stays, without a name.
    Db.Execute(Sql("update mat_reprice_det set User_ID = 99999 where mat_id = {}", Rice.Id));
    EXPECT_THAT(Run(Repricing).Texts("User"), ElementsAre(Ne(QString()), QString(), Ne(QString())));
}

TEST_F(SerialsGiftsRepricing, RepricingZeroesThePricesThatTheUserMayNotSee)
{
    constexpr int BuyPrices = 435, HalfWholesalePrices = 437;
    Log(
        Oil, [](UnitRecord& unit) { unit.Ut_BuyPrice = 6; }, 9);
    LoginAs(company.AddUser({.Denied = {BuyPrices, HalfWholesalePrices}}));
    const ReportAnswer answer = Run(Repricing);
    EXPECT_THAT(answer.Numbers("mat_oldbuyprice"), ElementsAre(0));
    EXPECT_THAT(answer.Numbers("mat_buyprice"), ElementsAre(0));
    EXPECT_THAT(answer.Numbers("mat_sellprice"), ElementsAre(10));
    for (const char* column : {"mat_buyprice", "mat_oldhgprice"})
        EXPECT_FALSE(answer.Column(column)["canshow"].toBool()) << column;
    EXPECT_TRUE(answer.Column("mat_sellprice")["canshow"].toBool());
    // Nor can he ask which changes touched it.
    EXPECT_THAT(Run(Repricing, {{"Frm_PrType1", 0}}).Rows(), IsEmpty());
}

}  // namespace
