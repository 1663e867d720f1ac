#include "session/writers/CostCentreWriter.h"

#include "catalogue/stock/StorFunctions.h"
#include "core/sql/Fields.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/Trees.h"
#include "session/writers/RowWriter.h"

namespace {

constexpr auto CostCentreFields = std::tuple{
    Field{"CC_Name", &CostCentreRow::CC_Name, Stored::Trimmed},
    Field{"CC_Note", &CostCentreRow::CC_Note, Stored::Trimmed},
    Field{"CC_Project_ID", &CostCentreRow::CC_Project_ID},
    Field{"CC_CTime", &CostCentreRow::CC_CTime},
    Field{"CC_UId", &CostCentreRow::CC_UId},
    Field{"per_level", &CostCentreRow::per_level},
    Field{"cc_Fatherid", &CostCentreRow::cc_Fatherid},
    Field{"cc_Code", &CostCentreRow::cc_Code, Stored::Trimmed},
    Field{"CC_eName", &CostCentreRow::CC_eName, Stored::Trimmed},
    Field{"cc_type", &CostCentreRow::cc_type},
};

}  // namespace

int insup_acc_costcenter(Tu_session& session, const CostCentreRow& centre)
{
    Tconnection& connection = *session.Connection;
    const bool isNew = centre.CC_Id == 0;

    Transaction transaction(connection);
    if (!isNew)
        session.StorFunctions->Change_SonsCount(centre.CC_Id, Tree::CostCentres, "cc_Sons", false);
    const int id = WriteRow(connection, {"acc_costcenter", "CC_Id", centre.CC_Id},
                            AssignFields(centre, CostCentreFields), Sql("cc_uuid = {}", UuidOrNew(centre.cc_uuid)));
    session.StorFunctions->Change_SonsCount(id, Tree::CostCentres, "cc_Sons", true);
    if (isNew)
        session.user->AddIdToAdvancedPrivilage(CardKind::CostCentre, id, centre.cc_Fatherid);
    transaction.Commit();
    return id;
}
