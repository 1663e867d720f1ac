// References: named keys that grid rows carry, such as the id of an account or a material, and the fields of a fill
// that hold them. The data builder registers one for each of its tables; rows pick up their values as they are filled.
#pragma once

#include "Grids/GridObjects.h"
#include "Grids/GridTypes.h"
#include "platform/Exception.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class QMenu;
class Tconnection;
class TQorvanDataBuliderTable;
class TQorvanGridRow;

class EQG_DynamicData : public Exception
{
public:
    using Exception::Exception;
};

class TQG_DynamicData
{
public:
    struct TReferance;
    struct TRefVal
    {
        TReferance* Ref = nullptr;
        int Value = 0;
    };
    struct TReferanceAction;
    using TOnReferanceAction = std::function<void(const TReferanceAction&, const TRefVal&, TQorvanStringGrid&)>;
    struct TReferanceAction
    {
        QString Name;
        QString Caption;
        QString Hint;
        bool ShowOnPopup = true;
        TOnReferanceAction OnAction;
        TReferance* Referance = nullptr;
    };
    struct TReferance
    {
        QString RefName;
        QString RefCaption;
        QStringList AutoLookupFields;
        std::vector<std::unique_ptr<TReferanceAction>> Actions;
        std::vector<TQorvanDataBuliderTable*> UsedByObjects;  ///< The data-builder table that registered it.
        std::vector<int> UniqueValues;                        ///< Ascending, without duplicates.

        TReferanceAction& NewAction(const QString& name, const QString& caption, TOnReferanceAction onAction);
        void AddUniqueVal(int value);
        QString UniqueValuesStrList() const;
    };

    /// Raises when the model has a reference of that name, whatever its case.
    TReferance& NewReferance(const QString& refName, const QString& refCaption, const QStringList& autoLookupFields);
    TReferance* GetRefByName(const QString& name) const;
    const std::vector<std::unique_ptr<TReferance>>& Referances() const { return FReferances; }
    void Remove(const TReferance& referance);

private:
    std::vector<std::unique_ptr<TReferance>> FReferances;
};

/// The model that all grids share; the data builder registers its references here.
TQG_DynamicData& GlobalDynamicData();

/// A row's values of the references, at most one per reference.
class TQG_RowReferances : public TQorvanGridRowSubObject
{
public:
    using TQorvanGridRowSubObject::TQorvanGridRowSubObject;

    void AddOrSetVal(TQG_DynamicData::TReferance& ref, int value);
    /// 0 when the row has no value of that name.
    int GetRefValue(const QString& name) const;
    const std::vector<TQG_DynamicData::TRefVal>& Values() const { return FValues; }
    bool IsEmpty() const { return FValues.empty(); }

    QJsonObject AsJSON() const override;
    void SetAsJSON(const QJsonObject& json) override;

private:
    std::vector<TQG_DynamicData::TRefVal> FValues;
};

/// What a grid knows of the references: its own model after the global one, and those that its last fill used.
class TQG_DynamicDataProcs : public TQorvanGridObject
{
    Q_OBJECT
public:
    using TQorvanGridObject::TQorvanGridObject;

    static TQG_DynamicDataProcs& GetDataProcs(TQorvanStringGrid& grid);
    /// Enters the fill listeners in the grid's registry.
    static void RegisterHooks();

    /// The global references, then the grid's own.
    std::vector<TQG_DynamicData::TReferance*> AllRefs() const;
    TQG_DynamicData& DynamicData() { return FDynamicData; }
    const std::vector<TQG_DynamicData::TReferance*>& UsedReferances() const { return FUsedReferances; }

    /// Sets the row's value of the reference of that name; a name of no reference changes nothing.
    void ReferanceSetValue(TQorvanGridRow& row, const QString& refName, int value);

    /// Appends to the row's popup the actions of the references whose values the row carries, each reference after a
    /// separator; a value of 0 or below gets the separator alone. Nothing when no reference of the row has actions.
    void DoAddRowActions(TQorvanGridRow& row, QMenu& menu);
    void ExecuteRefAction(const TQG_DynamicData::TReferanceAction& action, const TQG_DynamicData::TRefVal& value);

    /// A MEMORY temporary table of the row numbers and the values of the used references, filled 1000 rows a command.
    QString UploadReferancesToDatabase(Tconnection* connection, QString tableName = {});
    void DestroyReferanceTempTable(Tconnection* connection, QString tableName = {});

private:
    friend struct FillListeners;
    void MarkUsed(TQG_DynamicData::TReferance& ref);
    Tconnection& ConnectionOf(Tconnection* given) const;

    TQG_DynamicData FDynamicData;
    std::vector<std::pair<TQG_DynamicData::TReferance*, int>> FRefFieldList;  // a reference and a dataset column
    std::vector<TQG_DynamicData::TReferance*> FUsedReferances;
    int FTotalRefsCount = 0;
};
