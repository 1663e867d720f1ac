// Pieces of SQL that many queries share: a voucher's origin and note, a guarded price, the choice of a unit.
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/records/VoucherOrigin.h"

namespace {

// Values of Bn_Orgin2, Bn_Type and Bond_Type_ID.
constexpr VoucherOrigin BillOrigin = VoucherOrigin::Bill;
constexpr VoucherOrigin PaperNoteOrigin = VoucherOrigin::PaperNote;
constexpr int GeneralVoucher = 1;
constexpr int JournalEntryType = 0;
constexpr int SimpleVoucherType = -10;

Sql WithAlias(const Sql& expression, const Sql& alias)
{
    return alias.IsEmpty() ? expression : Sql("{} as {}", expression, alias);
}

Sql OriginOfTypes(const Sql& origin, const Sql& typeColumn, const IdList& types)
{
    if (types.isEmpty())
        return {};
    return types == IdList{PostingOrigins::AllTypes} ? origin : Sql("{} and {} in {}", origin, typeColumn, types);
}

bool MaySeePrice(const TBC_user& user, int priceIndex)
{
    static const QHash<int, int> privileges{{0, 435}, {1, 436}, {2, 437}, {3, 438}, {17, 589}, {18, 590}};
    return privileges.contains(priceIndex) ? user.Check_privileges(privileges[priceIndex]) : user.IsAdmin;
}

}  // namespace

Sql TDc_Functions::AddAccResourceFilter(const PostingOrigins& origins)
{
    const Sql chosen = AnyOf({OriginOfTypes(Sql("Bn_Orgin2 = {}", BillOrigin), "bn_extref1", origins.BillTypes),
                              OriginOfTypes(Sql("Bn_Type = {} and Bn_Orgin2 != {}", GeneralVoucher, BillOrigin),
                                            "Bond_Type_ID", origins.BondTypes)});
    if (chosen.IsEmpty())
        return Sql("and Bn_Orgin2 != {} and Bn_Type != {}", BillOrigin, GeneralVoucher);
    return Clause("and", chosen);
}

Sql TDc_Functions::GetBaseBnOrginName(const OriginNaming& naming) const
{
    const QString journalEntry = naming.GeneralBnName.isEmpty() ? FSession.Text(99_tag) : naming.GeneralBnName;
    const Sql name(R"((case bond_type_id
                       when {} then {}
                       when {} then {}
                       else (select {} from bond_type where bn_typeid = bond_type_id)
                       end))",
                   JournalEntryType, QuotedSqlStr(journalEntry), SimpleVoucherType,
                   QuotedSqlStr(FSession.Text(1926_tag)), FSession.NameColumn("bn_name", "bn_Ename"));
    return WithAlias(name, naming.AsNAme);
}

Sql TDc_Functions::GetBnOrginName(const OriginNaming& naming) const
{
    Sql name("(case Bn_Orgin2 when {} then (select {} from bill_type where btype_id = bn_extref1)", BillOrigin,
             FSession.NameColumn("BType_Name", "BType_EName"));
    if (naming.AddPN)
        name += Sql("when {} then {}", PaperNoteOrigin, FSession.NameColumn("pnt_name", "pnt_ename"));
    name += Sql("else {} end)", GetBaseBnOrginName({.GeneralBnName = naming.GeneralBnName}));
    return WithAlias(name, naming.AsNAme);
}

Sql TDc_Functions::GetBondNoteSQl(bool getBillNote)
{
    // The note of a bill's voucher ends with the bill's own note in parentheses.
    return Sql(R"(cast(if(acc_bonds.Bn_Orgin2 = {} and locate('(', bn_Note) != 0 {},
                          substring(trim(bn_Note), locate('(', trim(bn_Note)) + 1,
                                    char_length(trim(bn_Note)) - locate('(', trim(bn_Note)) - 1),
                          acc_moneymoves.MM_Note) as char(512)))",
               BillOrigin, SqlIf(!getBillNote, "and acc_moneymoves.MM_Note = ''"));
}

Sql TDc_Functions::AddPricetoSql(int priceIndex, const Sql& column, PriceColumnOptions options) const
{
    const bool hidden = options.ACheckPricePrivilage && !MaySeePrice(*FSession.user, priceIndex);
    return WithAlias(hidden ? Sql("0.00") : column, SqlIf(options.addas, column));
}

Sql TDc_Functions::Get_SQl_FirstUnitCondition(const Sql& units)
{
    return Sql("{}.UT_order = 1", units);
}

Sql TDc_Functions::Get_SQl_SpecialUnitOrder(int orderIndex, const Sql& units)
{
    switch (orderIndex) {
    case 1:
        return Get_SQl_FirstUnitCondition(units);
    case UnitOrder::DefaultForSales:
        return Sql("{}.Ut_Def in (1, 3)", units);
    case UnitOrder::DefaultForPurchases:
        return Sql("{}.Ut_Def in (2, 3)", units);
    default:
        return Sql("{}.UT_order = least({}, {}.UT_count)", units, orderIndex, units);
    }
}
