#include "session/writers/ModifierWriters.h"

#include "session/writers/RowWriter.h"

namespace {

// Both tables name their columns after themselves.
int WriteHeading(Tconnection& connection, const Sql& table, const ModifierHeadingRow& row)
{
    return WriteRow(connection, {table, Sql("{}_id", table), row.Id},
                    Sql("{}_template_id = {}, {}_index = {}, {}_name = {}", table, row.TemplateId, table, row.Index,
                        table, QuotedSqlStr(row.Name)));
}

}  // namespace

int insup_modifiertemplate(Tconnection& connection, const ModifierTemplateRow& row)
{
    return WriteRow(connection, {"modifiertemplate", "modifiertemplate_id", row.Id},
                    Sql("modifiertemplate_name = {}", QuotedSqlStr(row.Name)),
                    Sql("modifiertemplate_uuid = {}", UuidOrNew(row.Uuid)));
}

int insup_modifiergroup(Tconnection& connection, const ModifierHeadingRow& row)
{
    return WriteHeading(connection, "modifiergroup", row);
}

int insup_modifiertemplatequestion(Tconnection& connection, const ModifierHeadingRow& row)
{
    return WriteHeading(connection, "modifiertemplatequestion", row);
}

int insup_modifier(Tconnection& connection, const ModifierRow& row)
{
    return WriteRow(connection, {"modifier", "modifier_id", row.Id},
                    Sql("modifier_group_id = {}, modifier_index = {}, modifier_price = {}, modifier_name = {}",
                        row.GroupId, row.Index, row.Price, QuotedSqlStr(row.Name)));
}

int insup_modifierquestion(Tconnection& connection, const ModifierAnswerRow& row)
{
    return WriteRow(connection, {"modifierquestion", "modifierquestion_id", row.Id},
                    Sql("modifier_id = {}, modifiertemplatequestion_id = {}, modifierquestion_price = {}",
                        row.ModifierId, row.QuestionId, row.Price));
}
