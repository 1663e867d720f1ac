// The data builder: a named set of tables, each described by its view SQL as typed lines. Making the set creates one
// view per table in the company database (and, for a table whose rows form a hierarchy, a view that resolves up to
// seven levels of its groups), and registers one reference per keyed table, so that grid rows that carry the key can be
// joined to the view.
#pragma once

#include "DataBuilder/DynamicData.h"
#include "core/sql/Sql.h"

#include <memory>
#include <vector>

class EQorvanDataBuilder : public Exception
{
public:
    using Exception::Exception;
};

class TQorvanDataBuliderTable;
class TQorvanDataBuliderTableTree;
class TQorvanDataBuliderTables;

class TQorvanDataBuliderSQL
{
public:
    enum TFieldType : quint8
    {
        ftNone,
        ftPrimaryKey,
        ftKeyTree,
        ftKeyForeign,
        ftKeyForeignTree,
        ftStringMainField,
        ftStringField,
        ftIntegerField,
        ftFloatField,
        ftBooleanField,
        ftDateField,
        ftTimeField,
        ftDateTimeField,
        ftOneSelection,
        ftAllGroupsNames,
        ftAllGroupsIDs
    };
    enum TPartType
    {
        ptStaticLine,
        ptSelectPart,
        ptFromPart,
        ptJoinPart,
        ptWherePart,
        ptOrderPart
    };
    enum TWhereType
    {
        wtMasterKey,
        wtKeyList,
        wtTwoDates,
        wtDate,
        wtSearchString,
        wtSearchID
    };
    struct TSQLField
    {
        QString Name;  ///< Comma-separated; the first is the view's column.
        QString OriginName;
        QString Caption;
        QString RelativeKeys;
        TFieldType FieldType = ftNone;
        bool AllowFilter = false;

        QString FirstName() const { return Name.section(u',', 0, 0).trimmed(); }
    };
    struct TLine
    {
        QString RawString;
        std::unique_ptr<TSQLField> Field;
        TPartType PartType = ptStaticLine;
        TWhereType WhereType = wtMasterKey;
        QString WhereCaption;
        QString WhereName;
    };

    explicit TQorvanDataBuliderSQL(TQorvanDataBuliderTable* ownerTable = nullptr) : OwnerTable(ownerTable) {}

    void Add(const QString& line);
    /// A select field; its names are the line's alias, then the given name.
    void Add(const QString& line, TFieldType fieldType, const QString& fieldCaption, bool fieldAllowFilter = false,
             const QString& fieldName = {});
    void Add(const QString& line, TWhereType whereType, const QString& whereCaption, const QString& whereName);
    void AddForeignKey(const QString& line, const QString& fieldCaption, const QString& relativeFields,
                       const QString& fieldName = {});
    void AddForeignTree(const QString& line, const QString& fieldCaption, const QString& relativeFields,
                        const QString& fieldName = {});
    const TSQLField* GetDataField(int index) const;
    int DataFieldsCount() const { return FDataFieldsCount; }
    const std::vector<TLine>& Lines() const { return FLines; }

    static QString GetLineAlias(const QString& line);
    static QString GetLineOrigin(const QString& line);

    TQorvanDataBuliderTable* OwnerTable;

private:
    TSQLField& AddSelect(const QString& line, TFieldType type, const QString& caption, bool allowFilter,
                         const QString& fieldName);

    std::vector<TLine> FLines;
    int FDataFieldsCount = 0;
};

class TQorvanDataBuliderTable
{
public:
    TQorvanDataBuliderTable(TQorvanDataBuliderTables& parent, const QString& name, const QString& caption);
    virtual ~TQorvanDataBuliderTable();

    const QString& Name() const { return FName; }
    const QString& Caption() const { return FCaption; }
    QString Description;
    TQorvanDataBuliderSQL& SQL() { return FSQL; }
    const TQorvanDataBuliderSQL& SQL() const { return FSQL; }
    TQorvanDataBuliderTables& Parent() const { return FParent; }
    TQorvanDataBuliderTableTree* RelatedTableTree() const { return FRelatedTableTree; }
    TQG_DynamicData::TReferance* GridRef() const { return FGridRef; }
    const QString& DBViewName() const { return FViewName; }

    const TQorvanDataBuliderSQL::TSQLField* KeyMasterField() const;
    const TQorvanDataBuliderSQL::TSQLField* MainStringField() const;
    const TQorvanDataBuliderSQL::TSQLField* ForginKeyTreeField() const;
    int DataFieldsCount() const { return FSQL.DataFieldsCount(); }
    bool HaveTreeTable() const { return FRelatedTableTree && ForginKeyTreeField(); }
    const TQorvanDataBuliderSQL::TSQLField* AllGroupsNameField();
    const TQorvanDataBuliderSQL::TSQLField* AllGroupsIDsField();
    const TQorvanDataBuliderSQL::TSQLField* AllGroupsOrderIDsField();
    const TQorvanDataBuliderSQL::TSQLField* UnDirectGroupNameField();
    const TQorvanDataBuliderSQL::TSQLField* UnDirectGroupIDField();

    /// Kept until the table's reference exists, then given to it.
    void NewAction(const QString& name, const QString& caption, TQG_DynamicData::TOnReferanceAction onAction);
    const TQorvanDataBuliderSQL::TSQLField* GetFieldByName(const QString& name);
    bool IsFieldExistsInSelectPart(const QString& name);
    const TQorvanDataBuliderSQL::TSQLField* GetDataField(int index) const { return FSQL.GetDataField(index); }

    virtual void PrepareViews();
    virtual void DropViews();
    virtual void RegisterReferance();

protected:
    friend class TQorvanDataBuliderSQL;
    friend class TQorvanDataBuliderTables;

    const TQorvanDataBuliderSQL::TSQLField* GroupField(std::unique_ptr<TQorvanDataBuliderSQL::TSQLField>& field,
                                                       const char* name, TQorvanDataBuliderSQL::TFieldType type,
                                                       bool captioned);
    const TQorvanDataBuliderSQL::TSQLField*
    FirstOf(std::initializer_list<TQorvanDataBuliderSQL::TFieldType> types) const;

    QString FName;
    QString FCaption;
    TQorvanDataBuliderSQL FSQL{this};
    TQorvanDataBuliderTables& FParent;
    TQorvanDataBuliderTableTree* FRelatedTableTree = nullptr;
    TQG_DynamicData::TReferance* FGridRef = nullptr;
    std::vector<std::tuple<QString, QString, TQG_DynamicData::TOnReferanceAction>> FTempActionsList;
    std::unique_ptr<TQorvanDataBuliderSQL::TSQLField> FAllGroupsNameField, FAllGroupsIDsField, FAllGroupsOrderIDsField,
        FUnDirectGroupNameField, FUnDirectGroupIDField;
    QString FViewName;
    QString FViewName2;
    bool FIsPrepared = false;
};

/// The view that walks a table's parent links up to seven levels.
class TQorvanDataBuliderTableTree : public TQorvanDataBuliderTable
{
public:
    using TQorvanDataBuliderTable::TQorvanDataBuliderTable;

    QString TableName, MasterKeyField, FatherIDField, NameField, MasterKeyFieldCaption, NameFieldCaption;
    TQorvanDataBuliderTable* RelatedTable = nullptr;

    void PrepareViews() override;
    void RegisterReferance() override {}
};

class TQorvanDataBuliderTables
{
public:
    /// Makes the views and registers the references. An empty identifier is replaced by a new one.
    TQorvanDataBuliderTables(Tconnection& connection, const QString& tablesName, const QString& tablesCaption,
                             QString& guid);
    virtual ~TQorvanDataBuliderTables();

    /// Descendants add their tables in DefineTables; a constructor of theirs calls Build.
    void Build();

    TQorvanDataBuliderTable& NewTable(const QString& name, const QString& caption);
    TQorvanDataBuliderTableTree& NewTableTree(TQorvanDataBuliderTable& relatedTable, const QString& tableName,
                                              const QString& masterKeyField, const QString& fatherIDField,
                                              const QString& nameField, const QString& masterKeyFieldCaption,
                                              const QString& nameFieldCaption);
    TQorvanDataBuliderTable* GetTableByName(const QString& tableName) const;
    TQorvanDataBuliderTable* GetTableByPrimaryKeyName(const QString& keyName) const;
    const std::vector<std::unique_ptr<TQorvanDataBuliderTable>>& Tables() const { return FTables; }

    const QString& Name() const { return FName; }
    const QString& Caption() const { return FCaption; }
    const QString& Guid() const { return FGuid; }
    Tconnection& DB;

protected:
    virtual void DefineTables() {}

private:
    std::vector<std::unique_ptr<TQorvanDataBuliderTable>> FTables;
    QString FName;
    QString FCaption;
    QString FGuid;
};
