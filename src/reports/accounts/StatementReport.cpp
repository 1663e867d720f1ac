#include "reports/accounts/StatementReport.h"

#include "accounts/AccFunctions.h"
#include "core/QorvanConnection.h"
#include "documents/queries/ReadRights.h"
#include "reports/ReportUnit.h"
#include "reports/accounts/RunningBalance.h"
#include "reports/accounts/StatementQuery.h"
#include "reports/controls/CustomFieldControls.h"
#include "reports/controls/Filters.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

namespace {

constexpr PeriodControls Dates{.From = "DFrom", .To = "DTo", .Group = nullptr};
constexpr auto Client = Lookups::Client.Named("Frame_Acc_Client").AtLevel(5);
constexpr auto Delegate = Lookups::Delegate.Named("frm_del");
constexpr const char* DatesGroup = "GroupBox1";
constexpr CurrencyControl Currency;
constexpr BranchControl Branch{.Level = 1};
constexpr NoteControls Notes;

enum ShowOption
{
    AllCurrencies = 1,
    OnlyOwnCurrency,
    DiscountsByAccount,
    CashBills,
    OnlyCollectedNotes,
    OpeningBalance,
    BillLines,
    AllSubAccounts,
    MergeLines,
    MergeNoteSeries,
    BillDiscounts,
};

bool Shows(const ReportValues& values, ShowOption option)
{
    return values.IsChecked("cb_show_options", option);
}

TControlItems ShowOptions(const ReportForm& form)
{
    const auto detailsOf = [&](Tag what) {
        return QString(form.Session.Text(138_tag) + " - " + form.Session.Text(what));
    };
    return form.Items({{144_tag, AllCurrencies},
                       {145_tag, OnlyOwnCurrency},
                       {152_tag, CashBills},
                       {150_tag, OnlyCollectedNotes},
                       {137_tag, OpeningBalance},
                       {detailsOf(502_tag), BillLines},
                       {detailsOf(372_tag), BillDiscounts},
                       {146_tag, DiscountsByAccount},
                       {139_tag, AllSubAccounts},
                       {140_tag, MergeLines},
                       {8572_tag, MergeNoteSeries}},
                      {CashBills, OpeningBalance, BillLines, BillDiscounts, AllSubAccounts});
}

void Form(ReportForm& form)
{
    form.Page("TabSheet1", 133_tag);
    form.OpenGroup(DatesGroup, GroupLayout::Box, 24_tag);
    Dates.Add(form);
    form.List("cb_dealingtype", 3008_tag, form.Items({{23_tag, 0}, {1421_tag, 1}, {3291_tag, 2}}, {0}));
    form.CloseGroup();
    Client.Add(form);
    Lookups::ClientGroup.Named("Frm_CustGrp").Captioned(136_tag).Add(form);
    Currency.Add(form);
    Lookups::CostCentre.Add(form);
    Delegate.Add(form);
    Branch.Add(form);
    AfterBond.Add(form);

    AddOriginsPage(form, "TabSheet2");

    form.Page("tab_advanced", 143_tag);
    form.CheckList("cb_show_options", 5550_tag, ShowOptions(form));
    AddPostedStateList(form, "cb_status_statment");
    AddAuditStateList(form, "cb_audit_statment");
    form.Integer("edt_BnSerial", 151_tag);
    Notes.Add(form);
    AddRateTypeList(form);
}

TCurArray OtherCurrencies(const ReportValues& values)
{
    return Shows(values, AllCurrencies) ? LoadNonBasicCurrencies(values.Session) : TCurArray();
}

ReportColumns LineColumns(const Tu_session& session)
{
    const TBC_Options& options = *session.Options;
    ReportColumns columns;
    int position = 0;
    for (const QString& section : StatementSections(session))
        columns << TextColumn("Mat_Col" + QString::number(++position), section).Hidden();
    columns << TextColumn("m_sn", 248_tag);
    for (const ReportColumn& column : {TextColumn("Mcolor", 556_tag), TextColumn("Msize", 557_tag),
                                       TextColumn("MSource", 253_tag), TextColumn("MPercent", 558_tag)})
        columns << column.Hidden().ShowIf(options.EnabelMultiItemSpecification);
    for (const ReportColumn& column : {TextColumn("m_length", 506_tag), TextColumn("m_width", 508_tag),
                                       TextColumn("m_height", 3011_tag), TextColumn("m_count", 278_tag)})
        columns << column.Hidden().ShowIf(options.ISThereMeasurementUnit);
    return columns + ReportColumns{AmountColumn("Amount", 128_tag),
                                   TextColumn("Mat_Unit", 501_tag),
                                   AmountColumn("ItemPrice", 2782_tag),
                                   AmountColumn("total", 123_tag),
                                   AmountColumn("discount", QString(session.Text(613_tag) + " %")).Hidden(),
                                   AmountColumn("discount2", 613_tag).Hidden(),
                                   AmountColumn("extra", 5640_tag).Hidden(),
                                   AmountColumn("extra2", QString(session.Text(5640_tag) + " %")).Hidden(),
                                   AmountColumn("gift", 3010_tag).Hidden(),
                                   AmountColumn("bd_vatper", 2465_tag).Hidden().ShowIf(options.EnableVat),
                                   AmountColumn("RowVat", 578_tag).Hidden().ShowIf(options.EnableVat)};
}

ReportColumns Columns(const ReportValues& values)
{
    Tu_session& session = values.Session;
    ReportColumns columns{TextColumn("rowstyle", "rowstyle").ShowIf(false).NoFilter()};
    for (const char* key : {"MM_Acc_Id", "process_material_id", "MM_Bn_Id", "bn_isposted", "Bn_OriginId", "Orgintid",
                            "MM_Id", "Recordtype", "con_id"})
        columns << KeyColumn(key);
    columns += {TextColumn("Client_acc_Type", 3008_tag),         TextColumn("Bn_Origin_Tid", 151_tag),
                TextColumn("Bn_OriginName", 251_tag).AtLevel(5), TextColumn("R_ID", 107_tag),
                DateColumn("mm_Date", 24_tag).AtLevel(30),       TextColumn("Cur_Code", 135_tag).Hidden(),
                AmountColumn("MM_CurVal", 529_tag).Hidden(),     AmountColumn("madean", 79_tag).AtLevel(5),
                AmountColumn("daen", 81_tag).AtLevel(5),         AmountColumn("bal", 82_tag).AtLevel(5),
                TextColumn("Mat_Code", 243_tag).Hidden(),        TextColumn("description", 70_tag).AtLevel(5)};
    columns += CustomFieldColumns(session, CustomCard::Bill) + LineColumns(session);
    columns += {TextColumn("note", 105_tag).AtLevel(30), TextColumn("contra", 1304_tag).Hidden(),
                TextColumn("cc", 43_tag).Hidden().CheckedList(), TextColumn("pn_MaturityDate", 7547_tag).Hidden(),
                TextColumn("mm_audit", 2835_tag).Hidden()};
    return columns + OtherCurrencyColumns(session, OtherCurrencies(values));
}

// 0 when there is no such client, or the user may not see him.
int AccountOf(const Tu_session& session, int client)
{
    return session.Connection->RunSelect(
        Sql(R"(select Client_Acc_ID from client join client_accs using (Client_ID) {} and Client_ID = {} limit 1)",
            WhereVisible(session, {RowsOf::Clients}), client),
        0);
}

StatementFilter Read(const ReportValues& values)
{
    PostingSource postings = ReadPostingSource(values, Dates);
    postings.OtherCurrencies = OtherCurrencies(values);
    postings.OnlyOwnCurrency = Shows(values, OnlyOwnCurrency);
    postings.WithOpening = Shows(values, OpeningBalance);
    postings.State = PostedState(values.Integer("cb_status_statment"));
    postings.AuditState = values.Integer("cb_audit_statment", PostingSource::AnyAuditState);

    const int client = Client.Read(values).Id();
    return {.Postings = postings,
            .Client = client,
            .Account = AccountOf(values.Session, client),
            .SubAccount = Shows(values, AllSubAccounts) ? std::nullopt : std::optional(values.Extra(Client.Name)),
            .CostCentre = Lookups::CostCentre.Read(values),
            .Delegate = Delegate.Read(values),
            .CashBillTypes = Shows(values, CashBills) ? BillTypesControl.Read(values) : IdList(),
            .OnlyCollectedNotes = Shows(values, OnlyCollectedNotes),
            .MergeNoteSeries = Shows(values, MergeNoteSeries),
            .WithLines = Shows(values, BillLines),
            .MergeLines = Shows(values, MergeLines),
            .WithDiscounts = Shows(values, BillDiscounts),
            .DiscountsByAccount = Shows(values, DiscountsByAccount)};
}

Extended OpenNotes(const Tu_session& session, const StatementFilter& filter)
{
    if (filter.Account == 0)
        return 0;
    const TBc_AccFunctions& accounts = *session.AccFunctions;
    const int currency = filter.Postings.Currency.Id;
    return accounts.GetAccRemainPaperNote({.AcciD = filter.Account,
                                           .ClientId = filter.Client,
                                           .CurId = currency,
                                           .BrId = filter.Postings.Branch.Id(),
                                           .CurEqual = accounts.GetCurrencyEqual(currency),
                                           .Conditions = RightsConditions(session, {RowsOf::PaperNotes})});
}

QString StyleOf(const Row& row)
{
    if (!row["con_id"].AsString().isEmpty())
        return "color:red;font-style:bold";
    switch (StatementRow(row["SortKind"].AsInteger())) {
    case StatementRow::Opening:
    case StatementRow::CashBill:
        return "color:red";
    case StatementRow::Bill:
        return "color:black;font-style:bold";
    case StatementRow::BillPayment:
        return "color:blue";
    case StatementRow::BillLine:
        return "color:green";
    default:
        return "color:black";
    }
}

// A line's quantities keep their own decimals; every other figure is money and rounds as a cell of money does.
bool IsQuantity(const ReportColumn& column)
{
    return column.Field == u"Amount" || column.Field == u"gift";
}

void WriteRows(ReportResult& result, const TQuery& rows)
{
    QList<int> fields;
    for (const ReportColumn& column : result.Columns)
        fields << rows.FieldIndex(column.Field);

    for (const Row& row : rows) {
        QJsonObject& written = result.AddData();
        for (int i = 0; i < fields.size(); ++i) {
            const ReportColumn& column = result.Columns[i];
            const DbValue value = row[fields[i]];
            if (value.IsNull())
                continue;
            if (rows.Fields[fields[i]].Kind == FieldKind::Date)
                written[column.Field] = result.Session.Functions->Date2Str(value.AsDateTime());
            else if (column.Type == ColumnType::Amount)
                written[column.Field] = IsQuantity(column) ? double(value.AsFloat()) : result.Cell(value.AsFloat());
            else
                written[column.Field] = value.AsString();
        }
        written["rowstyle"] = StyleOf(row);
    }
}

void WriteTotals(ReportResult& result, const TQuery& rows, Extended openNotes)
{
    Extended debit = 0, credit = 0;
    for (const Row& row : rows) {
        const Extended value = row["MM_Val"].AsFloat();
        (value > 0 ? debit : credit) += std::abs(value);
    }
    const Extended balance = debit - credit;
    if (debit != 0 || credit != 0)
        result.AddData() = {{"description", result.Session.Text(1130_tag)},
                            {"Recordtype", QString::number(int(StatementRow::Totals))},
                            {"madean", result.Cell(debit)},
                            {"daen", result.Cell(credit)},
                            {"bal", result.Cell(balance)}};

    result.AddTotal("total", 82_tag, balance);
    result.AddTotal("daen", 81_tag, credit);
    result.AddTotal("maden", 79_tag, debit);
    // Its caption says that the final balance takes the notes off, so that the tiles read as a sum.
    result.AddTotal("UNcollectedPn", 9437_tag, openNotes);
    result.AddTotal("finalbalance", 155_tag, balance - openNotes);
}

ReportPlan Plan(const ReportValues& values)
{
    const StatementFilter filter = Read(values);
    ReportPlan plan = GetCustomerStatmentReport(values.Session, filter, Columns(values));
    plan.Fill = [openNotes = OpenNotes(values.Session, filter)](ReportResult& result, const ReportRows& rows) {
        WriteRows(result, rows.Main);
        WriteTotals(result, rows.Main, openNotes);
    };
    return plan;
}

}  // namespace

ReportUnit CustomerStatmentReport()
{
    return {.Id = 63,
            .Name = 7_tag,
            .Form = Form,
            .Columns = Columns,
            .Plan = Plan,
            .CallingThreadOnly = true,
            .HaveQryAllData = false,
            .ScreenControls =
                Dates.Names() + QStringList{DatesGroup, Client.Name, Currency.Name, Lookups::CostCentre.Name,
                                            Branch.Name, AfterBond.Name, RateTypeGroup, Notes.Group}};
}
