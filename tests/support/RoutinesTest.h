// The fixture of tests that call the stored routines directly.
#pragma once

#include "support/CompanyDatabaseTest.h"

class RoutinesTest : public CompanyDatabaseTest
{
protected:
    static constexpr int Raised = 1644;  // the error number of a routine's SIGNAL

    // The first row that the statements give, its values joined by "|".
    std::string Answer(const Sql& sql)
    {
        const TQuery query = Db.Query(sql);
        QStringList values;
        for (int column = 0; column < query.FieldCount(); ++column)
            values << (query[column].IsNull() ? "NULL" : query[column].AsString());
        return values.join('|').toStdString();
    }

    // What a procedure leaves in @res.
    std::string Result(const Sql& call) { return Answer(Sql("set @res = null; call {}; select @res", call)); }

    // Branches 1 and 3 lie under the main one, and 2 under 1.
    void AddBranches()
    {
        Db.Execute(
            "insert into comp_branchs (br_id, br_fatherid, br_name) values (1, 0, 'a'), (2, 1, 'b'), (3, 0, 'c')");
    }

    int AddCurrency(Extended rate)
    {
        return Db.Insert(
            Sql("insert into currency (Cur_Name, Cur_Code, Cur_Equal) values ('Dollar', 'USD', {})", rate));
    }
};
