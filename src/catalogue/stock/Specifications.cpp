// Colour, size, source and percent, with the other descriptive sections of a material; serial numbers.
#include "catalogue/stock/StorFunctions.h"

#include "catalogue/stock/StockSqlText.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

namespace {

struct CardSection
{
    Tag Caption;
    const char* Column;
};

constexpr CardSection CardSections[] = {
    {556_tag, "Material_Color"},   {557_tag, "Material_Size"},     {253_tag, "Material_Source"},
    {558_tag, "Material_Percent"}, {559_tag, "Material_chemical"}, {560_tag, "Material_Wieght"},
    {494_tag, "Material_Note"},    {561_tag, "Manufactured_BY"},
};

const SpecColumns JoinAliases{"matcolor", "matsize", "matSource", "matPercent"};
const SpecColumns NameAliases{"Mcolor", "Msize", "MSource", "MPercent"};

bool IsSpecification(int section)
{
    return section >= 0 && section < SpecSection::Specifications;
}

// The pieces of one specification, or of all four.
Sql ForSections(int chosen, const std::function<Sql(int section)>& piece)
{
    Sql sql;
    for (int section = 0; section < SpecSection::Specifications; ++section)
        if (chosen == SpecSection::All || chosen == section)
            sql += piece(section);
    return sql;
}

SpecColumns Qualified(const Sql& table, SpecColumns columns)
{
    if (!table.IsEmpty())
        for (Sql& column : columns)
            column = Sql("{}.{}", table, column);
    return columns;
}

}  // namespace

SpecColumns LineSpecColumns(const Sql& table)
{
    return Qualified(table, {"bd_colorid", "bd_sizeid", "bd_Sourceid", "bd_percentid"});
}

SpecColumns BalanceSpecColumns(const Sql& table)
{
    return Qualified(table, {"mat_colorid", "mat_sizeid", "mat_Sourceid", "mat_percentid"});
}

Sql AddSpecIdConditionsSql(bool enabled, const SpecIds& ids, const SpecColumns& columns)
{
    bool fixed = false;
    return ForSections(SpecSection::All, [&](int section) {
        fixed |= ids[section] != 0;
        return SqlIf(enabled && fixed, Sql("and {} = {}", columns[section], ids[section]));
    });
}

Sql AddSpecColumn(bool enabled, const Sql& column, bool addComma)
{
    return SqlIf(enabled, addComma ? Sql(", {}", column) : column);
}

Sql AddSpecColumnsSql(bool enabled, const SpecColumns& columns, bool addComma)
{
    return ForSections(SpecSection::All,
                       [&](int section) { return AddSpecColumn(enabled, columns[section], addComma || section > 0); });
}

Sql AddSpecDefJoinsSql(const Tu_session& session, const SpecColumns& idColumns, int chosen)
{
    return ForSections(chosen, [&](int section) {
        const Sql& alias = JoinAliases[section];
        return SqlIf(session.Options->EnabelMultiItemSpecification,
                     Sql("left join mat_specdef {} on {} = {}.msd_id", alias, idColumns[section], alias));
    });
}

Sql AddSpecDefColumnsSql(const Tu_session& session, SpecDefColumns columns)
{
    return ForSections(columns.Section, [&](int section) -> Sql {
        const Sql& name = NameAliases[section];
        const Sql& table = JoinAliases[section];
        if (columns.OnlyEnabled && !session.StorFunctions->HasSpecValues(section))
            return {};
        if (columns.NamesOnly)
            return Sql(", {}, {}id", name, name);
        if (columns.ForceEmpty || !session.Options->EnabelMultiItemSpecification)
            return Sql(", '' as {}, 0 as {}id", name, name);
        return Sql(", {} as {}, {}.msd_id as {}id",
                   session.NameColumn(Sql("{}.msd_name", table), Sql("{}.msd_ename", table)), name, table, name);
    });
}

Sql AddMatSpecTextColumns(const Tu_session& session, bool namesOnly, const Sql& materialTable)
{
    return ForSections(SpecSection::All, [&](int section) {
        const Sql source("{}.{} as", materialTable, Identifier(CardSections[section].Column));
        return SqlIf(!session.StorFunctions->HasSpecValues(section),
                     Sql(", {} {}", SqlIf(!namesOnly, source), NameAliases[section]));
    });
}

bool TBc_StorFunctions::checkMAtSpecificationUse(int section) const
{
    return Options().EnabelMultiItemSpecification && HasSpecValues(section);
}

bool TBc_StorFunctions::HasSpecValues(int section) const
{
    const TBC_Options& options = Options();
    return IsSpecification(section) && std::array{options.ThereISColor, options.ThereISSize, options.ThereISSource,
                                                  options.ThereISPercent}[section];
}

std::optional<SpecType> TBc_StorFunctions::GetSpecType(int section) const
{
    if (section < 0 || section >= std::ssize(CardSections))
        return std::nullopt;
    return SpecType{FSession.Text(CardSections[section].Caption), Sql("{}", Identifier(CardSections[section].Column))};
}

Sql TBc_StorFunctions::GetBillDetailsSpecificationFieldByType(int section)
{
    return IsSpecification(section) ? LineSpecColumns()[section] : Sql();
}

Sql TBc_StorFunctions::GetMat_balancingSpecificationFieldByType(int section)
{
    return IsSpecification(section) ? BalanceSpecColumns()[section] : Sql();
}

QString TBc_StorFunctions::GetMatSpecificationName(int specId) const
{
    if (specId == 0)
        return {};
    return Connection().RunSelect(Sql("select msd_name from mat_specdef where msd_id = {}", specId), "");
}

SpecValue TBc_StorFunctions::GetSepcByCode(const QString& code, int section, bool checkName) const
{
    if (code.isEmpty())
        return {};
    const Sql text = QuotedSqlStr(code);
    const TQuery found = Connection().Query(
        Sql("select msd_id, msd_name from mat_specdef where msd_sectionid = {} and {} order by msd_id limit 1", section,
            AnyOf({Sql("msd_code = {}", text), SqlIf(checkName, Sql("msd_name = {}", text))})));
    return found.IsEmpty() ? SpecValue{} : SpecValue{found[0].AsInteger(), found[1].AsString()};
}

void TBc_StorFunctions::GetSpecifcationsByIds(TMatSpec& spec) const
{
    const std::array names{&spec.color, &spec.Size, &spec.Source, &spec.Percent};
    for (int section = 0; section < SpecSection::Specifications; ++section)
        if (HasSpecValues(section))
            *names[section] = GetMatSpecificationName(spec.Ids()[section]);
}

void TBc_StorFunctions::InitMatSpec(TMatSpec& spec)
{
    spec.ColorId = spec.SizeId = spec.SourceId = spec.PercentId = 0;
}

Sql TBc_StorFunctions::AddMatSpecificationConditionSql(const SpecIds& ids, const SpecColumns& columns) const
{
    return AddSpecIdConditionsSql(Options().EnabelMultiItemSpecification, ids, columns);
}

Sql TBc_StorFunctions::AddItemSpecificationGroupToSQl(const SpecColumns& columns, bool addComma) const
{
    return AddSpecColumnsSql(Options().EnabelMultiItemSpecification, columns, addComma);
}

Sql TBc_StorFunctions::GetMatSepcCondtion(const SpecCondition& condition) const
{
    const SpecValue& value = condition.Value;
    const bool keptOnLines = condition.CheckUseMatSpec && checkMAtSpecificationUse(condition.SectionId);
    if (keptOnLines != condition.BillTable)
        return {};
    if (keptOnLines)
        return SqlIf(value.Id != 0,
                     Sql("and {}.{} = {}", condition.BillDetTablesName, condition.SepcTb_Fieldname, value.Id));
    if (condition.SectionId == SpecSection::Supplier)
        return SqlIf(value.Id != 0, Sql("and {} = {}", condition.Mattb_SepcFieldname, value.Id));
    return SqlIf(!value.Name.trimmed().isEmpty(),
                 Sql("and trim({}) = {}", condition.Mattb_SepcFieldname, QuotedSqlStr(value.Name)));
}

Sql TBc_StorFunctions::AddMatSpecificationConditionByFram(bool billTable, const SpecFilter& filter) const
{
    const std::array chosen{filter.Color, filter.Size, filter.Source, filter.Percent};
    const auto onCard = [&](int section, const Sql& column, const SpecValue& value) {
        return GetMatSepcCondtion(
            {.BillTable = billTable, .SectionId = section, .Mattb_SepcFieldname = column, .Value = value});
    };
    return ForSections(SpecSection::All,
                       [&](int section) {
                           return GetMatSepcCondtion({billTable, section, filter.CardColumns[section],
                                                      filter.LineColumns[section], filter.BillDetTablesName,
                                                      chosen[section]});
                       }) +
           onCard(SpecSection::Chemical, "Material_chemical", {.Name = filter.ChecmicalTxt}) +
           onCard(SpecSection::Note, "Material_Note", {.Name = filter.NoteTxt}) +
           onCard(SpecSection::Supplier, "Material_SupId", {.Id = filter.MatSupid}) +
           onCard(SpecSection::Manufacturer, "Manufactured_BY", {.Name = filter.ManuCompTxt});
}

std::optional<SerialMatch> TBc_StorFunctions::GetMatBySn(const QString& serial, int materialId) const
{
    if (!Options().UseSnForMatSearch || serial.trimmed().isEmpty())
        return std::nullopt;

    Sql sql(R"(select Process_Material_ID, bd_colorid, bd_sizeid, bd_Sourceid, bd_percentid, Expire_Date, m_length,
                      m_width, m_height
               from bill_detail join bill on bill.Bill_ID = bill_detail.Bill_ID where m_sn = {})",
            QuotedSqlStr(serial));
    sql += SqlIf(materialId != 0, Sql("and Process_Material_ID = {}", materialId));
    sql += FSession.Branch->addbranshConditionToSql("bill_brid");
    const TQuery lines = Connection().Query(sql + "order by Bill_Detail_ID");
    if (lines.IsEmpty())
        return std::nullopt;

    SerialMatch match;
    for (const Row& line : lines)
        match.Materials << line["Process_Material_ID"].AsInteger();
    match.MatSpec.ColorId = lines["bd_colorid"].AsInteger();
    match.MatSpec.SizeId = lines["bd_sizeid"].AsInteger();
    match.MatSpec.SourceId = lines["bd_Sourceid"].AsInteger();
    match.MatSpec.PercentId = lines["bd_percentid"].AsInteger();
    GetSpecifcationsByIds(match.MatSpec);
    match.MatDiminstion = {lines["m_length"].AsFloat(), lines["m_width"].AsFloat(), lines["m_height"].AsFloat()};
    match.MatExpDate = lines["Expire_Date"].AsDateTime();
    return match;
}
