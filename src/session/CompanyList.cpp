#include "session/Company.h"

TBC_companyList::TBC_companyList(Tconnection& masterConnection, Tu_session& session, bool alternateCompanies,
                                 IdList only)
    : SpecialCompanyList(std::move(only)), Fcompany(masterConnection, session), FGetAlternatComp(alternateCompanies)
{
}

void TBC_companyList::GetCompanyList(int selectedId)
{
    const Sql sql(R"(select Comp_Id, comp_sort_num, Comp_Name from company
                     where Comp_Id > 0 and comp_AlternateDb = {} {}
                     order by comp_sort_num, Comp_Id)",
                  FGetAlternatComp, SqlIf(!SpecialCompanyList.isEmpty(), Sql("and Comp_Id in {}", SpecialCompanyList)));
    FEntries.clear();
    for (const Row& row : Fcompany.GetConnection().Query(sql))
        FEntries.push_back({row[0].AsInteger(), row[1].AsInteger(), row[2].AsString()});
    First();
    if (selectedId != 0)
        SelectId(selectedId);
}

void TBC_companyList::MoveTo(int position)
{
    FEof = position >= Count() || IsEmpty();
    FPosition = std::clamp(position, 0, std::max(Count() - 1, 0));
    if (IsEmpty() || !Fcompany.SetcompanyInfo(FEntries[FPosition].Id))
        Fcompany.Clear();
}

void TBC_companyList::First()
{
    MoveTo(0);
}

void TBC_companyList::Last()
{
    MoveTo(Count() - 1);
    FEof = true;
}

bool TBC_companyList::Select(const std::function<bool(const Entry&)>& matches)
{
    const auto found = std::ranges::find_if(FEntries, matches);
    if (found == FEntries.end())
        return false;
    MoveTo(int(found - FEntries.begin()));
    return true;
}

bool TBC_companyList::SelectId(int id)
{
    if (Select([id](const Entry& entry) { return entry.Id == id; }))
        return true;
    MoveTo(id == 0 ? 0 : FPosition);
    return false;
}

bool TBC_companyList::SelectBySortNum(int number)
{
    return Select([number](const Entry& entry) { return entry.SortNumber == number; });
}

bool TBC_companyList::SelectByCompName(const QString& name)
{
    return Select([&name](const Entry& entry) { return entry.Name == name; });
}

bool TBC_companyList::Delete(const QString& adminName, const QString& adminPassword, const BackupListener& listener)
{
    if (!Fcompany.Delete(adminName, adminPassword, listener))
        return false;
    GetCompanyList();
    return true;
}

bool TBC_companyList::CheckIfHaveAlternateCompanies() const
{
    return Fcompany.GetConnection().CheckIfQueryHaveResult("select 1 from company where comp_AlternateDb = 'Y'");
}

bool TBC_companyList::CheckIfThereReplicationDB() const
{
    return Fcompany.GetConnection().CheckIfQueryHaveResult("select 1 from company where comp_RepDb = 'Y'");
}
