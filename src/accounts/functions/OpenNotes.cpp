// What is left to collect or to pay of paper notes.
#include "accounts/AccFunctions.h"
#include "core/sql/WorkTables.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/Dc_Functions.h"
#include "session/records/VoucherOrigin.h"

bool TDc_AccFunctions::ISTherePaperNotes() const
{
    return Connection().CheckIfQueryHaveResult(Sql("select 1 from paper_notetype where pnt_id > 0 {} limit 1",
                                                   FSession.Functions->AddBranshPn("paper_notetype.pnt_id")));
}

Extended TDc_AccFunctions::GetPaperNOteRemainValByPnNumber(const QString& number) const
{
    const Sql select("select pn_remainVal from paper_note where pn_number = {} and pn_remainVal <> 0 order by pn_id",
                     QuotedSqlStr(number));
    return FSession.Functions->RoundVal(Connection().RunSelect(select, 0.0L));
}

Sql TDc_AccFunctions::GetPaperJoinwithMMCondition(const Sql& bondTable, const Sql& moves)
{
    return Sql(R"((({}.Bn_Orgin2 = {} or paper_note.pn_orgin = {})
                   and if({}.MM_BD_ID <= 0, {}.Bn_OrginId, {}.MM_BD_ID) = paper_note.pn_id))",
               bondTable, VoucherOrigin::PaperNote, PaperOrigin::Voucher, moves, bondTable, moves);
}

Sql TDc_AccFunctions::OpenNotesSelect(const OpenNotesFilter& filter) const
{
    const Sql remaining = CorrectFieldCurrency(
        {"round(pn_remainval, 4) * if(pn_InOut = 0, -1, 1)", "paper_note.pn_curid", "paper_note.pn_curequal"},
        {filter.CurId, filter.CurEqual}, WithoutBulletin);
    Sql select(R"(select ifnull(round(sum({}), 4), 0) as RemainPnVal, pn_fto_accid as accid {}
                  from paper_note join paper_notetype on paper_note.pn_type = paper_notetype.pnt_id
                  where pn_fto_accid <> 0 and round(pn_remainval, 4) <> 0)",
               remaining, SqlIf(filter.groupByClientId, ", pn_ClientId as Client_id"));
    select += SqlIf(filter.AcciD != 0, Sql("and pn_fto_accid = {}", filter.AcciD));
    select += SqlIf(filter.BrId != 0, Sql("and pn_brid = {}", filter.BrId));
    select += SqlIf(filter.ClientId != 0, Sql("and pn_ClientId = {}", filter.ClientId));
    select += FSession.Branch->addbranshConditionToSql("pn_brid") + filter.Conditions;
    return select + "group by pn_fto_accid" + SqlIf(filter.groupByClientId, ", pn_ClientId");
}

Sql TDc_AccFunctions::GetAccRemainPaperNoteTbl(WorkTables& tables, const OpenNotesFilter& filter) const
{
    const Sql name = "Tbl_TempRemainPnVal";
    tables.Create(name, OpenNotesSelect(filter), "key (accid)");
    return name;
}

Extended TDc_AccFunctions::GetAccRemainPaperNote(const OpenNotesFilter& filter) const
{
    return FSession.Functions->RoundVal(
        Connection().RunSelect(Sql("select sum(RemainPnVal) from ({}) accounts", OpenNotesSelect(filter)), 0.0L));
}
