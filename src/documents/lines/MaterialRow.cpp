#include "documents/lines/MaterialRow.h"

#include "core/sql/Fields.h"
#include "documents/lines/CustomBillDetails.h"

namespace {

using Line = TDC_CustomBillDetails;

constexpr auto MaterialFields = std::tuple{
    Field{"Material_id", &Line::Material_ID},
    Field{"Material_Class_ID", &Line::Material_Class_ID},
    Field{"Material_Code", &Line::Material_Code},
    Field{"Material_Expired_Date", &Line::Material_HasExpiredDate},
    Field{"material_hassn", &Line::material_hassn},
    Field{"material_sn_forceonin", &Line::material_sn_forceonin},
    Field{"material_sn_forceonout", &Line::material_sn_forceonout},
    Field{"material_forcecolor", &Line::material_forcecolor},
    Field{"material_forcesize", &Line::material_forcesize},
    Field{"material_forcesource", &Line::material_forcesource},
    Field{"material_forcepercent", &Line::material_forcepercent},
    Field{"Material_Color", &Line::Fcolor},
    Field{"Material_Size", &Line::Fsize},
    Field{"Material_Source", &Line::Fsource},
    Field{"Material_Percent", &Line::Fpercent},
};

constexpr auto UnitFields = std::tuple{
    Field{"Ut_Name", &Line::FUt_Name},
    Field{"Ut_Count", &Line::FUt_Count},
    Field{"Ut_Equal", &Line::FUt_Equal},
};

}  // namespace

Sql MaterialRowColumns()
{
    QList<Sql> columns;
    ForEachField(MaterialFields, [&](const auto& field) { columns << Sql("{}", Identifier("material", field.Name)); });
    ForEachField(UnitFields, [&](const auto& field) { columns << Sql("{}", Identifier("units", field.Name)); });
    return Sql::Join(columns);
}

void ReadMaterialRow(TDC_CustomBillDetails& line, const Row& row)
{
    LoadFields(line, row, std::tuple_cat(MaterialFields, UnitFields));
    line.Material_AName = row["Mat_Name"].AsString();
}
