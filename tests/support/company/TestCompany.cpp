#include "support/company/TestCompany.h"

int TestCompany::Insert(const Sql& table, const Sql& assignments)
{
    return Db.Insert(Sql("insert into {} set {}", table, assignments));
}

int TestCompany::Count(const Sql& table, const Sql& condition)
{
    return Db.RunSelect(Sql("select count(*) from {} where {}", table, condition), 0);
}

QString TestCompany::NameOr(const QString& name, const char* kind)
{
    return name.isEmpty() ? QString("%1 %2").arg(kind).arg(++FLastNumber) : name;
}

void TestCompany::Change(const Sql& table, const Sql& key, int id, const Sql& assignments)
{
    if (!assignments.IsEmpty())
        Db.Execute(Sql("update {} set {} where {} = {}", table, assignments, key, id));
}

int TestCompany::AddRow(const Sql& table, const Sql& key, const Sql& assignments, const Sql& more)
{
    // In two steps, so that `more` may name a column again.
    const int id = Insert(table, assignments);
    Change(table, key, id, more);
    return id;
}
