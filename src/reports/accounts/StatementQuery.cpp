#include "reports/accounts/StatementQuery.h"

#include "accounts/AccFunctions.h"
#include "catalogue/stock/StockSqlText.h"
#include "catalogue/stock/StorFunctions.h"
#include "core/sql/Flags.h"
#include "documents/queries/ReadRights.h"
#include "reports/accounts/RunningBalance.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "session/records/CustomFields.h"
#include "session/records/VoucherOrigin.h"
#include "session/writers/ClientWriters.h"

#include <limits>

namespace {

// Values of MM_BD_ID in a bill's voucher.
constexpr int PaymentLink = -52;
constexpr int PassThroughLink = -57;   // the two postings by which a cash bill passes over the client's account
constexpr int DiscountsAndExtras = 1;  // of FilterBondForSpecialBillAcss

const Sql Rows = "Client_TEMP";
const Sql RowOrder = "SortDate, SortVoucher, SortDocument, SortKind, SortLine, SortPosting";

struct Position
{
    Sql Date, Voucher, Document, Line = "0", Posting = "0";
};

NamedValues Placed(const Sql& kind, const Position& at)
{
    return {
        {"Recordtype", kind},          {"SortKind", kind},    {"SortDate", at.Date},      {"SortVoucher", at.Voucher},
        {"SortDocument", at.Document}, {"SortLine", at.Line}, {"SortPosting", at.Posting}};
}

Sql KindSql(StatementRow kind)
{
    return Sql("{}", kind);
}

class StatementBuilder
{
public:
    StatementBuilder(Tu_session& session, const StatementFilter& filter)
        : FSession(session), FOptions(*session.Options), FFilter(filter), FPostings(filter.Postings)
    {
    }

    ReportPlan Build(const ReportColumns& columns) const
    {
        ReportPlan plan;
        plan.EmptyTable(Rows, Definitions(columns));
        if (FFilter.Account != 0) {
            if (FPostings.WithOpening)
                plan.Execute(InsertOpening());
            plan.Execute(InsertPostings());
            FoldCents(plan);
            if (!FFilter.CashBillTypes.isEmpty())
                plan.Execute(InsertCashBills());
            AddBillDetails(plan);
        }
        plan.Select = Sql("select {}, {}.* from {} order by {}", RunningBalance(FPostings, "MM_Val", RowOrder), Rows,
                          Rows, RowOrder);
        return plan;
    }

private:
    Sql Definitions(const ReportColumns& columns) const
    {
        const Sql number = "decimal(50, 16)";
        QList<Sql> definitions{R"(SortDate date, SortVoucher int, SortDocument int, SortKind int, SortLine int,
                                  SortPosting int, OfBill int, IsCent int)"};
        for (const NamedValue& amount : PostingAmounts(FSession, FPostings))
            definitions << Sql("{} {}", amount.Name, number);
        for (const ReportColumn& column : columns) {
            const bool isDate = column.Type == ColumnType::Date || column.Field == u"pn_MaturityDate";
            const Sql type = isDate ? Sql("date") : column.Type == ColumnType::Amount ? number : Sql("text");
            definitions << Sql("{} {}", Identifier(column.Field), type);
        }
        return Sql::Join(definitions);
    }

    Sql Text(Tag tag) const { return QuotedSqlStr(FSession.Text(tag)); }
    Sql Rounded(const Sql& value) const
    {
        return Sql("round({}, {})", value, FSession.Functions->GetRoundPRiceExtraDigits());
    }
    Sql OfBill(const Sql& value) const
    {
        return Rounded(TDc_AccFunctions::CorrectFieldCurrency({value, "bill.Cur_Id", "bill.Cur_Equal"},
                                                              FPostings.Currency.Target(),
                                                              {.CurBullTbl = "Currency_Bulletin"}));
    }

    // In the posting's own currency.
    Sql WrittenValue() const
    {
        if (!FFilter.OnlyCollectedNotes)
            return "MM_Val";
        return Sql("if(Bn_Type = 1 and Bn_Orgin2 = {}, round(pn_value - pn_remainVal, 4), MM_Val)",
                   VoucherOrigin::PaperNote);
    }

    Sql AccountPostings() const
    {
        Sql sql = FPostings.From() + PostingText::PaperJoin();
        sql +=
            Sql(R"(join currency on currency.Cur_id = acc_moneymoves.Cur_Id
                      left join bill on Bn_Orgin2 = {} and bill.Bill_ID = Bn_OrginId
                      left join bill_type on BType_ID = bill.Bill_Type_ID
                      left join client_accs on client_accs.Client_accId = acc_moneymoves.Client_accid
                      left join acc_conformity on con_bondid = MM_Bn_Id and con_accid = MM_Acc_Id
                      {} and MM_Acc_Id = {} and not (MM_BD_ID = {} and Bn_Orgin2 = {}))",
                VoucherOrigin::Bill, FPostings.Where(FSession), FFilter.Account, PassThroughLink, VoucherOrigin::Bill);
        sql += SqlIf(FOptions.UseSameAccForClients, Sql("and client_accs.Client_Id = {}", FFilter.Client));
        sql += SqlIf(FFilter.SubAccount.has_value(), Sql("and acc_moneymoves.Client_accid = {}", FFilter.SubAccount));
        // Where the rows in other currencies are not read, their bills' cents go with them.
        sql += SqlIf(FPostings.DropsOtherCurrencies(), Sql("and not {}", IsBillCent()));
        sql += SqlIf(FFilter.OnlyCollectedNotes, Sql("and {} <> 0", WrittenValue()));
        sql += FFilter.CostCentre.Where("ifnull(bill.cc_id, MM_CC)");
        return sql + FFilter.Delegate.Where("coalesce(pn_delid, bill.Del_id, mm_delid)");
    }

    Sql InsertOpening() const
    {
        const NamedValues columns = Placed(KindSql(StatementRow::Opening), {"null", "0", "0"}) +
                                    NamedValues{{"Bn_OriginName", Text(1689_tag)}} +
                                    Summed(PostingAmounts(FSession, FPostings));
        return InsertRows(Rows, columns, AccountPostings() + "and" + FPostings.IsOpening() + "having count(*) > 0");
    }

    // The cents of a bill's voucher in another currency go into its row of the bill, which then shows what the
    // voucher charges the client at the cent. In another currency they are not read at all.
    void FoldCents(ReportPlan& plan) const
    {
        if (FPostings.Currency.Id == BasicCurrencyId)
            FoldBillCents(plan, FSession,
                          {.Table = Rows,
                           .Group = {"SortVoucher"},
                           .Posting = "SortPosting",
                           .TakerOrder = Sql("SortKind <> {}, SortPosting", StatementRow::Bill)});
    }

    // What postings and cash bills have in common.
    NamedValues Movement(const Sql& kind, const Position& at, const Sql& number, const Sql& value) const
    {
        const auto ofQuantity = [](const Sql& figure) { return Sql("if(m_amount > 0, {}, null)", figure); };
        NamedValues columns = Placed(kind, at);
        columns +=
            NamedValues{{"OfBill", "bill.Bill_ID"},
                        {"MM_Id", at.Posting},
                        {"MM_Bn_Id", at.Voucher},
                        {"MM_Acc_Id", Sql("{}", FFilter.Account)},
                        {"Bn_OriginId", at.Document},
                        {"mm_Date", at.Date},
                        {"Bn_Origin_Tid", number},
                        {"Orgintid", number},
                        {"Cur_Code", "currency.Cur_Code"},
                        {"bn_isposted", "ifnull(bn_isposted, 'Y')"},
                        {"Client_acc_Type", Sql("ifnull({}, '')", ClientAccountKindShown(FSession, "Client_acc_Type"))},
                        {"contra", PostingText::CounterAccount(FSession)},
                        {"mm_audit", PostingText::AuditState(FSession)},
                        {"con_id", "ifnull(con_id, '')"},
                        {"Amount", ofQuantity("m_amount")},
                        {"ItemPrice", ofQuantity(Sql("abs({}) / m_amount", value))},
                        {"total", ofQuantity(Sql("abs({})", value))}};
        if (FOptions.EnableVat)
            columns.append({"RowVat", Sql("ifnull({}, 0)", OfBill("bill.bill_vatval"))});

        TCustomField own(FSession);
        own.GetCustomFieldForCard(CustomCard::Bill);
        for (const CustomFielsRec& field : own.FieldsArr)
            columns.append({Sql("{}", Identifier(field.FieldQueryNAme)),
                            Sql("if({} in ({}, {}), ifnull({}, ''), null)", kind, StatementRow::Bill,
                                StatementRow::CashBill, Identifier("bill", field.FieldNAme))});
        return columns;
    }

    Sql InsertPostings() const
    {
        const bool merge = FFilter.MergeNoteSeries;
        const Sql inSeries = "pn_mseries > 0";
        const Sql isPayment("(Bn_Orgin2 = {} and MM_Val * BType_IO > 0)", VoucherOrigin::Bill);
        const Sql kind("case when {} then {} when Bn_Orgin2 = {} then {} else {} end", isPayment,
                       StatementRow::BillPayment, VoucherOrigin::Bill, StatementRow::Bill, StatementRow::Voucher);
        const Sql note = TDc_Functions::GetBondNoteSQl(false);
        const Sql number =
            PostingText::DocumentNumber(merge ? Sql("if({}, pn_mseries, pn_tid)", inSeries) : Sql("pn_tid"));
        const NamedValues amounts =
            PostingAmounts(FSession, FPostings) + NamedValues{{"MM_CurVal", Sql("abs({})", WrittenValue())}};

        NamedValues columns = Movement(kind, {"acc_moneymoves.mm_Date", "MM_Bn_Id", "Bn_OrginId", "0", "MM_Id"},
                                       Sql("ifnull({}, '')", number), FPostings.Value(FSession));
        columns += (merge ? Summed(amounts) : amounts) + Rates(FPostings);
        columns << NamedValue{"IsCent", IsBillCent()};
        columns += NamedValues{
            {"R_ID", PostingText::Reference()},
            {"Bn_OriginName", FSession.Functions->GetBnOrginName({.AddPN = true})},
            {"description", Sql("if({}, {}, '')", isPayment, Text(2147_tag))},
            {"note", merge ? Sql("if({}, concat(min(pn_tid), '~', max(pn_tid)), {})", inSeries, note) : note},
            {"cc", PostingText::CostCentre(FSession)},
            {"pn_MaturityDate", R"(ifnull(paper_note.pn_MaturityDate,
                                                  (select min(pc_MaturityDate) from payment_conditions
                                                   where pc_Orgin = 2 and pc_Orginid = bill.Bill_ID)))"}};
        return InsertRows(Rows, columns,
                          AccountPostings() + "and not" + FPostings.IsOpening() +
                              SqlIf(merge, Sql("group by if({}, 0, MM_Id), pn_type, pn_mseries", inSeries)));
    }

    // Each with the first posting of its cash side. Shown on both sides, a bill comes twice: with Isbill 1 and -1.
    Sql CashBills() const
    {
        Sql sql(R"(from bill
                   join bill_type on BType_ID = bill.Bill_Type_ID
                   join currency on currency.Cur_id = bill.Cur_Id
                   join (select 1 as Isbill {}) sides
                   {}
                   left join acc_bonds on Bn_Id = Bill_Bonds_ID
                   left join acc_moneymoves on MM_Id = (
                       select min(cash.MM_Id) from acc_moneymoves cash
                       where cash.MM_Bn_Id = Bill_Bonds_ID
                         and if(payment_val = 0,
                                cash.MM_Acc_Id = if(BType_IO = 1, BType_Daen_Acc, Bill_Madeen_Acc),
                                cash.MM_BD_ID = {} and if(BType_IO = 1, cash.MM_Val < 0, cash.MM_Val > 0)))
                   left join client_accs on client_accs.Client_accId = bill.Client_AccId
                   left join acc_conformity on con_id = (select min(marked.con_id) from acc_conformity marked
                                                         where marked.con_bondid = MM_Bn_Id)
                   {} and bill.Client_ID = {} and BType_Has_Bond = 1 and bill.Pay_Type = 'Y' and BType_ID in {}
                   and {} not in (Bill_Madeen_Acc, Bill_Dean_Acc))",
                SqlIf(FOptions.ShowMadeanDaenInCashBill, "union all select -1"), FPostings.RateJoins("Movement_Date"),
                PaymentLink, WhereVisible(FSession, {RowsOf::Bills}), FFilter.Client, FFilter.CashBillTypes,
                FFilter.Account);
        sql += FPostings.Dates.Where("Movement_Date") + FPostings.Branch.Where("bill_brid");
        sql += FPostings.Note.Where({"bill.Notes"});
        sql += SqlIf(FPostings.AuditState != PostingSource::AnyAuditState,
                     Sql("and acc_moneymoves.mm_audit = {}", FPostings.AuditState));
        sql += SqlIf(FPostings.AfterBondId != 0, Sql("and Bill_Bonds_ID > {}", FPostings.AfterBondId));
        sql += SqlIf(FPostings.DropsOtherCurrencies(), Sql("and bill.Cur_Id = {}", FPostings.Currency.Id));
        sql += SqlIf(FFilter.SubAccount.has_value(), Sql("and bill.Client_AccId = {}", FFilter.SubAccount));
        return sql + FFilter.CostCentre.Where("bill.cc_id") + FFilter.Delegate.Where("bill.Del_id");
    }

    Sql InsertCashBills() const
    {
        const int decimals = FSession.Functions->GetRoundPriceDigits();
        const Sql total = FSession.StorFunctions->CorrectBilltotalPrivilage({.decInsurVal = true});
        // On one side alone it would change a balance that it has no part in.
        const Sql counted = FOptions.ShowMadeanDaenInCashBill ? Sql("({}) * Isbill", total) : Sql("0");

        NamedValues columns =
            Movement(Sql("if(Isbill = 1, {}, {})", StatementRow::CashBill, StatementRow::BillPayment),
                     {"Movement_Date", "ifnull(MM_Bn_Id, 0)", "bill.Bill_ID", "0", "ifnull(MM_Id, 0)"}, "bill.bill_tid",
                     OfBill(total));
        columns += Amounts(FPostings, {counted, "bill.Cur_Id", "bill.Cur_Equal"}, decimals);
        columns += Rates(FPostings, "bill.Cur_Equal");
        columns +=
            NamedValues{{"MM_CurVal", TDc_Functions::RoundValSql(total, decimals)},
                        {"R_ID", "bill.R_ID"},
                        {"Bn_OriginName", FSession.NameColumn("BType_Name", "BType_EName")},
                        {"description", Sql("case when Isbill = -1 then {} when MM_Id is null then {} else {} end",
                                            Text(2147_tag), Text(2989_tag), Text(3026_tag))},
                        {"note", "bill.Notes"},
                        {"cc", PostingText::CostCentre(FSession, "bill.cc_id")}};
        return InsertRows(Rows, columns, CashBills());
    }

    void AddBillDetails(ReportPlan& plan) const
    {
        if (!FFilter.WithLines && !FFilter.WithDiscounts)
            return;
        plan.Table("Bill_TEMP", Sql(R"(select OfBill, min(SortDate) as ListedDate, max(SortVoucher) as ListedVoucher,
                                 min(SortPosting) as ListedPosting, max(con_id) as ListedConformity
                          from {} where OfBill is not null group by OfBill)",
                                    Rows));
        if (FFilter.WithLines)
            plan.Execute(InsertLines());
        if (FFilter.WithDiscounts)
            plan.Execute(InsertDiscounts());
        if (FFilter.WithLines)
            plan.Execute(InsertVat());
        if (FFilter.WithLines && FFilter.WithDiscounts)
            AddRounding(plan);
    }

    NamedValues UnderBill(StatementRow kind, const Sql& line) const
    {
        return Placed(KindSql(kind), {"ListedDate", "ListedVoucher", "OfBill", line}) +
               NamedValues{{"MM_Acc_Id", Sql("{}", FFilter.Account)},
                           {"Bn_OriginId", "OfBill"},
                           {"con_id", "nullif(ListedConformity, '')"}};
    }

    static Sql ListedBills()
    {
        return "from Bill_TEMP join bill on bill.Bill_ID = OfBill join bill_type on BType_ID = bill.Bill_Type_ID";
    }

    NamedValues LineAttributes() const
    {
        NamedValues columns;
        if (FOptions.ISThereMeasurementUnit) {
            for (const Sql& measure : QList<Sql>{"m_length", "m_width", "m_height", "m_count"})
                columns.append({measure, Sql("cast(bill_detail.{} as double)", measure)});
        }
        if (FOptions.EnabelMultiItemSpecification) {
            for (const Sql& name : QList<Sql>{"color", "size", "Source", "Percent"})
                columns.append({Sql("M{}", name),
                                Sql("ifnull({}, '')",
                                    FSession.NameColumn(Sql("mat{}.msd_name", name), Sql("mat{}.msd_ename", name)))});
        }
        const bool onLines = FSession.StorFunctions->CheckMatSection();
        for (int section = StatementSections(FSession).size(); section > 0; --section)
            columns.append(
                {Sql("Mat_Col{}", section), onLines ? SectionValueSql(section, "bill_detail.mat_col") : Sql("''")});
        return columns;
    }

    Sql InsertLines() const
    {
        const auto summed = [&](const Sql& value) { return FFilter.MergeLines ? Sql("sum({})", value) : value; };
        const Sql price = FSession.user->CorrectPricePrivilage();
        const Sql quantity = "bill_detail.Amount / units.Ut_Equal";
        // A discount would give away a price that the user may not see.
        const auto ofPrice = [&](const Sql& value) { return summed(OfBill(Sql("if({} = 0, 0, {})", price, value))); };
        const Sql total = summed(OfBill(Sql("({}) * {}", price, quantity)));
        const Sql extra = ofPrice("bill_detail.MatAdd");

        NamedValues columns = UnderBill(StatementRow::BillLine, "bill_detail.Bill_detail_id") + LineAttributes();
        columns += NamedValues{{"MM_Id", "ListedPosting"},
                               {"process_material_id", "bill_detail.process_material_id"},
                               {"Mat_Code", "Material_Code"},
                               {"description", FSession.NameColumn("Material_aname", "Material_ename")},
                               {"Mat_Unit", "ifnull(CalcUt_Name, units.ut_name)"},
                               {"m_sn", "ifnull(bill_detail.m_sn, '')"},
                               {"note", "bill_detail.Acc_Notes"},
                               {"cc", PostingText::CostCentre(FSession, "bd_ccid")},
                               {"Amount", summed(quantity)},
                               {"gift", summed("bill_detail.Mat_Gift / units.Ut_Equal")},
                               {"ItemPrice", OfBill(price)},
                               {"total", total},
                               {"discount", "bd_dicountper"},
                               {"discount2", ofPrice("bill_detail.MatDiscount")},
                               {"extra", extra},
                               {"extra2", Sql("ifnull(round({} * 100 / {}, 2), 0)", extra, total)}};
        if (FOptions.EnableVat)
            columns += NamedValues{{"bd_vatper", "bd_vatper"}, {"RowVat", ofPrice(LineVat())}};

        Sql lines = ListedBills() + FPostings.RateJoins("Movement_Date");
        lines += R"(join bill_detail on bill_detail.Bill_ID = bill.Bill_ID and bill_detail.process_id = 0
                    join material on material.Material_id = bill_detail.process_material_id
                    join units on units.Ut_Id = bill_detail.unit_id
                    left join calcut on calcut.CalcUt_id = bill_detail.CalcUt_id)";
        lines += AddSpecDefJoinsSql(FSession, {"bd_colorid", "bd_sizeid", "bd_Sourceid", "bd_percentid"});
        lines += WhereVisible(FSession, {RowsOf::Bills, RowsOf::BillLines, RowsOf::Materials});
        lines += FPostings.Dates.Where("Movement_Date");
        lines += SqlIf(FFilter.MergeLines, R"(group by OfBill, bill_detail.process_material_id, bill_detail.unit_id,
                                                       bill_detail.Price, bill_detail.Acc_Notes, bill_detail.CalcUt_id,
                                                       bill_detail.Expire_Date)");
        return InsertRows(Rows, columns, lines);
    }

    // The VAT that the bill's lines carry, as the bill booked it in its own currency.
    static Sql LineVat() { return "bill_detail.bd_curvat"; }

    // A discount is negative and an extra positive, on a sale and on a purchase alike. Unless each account has its
    // row, a bill's discounts are one row and its additions another.
    Sql InsertDiscounts() const
    {
        const Sql value("{} * BType_IO", FPostings.Value(FSession));
        const auto netName = [&](Tag side) { return QString(FSession.Text(2781_tag) + u' ' + FSession.Text(side)); };
        NamedValues columns =
            UnderBill(StatementRow::BillDiscount, FFilter.DiscountsByAccount ? Sql("MM_Id") : Sql("min(MM_Id)"));
        columns << NamedValue{"note", FFilter.DiscountsByAccount ? Sql("MM_Note") : Sql("min(MM_Note)")};
        if (FFilter.DiscountsByAccount)
            columns += NamedValues{{"total", value}, {"description", FSession.NameColumn("Acc_Name", "Acc_ename")}};
        else
            columns +=
                NamedValues{{"total", Sql("sum({})", value)},
                            {"description", Sql("if(sum({}) < 0, {}, {})", value, netName(124_tag), netName(375_tag))}};

        Sql postings = ListedBills();
        postings += R"(join acc_bonds on Bn_Id = ListedVoucher
                       join acc_moneymoves on MM_Bn_Id = Bn_Id and mm_racc_autoset = 'Y'
                       join acc_account on acc_account.Acc_Id = MM_Acc_Id)";
        postings += FPostings.RateJoins("acc_moneymoves.mm_Date");
        postings += WhereVisible(FSession, {RowsOf::Bills, RowsOf::Postings});
        postings += TDc_AccFunctions::FilterBondForSpecialBillAcss(DiscountsAndExtras);
        postings += FPostings.Dates.Where("acc_moneymoves.mm_Date");
        postings +=
            SqlIf(!FFilter.DiscountsByAccount, Sql("group by OfBill, {} < 0 having sum({}) <> 0", value, value));
        return InsertRows(Rows, columns, postings);
    }

    // The VAT of a bill whose prices leave it out, the lines' and its addition's, after its discounts and additions;
    // the prices of the other bills hold it already.
    Sql InsertVat() const
    {
        NamedValues columns = UnderBill(StatementRow::BillDiscount, Sql("{}", std::numeric_limits<int>::max()));
        columns += NamedValues{{"total", OfBill("bill.Bill_VAtVal")}, {"description", Text(578_tag)}};
        Sql bills = ListedBills() + FPostings.RateJoins("Movement_Date");
        bills += WhereVisible(FSession, {RowsOf::Bills}) +
                 Sql("and bill.Bill_VAtVal <> 0 and not {}", FlagIsSet("bill_type.btype_usettc"));
        return InsertRows(Rows, columns, bills);
    }

    // What a bill's rounding of its figures leaves between the rows under it, as they show them, and what it charged
    // beside its insurance. Only under a bill whose every line and price the user sees: the rest would tell the others.
    void AddRounding(ReportPlan& plan) const
    {
        const Sql price = FSession.user->CorrectPricePrivilage();
        Sql seen = Sql(R"(select bill.Bill_ID as seen_bill, count(*) as seen_lines,
                                 sum({} = 0 and bill_detail.Price <> 0) as hidden_prices)",
                       price) +
                   ListedBills();
        seen += R"(join bill_detail on bill_detail.Bill_ID = bill.Bill_ID and bill_detail.process_id = 0
                   join material on material.Material_id = bill_detail.process_material_id)";
        seen += WhereVisible(FSession, {RowsOf::Bills, RowsOf::BillLines, RowsOf::Materials}) + "group by bill.Bill_ID";
        plan.Table("Bill_Seen", seen, "primary key (seen_bill)");
        const int digits = FSession.Functions->GetRoundPriceDigits();
        const auto shown = [&](const char* column) {
            return TDc_Functions::RoundValSql(Sql("ifnull({}, 0)", Identifier(column)), digits);
        };
        plan.Table("Bill_Rows",
                   Sql(R"(select SortDocument as listed_bill, sum({} - {} + {}) as listed_value from {}
                          where SortKind in ({}, {}) group by SortDocument)",
                       shown("total"), shown("discount2"), shown("extra"), Rows, KindSql(StatementRow::BillLine),
                       KindSql(StatementRow::BillDiscount)),
                   "primary key (listed_bill)");
        const Sql rest = Sql("{} - ifnull(listed_value, 0)",
                             TDc_Functions::RoundValSql(OfBill("bill.total - bill.bill_insval"), digits));
        NamedValues columns = UnderBill(StatementRow::BillDiscount, Sql("{}", std::numeric_limits<int>::max() - 1));
        columns += NamedValues{{"total", rest}, {"description", Text(7210_tag)}};
        Sql bills = ListedBills() + FPostings.RateJoins("Movement_Date");
        bills += R"(left join Bill_Rows on Bill_Rows.listed_bill = OfBill
                    join Bill_Seen on Bill_Seen.seen_bill = OfBill and Bill_Seen.hidden_prices = 0
                                  and Bill_Seen.seen_lines = (select count(*) from bill_detail whole
                                                              where whole.Bill_ID = OfBill and whole.process_id = 0))";
        bills += WhereVisible(FSession, {RowsOf::Bills}) + Sql("and {} <> 0", rest);
        plan.Execute(InsertRows(Rows, columns, bills));
    }

    Tu_session& FSession;
    const TBC_Options& FOptions;
    const StatementFilter& FFilter;
    const PostingSource& FPostings;
};

}  // namespace

QStringList StatementSections(const Tu_session& session)
{
    QStringList names;
    for (const Row& section : session.StorFunctions->GetMatSection())
        names << section["Sec_Name"].AsString();
    return names;
}

ReportPlan GetCustomerStatmentReport(Tu_session& session, const StatementFilter& filter, const ReportColumns& columns)
{
    return StatementBuilder(session, filter).Build(columns);
}
