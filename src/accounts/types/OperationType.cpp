#include "accounts/types/OperationType.h"

#include "accounts/vouchers/Undo.h"
#include "core/sql/Fields.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/records/VoucherOrigin.h"
#include "session/writers/RowWriter.h"

namespace {

constexpr auto TypeFields = std::tuple{
    Field{"Pnop_name", &OperationTypeRecord::Pnop_name, Stored::Trimmed},
    Field{"Pnop_ename", &OperationTypeRecord::Pnop_ename, Stored::Trimmed},
    Field{"Pnop_direction", &OperationTypeRecord::Pnop_direction},
    Field{"Pnop_InitialOP", &OperationTypeRecord::Pnop_InitialOP},
    Field{"Pnop_FinalOP", &OperationTypeRecord::Pnop_FinalOP},
    Field{"Pnop_divisible", &OperationTypeRecord::Pnop_divisible},
    Field{"Pnop_AvilabelAfterPnops", &OperationTypeRecord::Pnop_AvilabelAfterPnops, Stored::Trimmed},
    Field{"Pnop_FAccId", &OperationTypeRecord::Pnop_FAccId},
    Field{"Pnop_FAccType", &OperationTypeRecord::Pnop_FAccType},
    Field{"Pnop_SAccId", &OperationTypeRecord::Pnop_SAccId},
    Field{"Pnop_SAccType", &OperationTypeRecord::Pnop_SAccType},
    Field{"Pnop_Calccommision", &OperationTypeRecord::Pnop_Calccommision},
    Field{"Pnop_BnTypeId", &OperationTypeRecord::Pnop_BnTypeId},
};

}  // namespace

TDC_OperationType::TDC_OperationType(Tu_session& session) : FSession(&session)
{
    Clear();
}

void TDC_OperationType::Clear()
{
    static_cast<OperationTypeRecord&>(*this) = {};
    FPnop_id = 0;
    Pnop_uuid = FSession->Functions->GetNewUuid(true);
}

bool TDC_OperationType::loadRecord(int id)
{
    const TQuery row = FSession->Connection->Query(Sql("select * from paper_operationtype where Pnop_id = {}", id));
    if (row.IsEmpty()) {
        Clear();
        return false;
    }
    FPnop_id = id;
    LoadFields(*this, row, TypeFields);
    Pnop_uuid = row["Pnop_uuid"].AsString();
    Pnop_DisplayName = FSession->Name(Pnop_name, Pnop_ename);
    return true;
}

bool TDC_OperationType::CheckData() const
{
    if (Pnop_name.trimmed().isEmpty())
        FSession->Refuse(1460, 4415_tag);
    if (FSession->Connection->CheckIfQueryHaveResult(
            Sql("select 1 from paper_operationtype where Pnop_name = {} and Pnop_id <> {}", QuotedSqlStr(Pnop_name),
                FPnop_id)))
        FSession->Refuse(1461, 6106_tag);
    return true;
}

bool TDC_OperationType::SaveData()
{
    FPnop_id = insup_paper_operationType(*FSession, FPnop_id, *this);
    return true;
}

bool TDC_OperationType::deleteReocrd()
{
    Tconnection& connection = *FSession->Connection;
    BooksTransaction transaction(connection);
    const Sql vouchers("select 1 from acc_bonds where Bn_Orgin2 = {} and bn_extref1 = {} limit 1",
                       VoucherOrigin::PaperOperation, FPnop_id);
    if (FPnop_id == Collection || connection.CheckIfQueryHaveResult(vouchers))
        FSession->Refuse(1462, 4740_tag);
    connection.Execute(Sql("delete from paper_operationtype where Pnop_id = {}", FPnop_id));
    transaction.Commit();
    Clear();
    return true;
}

int insup_paper_operationType(Tu_session& session, int id, const OperationTypeRecord& type)
{
    return WriteRow(*session.Connection, {"paper_operationtype", "Pnop_id", id}, AssignFields(type, TypeFields),
                    Sql("Pnop_uuid = {}", UuidOrNew(type.Pnop_uuid)));
}
