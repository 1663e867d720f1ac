#include "reports/accounts/PaperNoteReport.h"

#include "accounts/AccFunctions.h"
#include "accounts/papers/PaperNote.h"
#include "core/QorvanConnection.h"
#include "documents/queries/ReadRights.h"
#include "platform/CommaText.h"
#include "reports/ReportUnit.h"
#include "reports/controls/Controls.h"
#include "reports/controls/CustomFieldControls.h"
#include "reports/controls/Filters.h"
#include "reports/controls/Lists.h"
#include "reports/controls/Lookups.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

namespace {

constexpr auto Account = Lookups::Account.Searching(SearchTag::AccountsAndGroups).AtLevel(1);
constexpr auto CostCentre = Lookups::CostCentre.Captioned(1327_tag).Reaching(Reach::Itself);
constexpr auto Client = Lookups::Client.Named("frm_client").Searching(SearchTag::ClientsAdvanced).AtLevel(1);
constexpr auto Delegate = Lookups::Delegate.Named("frm_del");
constexpr auto OperationAccount = Lookups::Account.Named("frm_OPAcc").Captioned(5022_tag).Reaching(Reach::Itself);
constexpr LookupControl Bank{.Name = "frm_bank", .Text = 2482_tag, .Search = SearchTag::Banks, .Level = 1};
constexpr LookupControl IssuingBank{"frm_exporterBank", 2566_tag, SearchTag::Banks};
constexpr BranchControl Branch{.Level = 1};
constexpr CurrencyControl Currency{.Level = 1};
constexpr DocumentTypesControl Types{"Frm_bn", DocumentTypes::PaperNotes, 1289_tag};
constexpr PeriodControls Maturity{.From = "DT_Fm", .To = "DT_Tm", .Level = 2, .GroupText = 7547_tag};
constexpr PeriodControls Release{.From = "dt_fp",
                                 .To = "dt_tp",
                                 .Group = "GroupBox2",
                                 .List = "frm_period2",
                                 .Level = FullDetail,
                                 .Enabled = false,
                                 .GroupText = 2564_tag};

constexpr int BothDirections = -1;
constexpr const char* NoteNumbers = "E_R_Id";
constexpr GroupingControl NoteGrouping{.Level = FullDetail};
constexpr RangeControls Value{"GroupBox3", "edt_frmVal", "edt_toval", 179_tag, 5629_tag, 1};
constexpr RangeControls Number = BillNumberRange.Named("GroupBox4", "edt_fromid", "edt_toid");

enum Grouping
{
    EachNote = 1,
    ByMaturity,
    ByState,
    ByDirection,
    ByType,
    ByClient,
    ByBranch,
};

bool IsGrouped(const ReportValues& values, Grouping grouping)
{
    return NoteGrouping.By(values, grouping);
}

void AddOptionsPage(ReportForm& form)
{
    form.Page("TabSheet2", 143_tag);
    Bank.Add(form);
    IssuingBank.Add(form);
    Client.Add(form);
    Delegate.Add(form, form.Session.Connection->RunSelect("select dcp_id from delcolper limit 1", 0) != 0);
    Currency.Add(form);
    form.Frame("edt_Drawer", 2596_tag, SearchTag::Drawers);
    form.Frame("edt_Drawee", 2597_tag, SearchTag::Drawees);
    form.Text("edt_payee", 2565_tag);
    Value.Add(form);
    Number.Add(form);
}

void AddGroupings(ReportForm& form)
{
    QList<ReportChoice> choices{{3771_tag, EachNote},   {7547_tag, ByMaturity}, {2594_tag, ByState},
                                {251_tag, ByDirection}, {1289_tag, ByType},     {134_tag, ByClient}};
    if (form.Session.Branch->IsThereBranches())
        choices.append({61_tag, ByBranch});
    NoteGrouping.Add(form, form.Items(choices, form.OneValue ? IdList() : IdList{EachNote}), !form.OneValue);
}

void Form(ReportForm& form)
{
    const TBc_AccFunctions& accounts = *form.Session.AccFunctions;
    TControlItems states = ItemsOfRows(accounts.GePaperOperationsList(true));
    for (TControlItem& state : states)
        state.Itemselected = true;
    TControlItems operations = ItemsOfRows(accounts.GePaperOperationsList());
    if (!operations.isEmpty())
        operations.first().Itemselected = true;

    form.Page("TabSheet1", 133_tag);
    Account.Add(form);
    CostCentre.Add(form);
    Lookups::User.Add(form);
    Branch.Add(form);
    form.Text(NoteNumbers, 2593_tag, {}, {.Level = 1, .MultiSelect = true});
    form.Text("edt_InNo", 2595_tag, {}, {.MultiSelect = true});
    form.CheckList("cb_pnstat", 2666_tag, states);
    form.Text("ENote", 70_tag);

    form.Page("TabSheet5", 141_tag);
    Types.Add(form);
    AddOptionsPage(form);

    form.Page("TabSheet3", 280_tag);
    form.List("cb_OpType", 2288_tag, operations);
    OperationAccount.Add(form);

    form.Page("PageOther", 3526_tag);
    Maturity.Add(form);
    Release.Add(form);
    form.List(
        "cb_pntype", 251_tag,
        form.Items({{181_tag, BothDirections}, {29_tag, PaperNoteRecord::Received}, {28_tag, PaperNoteRecord::Paid}},
                   {BothDirections}));
    AddGroupings(form);

    form.Page("TabCustomFieldsPaperNote", 194_tag);
    AddCustomFieldFilters(form, CustomCard::PaperNote, "PaperNote");
}

ReportColumns Columns(const ReportValues& values)
{
    const bool each = IsGrouped(values, EachNote);
    const auto eachOr = [&](Grouping grouping) { return each || IsGrouped(values, grouping); };
    return {KeyColumn("pn_id"), KeyColumn("pn_type"), KeyColumn("pn_statindex"),
            TextColumn("pn_tid", 537_tag).ShowIf(each).AtLevel(5), TextColumn("pn_number", 2593_tag).ShowIf(each),
            // Headed as its grouping is, apart from the received or paid "type" beside it.
            TextColumn("pnt_name", 1289_tag).ShowIf(eachOr(ByType)).CheckedList(),
            TextColumn("pn_InOut", 251_tag).ShowIf(eachOr(ByDirection)), TextColumn("Acc_Name", 1338_tag).ShowIf(each),
            TextColumn("Client_Name", 134_tag).ShowIf(eachOr(ByClient)).AtLevel(5),
            TextColumn("br_name", 61_tag).ShowIf(eachOr(ByBranch)).CheckedList(),
            TextColumn("pn_stat", 2594_tag).ShowIf(eachOr(ByState)).AtLevel(5),
            AmountColumn("pn_value", 529_tag).AtLevel(30), AmountColumn("pn_remainVal", 367_tag).AtLevel(5),
            AmountColumn("pn_ComValue", 2535_tag), TextColumn("Cur_Code", 135_tag).ShowIf(each),
            DateColumn("pn_releasedate", 2564_tag), DateColumn("pn_MaturityDate", 7547_tag).ShowIf(eachOr(ByMaturity)),
            TextColumn("Name", 60_tag).ShowIf(each), TextColumn("bank_name", 2482_tag).ShowIf(each).CheckedList(),
            TextColumn("pnt_enternalnum", 2595_tag).ShowIf(each),
            TextColumn("exporterbank_name", 2566_tag).ShowIf(each).CheckedList(),
            TextColumn("pn_note", 105_tag).ShowIf(each), TextColumn("pn_drawer", 2596_tag).ShowIf(each),
            TextColumn("pn_drawee", 2597_tag).ShowIf(each), TextColumn("pn_payee", 2565_tag).ShowIf(each),
            TextColumn("del_Name", 190_tag).ShowIf(each).CheckedList(),
            TextColumn("pn_RestDayCount", 2633_tag).ShowIf(eachOr(ByMaturity)).AtLevel(5),
            TextColumn("LastOperationDate", 5304_tag)};
}

// The payee as written on the note; where that is its client, by either of his names, the client's name in the screen's
// language, whichever the note was written in.
Sql Payee(const Tu_session& session)
{
    return Sql("if(pn_payee <> '' and pn_payee in (client.Client_Name, client.Client_EName), {}, pn_payee)",
               session.NameColumn("client.Client_Name", "client.Client_EName"));
}

Sql Notes(const Tu_session& session)
{
    const auto name = [&](const Sql& arabic, const Sql& latin) {
        return Sql("ifnull({}, '')", session.NameColumn(arabic, latin));
    };
    return Sql(
        R"(select pn_id, pn_tid, pn_type, pn_number, pnt_enternalnum, pn_value, pn_remainVal, pn_ComValue, pn_curid,
                         pn_curequal, Cur_Code, pn_releasedate, pn_MaturityDate, pn_note, pn_drawer, pn_drawee, {} as pn_payee,
                         pn_ClientId, pn_brid, pn_fto_accid, {} as Name, pn_stat as pn_statindex,
                         pn_InOut = 0 as IsReceived, if(pn_InOut = 0, {}, {}) as pn_InOut,
                         if(pn_stat = 0, {}, {}) as pn_stat, {} as pnt_name, {} as Acc_Name, {} as Client_Name,
                         {} as del_Name, {} as bank_name, {} as exporterbank_name, ifnull({}, {}) as br_name,
                         if(round(pn_remainVal, {}) > 0, datediff(pn_MaturityDate, {}), 0) as pn_RestDayCount,
                         (select max(mm_date) from acc_moneymoves join acc_bonds on Bn_Id = MM_Bn_Id
                          where MM_BD_ID = pn_id and Bn_Orgin2 = {}) as LastOperationDate
                  from paper_note
                  join paper_notetype on pnt_id = pn_type
                  join acc_account on acc_account.Acc_Id = pn_fto_accid
                  join currency on currency.Cur_id = pn_curid
                  left join user_permissions on User_Permissions_ID = pn_uid
                  left join paper_operationType on Pnop_id = pn_stat
                  left join delegate on delegate.del_ID = pn_delid
                  left join client on client.Client_ID = pn_ClientId
                  left join banks on banks.bank_id = paper_note.pnt_bankid
                  left join banks issuers on issuers.bank_id = paper_note.pnt_exporterbankid
                  left join comp_branchs on comp_branchs.br_id = pn_brid)",
        Payee(session), TBC_user::ShownNameColumn(session), session.Text(29_tag), session.Text(28_tag),
        session.Text(2668_tag), name("Pnop_name", "Pnop_ename"), name("pnt_name", "pnt_ename"),
        name("Acc_Name", "Acc_ename"), name("Client_Name", "Client_EName"), name("del_Name", "del_EName"),
        name("banks.bank_name", "banks.bank_ename"), name("issuers.bank_name", "issuers.bank_ename"),
        session.NameColumn("br_name", "br_latinname"), session.Text(2929_tag),
        session.Functions->GetRoundPRiceExtraDigits(), DateToSql(Today()), VoucherOrigin::PaperOperation);
}

// One number, or several in double quotes.
Sql WhereNumbers(const Sql& column, const QString& text)
{
    if (text.isEmpty())
        return {};
    return Sql("and {} in {}", column, text.contains(u'"') ? SplitCommaText(text) : QStringList{text});
}

Sql WhereTexts(const ReportValues& values)
{
    Sql where = WhereNumbers("pn_number", values.Text(NoteNumbers));
    where += WhereNumbers("pnt_enternalnum", values.Text("edt_InNo"));
    where += NoteFilter{values.Text("ENote")}.Where({"pn_note"});
    for (const QString party : {"drawer", "drawee", "payee"}) {
        if (const QString text = values.Text("edt_" + party); !text.isEmpty())
            where += Sql("and {} like {}", Identifier("pn_" + party), SqlLikeStr(text));
    }
    return where + GetCustomFieldsConditionByCat(values, "TabCustomFieldsPaperNote");
}

Sql WhereParties(const ReportValues& values)
{
    const Tu_session& session = values.Session;
    Sql where = Account.Read(values).Where("pn_fto_accid") + CostCentre.Read(values).Where("pn_fto_ccid");
    if (const IdFilter client = Client.Read(values)) {
        where += Sql("and pn_fto_accid = {}", session.AccFunctions->GetClientAccid(client.Id()));
        where += SqlIf(session.Options->UseSameAccForClients, client.Where("pn_ClientId"));
    }
    if (const IdFilter branch = Branch.Read(values))
        where += Sql("and pn_brid = {}", branch.Id());
    where += Lookups::User.Read(values).Where("pn_uid") + Delegate.Read(values).Where("pn_delid");
    return where + Bank.Read(values).Where("banks.bank_id") + IssuingBank.Read(values).Where("issuers.bank_id");
}

Sql WhereNotes(const ReportValues& values)
{
    Sql where = WhereVisible(values.Session, {RowsOf::PaperNotes, RowsOf::Accounts});
    where += values.Session.Functions->AddBranshPn("pn_type") + Types.Where(values, "pn_type");
    where += Sql("and pn_stat in {}", values.Ids("cb_pnstat"));
    if (const int direction = values.Integer("cb_pntype", BothDirections); direction != BothDirections)
        where += Sql("and pn_InOut = {}", direction);
    where += Maturity.Read(values).Where("pn_MaturityDate") + Release.Read(values).Where("pn_releasedate");
    where += Value.Where(values, "abs(pn_value)") + Number.Where(values, "cast(pn_number as unsigned)");

    const int operation = values.Integer("cb_OpType");
    if (const IdFilter account = OperationAccount.Read(values); account && operation != 0)
        where += Sql(R"(and pn_id in (select Bn_OrginId from acc_bonds join acc_moneymoves on MM_Bn_Id = Bn_Id
                                      where Bn_Orgin2 = {} and bn_extref1 = {} and MM_Acc_Id = {}))",
                     VoucherOrigin::PaperOperation, operation, account.Id());
    return where + WhereParties(values) + WhereTexts(values);
}

Sql Converted(const Sql& column, const ReportCurrency& currency)
{
    return TDc_AccFunctions::CorrectFieldCurrency({column, "pn_curid", "pn_curequal"}, currency.Target(),
                                                  WithoutBulletin);
}

// Paid notes count negative, unless they are a group of their own.
Sql Summary(const ReportValues& values, const ReportCurrency& currency)
{
    static constexpr GroupKey groups[] = {
        {ByDirection, "not IsReceived", "pn_InOut"},
        {ByMaturity, "pn_MaturityDate",
         "pn_MaturityDate, ifnull(max(nullif(pn_RestDayCount, 0)), 0) as pn_RestDayCount"},
        {ByState, "pn_statindex", "pn_stat"},
        {ByType, "pn_type", "pnt_name"},
        {ByClient, "pn_ClientId", "Client_Name"},
        {ByBranch, "pn_brid", "br_name"}};
    const auto ticked = [&](int choice) { return IsGrouped(values, Grouping(choice)); };
    QList<Sql> items{"0 as pn_id, max(LastOperationDate) as LastOperationDate"};
    items << GroupingControl::Shown(groups, ticked);
    const QList<Sql> keys = GroupingControl::Keys(groups, ticked);
    const Sql sign = SqlIf(!IsGrouped(values, ByDirection), "* if(IsReceived, 1, -1)");
    for (const Sql& amount : QList<Sql>{"pn_value", "pn_remainVal", "pn_ComValue"})
        items << Sql("sum({} {}) as {}", Converted(amount, currency), sign, amount);
    return Sql("select {} from pnlist_TEMP", Sql::Join(items)) + Clause("group by", Sql::Join(keys)) +
           Clause("order by", Sql::Join(keys));
}

void Fill(ReportResult& result, const ReportRows& rows)
{
    result.QryRepToJsonByCol(rows.Main);
    // Each tile names its side as well as its state, since both sides have both.
    const auto addSide = [&](const QString& side, Tag collected, Tag notCollected, Tag caption) {
        const Extended all = rows.Second[QString("Total" + side)].AsFloat();
        const Extended open = rows.Second[QString("Open" + side)].AsFloat();
        result.AddTotal("TotalCol" + side, collected, all - open);
        result.AddTotal("TotalUnCol" + side, notCollected, open);
        result.AddTotal("Total" + side, caption, all);
        return all;
    };
    const Extended received = addSide("Rec", 9242_tag, 9243_tag, 2670_tag);
    const Extended paid = addSide("Pay", 9244_tag, 9245_tag, 2669_tag);
    result.AddTotal("Total", 123_tag, received - paid);
}

ReportPlan Plan(const ReportValues& values)
{
    const ReportCurrency currency = Currency.Read(values);
    const Sql value = Converted("pn_value", currency);
    const Sql open = Converted("pn_remainVal", currency);

    ReportPlan plan;
    plan.Table("pnlist_TEMP", Notes(values.Session) + WhereNotes(values));
    plan.Select = IsGrouped(values, EachNote)
                      ? Sql("select * from pnlist_TEMP "
                            "order by pn_releasedate, pn_tid, pn_type, pn_MaturityDate, pn_fto_accid, pn_id")
                      : Summary(values, currency);
    plan.Second = Sql(R"(select sum(if(IsReceived, {}, 0)) as TotalRec, sum(if(IsReceived, {}, 0)) as OpenRec,
                                sum(if(IsReceived, 0, {})) as TotalPay, sum(if(IsReceived, 0, {})) as OpenPay
                         from pnlist_TEMP)",
                      value, open, value, open);
    plan.Fill = Fill;
    return plan;
}

}  // namespace

ReportUnit Find_PNReport()
{
    return {.Id = 488,
            .Name = 1928_tag,
            .Form = Form,
            .Columns = Columns,
            .Plan = Plan,
            .OneValueTotal = "Total",
            .TileParameters = QList{Account.Tile("Acc"), CostCentre.Tile("CostCenter")} + Maturity.Tiles(),
            .ScreenControls =
                Maturity.Names() + QStringList{Account.Name, Branch.Name, NoteNumbers, Bank.Name, Client.Name,
                                               Currency.Name, Value.From, Value.To, Number.From, Number.To}};
}
