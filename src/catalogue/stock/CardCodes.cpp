// The codes of materials and of material classes.
#include "accounts/TreeCodes.h"
#include "accounts/vouchers/Undo.h"
#include "catalogue/BarcodeLayouts.h"
#include "catalogue/stock/StorFunctions.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/options/Options.h"
#include "session/writers/MaterialWriters.h"

namespace {

constexpr CodedTree ClassCodes{Tree::MaterialClasses, "Material_Class_Code"};
// The classes by their fathers alone: the members of a distributive class do not take their codes from it.
constexpr TreeTable ClassFathers{"material_class", "Material_Class_ID", "Material_Class_Father"};

}  // namespace

QString TBc_StorFunctions::GeneratMAtCode(int classId) const
{
    return Connection().RunSelect(Sql("select Acc_GeneratMatCode({})", classId), "");
}

QString TBc_StorFunctions::GeneratClassCode(int fatherId) const
{
    return GenerateTreeCode(Connection(), ClassCodes, fatherId);
}

void TBc_StorFunctions::ReEncodeMatClasses(int classId) const
{
    if (classId <= 0 || !FSession.user->Check_privileges(Privilege::ReEncodeMaterials, true))
        return;
    Tconnection& connection = Connection();
    BooksTransaction transaction(connection);
    const Sql thisClass("where Material_Class_ID = {}", classId);
    const TQuery own =
        connection.Query(Sql("select Material_Class_Code, Material_Class_Father from material_class") + thisClass);
    if (own[0].AsString().isEmpty())
        connection.Execute(
            Sql("update material_class set Material_Class_Code = {}", GeneratClassCode(own[1].AsInteger())) +
            thisClass);
    ReEncodeTree(connection, ClassCodes, classId);

    // All the old codes go first, or they would stand in the way of the new ones.
    const Sql inSubtree("where Material_Class_ID in {}", GetTreeSonsList(connection, classId, ClassFathers));
    const TQuery materials = connection.Query(Sql("select Material_id, Material_Class_ID from material") + inSubtree +
                                              "order by Material_code, Material_id");
    connection.Execute(Sql("update material set Material_code = ''") + inSubtree);
    for (const Row& material : materials) {
        connection.Execute(Sql("update material set Material_code = {} where Material_id = {}",
                               GeneratMAtCode(material[1].AsInteger()), material[0].AsInteger()));
    }
    transaction.Commit();
}

void TBc_StorFunctions::Change_SonsCount(int id, const TreeTable& tree, const QString& sonsColumn, bool inc) const
{
    if (id != 0) {
        Connection().Execute(Sql("call acc_ChangeSonsCount({}, {}, {}, {}, {}, {})", id, QString(tree.Table),
                                 QString(tree.IdColumn), QString(tree.FatherColumn), sonsColumn, int(inc)));
    }
}

QString TBc_StorFunctions::GetMatBarcode(const QString& text) const
{
    return Options().BarcodeSection->sparateMat_wigth(text).CurBarcode;
}
