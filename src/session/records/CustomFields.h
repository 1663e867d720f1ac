// The fields that a company adds to its cards and documents. Each is a real column of the record's table, described by
// a row of custom_fields. The values of one record travel as texts, in the order of FieldsArr.
#pragma once

#include "core/ColDataType.h"
#include "core/QorvanGlobalTypes.h"
#include "core/sql/Sql.h"

#include <any>

class DbValue;
class Row;
class Tu_session;

// The card kinds of CustomFields_CardID.
namespace CustomCard {
enum Kind : int
{
    Material,
    Client,
    Bill,
    Bond,
    HotelClient,
    HotelReservation,
    MoneyMove,
    BillLine,
    MaterialClass,
    IndustryLine,
    IndustryMakingLine,
    PosBill,        // has the fields of Bill
    PosBillLine,    // of BillLine
    CollationLine,  // of MoneyMove
    PaperNote,
};
}

enum class CustomFieldType
{
    Integer,
    Text,
    Date,
    Time,
    NoColumn,  // never loaded
    MultiChoice,
    Choice,
    Decimal,
};

// Both are empty for an unknown kind.
QString GetCustomFieldsTableName(int cardKind);
QString GetCustomFieldsKeyField(int cardKind);
// Empty for a type without a column.
Sql GetCustomFieldColumnType(CustomFieldType type, int length);
TColDataType GetCustomFieldGridDataType(CustomFieldType type, TColDataType fallback = dtDefualt);

// The columns of a kind's table, in lower case. A custom field may never name one of the program's own.
struct CardColumns
{
    QStringList BuiltIn;
    QStringList Custom;
};
CardColumns GetCardColumns(Tu_session& session, int cardKind);

// Adds the column of every definition that lacks one; false when some could not be added.
bool SyncCustomFieldsColumns(Tu_session& session);

struct CustomFielsRec
{
    // Of a list field.
    QStringList Choices() const;

    QString FieldNAme;  // the column
    int FieldId = 0;
    QString FieldCap;
    CustomFieldType FieldType = CustomFieldType::Text;
    QString ENumValues;
    QString DefVal;
    QString ColObj;  // the name of its grid column; empty without a grid
    QString FieldQueryNAme;
    int GroupId = 0;
    bool IsRequired = false;
    bool IsUniqe = false;
    int CustomFields_DisplayLineNo = 0;
    int CustomFields_DisplayWidth = 0;
};

// What the fields need of a grid. The cell of a multi-choice column holds its choices as one text.
class CustomFieldGrid
{
public:
    struct Column
    {
        QString Name;
        QString Title;
        TColDataType DataType;
        int Width;
        int Position;  // the grid grows by a column, and the one at this position is set up; -1 for the new last one
        QStringList PickList;
        bool ReadOnly;
    };

    virtual ~CustomFieldGrid() = default;
    virtual void AddFieldColumn(const Column& column) = 0;
    virtual QString CellText(const QString& column, int row) const = 0;
    virtual void SetCellText(const QString& column, int row, const QString& text) = 0;
};

struct CustomFieldSelection
{
    std::optional<IdList> SpecialFieldsIds = {};  // none: all of them; see TCustomField::ParseFieldIds
    QString TbAliasName = {};                     // begins every alias; the table's name by default
    bool CheckTableIfExits = false;
    QString tblname = QStringLiteral("custom_fields");
};

struct CustomFieldGridLayout
{
    int DefColWidth = -1;
    int AddAfterCol = -1;
    bool AISReadOnly = false;
};

struct CustomFieldAssignments
{
    bool AddComma = false;  // the separator also stands before the first
    bool AddFieldName = true;
    bool AddTbName = false;
    Sql ASperator = ",";
    bool AUserQuesyName = false;
};

struct CustomFieldCheck
{
    Sql AltenatKeyField = {};  // the column that holds the record's id, where that is not the table's key
    std::any SubObject = {};
};

class TCustomField
{
public:
    // By default the fields come in the order of their groups and indexes.
    explicit TCustomField(Tu_session& session, bool orderById = false) : FSession(&session), FOrderById(orderById) {}

    // Leaves out a definition that has no column of its own.
    void GetCustomFieldForCard(int cardKind, const CustomFieldSelection& selection = {});
    // A document type's list of fields, in which "-" stands for all.
    static std::optional<IdList> ParseFieldIds(const QString& text);

    // -1 when there is none.
    int GetFieldIndex(const QString& fieldName) const;
    int GetFieldIndexById(int fieldId) const;
    int GetFieldIndexByGridCol(const QString& column) const;
    bool CheckIfGridColExists(const QString& column) const { return GetFieldIndexByGridCol(column) >= 0; }
    int GetGroupFIeldsCount(int groupId) const;

    // `prefix` is empty, or a table with its dot.
    Sql GetFields(bool addIsNull = false, const Sql& prefix = {}) const;
    // QueryFields, read from another table or alias.
    Sql QueryFieldsOf(const Sql& table) const;

    void SetCustomFieldsDefaluts(StrArray& values, bool setForSearch = false) const;
    // Sizes the values to Count. The row holds the fields under their aliases, or else under their column names.
    void FillCustomFieldsArrayFrmQry(StrArray& values, const Row& row, bool useQueryNames = false) const;
    QString GetCustomFieldsStirngVal(const DbValue& value, int index) const;
    // A missing value counts as empty, and an empty date is today.
    Sql GetCustomFieldsSQlVal(int index, const StrArray& values) const;
    Sql GetColsSaveSqlString(const StrArray& values, const CustomFieldAssignments& form = {}) const;

    // Raises 1410 for a required field without a value and 1411 for a repeated unique one. The exception's Sender is
    // the column name, a QString.
    // Always answers true: a failure raises instead.
    bool CheckCustomFieldsData(int id, const StrArray& values, const CustomFieldCheck& check = {}) const;
    // Raises when the values cannot be stored.
    void SaveRecord(int id, const StrArray& values) const;

    void CustomFieldToSGrid(CustomFieldGrid& grid, const CustomFieldGridLayout& layout = {});
    StrArray FillCustomFieldsArrayFrmGrid(const CustomFieldGrid& grid, int row) const;
    void FillGridFrmCustomFieldsArray(CustomFieldGrid& grid, int row, const StrArray& values) const;
    void FillGridCustomFieldsFrmQry(CustomFieldGrid& grid, int row, const Row& source, bool useQueryNames) const;
    void SetCustomFieldForSgRow(CustomFieldGrid& grid, int row, int id) const;
    bool CheckGridCustomFieldsData(const CustomFieldGrid& grid, int row, int id,
                                   const CustomFieldCheck& check = {}) const;
    void SaveRecord(int id, const CustomFieldGrid& grid, int row) const;

    // Pieces for a statement. Each begins with a comma, or is empty when the kind has no fields.
    static Sql AddCustomFieldsToQuery(Tu_session& session, int cardKind, const QString& aliasPrefix = {});
    static Sql AddCustomFieldsCaptionsToQuery(Tu_session& session, int cardKind);
    static Sql AddCustomFieldsValues(Tu_session& session, int cardKind, const StrArray& values = {},
                                     bool useQueryNames = false);

    QList<CustomFielsRec> FieldsArr;
    Sql Fields;               // table.column, ...
    Sql QueryFields;          // table.column as alias, ...
    Sql NullFields;           // '' as alias, ...
    Sql QueryFieldsCaptions;  // alias, ...
    Sql StringFields;         // ifnull(column, ''), ... without dates and times
    int CustomFields_CardID = 0;
    bool HasCustomFields = false;
    int Count = 0;
    bool HaveGroups = false;
    QString Tbname;
    QString KeyField;
    bool IsLoaded = false;

private:
    void ComposeLists();
    QString DefaultValue(const CustomFielsRec& field, bool forSearch) const;

    Tu_session* FSession;
    bool FOrderById;
};
