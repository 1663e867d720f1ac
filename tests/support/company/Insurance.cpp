#include "support/company/TestCompany.h"

TestCover TestCompany::AddCover(const CoverSpec& cover)
{
    const int insurer =
        Insert("insurance_comp", Sql("inscomp_name = {}, inscomp_accid = {}", cover.Insurer, cover.Account));
    const int id = Insert("insurance_class", Sql("ic_inscomp_id = {}, ic_Name = {}", insurer, cover.Name));
    for (const CoveredItem& item : cover.Items)
        Insert("insurance_class_det",
               Sql("ic_ID = {}, mat_type = 1, mat_id = {}, icd_discountval = {}", id, item.Material, item.Percent));
    return {.Insurer = insurer, .Id = id};
}
