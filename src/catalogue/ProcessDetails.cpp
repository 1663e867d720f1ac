#include "catalogue/Material.h"
#include "core/sql/Fields.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"

namespace {

constexpr auto ComponentFields = std::tuple{
    Field{"Material_Id", &TDc_process_detail::Material_Id},
    Field{"Material_Unit_ID", &TDc_process_detail::Material_Unit_ID},
    Field{"prd_type", &TDc_process_detail::prd_type},
    Field{"Material_Ammount", &TDc_process_detail::Material_Ammount},
};

}  // namespace

QJsonValue TDc_process_detail::MembersToJson() const
{
    return FieldsToJson(*this, ComponentFields);
}

void TDc_process_details::AddItem(const TDc_process_detail& component)
{
    if (component.Material_Id > 0 && component.Material_Unit_ID > 0 && component.Material_Ammount > 0)
        append(component);
}

void TDc_process_details::Load(int processId)
{
    clear();
    for (const Row& row : FSession->Connection->Query(
             Sql("select * from process_details where Process_ID = {} order by Process_Details_ID", processId))) {
        TDc_process_detail component;
        LoadFields(component, row, ComponentFields);
        AddItem(component);
    }
}

bool TDc_process_details::Save(int processId) const
{
    Transaction transaction(*FSession->Connection);
    FSession->Connection->Execute(Sql("delete from process_details where Process_ID = {}", processId));
    for (const TDc_process_detail& component : *this) {
        if (component.Material_Id == 0 || component.Material_Id == processId || component.Material_Ammount == 0)
            continue;
        insert_process_details(*FSession, {.Process_ID = processId,
                                           .Material_Id = component.Material_Id,
                                           .Material_Ammount = component.Material_Ammount,
                                           .Material_Unit_ID = component.Material_Unit_ID,
                                           .Create_Date = Today(),
                                           .U_ID = FSession->user->UserID,
                                           .prd_type = component.prd_type});
    }
    transaction.Commit();
    return true;
}
