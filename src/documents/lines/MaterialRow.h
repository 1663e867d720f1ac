// What every line takes from the card of its material and its unit, whether it is loaded or made from a recipe.
#pragma once

#include "core/sql/Sql.h"

class Row;
class TDC_CustomBillDetails;

// Over `material` and `units`. The query adds the name to show, as Mat_Name.
Sql MaterialRowColumns();
// The names of the specifications become the card's free texts.
void ReadMaterialRow(TDC_CustomBillDetails& line, const Row& row);
