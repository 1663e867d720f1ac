// The six free sections of a line, which one column holds joined by "~".
#include "catalogue/stock/StorFunctions.h"

#include "catalogue/stock/StockSqlText.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

namespace {

constexpr int SectionCount = std::tuple_size_v<SectionValues>;

Sql SectionSumSql(int section)
{
    const Sql quantity("round({}, 3)", TBc_StorFunctions::Get_Sql_MatSecAmt(section, "0"));
    return Sql(R"(round(sum(case storage.Storage_ID when bill_detail.Store_From_ID then -{}
                                                    when bill_detail.Store_To_ID then {} end), 2))",
               quantity, quantity);
}

}  // namespace

Sql SectionValueSql(int section, const Sql& column)
{
    const Sql upToSection("substring_index({}, '~', {})", column, section);
    return section == 1 ? upToSection : Sql("substring_index({}, '~', -1)", upToSection);
}

Sql AddMatColColumnsSql(const Tu_session& session)
{
    return SqlIf(session.StorFunctions->CheckMatSection(), ",mat_col1,mat_col2,mat_col3,mat_col4,mat_col5,mat_col6");
}

Sql AddMatColConditionSql(const SectionValues& values, const Sql& table, bool addIfNull)
{
    std::array<Sql, SectionCount> literals;
    for (int i = 0; i < SectionCount; ++i)
        literals[i] = SqlIf(!values[i].trimmed().isEmpty(), QuotedSqlStr(values[i]));
    return AddMatColConditionSql(literals, table, addIfNull);
}

Sql AddMatColConditionSql(const std::array<Sql, 6>& fields, const Sql& table, bool addIfNull)
{
    Sql sql;
    for (int i = 0; i < SectionCount; ++i) {
        if (fields[i].IsEmpty())
            continue;
        const Sql value = SectionValueSql(i + 1, Sql("{}.mat_col", table));
        sql += Sql("and {} = {}", addIfNull ? Sql("ifnull({}, '')", value) : value, fields[i]);
    }
    return sql;
}

bool TBc_StorFunctions::CheckMatSection(bool alsoAsQuantities) const
{
    return Options().IsThereMatSeciotns && (alsoAsQuantities || !Options().MatSecAsVariableut);
}

Sql TBc_StorFunctions::Get_Sql_MatSecAmt(int section, const Sql& fallback)
{
    return Sql("ifnull({}, {})", SectionValueSql(section), fallback);
}

TQuery TBc_StorFunctions::GetMatSection() const
{
    return Connection().Query(Sql(R"(select {} as Sec_Name, row_number() over (order by Mat_SecId) - 1 as Sec_Index
                                     from mat_sections order by Mat_SecId)",
                                  FSession.NameColumn("Sec_Name", "Sec_EName")));
}

Sql TBc_StorFunctions::Get_SQl_MAtAddCol(bool useMatSec, bool matSecAsVariableut, SectionColumns columns)
{
    const auto value = [&](int section) -> Sql {
        if (columns.JustAddColumns)
            return "''";
        if (matSecAsVariableut && !columns.justgetcol)
            return SectionSumSql(section);
        return useMatSec ? Get_Sql_MatSecAmt(section, "''") : "''";
    };
    Sql sql;
    for (int section = 1; section <= SectionCount; ++section)
        sql += Sql(", {} as Mat_Col{}", value(section), section);
    return sql;
}

Sql TBc_StorFunctions::addmatcolres(SectionColumns columns) const
{
    return Get_SQl_MAtAddCol(CheckMatSection(columns.ignorchecksecuck), Options().MatSecAsVariableut, columns);
}

Sql TBc_StorFunctions::addmatcolcondition(const SectionValues& values, const Sql& table, bool addIfNull) const
{
    return SqlIf(!Options().MatSecAsVariableut, AddMatColConditionSql(values, table, addIfNull));
}

Sql TBc_StorFunctions::addmatcolcondition(const std::array<Sql, 6>& fields, const Sql& table, bool addIfNull) const
{
    return SqlIf(!Options().MatSecAsVariableut, AddMatColConditionSql(fields, table, addIfNull));
}
