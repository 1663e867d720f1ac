// Bills, from the regular tables or those of the points of sale.
#include "catalogue/stock/StorFunctions.h"
#include "find/Lookup.h"
#include "session/writers/ClientWriters.h"

namespace {

Sql TypeName(const Search& search)
{
    return search.Session.NameColumn("BType_Name", "BType_EName");
}

Sql WithType(const Sql& bills)
{
    return Sql("{} join bill_type on bill_type.BType_ID = {}.Bill_Type_ID", bills, bills);
}

// The id, a description made of the type's name and more, and the date.
QList<LookupColumn> LeadingColumns(const Search& search, const Sql& bills, const Sql& description)
{
    return {Hidden(Sql("{}.Bill_ID", bills)),
            Shown(Sql("cast(concat({}, ' ', {}) as char(255)) as billinfo", TypeName(search), description), 165_tag),
            Shown(Sql("{}.movement_date", bills), 352_tag)};
}

Sql NumberAndReference(const Sql& bills)
{
    return Sql("':', {}.bill_tid, if({}.r_id = '', '', concat(' -', {}.r_id))", bills, bills, bills);
}

Sql OnlyOpen(const Sql& bills, bool applies)
{
    return SqlIf(applies, Sql("and {}.bill_status = 0", bills));
}

Sql BillOrder(const Sql& bills, bool newestFirst)
{
    return newestFirst ? Sql("{}.movement_date desc, {}.Bill_ID desc", bills, bills) : Sql("{}.Bill_ID", bills);
}

Lookup FindBills(const Search& search)
{
    const auto& options = search.Options.Bills;
    const TBc_StorFunctions& stock = *search.Session.StorFunctions;
    const Sql bills = stock.GetPOsBilltblName(options.UsePOsBills);
    const auto own = [&](const Sql& column) { return Sql("{}.{}", bills, column); };

    Lookup lookup{
        .Keys = {"Bill_ID", "billinfo"},
        .Columns = LeadingColumns(search, bills, NumberAndReference(bills))
                   << Hidden("BType_iO") << Hidden("Bill_Bonds_ID") << Hidden(search.Name("BType_Name", "BType_EName"))
                   << Hidden(own("bill_tid")) << Hidden(own("r_id")),
        .From = WithType(bills),
        .Filter = VisibleBills(search, {.Table = bills,
                                        .ReferenceTypes = options.GetRefBillType,
                                        .AnyBranch = options.ExceptBranshCondition}) +
                  SqlIf(options.ToBranchId != 0, Sql("and {} in (0, {})", own("bill_tobrid"), options.ToBranchId)) +
                  OnlyIds("BType_ID", options.SpeicalBtype) + OnlyOpen(bills, options.HideClosedBills) +
                  Also(options.SpecialCondition),
        .Order = BillOrder(bills, options.SortDesc),
        .SelectionId = own("Bill_ID"),
        .HijriDates = true,
    };
    if (options.SpecialCondition.Text().contains("Store_From_ID", Qt::CaseInsensitive)) {
        const Sql lines = stock.GetPOsBillDettblName(options.UsePOsBills);
        lookup.From += Sql("join {} on {}.Bill_ID = {}", lines, lines, own("Bill_ID"));
        lookup.Grouping = Sql("group by {}", own("Bill_ID"));
    }

    QList<Sql> searched{TypeName(search), own("bill_tid"), own("r_id")};
    if (options.ShowClientName) {
        searched << Sql("ifnull({}, '')", search.Session.NameColumn("client.Client_Name", "client.Client_EName"));
        lookup.Columns << Shown(Sql("{} as Client_Name", searched.last()), 134_tag);
        lookup.From += Sql("left join client on client.Client_ID = {}", own("Client_ID"));
    }
    if (options.ShowBillNote) {
        searched << own("Notes");
        lookup.Columns << Shown(own("Notes"), 105_tag);
    }
    if (search.Branch.IsThereBranches()) {
        lookup.Columns << Shown(search.Name("br_name", "br_latinname"), 61_tag);
        lookup.From += Sql("left join comp_branchs on comp_branchs.br_id = {}", own("bill_brid"));
    }
    lookup.Match = search.Like({Sql("concat_ws(' ', {})", Sql::Join(searched))});
    return lookup;
}

// The text can only name a day.
Lookup FindBillsOfMaterial(const Search& search)
{
    const auto& options = search.Options.BillsOfMaterial;
    const TBc_StorFunctions& stock = *search.Session.StorFunctions;
    const Sql bills = stock.GetPOsBilltblName(options.UsePOsBills);
    const Sql lines = stock.GetPOsBillDettblName(options.UsePOsBills);
    const QString day = search.Text.isEmpty() ? QString() : search.Functions.trystrtoQorvanDate(search.Text);
    const Sql materials("group_concat({} order by bd1.Bill_Detail_ID) as Material_aname",
                        search.Session.NameColumn("Material_aname", "Material_ename"));
    return {
        .Keys = {"Bill_ID", "billinfo"},
        .Columns = LeadingColumns(search, bills, NumberAndReference(bills)) << Shown(materials, 1693_tag),
        .From = WithType(bills) + Sql("join {} bd1 on bd1.Bill_ID = {}.Bill_ID", lines, bills) +
                "join material on material.Material_id = bd1.Process_Material_ID",
        .Match = day.isEmpty() ? "true" : Sql("Movement_Date = {}", DateToSql(search.Functions.Str2Date(day))),
        .Filter = Sql("and {}.Bill_ID <> 0", bills) +
                  VisibleBills(search, {.Table = bills, .AnyBranch = options.ExceptBranshCondition}) +
                  OnlyOpen(bills, options.HideClosedBills) + OnlyId(Sql("{}.Pos_id", bills), options.PosId) +
                  Sql("and exists (select 1 from {} where {}.Bill_ID = {}.Bill_ID {})", lines, lines, bills,
                      OnlyId("Process_Material_ID", options.Matid) + Also(options.SpecialCondition)),
        .Grouping = Sql("group by {}.Bill_ID", bills),
        .Order = BillOrder(bills, options.SortDesc),
        .HijriDates = true,
    };
}

Lookup FindIncomingBills(const Search& search)
{
    const Sql description("{}, ' ', bill.bill_tid", search.Session.Text(249_tag));
    return {
        .Keys = {"Bill_ID", "billinfo", "movement_date"},
        .Columns = LeadingColumns(search, "bill", description) << Hidden("BType_iO"),
        .From = WithType("bill"),
        .Match = search.Like({"bill_tid"}),
        .Filter = VisibleBills(search) + "and BType_iO = 1",
        .Order = "bill_tid",
    };
}

Lookup FindCreditBills(const Search& search)
{
    const Sql client = search.Session.NameColumn("Client_Name", "Client_EName");
    const Sql description("{}, {}, ' ', {}, {}, bill.bill_tid", search.Session.Text(3764_tag),
                          ClientAccountKindShown(search.Session, "client_accs.Client_acc_Type"), client,
                          search.Session.LabelSeparator());
    return {
        .Keys = {"Bill_ID", "billinfo"},
        .Columns = LeadingColumns(search, "bill", description) << Hidden("BType_iO") << Hidden("Bill_Bonds_ID"),
        .From = WithType("bill") + R"(join client_accs on client_accs.Client_accId = bill.Client_accid
                                      join client on client.Client_ID = client_accs.Client_Id)",
        .Match = search.Like({Sql("concat({}, ' ', bill_tid)", client)}),
        .Filter = VisibleBills(search) + search.WithinLevel("client.per_level") +
                  "and bill.Pay_Type = 'N' and BType_Has_Bond = 1",
        .Order = "bill.Bill_ID",
    };
}

// The number is an option; the text names the point of sale.
Lookup FindReturnedPosBill(const Search& search)
{
    const auto& options = search.Options.ReturnedPosBill;
    const Sql bills = search.Session.StorFunctions->GetPOsBilltblName(true);
    const Sql atSamePos("{}.Pos_id = {}", bills, options.POsId);
    return {
        .Keys = {"Bill_ID", "bill_tid"},
        .Columns = {Hidden(Sql("{}.Bill_ID", bills)), Shown("bill_tid", 176_tag, 40),
                    Shown(search.Name("POS_Name", "POS_EName"), 2154_tag, 107)},
        .From = WithType(bills) + Sql("join pos on pos.id = {}.Pos_id", bills),
        .Match = search.Contains("POS_Name", "POS_EName"),
        .Filter = Sql("and bill_tid = {} and BType_iO = -1", options.BillTid) + VisibleBills(search, {.Table = bills}) +
                  SqlIf(search.Company.ReturnFromSamePos, Also(atSamePos)),
        .Order = SqlIf(options.POsId != 0, Sql("{} desc", atSamePos)),
    };
}

}  // namespace

Sql VisibleBills(const Search& search, const BillScope& scope)
{
    return search.Session.StorFunctions->AddBillGeneralConDtions({.TblName = scope.Table}) +
           search.Functions.AddBranshBill({.GetRefBillType = scope.ReferenceTypes}) +
           SqlIf(!scope.AnyBranch, search.Branch.addbranshConditionToSql("bill_brid"));
}

TagTable BillTags()
{
    return {
        {SearchTag::Bills, FindBills},
        {SearchTag::BillsOfMaterial, FindBillsOfMaterial},
        {SearchTag::IncomingBills, FindIncomingBills},
        {SearchTag::CreditBills, FindCreditBills},
        {SearchTag::ReturnedPosBill, FindReturnedPosBill},
    };
}
