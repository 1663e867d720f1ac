#include "reports/references/RefReport.h"

#include "catalogue/stock/StorFunctions.h"
#include "documents/queries/ReferenceQuery.h"
#include "documents/queries/ReferenceSql.h"
#include "reports/ReportUnit.h"
#include "reports/controls/CustomFieldControls.h"
#include "reports/controls/Filters.h"
#include "reports/controls/Lists.h"
#include "reports/controls/Lookups.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"

namespace {

// The origin bills and the follow-up bills have like pages, whose controls differ by a prefix.
struct Side
{
    void Page(ReportForm& form, const char* name, Tag caption) const
    {
        form.Json.AddCategorie(name, form.Session.Text(caption), GroupId, form.Session.Text(GroupName));
    }

    int GroupId;
    Tag GroupName;
    PeriodControls Dates;
    DocumentTypesControl Types;
    BranchControl Branch;
    const char* CustomPage;
    TextControl Ref;
    IntegerControl BillNo;
    LookupControl Client;
    TextControl Notes;
    RangeControls Totals;
    ChoiceControl PayType;
    CheckControl NoVoucher;
    CheckControl NoStoreEffect;
    LookupControl User;
    LookupControl Account;
};

constexpr LookupControl ClientFrame{"frm_client", 134_tag, SearchTag::ClientsAdvanced, Reach::Itself, 1};
constexpr LookupControl UserFrame{"frm_users", 60_tag, SearchTag::BranchUsers};
constexpr LookupControl AccountFrame{"frm_acc", 1338_tag, SearchTag::PostingAccounts};
constexpr RangeControls TotalRange{"group2", "edt_frmVal", "edt_toval", 179_tag, 180_tag, 1};

constexpr Side Origins{1,
                       2607_tag,
                       {"DatetimeFrom", "DateTimeTo", PeriodStart::Month, nullptr, "frm_period", 2},
                       {"Frm_Bill", DocumentTypes::Bills, 41_tag, 1},
                       {"frm_bransh"},
                       "TabCustomFields",
                       {"edt_rid", 107_tag},
                       {"edt_billtid", 176_tag, 0, 0, 1},
                       ClientFrame,
                       {"edt_note", 2539_tag},
                       TotalRange,
                       {"Cb_BillPayType", 178_tag},
                       {"CHNo_Bond", 183_tag},
                       {"Ch_unpostedBills", 182_tag},
                       UserFrame,
                       AccountFrame};
constexpr Side FollowUps{2,
                         2609_tag,
                         {"subDatetimeFrom", "subDateTimeTo", PeriodStart::Books, nullptr, "subfrm_period", 2},
                         {"subFrm_bill", DocumentTypes::Bills, 41_tag, 1},
                         {"subfrm_bransh"},
                         "RzTabSheet5",
                         {"subedt_rid", 107_tag},
                         {"subedt_billtid", 176_tag, 0, 0, 1},
                         ClientFrame.Named("subfrm_client"),
                         {"subedt_note", 2539_tag},
                         TotalRange.Named("group2", "subedt_frmVal", "subedt_toval"),
                         {"subCb_BillPayType", 178_tag},
                         {"subCHNo_Bond", 183_tag},
                         {"subCh_unpostedBills", 182_tag},
                         UserFrame.Named("subfrm_users"),
                         AccountFrame.Named("subfrm_acc")};

void AddBillControls(ReportForm& form, const Side& side)
{
    form.OpenGroup("group1", GroupLayout::TwoEdits);
    side.Ref.Add(form);
    side.BillNo.Add(form);
    form.CloseGroup();
    side.Client.Add(form);
    PeriodControls dates = side.Dates;
    dates.List = nullptr;
    dates.Add(form);
    form.List(side.Dates.List, 130_tag, FillPeriodsList(form), {.Level = 1});
    side.Notes.Add(form);
}

void AddValueControls(ReportForm& form, const Side& side)
{
    side.Totals.Add(form);
    side.PayType.Add(form, FillBillPayTypeList(form));
    side.NoVoucher.Add(form);
    side.NoStoreEffect.Add(form);
}

void AddUserAndAccount(ReportForm& form, const Side& side)
{
    side.User.Add(form);
    side.Account.Add(form);
}

void AddOriginPages(ReportForm& form)
{
    Origins.Page(form, "TabSheet1", 133_tag);
    AddBillControls(form, Origins);
    Origins.Page(form, "TabSheet5", 141_tag);
    Origins.Types.Add(form);
    Origins.Page(form, "TabSheet2", 143_tag);
    form.Frame("Frm_Stor", 185_tag, SearchTag::Stores);
    AddValueControls(form, Origins);
    Origins.Page(form, "TabSheet3", 189_tag);
    AddUserAndAccount(form, Origins);
    form.Frame("frm_cc", 1327_tag, SearchTag::CostCentresWithGroups);
    form.Frame("frm_del", 190_tag, SearchTag::Delegates);
    Origins.Branch.Add(form);
    TargetBranchControl.Add(form);
    form.Frame("frm_Sn", 248_tag, SearchTag::Serials);
    Origins.Page(form, "TabSheet4", 51_tag);
    form.MultiFrame("frm_multimat", 51_tag, SearchTag::Materials);
    Origins.Page(form, Origins.CustomPage, 194_tag);
    AddCustomFieldFilters(form, CustomCard::Bill);
}

void Form(ReportForm& form)
{
    AddOriginPages(form);

    Origins.Page(form, "PageOther", 3526_tag);
    form.CheckBox("Ch_matchItemSpecification", 6693_tag, true);
    form.CheckBox("ch_ShowUnMatchedBills", 2612_tag);
    form.CheckBox("Ch_ShowUnUsedBills", 2611_tag, true);
    form.CheckBox("Ch_Details", 2115_tag);
    form.List("Cb_RefType", 2594_tag, form.Items({{23_tag, 0}, {8349_tag, 1}, {6471_tag, 2}}, {1}), {.Level = 10});

    FollowUps.Page(form, "RzTabSheet1", 133_tag);
    AddBillControls(form, FollowUps);
    FollowUps.Page(form, "RzTabSheet2", 141_tag);
    FollowUps.Types.Add(form);
    FollowUps.Page(form, "RzTabSheet3", 143_tag);
    AddValueControls(form, FollowUps);
    FollowUps.Page(form, "RzTabSheet4", 189_tag);
    AddUserAndAccount(form, FollowUps);
    FollowUps.Branch.Add(form);
    FollowUps.Page(form, FollowUps.CustomPage, 194_tag);
    AddCustomFieldFilters(form, CustomCard::Bill, "SubBills");
}

ReportColumns Columns(const ReportValues& values)
{
    const TBc_StorFunctions& stock = *values.Session.StorFunctions;
    ReportColumns columns{KeyColumn("Col_Type"),
                          KeyColumn("Col_BillId"),
                          TextColumn("Col_BillTId", 176_tag).AtLevel(5),
                          TextColumn("Col_Bill_Type", 251_tag).CheckedList(),
                          DateColumn("Col_BillDate", 24_tag).AtLevel(5),
                          TextColumn("Col_OrdClient", 134_tag),
                          TextColumn("Col_Bil_Del", 190_tag).Hidden().CheckedList(),
                          TextColumn("Col_Bil_CC", 43_tag).Hidden().CheckedList(),
                          TextColumn("Storage_Name", 185_tag).Hidden().CheckedList(),
                          TextColumn("ToStorage_Name", 188_tag).Hidden().CheckedList()};
    columns << CustomFieldColumns(values.Session, CustomCard::Bill);
    columns << ReportColumns{TextColumn("Col_BillNOte", 4278_tag).Hidden(),
                             TextColumn("Col_MAt", 52_tag).AtLevel(5),
                             TextColumn("Col_MAtCode", 243_tag).Hidden(),
                             TextColumn("Col_MatBarCode", 275_tag).Hidden(),
                             TextColumn("Col_Ut", 501_tag).Hidden(),
                             AmountColumn("Col_Price", 127_tag).Hidden(),
                             TextColumn("col_m_sn", 248_tag).Hidden(),
                             TextColumn("col_matColor", 556_tag).ShowIf(stock.HasSpecValues(SpecSection::Color)),
                             TextColumn("col_matSize", 557_tag).ShowIf(stock.HasSpecValues(SpecSection::Size)),
                             TextColumn("col_matSource", 253_tag).ShowIf(stock.HasSpecValues(SpecSection::Source)),
                             TextColumn("col_matPercent", 558_tag).ShowIf(stock.HasSpecValues(SpecSection::Percent))};
    for (const Row& section : stock.GetMatSection())
        columns << TextColumn(QStringLiteral("Mat_Col%1").arg(section["Sec_Index"].AsInteger() + 1),
                              section["Sec_Name"].AsString());
    return columns << ReportColumns{
               TextColumn("Acc_Notes", 9428_tag).Hidden(), AmountColumn("Col_WantedAmt", 3194_tag).AtLevel(5),
               AmountColumn("Col_Submmit", 3930_tag).AtLevel(5), AmountColumn("Col_Sum", 367_tag).AtLevel(5)};
}

RefBillFilter ReadSide(const ReportValues& values, const Side& side)
{
    return {.BillTypes = side.Types.Read(values),
            .BranchId = values.Integer(side.Branch.Name),
            .ClientId = side.Client.Read(values).Id(),
            .Dates = side.Dates.Read(values),
            .Notes = side.Notes.Read(values),
            .Ref = side.Ref.Read(values),
            .NoVoucher = side.NoVoucher.Read(values),
            .NoStoreEffect = side.NoStoreEffect.Read(values),
            .UserId = side.User.Read(values).Id(),
            .TotalFrom = side.Totals.ReadFrom(values),
            .TotalTo = side.Totals.ReadTo(values),
            .PayType = side.PayType.Read(values),
            .BillNo = side.BillNo.Read(values),
            .AccountId = side.Account.Read(values).Id(),
            .CustomCondition = GetCustomFieldsConditionByCat(values, side.CustomPage)};
}

RefSqlRequest ReadRequest(const ReportValues& values)
{
    RefSqlRequest request{.Org = ReadSide(values, Origins),
                          .Sub = ReadSide(values, FollowUps),
                          .OrgToBranchId = values.Integer(TargetBranchControl.Name),
                          .OrgStoreId = values.Integer("Frm_Stor"),
                          .SerialNo = values.Text("frm_Sn"),
                          .RefState = values.Integer("Cb_RefType", RefSqlRequest::OpenOrigins),
                          .ApplyRights = true,
                          .NoRemainFilter = true,
                          .ShowUnused = values.Flag("Ch_ShowUnUsedBills"),
                          .RefBillTypes = ReferableBillTypes(values.Session),
                          .ShowUnmatched = values.Flag("ch_ShowUnMatchedBills"),
                          .MatchSpec = values.Flag("Ch_matchItemSpecification", true),
                          .MatchDelvStore = true,
                          .WithLineLists = values.Flag("Ch_Details"),
                          .WithCosts = true,
                          .MaskCosts = true,
                          .WithCostCentre = true,
                          .WithDelegate = true,
                          .WithStoreNames = true,
                          .WithCustomFields = true};
    request.Org.DelegateId = values.Integer("frm_del");
    request.Org.CostCentreId = values.Integer("frm_cc");
    request.Org.MaterialIds = values.Ids("frm_multimat");
    return request;
}

// Writes the cells of a row of either kind that are texts; a column without another source has a field of its name.
QJsonObject& AddRow(ReportResult& result, const Row& row, const QHash<QString, QString>& ownSources)
{
    static const QHash<QString, QString> sources{
        {"Col_BillId", "Bill_Id"},        {"Col_Bill_Type", "BType_Name"}, {"Col_OrdClient", "Client_Name"},
        {"Col_Bil_Del", "del_Name"},      {"Col_Bil_CC", "CC_Name"},       {"Col_BillNOte", "Notes"},
        {"Col_MAtCode", "Material_code"}, {"Col_MatBarCode", "barcode"},   {"col_m_sn", "m_sn"},
        {"col_matColor", "Mcolor"},       {"col_matSize", "Msize"},        {"col_matSource", "MSource"},
        {"col_matPercent", "MPercent"}};
    QJsonObject& written = result.AddData();
    for (const ReportColumn& column : result.Columns) {
        const QString source = ownSources.value(column.Field, sources.value(column.Field, column.Field));
        if (row.Has(source))
            written[column.Field] = row[source].AsString();
    }
    written["Col_BillDate"] = result.Session.Functions->Date2Str(row["Movement_Date"].AsDateTime());
    return written;
}

void AddOrigin(ReportResult& result, const Row& origin)
{
    QJsonObject& written =
        AddRow(result, origin, {{"Col_BillTId", "OrginBilltid"}, {"Col_MAt", "matname"}, {"Col_Ut", "utname"}});
    written["Col_Type"] = "1";
    written["Col_Price"] = result.Cell(origin["orgincost"].AsFloat());
    written["Col_WantedAmt"] = double(std::abs(origin["ReqAmt"].AsFloat()));
    written["Col_Submmit"] = double(std::abs(origin["submittedAmt"].AsFloat()));
    written["Col_Sum"] = double(origin["subMat"].AsFloat());
}

void AddFollowUp(ReportResult& result, const Row& line)
{
    QJsonObject& written =
        AddRow(result, line, {{"Col_BillTId", "Bill_tid"}, {"Col_MAt", "Mat_NAme"}, {"Col_Ut", "Mat_Unit"}});
    written["Col_Type"] = "2";
    written["Col_Price"] = result.Cell(line["SubCost"].AsFloat());
    written["Col_WantedAmt"] = 0;
    written["Col_Submmit"] = double(std::abs(line["St_Amount"].AsFloat()));
    written["Col_Sum"] = 0;
}

void Fill(ReportResult& result, const ReportRows& rows)
{
    QHash<int, int> positionOfLine;
    for (int position = 0; position < rows.Second.RecordCount(); ++position)
        positionOfLine[rows.Second.RowAt(position)["bill_detail_id"].AsInteger()] = position;

    for (const Row& origin : rows.Main) {
        AddOrigin(result, origin);
        if (!rows.Second.Active())
            continue;
        QList<int> positions;
        for (const int line : IdList::Parse(origin["bdlist"].AsString()))
            positions << positionOfLine[line];
        std::ranges::sort(positions);
        for (const int position : positions)
            AddFollowUp(result, rows.Second.RowAt(position));
    }
}

ReportPlan Plan(const ReportValues& values)
{
    const RefSqlRequest request = ReadRequest(values);
    ReportPlan plan = RefReportPlan(values.Session, request);
    plan.Second = SqlIf(request.WithLineLists, EachFollowUpLine());
    plan.Fill = Fill;
    return plan;
}

}  // namespace

ReportUnit RefReport()
{
    return {.Id = 539, .Name = 2606_tag, .Form = Form, .Columns = Columns, .Plan = Plan};
}
