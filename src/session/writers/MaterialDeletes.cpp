#include "accounts/vouchers/Undo.h"
#include "catalogue/stock/StorFunctions.h"
#include "session/BC_Usersession.h"
#include "session/Trees.h"
#include "session/records/Attachments.h"
#include "session/writers/LogWriters.h"
#include "session/writers/MaterialWriters.h"
#include "session/writers/StockWriters.h"

namespace {

// The rows of a table that name a card in a column.
struct Reference
{
    Sql Table;
    Sql Column;
    Sql Condition = {};

    Sql Rows(int id) const { return Sql("from {} where {} = {} {}", Table, Column, id, Clause("and", Condition)); }
};

struct Use
{
    Reference By;
    int Code;
    Tag Message;
};

void RefuseIfUsed(Tu_session& session, int id, std::initializer_list<Use> uses)
{
    for (const Use& use : uses) {
        if (session.Connection->CheckIfQueryHaveResult(Sql("select 1 {} limit 1", use.By.Rows(id))))
            session.Refuse(use.Code, use.Message);
    }
}

void DeleteRows(Tu_session& session, int id, std::initializer_list<Reference> references)
{
    for (const Reference& reference : references)
        session.Connection->Execute(Sql("delete {}", reference.Rows(id)));
}

}  // namespace

bool Del_Material(Tu_session& session, int materialId, const QString& transActionLogUuid, const TProc& beforeDelete)
{
    if (materialId == 0)
        return false;
    BooksTransaction transaction(*session.Connection);
    RefuseIfUsed(session, materialId,
                 {{{"process_details", "Material_Id"}, 1420, 4745_tag},
                  {{"bill_detail", "Process_Material_ID"}, 1421, 4746_tag},
                  {{"pos_bill_detail", "Process_Material_ID"}, 1421, 4746_tag},
                  {{"clientdiscount", "matid", "MatType = 1"}, 1422, 4747_tag},
                  {{"delegateper", "matid", "MatType = 1"}, 1423, 4748_tag},
                  {{"industry_details", "ITEM_ID"}, 1424, 4749_tag}});
    if (beforeDelete)
        beforeDelete();

    TDC_Attachments::Del_Attachments(session, {AttachmentOrigin::Material, materialId});
    // Logged while the row, and with it its uuid, is still there.
    LogMaterialTransaction(session, {.Id = materialId, .Mode = MyDel, .Logging = {true, transActionLogUuid}});
    DeleteRows(session, materialId,
               {{"material_additional", "mat_addmatid"},
                {"units", "Ut_Mat_ID"},
                {"material", "Material_id"},
                {"process_details", "Process_ID"},
                {"branch_matprice", "brp_matid"},
                {"mat_balancing", "mat_id"},
                {"select_question_det", "sqd_mat_ID"},
                {"material_class_relations", "material_id"},
                {"select_question_mats", "sqm_mat_ID", "sqm_mat_type = 1"},
                {"mat_service", "Mat_id"},
                {"mat_account", "mat_id", "recordtype = 0"}});
    Del_MatLimits(session, 0, materialId);
    transaction.Commit();
    return true;
}

bool Del_MaterialClass(Tu_session& session, int classId, const QString& transActionLogUuid, const TProc& beforeDelete)
{
    if (classId == 0)
        return false;
    BooksTransaction transaction(*session.Connection);
    RefuseIfUsed(session, classId,
                 {{{"material_class", "Material_Class_Father"}, 7001, 3860_tag},
                  {{"material", "Material_Class_ID"}, 7002, 3858_tag},
                  {{"clientdiscount", "matid", "MatType = 2"}, 7003, 4215_tag},
                  {{"delegateper", "matid", "MatType = 2"}, 7004, 4746_tag}});
    if (beforeDelete)
        beforeDelete();

    session.StorFunctions->Change_SonsCount(classId, Tree::MaterialClasses, "Class_Sons", false);
    TDC_Attachments::Del_Attachments(session, {AttachmentOrigin::MaterialClass, classId});
    LogMatClassTransaction(session, {.Id = classId, .Mode = MyDel, .Logging = {true, transActionLogUuid}});
    DeleteRows(session, classId,
               {{"class_sons", "class_FId"},
                {"material_class", "Material_Class_ID"},
                {"mat_account", "mat_id", "recordtype = 1"},
                {"select_question_mats", "sqm_mat_ID", "sqm_mat_type = 2"}});
    transaction.Commit();
    return true;
}
