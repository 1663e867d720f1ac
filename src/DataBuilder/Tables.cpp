#include "DataBuilder/Tables.h"

#include "core/QorvanConnection.h"

#include <QRandomGenerator>

namespace {

using TSQLField = TQorvanDataBuliderSQL::TSQLField;

bool SameName(const QString& left, const QString& right)
{
    return left.compare(right, Qt::CaseInsensitive) == 0;
}

QString Stripped(QString text)
{
    text = text.trimmed().remove(u',').trimmed();
    return text.remove(u'"').trimmed().remove(u'\'').trimmed();
}

QString NewGuid()
{
    static const QString letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890";
    QString guid;
    for (int index = 0; index < 10; ++index)
        guid += letters[QRandomGenerator::system()->bounded(int(letters.size()))];
    return guid;
}

// Lines of view SQL come from the program that describes its tables, never from a user.
Sql Lines(const QStringList& lines)
{
    return Sql::Trusted(lines.join(u'\n'));
}

}  // namespace

// Lines

QString TQorvanDataBuliderSQL::GetLineAlias(const QString& line)
{
    const qsizetype at = line.indexOf(" as ");
    if (at < 0)
        return {};
    QString alias = line.mid(at + 1).trimmed();
    alias = alias.mid(2);  // the word "as"
    return Stripped(alias);
}

QString TQorvanDataBuliderSQL::GetLineOrigin(const QString& line)
{
    const qsizetype at = line.indexOf(" as ");
    return at < 0 ? QString() : Stripped(line.left(at));
}

void TQorvanDataBuliderSQL::Add(const QString& line)
{
    FLines.push_back({.RawString = line});
}

TSQLField& TQorvanDataBuliderSQL::AddSelect(const QString& line, TFieldType type, const QString& caption,
                                            bool allowFilter, const QString& fieldName)
{
    const QString alias = GetLineAlias(line);
    QString names = alias.isEmpty() ? fieldName : fieldName.isEmpty() ? alias : alias + u',' + fieldName;
    if (names.isEmpty())
        throw EQorvanDataBuilder("Field Name is \"empty\"");
    auto field = std::make_unique<TSQLField>();
    field->Name = names;
    const QString origin = GetLineOrigin(line);
    field->OriginName = origin.isEmpty() ? names : origin;
    field->Caption = caption;
    field->FieldType = type;
    field->AllowFilter = allowFilter;
    TSQLField& added = *field;
    FLines.push_back({.RawString = line, .Field = std::move(field), .PartType = ptSelectPart});
    ++FDataFieldsCount;
    return added;
}

void TQorvanDataBuliderSQL::Add(const QString& line, TFieldType fieldType, const QString& fieldCaption,
                                bool fieldAllowFilter, const QString& fieldName)
{
    const TSQLField& field = AddSelect(line, fieldType, fieldCaption, fieldAllowFilter, fieldName);
    if (fieldType != ftKeyForeignTree || !OwnerTable)
        return;
    TQorvanDataBuliderTable& table = *OwnerTable;
    const TSQLField* key = table.KeyMasterField();
    if (!key)
        throw EQorvanDataBuilder(QString("There is no Key field in table \"%1\"").arg(table.Name()));
    const TSQLField* main = table.MainStringField();
    if (!main)
        throw EQorvanDataBuilder(QString("There is no master string field in table \"%1\"").arg(table.Name()));
    table.FRelatedTableTree = &table.Parent().NewTableTree(table, table.Name(), key->OriginName, field.OriginName,
                                                           main->OriginName, main->Caption, field.Caption);
}

void TQorvanDataBuliderSQL::Add(const QString& line, TWhereType whereType, const QString& whereCaption,
                                const QString& whereName)
{
    if (line.isEmpty())
        return;
    FLines.push_back({.RawString = line,
                      .PartType = ptWherePart,
                      .WhereType = whereType,
                      .WhereCaption = whereCaption,
                      .WhereName = whereName});
}

void TQorvanDataBuliderSQL::AddForeignKey(const QString& line, const QString& fieldCaption,
                                          const QString& relativeFields, const QString& fieldName)
{
    AddSelect(line, ftKeyForeign, fieldCaption, false, fieldName).RelativeKeys = relativeFields;
}

void TQorvanDataBuliderSQL::AddForeignTree(const QString& line, const QString& fieldCaption,
                                           const QString& relativeFields, const QString& fieldName)
{
    AddSelect(line, ftKeyForeignTree, fieldCaption, false, fieldName).RelativeKeys = relativeFields;
}

const TSQLField* TQorvanDataBuliderSQL::GetDataField(int index) const
{
    for (const TLine& line : FLines)
        if (line.PartType == ptSelectPart && index-- == 0)
            return line.Field.get();
    return nullptr;
}

// A table

TQorvanDataBuliderTable::TQorvanDataBuliderTable(TQorvanDataBuliderTables& parent, const QString& name,
                                                 const QString& caption)
    : FName(name), FCaption(caption), FParent(parent)
{
}

TQorvanDataBuliderTable::~TQorvanDataBuliderTable()
{
    if (FGridRef)
        GlobalDynamicData().Remove(*FGridRef);
}

const TSQLField* TQorvanDataBuliderTable::FirstOf(std::initializer_list<TQorvanDataBuliderSQL::TFieldType> types) const
{
    for (const TQorvanDataBuliderSQL::TLine& line : FSQL.Lines())
        if (line.PartType == TQorvanDataBuliderSQL::ptSelectPart &&
            std::ranges::find(types, line.Field->FieldType) != types.end())
            return line.Field.get();
    return nullptr;
}

const TSQLField* TQorvanDataBuliderTable::KeyMasterField() const
{
    return FirstOf({TQorvanDataBuliderSQL::ftPrimaryKey, TQorvanDataBuliderSQL::ftKeyTree});
}

const TSQLField* TQorvanDataBuliderTable::MainStringField() const
{
    return FirstOf({TQorvanDataBuliderSQL::ftStringMainField});
}

const TSQLField* TQorvanDataBuliderTable::ForginKeyTreeField() const
{
    return FirstOf({TQorvanDataBuliderSQL::ftKeyTree, TQorvanDataBuliderSQL::ftKeyForeignTree});
}

const TSQLField* TQorvanDataBuliderTable::GroupField(std::unique_ptr<TSQLField>& field, const char* name,
                                                     TQorvanDataBuliderSQL::TFieldType type, bool captioned)
{
    if (!HaveTreeTable())
        return nullptr;
    if (!field)
        field = std::make_unique<TSQLField>(TSQLField{.Name = name,
                                                      .OriginName = name,
                                                      .Caption = captioned ? "شجرة " + FCaption : QString(),
                                                      .FieldType = type});
    return field.get();
}

const TSQLField* TQorvanDataBuliderTable::AllGroupsNameField()
{
    return GroupField(FAllGroupsNameField, "_AllGroups", TQorvanDataBuliderSQL::ftAllGroupsNames, true);
}

const TSQLField* TQorvanDataBuliderTable::AllGroupsIDsField()
{
    return GroupField(FAllGroupsIDsField, "_GroupsIDs", TQorvanDataBuliderSQL::ftAllGroupsIDs, true);
}

const TSQLField* TQorvanDataBuliderTable::AllGroupsOrderIDsField()
{
    return GroupField(FAllGroupsOrderIDsField, "_OrderGroupsIDs", TQorvanDataBuliderSQL::ftAllGroupsIDs, true);
}

const TSQLField* TQorvanDataBuliderTable::UnDirectGroupNameField()
{
    return GroupField(FUnDirectGroupNameField, "_UnDirectGroup", TQorvanDataBuliderSQL::ftAllGroupsIDs, false);
}

const TSQLField* TQorvanDataBuliderTable::UnDirectGroupIDField()
{
    return GroupField(FUnDirectGroupIDField, "_UnDirectGroupID", TQorvanDataBuliderSQL::ftAllGroupsIDs, false);
}

void TQorvanDataBuliderTable::NewAction(const QString& name, const QString& caption,
                                        TQG_DynamicData::TOnReferanceAction onAction)
{
    if (FGridRef)
        FGridRef->NewAction(name, caption, std::move(onAction));
    else
        FTempActionsList.emplace_back(name, caption, std::move(onAction));
}

const TSQLField* TQorvanDataBuliderTable::GetFieldByName(const QString& name)
{
    for (const TQorvanDataBuliderSQL::TLine& line : FSQL.Lines())
        if (line.PartType == TQorvanDataBuliderSQL::ptSelectPart &&
            std::ranges::any_of(line.Field->Name.split(u','),
                                [&](const QString& one) { return SameName(one.trimmed(), name); }))
            return line.Field.get();
    for (const TSQLField* group : {AllGroupsNameField(), AllGroupsIDsField()})
        if (group && SameName(group->Name, name))
            return group;
    return nullptr;
}

bool TQorvanDataBuliderTable::IsFieldExistsInSelectPart(const QString& name)
{
    for (const TQorvanDataBuliderSQL::TLine& line : FSQL.Lines())
        if (line.PartType == TQorvanDataBuliderSQL::ptSelectPart &&
            std::ranges::any_of(line.Field->Name.split(u','),
                                [&](const QString& one) { return SameName(one.trimmed(), name); }))
            return true;
    for (const TSQLField* group : {AllGroupsNameField(), AllGroupsIDsField()})
        if (group && group->Name == name)
            return true;
    return false;
}

void TQorvanDataBuliderTable::PrepareViews()
{
    if (FIsPrepared)
        return;
    const QString stem = "DB_" + FParent.Name() + "_" + FName + "_";
    FViewName = stem + FParent.Guid();
    const QString first = HaveTreeTable() ? stem + "Orgin_" + FParent.Guid() : FViewName;
    if (HaveTreeTable())
        FViewName2 = first;
    QStringList lines{"CREATE OR REPLACE", "View " + first + " as "};
    for (const TQorvanDataBuliderSQL::TLine& line : FSQL.Lines())
        lines << line.RawString;
    FParent.DB.Execute(Lines(lines));
    if (HaveTreeTable()) {
        FRelatedTableTree->PrepareViews();
        const QString tree = FRelatedTableTree->DBViewName();
        FParent.DB.Execute(Lines({"CREATE OR REPLACE", "View " + FViewName + " as ", "select  ", "* ",
                                  ", 1+ CHAR_LENGTH(" + tree + "._GroupsIDs) - CHAR_LENGTH( REPLACE(" + tree +
                                      "._GroupsIDs,\",\",\"\")) AS  _ParentGroupsCount",
                                  "from ", first, "inner join " + tree + " on",
                                  tree + "._DirectGroupID = " + first + "." + ForginKeyTreeField()->FirstName()}));
    }
    FIsPrepared = true;
}

void TQorvanDataBuliderTable::DropViews()
{
    if (FViewName.isEmpty())
        return;
    Sql drop("drop view if exists {}", Identifier(FViewName));
    if (!FViewName2.isEmpty())
        drop += Sql(", {}", Identifier(FViewName2));
    FParent.DB.Execute(drop);
}

void TQorvanDataBuliderTable::RegisterReferance()
{
    const TSQLField* key = KeyMasterField();
    if (!key || FGridRef)
        return;
    FGridRef = &GlobalDynamicData().NewReferance(FParent.Name() + "_" + FName, FCaption, key->Name.split(u','));
    FGridRef->UsedByObjects.push_back(this);
    for (auto& [name, caption, onAction] : FTempActionsList)
        FGridRef->NewAction(name, caption, std::move(onAction));
    FTempActionsList.clear();
}

void TQorvanDataBuliderTableTree::PrepareViews()
{
    if (FIsPrepared)
        return;
    FViewName = "DB_" + Parent().Name() + "_" + TableName + "_Tree_" + Parent().Guid();
    const QString& K = MasterKeyField;
    const QString& F = FatherIDField;
    const QString& N = NameField;
    QStringList up, down, names;
    for (int level = 1; level <= 7; ++level) {
        up << QString("g%1.%2").arg(level).arg(K);
        down.prepend(QString("g%1.%2").arg(level).arg(K));
        names << QString("g%1.%2").arg(level).arg(N);
    }
    QStringList lines{"CREATE OR REPLACE",
                      "View " + FViewName + " as ",
                      "SELECT",
                      "  g1." + K + " AS _DirectGroupID,",
                      "  ifnull(g2." + K + ",0) AS _UnDirectGroupID,",
                      "  CONCAT_WS(\",\"," + up.join(u',') + ") AS _GroupsIDs,",
                      "  CONCAT_WS(\",\"," + down.join(u',') + ") AS _OrderGroupsIDs,",
                      "  g1." + N + " AS _DirectGroup,",
                      "  ifnull(g2." + N + ",\"\") AS _UnDirectGroup,",
                      "  CONCAT_WS(\",\"," + names.join(u',') + ") AS _AllGroups",
                      "FROM ((((((" + TableName + " g1"};
    for (int level = 2; level <= 7; ++level) {
        lines << QString("  LEFT JOIN %1 g%2").arg(TableName).arg(level);
        lines << QString("    ON ((g%1.%2 = g%3.%4)))").arg(level - 1).arg(F).arg(level).arg(K);
    }
    Parent().DB.Execute(Lines(lines));
    FIsPrepared = true;
}

// The set

TQorvanDataBuliderTables::TQorvanDataBuliderTables(Tconnection& connection, const QString& tablesName,
                                                   const QString& tablesCaption, QString& guid)
    : DB(connection), FName(tablesName), FCaption(tablesCaption)
{
    if (guid.isEmpty())
        guid = NewGuid();
    FGuid = guid;
}

TQorvanDataBuliderTables::~TQorvanDataBuliderTables()
{
    for (auto& table : FTables)
        try {
            table->DropViews();
        } catch (const std::exception& error) {
            qWarning() << "A view of the data builder was not dropped:" << error.what();
        }
}

void TQorvanDataBuliderTables::Build()
{
    DefineTables();
    // A tree table is prepared by the table that it belongs to.
    for (size_t index = 0; index < FTables.size(); ++index)
        if (!dynamic_cast<TQorvanDataBuliderTableTree*>(FTables[index].get()))
            FTables[index]->PrepareViews();
    for (auto& table : FTables)
        table->RegisterReferance();
}

TQorvanDataBuliderTable& TQorvanDataBuliderTables::NewTable(const QString& name, const QString& caption)
{
    return *FTables.emplace_back(std::make_unique<TQorvanDataBuliderTable>(*this, name, caption));
}

TQorvanDataBuliderTableTree&
TQorvanDataBuliderTables::NewTableTree(TQorvanDataBuliderTable& relatedTable, const QString& tableName,
                                       const QString& masterKeyField, const QString& fatherIDField,
                                       const QString& nameField, const QString& masterKeyFieldCaption,
                                       const QString& nameFieldCaption)
{
    auto tree = std::make_unique<TQorvanDataBuliderTableTree>(*this, tableName + "_Tree", relatedTable.Caption());
    tree->TableName = tableName;
    tree->MasterKeyField = masterKeyField;
    tree->FatherIDField = fatherIDField;
    tree->NameField = nameField;
    tree->MasterKeyFieldCaption = masterKeyFieldCaption;
    tree->NameFieldCaption = nameFieldCaption;
    tree->RelatedTable = &relatedTable;
    auto& added = *tree;
    FTables.push_back(std::move(tree));
    return added;
}

TQorvanDataBuliderTable* TQorvanDataBuliderTables::GetTableByName(const QString& tableName) const
{
    for (const auto& table : FTables)
        if (SameName(table->Name(), tableName))
            return table.get();
    return nullptr;
}

TQorvanDataBuliderTable* TQorvanDataBuliderTables::GetTableByPrimaryKeyName(const QString& keyName) const
{
    for (const auto& table : FTables)
        if (const TSQLField* key = table->KeyMasterField(); key && SameName(key->FirstName(), keyName))
            return table.get();
    return nullptr;
}
