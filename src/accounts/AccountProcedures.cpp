#include "accounts/AccountProcedures.h"

#include "accounts/vouchers/Undo.h"
#include "core/QorvanConnection.h"
#include "core/sql/Fields.h"
#include "session/writers/RowWriter.h"

namespace {

constexpr auto PaymentFields = std::tuple{
    Field{"bp_bill_id", &BillPaymentDet::bp_bill_id},
    Field{"bp_val", &BillPaymentDet::bp_val},
    Field{"bp_curid", &BillPaymentDet::bp_curid},
    Field{"bp_cur_equal", &BillPaymentDet::bp_cur_equal},
    Field{"bp_cardSn", &BillPaymentDet::bp_cardSn, Stored::Trimmed},
    Field{"bp_cardowner", &BillPaymentDet::bp_cardowner, Stored::Trimmed},
    Field{"bp_type", &BillPaymentDet::bp_type},
    Field{"bp_per", &BillPaymentDet::bp_per},
    Field{"bp_acc_id", &BillPaymentDet::bp_acc_id},
    Field{"bp_limit", &BillPaymentDet::bp_limit},
};

constexpr auto TaskFields = std::tuple{
    Field{"taskid", &PosTask::taskid},
    Field{"posid", &PosTask::posid},
    Field{"task_shortcut", &PosTask::task_shortcut, Stored::Trimmed},
    Field{"taskgroup", &PosTask::taskgroup, Stored::Trimmed},
};

constexpr int Colour(int red, int green, int blue)
{
    return red | green << 8 | blue << 16;
}

}  // namespace

int InsertBillPaymentDet(Tconnection& connection, const BillPaymentDet& payment, const Sql& table)
{
    return connection.Insert(Sql("insert into {} set {}, bp_expdate = {}", table, AssignFields(payment, PaymentFields),
                                 payment.bp_expdate.IsZero() ? Sql("NULL") : DateToSql(payment.bp_expdate)));
}

int InsUpPosTaskMenu(Tconnection& connection, const PosTask& task)
{
    const Sql colour = SqlIf(task.task_color != 0, Sql("task_color = {}", task.task_color));
    return WriteRow(connection, {"pos_taskmenu", "id", task.id}, Sql::Join({AssignFields(task, TaskFields), colour}));
}

int GetDefaultTaskColor(int taskNumber, int otherwise)
{
    static const QList<std::pair<int, QList<int>>> tasksByColour{
        {Colour(255, 111, 111), {1, 2, 3, 10, 28, 49}},
        {Colour(0, 128, 0), {4, 26, 27}},
        {Colour(255, 255, 255), {5, 18}},
        {Colour(0, 255, 255), {6, 7, 8, 11, 13, 19, 47, 53, 54, 55}},
        {Colour(255, 172, 89), {9, 14, 15, 24, 51}},
        {Colour(101, 105, 254), {12, 22, 23, 39}},
        {Colour(255, 255, 0), {16, 17, 25, 29, 30, 31, 32, 42, 43, 44}},
        {Colour(255, 0, 0), {20, 21, 36}},
        {Colour(188, 160, 235), {33, 34, 35, 37, 38}},
    };
    for (const auto& [colour, tasks] : tasksByColour)
        if (tasks.contains(taskNumber))
            return colour;
    return otherwise;
}

void RebuildAccountDomains(Tconnection& connection, bool recountBalances)
{
    BooksTransaction transaction(connection);
    connection.Execute(Sql("call acc_init_cnsts(); call acc_checkacctree({})", int(recountBalances)));
    transaction.Commit();
}

int GetBondConformityCount(Tconnection& connection, int bondId)
{
    return connection.RunSelect(Sql("select count(*) from acc_conformity where con_bondid = {}", bondId), 0);
}
