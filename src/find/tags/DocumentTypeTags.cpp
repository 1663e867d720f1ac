// The types of bills, vouchers, orders and paper notes.
#include "find/Lookup.h"

namespace {

constexpr int Out = -1, Transfer = 0, In = 1;

Sql Direction(int direction)
{
    return Sql("and BType_iO = {}", direction);
}

Sql Voucher(bool has)
{
    return Sql("and BType_Has_Bond = {}", int(has));
}

Lookup BillTypes(const Search& search, const Sql& filter)
{
    Lookup lookup = Named(search, {.Table = "bill_type",
                                   .Id = "BType_ID",
                                   .Name = "BType_Name",
                                   .LatinName = "BType_EName",
                                   .Caption = 178_tag,
                                   .Filter = search.Functions.AddBranshBill() + filter,
                                   .AlwaysContains = true,
                                   .NameFirst = true});
    lookup.AllFieldsOf = "bill_type";
    return lookup;
}

Lookup FindTypesByDirection(const Search& search)
{
    constexpr int WithoutVoucher = 2;
    const auto& options = search.Options.BillTypesByDirection;
    const Sql direction = options.Btype_IO == -1 ? Sql("and (BType_iO = {} or BType_exchange = 'Y')", Transfer)
                                                 : Direction(options.Btype_IO);
    return BillTypes(search, SqlIf(options.Btype_IO != 0, direction + Voucher(options.hasbond != WithoutVoucher)));
}

Lookup FindOutgoingTypesWithoutVoucher(const Search& search)
{
    Lookup lookup = BillTypes(search, Direction(Out) + Voucher(false));
    lookup.AllFieldsOf = {};
    return lookup;
}

Lookup FindBillTypes(const Search& search)
{
    const auto& options = search.Options.BillTypes;
    return BillTypes(search, SqlIf(options.billtypeinout != options.AnyDirection, Direction(options.billtypeinout)) +
                                 SqlIf(options.CheckStor, Sql("and BType_Has_Store = {}", int(options.HasSotr))) +
                                 SqlIf(!options.IgnorHasBond, Voucher(options.hasbond)) +
                                 SqlIf(!options.IgnorReturn, Sql("and WorkasResturn = {}", options.IsReturn)) +
                                 OnlyIds("BType_ID", options.BillTypeList));
}

// No preset looks at the voucher, and those that look at the stock want it moved.
Lookup Preset(const Search& search, FindParams::BillTypes options)
{
    options.hasbond = options.IgnorHasBond = options.HasSotr = true;
    search.Options.BillTypes = options;
    return FindBillTypes(search);
}

Lookup BondTypes(const Search& search, const Sql& filter)
{
    Lookup lookup = Named(search, {.Table = "bond_type",
                                   .Id = "bn_typeid",
                                   .Name = "bn_name",
                                   .LatinName = "bn_Ename",
                                   .Caption = 210_tag,
                                   .Width = 150,
                                   .Filter = search.Functions.AddBranshBn() + filter,
                                   .AlwaysContains = true});
    lookup.AllFieldsOf = "bond_type";
    return lookup;
}

Lookup FindBondTypes(const Search& search)
{
    constexpr int Receipt = 1, Payment = 2;
    const auto& options = search.Options.BondTypes;
    return BondTypes(search, options.isInOUtType ? "and Bntype_io <> 0"
                                                 : Sql("and Bntype_io = {}", options.ispayment ? Payment : Receipt));
}

// The simple and the general voucher are offered before the stored types.
Lookup FindDynamicBondTypes(const Search& search)
{
    constexpr int SimpleVoucher = -10, GeneralVoucher = 0;
    const auto& options = search.Options.DynamicBondTypes;
    Lookup stored = BondTypes(search, Sql("and bn_typeid <> {}", GeneralVoucher) +
                                          SqlIf(options.workasGeneranBn, "and WorkAsGeneralBn = 'Y'") +
                                          SqlIf(options.WorkAspaymentBd, "and WorkAsbillpayment = 'Y'"));
    const Sql name = search.Session.NameColumn("bn_name", "bn_Ename");
    stored.Match = search.Contains(name, name);
    if (search.GetAllFields)
        return stored;

    QList<std::pair<int, QString>> fixed;
    if (options.AddSimpleBond)
        fixed.emplace_back(SimpleVoucher, search.Session.Text(1926_tag));
    if (!options.HideGeneralBn)
        fixed.emplace_back(GeneralVoucher, search.Session.Text(99_tag));
    const Sql all("({} union all select bn_typeid, {} from bond_type where true {}) as x",
                  FixedRows(fixed, "bn_typeid", "bn_name"), name, stored.Filter);
    return Named(
        search,
        {.Table = all, .Id = "bn_typeid", .Name = "bn_name", .Caption = 210_tag, .Width = 150, .AlwaysContains = true});
}

Lookup FindOrderTypes(const Search& search)
{
    return Named(search, {.Table = "or_type",
                          .Id = "Ortype_Id",
                          .Name = "Ortype_Name",
                          .LatinName = "Ortype_EName",
                          .Caption = 1667_tag,
                          .Filter = search.Functions.AddBranshOrder(),
                          .AlwaysContains = true,
                          .NameFirst = true});
}

Lookup FindPaperNoteTypes(const Search& search)
{
    constexpr int Paid = 0, Received = 1, Both = 2;
    const int direction = search.Options.PaperINout;
    Lookup lookup = Named(search, {.Table = "paper_notetype",
                                   .Id = "pnt_id",
                                   .Name = "pnt_name",
                                   .LatinName = "pnt_ename",
                                   .Caption = 3771_tag,
                                   .Filter = search.Functions.AddBranshPn("paper_notetype.pnt_id")});
    lookup.Match = search.Like({"concat(pnt_name, ' ', pnt_ename)"});
    lookup.Filter += SqlIf(direction != 0, Sql("and pnt_type in ({}, {})", direction == Out ? Paid : Received, Both));
    lookup.Order = search.ExactFirst({"paper_notetype.pnt_name", "pnt_ename"}, "pnt_name");
    lookup.AllFieldsOf = "paper_notetype";
    return lookup;
}

Lookup FindPaperOperationTypes(const Search& search)
{
    return Named(search, {.Table = "paper_operationtype",
                          .Id = "Pnop_id",
                          .Name = "Pnop_name",
                          .LatinName = "Pnop_ename",
                          .Caption = 3784_tag,
                          .Width = 87,
                          .Order = NameList::ById,
                          .Narrows = true});
}

}  // namespace

TagTable DocumentTypeTags()
{
    return {
        {SearchTag::BillTypesByDirection, FindTypesByDirection},
        {SearchTag::OutgoingTypesWithVoucher,
         [](const Search& s) { return BillTypes(s, Direction(Out) + Voucher(true)); }},
        {SearchTag::IncomingTypesWithoutVoucher,
         [](const Search& s) { return BillTypes(s, Direction(In) + Voucher(false)); }},
        {SearchTag::OutgoingTypesWithoutVoucher, FindOutgoingTypesWithoutVoucher},
        {SearchTag::BillTypes, FindBillTypes},
        {SearchTag::BillTypesAlias, FindBillTypes},
        {SearchTag::SaleTypes, [](const Search& s) { return Preset(s, {.billtypeinout = Out}); }},
        {SearchTag::SaleReturnTypes,
         [](const Search& s) { return Preset(s, {.billtypeinout = In, .IsReturn = true}); }},
        {SearchTag::OutgoingStockTypes,
         [](const Search& s) { return Preset(s, {.billtypeinout = Out, .IgnorReturn = true, .CheckStor = true}); }},
        {SearchTag::IncomingStockTypes,
         [](const Search& s) { return Preset(s, {.billtypeinout = In, .IgnorReturn = true, .CheckStor = true}); }},
        {SearchTag::TransferTypes,
         [](const Search& s) { return Preset(s, {.billtypeinout = Transfer, .CheckStor = true}); }},
        {SearchTag::BondTypes, FindBondTypes},
        {SearchTag::DynamicBondTypes, FindDynamicBondTypes},
        {SearchTag::OrderTypes, FindOrderTypes},
        {SearchTag::PaperNoteTypes, FindPaperNoteTypes},
        {SearchTag::PaperOperationTypes, FindPaperOperationTypes},
    };
}
