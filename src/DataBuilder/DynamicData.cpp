#include "DataBuilder/DynamicData.h"

#include "DataBuilder/DynamicColumn.h"

#include "Grids/GridHooks.h"
#include "Grids/QorvanStringGrid.h"
#include "core/QorvanConnection.h"
#include "core/sql/DataSet.h"

#include <QJsonArray>
#include <QMenu>

#include <algorithm>

namespace {

bool SameName(const QString& left, const QString& right)
{
    return left.compare(right, Qt::CaseInsensitive) == 0;
}

}  // namespace

TQG_DynamicData::TReferanceAction& TQG_DynamicData::TReferance::NewAction(const QString& name, const QString& caption,
                                                                          TOnReferanceAction onAction)
{
    auto action = std::make_unique<TReferanceAction>();
    action->Name = name;
    action->Caption = caption;
    action->ShowOnPopup = true;
    action->OnAction = std::move(onAction);
    action->Referance = this;
    return *Actions.emplace_back(std::move(action));
}

void TQG_DynamicData::TReferance::AddUniqueVal(int value)
{
    const auto place = std::ranges::lower_bound(UniqueValues, value);
    if (place == UniqueValues.end() || *place != value)
        UniqueValues.insert(place, value);
}

QString TQG_DynamicData::TReferance::UniqueValuesStrList() const
{
    QStringList values;
    values.reserve(qsizetype(UniqueValues.size()));
    for (const int value : UniqueValues)
        values << QString::number(value);
    return values.join(u',');
}

TQG_DynamicData::TReferance& TQG_DynamicData::NewReferance(const QString& refName, const QString& refCaption,
                                                           const QStringList& autoLookupFields)
{
    if (GetRefByName(refName))
        throw EQG_DynamicData(QString("Referance \"%1\" is already exists").arg(refName));
    auto ref = std::make_unique<TReferance>();
    ref->RefName = refName;
    ref->RefCaption = refCaption;
    ref->AutoLookupFields = autoLookupFields;
    return *FReferances.emplace_back(std::move(ref));
}

TQG_DynamicData::TReferance* TQG_DynamicData::GetRefByName(const QString& name) const
{
    for (const auto& ref : FReferances)
        if (SameName(ref->RefName, name))
            return ref.get();
    return nullptr;
}

void TQG_DynamicData::Remove(const TReferance& referance)
{
    std::erase_if(FReferances, [&](const auto& ref) { return ref.get() == &referance; });
}

TQG_DynamicData& GlobalDynamicData()
{
    static TQG_DynamicData model;
    return model;
}

// A row's values

void TQG_RowReferances::AddOrSetVal(TQG_DynamicData::TReferance& ref, int value)
{
    for (TQG_DynamicData::TRefVal& known : FValues)
        if (known.Ref == &ref) {
            known.Value = value;
            return;
        }
    FValues.push_back({&ref, value});
}

int TQG_RowReferances::GetRefValue(const QString& name) const
{
    for (const TQG_DynamicData::TRefVal& known : FValues)
        if (SameName(known.Ref->RefName, name))
            return known.Value;
    return 0;
}

QJsonObject TQG_RowReferances::AsJSON() const
{
    QJsonObject values;
    for (const TQG_DynamicData::TRefVal& known : FValues)
        values[known.Ref->RefName] = known.Value;
    return values;
}

void TQG_RowReferances::SetAsJSON(const QJsonObject& json)
{
    FValues.clear();
    TQG_DynamicDataProcs& procs = TQG_DynamicDataProcs::GetDataProcs(Row.Grid());
    for (auto entry = json.begin(); entry != json.end(); ++entry)
        for (TQG_DynamicData::TReferance* ref : procs.AllRefs())
            if (SameName(ref->RefName, entry.key()))
                FValues.push_back({ref, entry.value().toInt()});
}

// The grid's side

TQG_DynamicDataProcs& TQG_DynamicDataProcs::GetDataProcs(TQorvanStringGrid& grid)
{
    return grid.Attached<TQG_DynamicDataProcs>();
}

std::vector<TQG_DynamicData::TReferance*> TQG_DynamicDataProcs::AllRefs() const
{
    std::vector<TQG_DynamicData::TReferance*> refs;
    for (const auto& ref : GlobalDynamicData().Referances())
        refs.push_back(ref.get());
    for (const auto& ref : FDynamicData.Referances())
        refs.push_back(ref.get());
    return refs;
}

void TQG_DynamicDataProcs::MarkUsed(TQG_DynamicData::TReferance& ref)
{
    if (std::ranges::find(FUsedReferances, &ref) == FUsedReferances.end())
        FUsedReferances.push_back(&ref);
}

void TQG_DynamicDataProcs::ReferanceSetValue(TQorvanGridRow& row, const QString& refName, int value)
{
    for (TQG_DynamicData::TReferance* ref : AllRefs())
        if (SameName(ref->RefName, refName)) {
            row.Attached<TQG_RowReferances>().AddOrSetVal(*ref, value);
            DynamicColumns::RefreshRowDynamicCols(row);
            return;
        }
}

struct FillListeners
{
    // The grid's procs, found once for the rows of its fill rather than among the grid's children for each row.
    static inline QPointer<TQG_DynamicDataProcs> Filling;

    static TQG_DynamicDataProcs& ProcsOf(TQorvanStringGrid& grid)
    {
        if (!Filling || &Filling->Grid != &grid)
            Filling = &TQG_DynamicDataProcs::GetDataProcs(grid);
        return *Filling;
    }

    static void BeforeFill(TQorvanStringGrid& grid, GridFillSource source)
    {
        TQG_DynamicDataProcs& procs = ProcsOf(grid);
        procs.FUsedReferances.clear();
        procs.FRefFieldList.clear();
        if (source.Rows) {
            for (TQG_DynamicData::TReferance* ref : procs.AllRefs())
                for (const QString& name : ref->AutoLookupFields)
                    for (int field = 0; field < source.Rows->FieldCount(); ++field)
                        if (SameName(source.Rows->Fields[field].FieldName, name))
                            procs.FRefFieldList.emplace_back(ref, field);
        } else {
            procs.FTotalRefsCount = int(procs.AllRefs().size());
        }
    }

    static void RowFilled(TQorvanGridRow& row, GridFillSource source)
    {
        TQG_DynamicDataProcs& procs = ProcsOf(row.Grid());
        if (source.Rows) {
            for (const auto& [ref, field] : procs.FRefFieldList) {
                const int value = int((*source.Rows)[field].AsInteger());
                row.Attached<TQG_RowReferances>().AddOrSetVal(*ref, value);
                procs.MarkUsed(*ref);
                ref->AddUniqueVal(value);
            }
        } else if (source.Json && procs.FTotalRefsCount != 0) {
            // From JSON only values other than 0 count, and no unique values are gathered.
            for (TQG_DynamicData::TReferance* ref : procs.AllRefs())
                for (const QString& name : ref->AutoLookupFields)
                    if (const int value = (*source.Json)[name].toVariant().toInt(); value != 0) {
                        row.Attached<TQG_RowReferances>().AddOrSetVal(*ref, value);
                        procs.MarkUsed(*ref);
                    }
        }
    }
};

void TQG_DynamicDataProcs::RegisterHooks()
{
    GridHooks& hooks = GridHooks::Registry();
    hooks.BeforeFill.Add(&FillListeners::BeforeFill);
    hooks.RowFilled.Add(&FillListeners::RowFilled);
    hooks.AfterFill.Add([](TQorvanStringGrid& grid, GridFillSource) {
        if (!GetDataProcs(grid).UsedReferances().empty())
            DynamicColumns::RefreshAllDynamicCols(grid);
    });
    hooks.SavingLayout.Add(DynamicColumns::SaveLayout);
    hooks.LoadingLayout.Add(DynamicColumns::LoadLayout);
}

void TQG_DynamicDataProcs::DoAddRowActions(TQorvanGridRow& row, QMenu& menu)
{
    const std::vector<TQG_DynamicData::TRefVal>& values = row.Attached<TQG_RowReferances>().Values();
    for (const TQG_DynamicData::TRefVal& value : values) {
        if (!value.Ref || value.Ref->Actions.empty())
            continue;
        if (!menu.actions().isEmpty())
            menu.addSeparator();
        if (value.Value <= 0)
            continue;
        for (const auto& action : value.Ref->Actions) {
            if (!action->ShowOnPopup)
                continue;
            QAction* item = menu.addAction(action->Caption);
            item->setObjectName("Ref_" + action->Name);
            item->setToolTip(action->Hint);
            QObject::connect(item, &QAction::triggered, this,
                             [this, chosen = action.get(), value] { ExecuteRefAction(*chosen, value); });
        }
    }
}

void TQG_DynamicDataProcs::ExecuteRefAction(const TQG_DynamicData::TReferanceAction& action,
                                            const TQG_DynamicData::TRefVal& value)
{
    if (action.OnAction)
        action.OnAction(action, value, Grid);
}

Tconnection& TQG_DynamicDataProcs::ConnectionOf(Tconnection* given) const
{
    Tconnection* connection = given ? given : Grid.GetMyConnection();
    if (!connection)
        throw EQG_DynamicData("MySQL Connection is requird");
    return *connection;
}

QString TQG_DynamicDataProcs::UploadReferancesToDatabase(Tconnection* given, QString tableName)
{
    Tconnection& connection = ConnectionOf(given);
    if (tableName.isEmpty())
        tableName = "Grid_" + Grid.objectName() + "_Refers";
    const Identifier table(tableName);
    Sql columns("__RowNum INT(11) DEFAULT 0");
    Sql indexes;
    for (const TQG_DynamicData::TReferance* ref : FUsedReferances) {
        columns += Sql(", {} INT(11) DEFAULT 0", Identifier(ref->RefName));
        indexes += Sql(", index {} ({})", Identifier("UK_" + ref->RefName), Identifier(ref->RefName));
    }
    connection.Execute(Sql("drop table if exists {}", table));
    connection.Execute(Sql("create temporary table if not exists {} ({}, primary key (__RowNum){}) engine = memory",
                           table, columns, indexes));
    Sql insert;
    int rows = 0;
    const auto flush = [&] {
        if (rows > 0)
            connection.Execute(Sql("insert into {} values {}", table, insert));
        insert = Sql();
        rows = 0;
    };
    for (int index = Grid.FirstDataRow(); index <= Grid.LastDataRow(); ++index) {
        const TQG_RowReferances* values = nullptr;
        if (TQorvanGridRow* row = Grid.GetRowObject(index))
            values = &row->Attached<TQG_RowReferances>();
        Sql line("({}", index);
        for (TQG_DynamicData::TReferance* ref : FUsedReferances)
            line += Sql(", {}", values ? values->GetRefValue(ref->RefName) : 0);
        line += Sql(")");
        insert += rows == 0 ? line : Sql(", {}", line);
        ++rows;
        if (index % 1000 == 0)
            flush();
    }
    flush();
    return tableName;
}

void TQG_DynamicDataProcs::DestroyReferanceTempTable(Tconnection* given, QString tableName)
{
    Tconnection& connection = ConnectionOf(given);
    if (tableName.isEmpty())
        tableName = "Grid_" + Grid.objectName() + "_Refers";
    connection.Execute(Sql("drop table if exists {}", Identifier(tableName)));
}
