// Walks over tables whose rows name their father: branches, stores, classes, cost centres, accounts.
#pragma once

#include "core/sql/Sql.h"

class Tconnection;

// A row whose `Column` equals `Value` is a group: its members stand in a table of their own.
struct TreeGroup
{
    int Value = 0;
    const char* Column = "";
    const char* Table = "";
    const char* FatherColumn = "";
    const char* IdColumn = "";
};

struct TreeTable
{
    const char* Table;
    const char* IdColumn;
    const char* FatherColumn;
    TreeGroup Group = {};
};

namespace Tree {
constexpr TreeTable Accounts{"acc_account", "Acc_Id", "Acc_FatherAcc"};
constexpr TreeTable Branches{"comp_branchs", "br_id", "br_fatherid"};
constexpr TreeTable Stores{"storage", "Storage_ID", "Storage_father_ID"};
constexpr TreeTable ClientGroups{"cust_group", "id", "ID_PARENT"};
constexpr TreeTable MaterialClasses{"material_class",
                                    "Material_Class_ID",
                                    "Material_Class_Father",
                                    {1, "material_classtype", "class_sons", "class_FId", "class_Id"}};
constexpr TreeTable CostCentres{
    "acc_costcenter", "CC_Id", "cc_Fatherid", {1, "cc_type", "cc_sons", "ccs_FId", "ccs_ccId"}};
}  // namespace Tree

// The node and all below it. `condition` begins with "and" and limits the rows below.
IdList GetTreeSonsList(Tconnection& connection, int id, const TreeTable& tree, const Sql& condition = {});
IdList GetTreeSonsList(Tconnection& connection, const IdList& ids, const TreeTable& tree, const Sql& condition = {});
IdList GetStorageSonsList(Tconnection& connection, const IdList& stores, const Sql& condition = {});
IdList GetMatClassSonsList(Tconnection& connection, const IdList& classes);

// The node and all above it.
IdList GetFatherList(Tconnection& connection, int id, const TreeTable& tree);
