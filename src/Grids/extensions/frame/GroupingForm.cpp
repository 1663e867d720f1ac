#include "Grids/extensions/frame/GroupingForm.h"

#include "Grids/QorvanStringGrid.h"
#include "Grids/view/GridControls.h"
#include "core/AccProcs.h"

#include <QDate>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QSet>
#include <QToolButton>

#include <span>

namespace {

const QString ModuleKey = "Grouping";

enum class Kind
{
    Text,
    Number,
    Date,
    Other
};

Kind KindOf(TColDataType type)
{
    switch (type) {
    case dtDefualt:
    case dtString:
    case dtPickList:
    case dtBoolean:
    case dtMultiState:
        return Kind::Text;
    case dtInteger:
    case dtFloat:
        return Kind::Number;
    case dtDatetime:
    case dtDate:
        return Kind::Date;
    default:
        return Kind::Other;
    }
}

struct SummaryName
{
    TQorvanGridGroupingShowType Type;
    const char* Suffix;
    Tag Title;
};

// In the order in which their columns stand.
const SummaryName TextSummaries[] = {{gstFirst, "_First", 6757_tag},
                                     {gstLast, "_Last", 9097_tag},
                                     {gstConcat, "_Concat", 8725_tag},
                                     {gstCount, "_Count", 278_tag}};
const SummaryName NumberSummaries[] = {{gstFirst, "_First", 6757_tag}, {gstLast, "_Last", 9097_tag},
                                       {gstCount, "_Count", 278_tag},  {gstSum, "_Sum", 1130_tag},
                                       {gstAvg, "_Avg", 6689_tag},     {gstMax, "_Max", 8531_tag},
                                       {gstMin, "_Min", 8532_tag}};
const SummaryName DateSummaries[] = {{gstMin, "_Start", 6858_tag}, {gstMax, "_End", 6859_tag}};

std::span<const SummaryName> SummariesOf(Kind kind)
{
    switch (kind) {
    case Kind::Text:
        return TextSummaries;
    case Kind::Number:
        return NumberSummaries;
    case Kind::Date:
        return DateSummaries;
    default:
        return {};
    }
}

bool IsPeriod(TQorvanGridGroupingType type)
{
    return type == gtWeekly || type == gtMonthly || type == gtYearly;
}

QString KeyPart(const Tfram_GroupingField& field, TQorvanGridCol& col, TQorvanGridRow& row)
{
    switch (field.GroupType) {
    case gtWeekly: {
        int year = 0;
        const int week = row.Cell(col).AsDate().ToQDate().weekNumber(&year);
        return QString("%1-%2").arg(year).arg(week);
    }
    case gtMonthly: {
        const QDate date = row.Cell(col).AsDate().ToQDate();
        return QString("%1-%2").arg(date.year()).arg(date.month());
    }
    case gtYearly:
        return QString::number(row.Cell(col).AsDate().Year());
    case gtText:
    case gtNumeric:
    case gtDaily:
        return row.Text(col);
    default:
        return {};
    }
}

/// What a result row gathers of one summarised field.
struct Summary
{
    bool Started = false;
    Extended First = 0, Last = 0, Max = 0, Min = 0, Sum = 0;
    qint64 Count = 0;
    QString FirstText, LastText;
    QStringList Distinct;  // in the order first met
    QSet<QString> Seen;    // the same texts, for a quick look-up over many rows
    DateTime Start, End;
};

}  // namespace

// The field frame

Tfram_GroupingField::Tfram_GroupingField(QWidget* parent, const TQorvanGridCol& col, TQG_GroupingForm& form)
    : QWidget(parent), FGrid(col.Grid()), FColName(col.Name()), FForm(form), btnGrouping(new QToolButton),
      lblFieldCaption(new QLabel), FMenu(new QMenu(this))
{
    setObjectName("fram_" + col.Name());
    btnGrouping->setObjectName("btnGrouping");
    btnGrouping->setPopupMode(QToolButton::InstantPopup);
    btnGrouping->setMenu(FMenu);
    btnGrouping->setMinimumSize(36, 36);
    connect(FMenu, &QMenu::aboutToShow, this, &Tfram_GroupingField::CreateFieldsMenuItems);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(btnGrouping);
    layout->addWidget(lblFieldCaption, 1);
    RefreshField();
}

TQorvanGridCol* Tfram_GroupingField::Col() const
{
    return FGrid.ColByName(FColName);
}

void Tfram_GroupingField::RefreshField()
{
    if (const TQorvanGridCol* col = Col())
        lblFieldCaption->setText(col->Title());
    const bool hasRole = GroupFieldType != gftNone;
    btnGrouping->setText(hasRole ? QString(u'\u25C9') : QString(u'\u25CB'));
    QFont font = lblFieldCaption->font();
    font.setBold(hasRole);
    lblFieldCaption->setFont(font);
}

QJsonObject Tfram_GroupingField::SaveToJSON() const
{
    return {{"FieldName", FColName},
            {"GroupFieldType", int(GroupFieldType)},
            {"GroupType", int(GroupType)},
            {"GroupShowTypes", int(GroupShowTypes)}};
}

void Tfram_GroupingField::LoadFromJSON(const QJsonObject& json)
{
    if (json["FieldName"].toString().compare(FColName, Qt::CaseInsensitive) != 0)
        return;
    GroupFieldType = TQorvanGridGroupingFieldType(std::clamp(json["GroupFieldType"].toInt(), 0, int(gftDataField)));
    GroupType = TQorvanGridGroupingType(std::clamp(json["GroupType"].toInt(), 0, int(gtCustom)));
    GroupShowTypes = TQorvanGridGroupingShowTypes(json["GroupShowTypes"].toInt());
    RefreshField();
}

void Tfram_GroupingField::CreateFieldsMenuItems()
{
    FMenu->clear();
    const TQorvanGridCol* col = Col();
    if (!col)
        return;
    const Kind kind = KindOf(col->DataType());
    const auto item = [this](Tag caption, bool checked, TQorvanGridGroupingFieldType role,
                             TQorvanGridGroupingType grouping, TQorvanGridGroupingShowType shown) {
        QAction* action = FMenu->addAction(TAccProcs::TranslateLang(caption));
        action->setCheckable(true);
        action->setChecked(checked);
        connect(action, &QAction::triggered, this, [=, this] { Choose(role, grouping, shown); });
    };
    if (GroupFieldType != gftNone) {
        item(4396_tag, false, gftNone, gtNone, gstNone);
        FMenu->addSeparator();
    }
    const auto group = [&](Tag caption, TQorvanGridGroupingType grouping) {
        item(caption, GroupFieldType == gftGroupField && GroupType == grouping, gftGroupField, grouping, gstNone);
    };
    const auto summary = [&](Tag caption, TQorvanGridGroupingShowType shown) {
        item(caption, GroupFieldType == gftDataField && (GroupShowTypes & ShowBit(shown)), gftDataField, gtNone, shown);
    };
    switch (kind) {
    case Kind::Text:
        group(8527_tag, gtText);
        FMenu->addSeparator();
        summary(6757_tag, gstFirst);
        summary(9097_tag, gstLast);
        summary(8529_tag, gstConcat);
        summary(6743_tag, gstCount);
        break;
    case Kind::Number:
        group(8528_tag, gtNumeric);
        FMenu->addSeparator();
        summary(6757_tag, gstFirst);
        summary(9097_tag, gstLast);
        summary(6743_tag, gstCount);
        summary(6688_tag, gstSum);
        summary(8530_tag, gstAvg);
        summary(8531_tag, gstMax);
        summary(8532_tag, gstMin);
        break;
    case Kind::Date:
        group(8524_tag, gtDaily);
        group(8525_tag, gtMonthly);
        group(8526_tag, gtYearly);
        FMenu->addSeparator();
        summary(2715_tag, gstMin);
        summary(2716_tag, gstMax);
        break;
    case Kind::Other:
        break;
    }
}

void Tfram_GroupingField::Choose(TQorvanGridGroupingFieldType role, TQorvanGridGroupingType grouping,
                                 TQorvanGridGroupingShowType shown)
{
    const bool wasGroup = GroupFieldType == gftGroupField;
    const bool rebuild = wasGroup != (role == gftGroupField) || (wasGroup && GroupType != grouping);
    GroupFieldType = role;
    if (role == gftGroupField) {
        GroupType = grouping;
        GroupShowTypes = 0;
    } else if (role == gftDataField) {
        GroupType = gtNone;
        GroupShowTypes ^= ShowBit(shown);
    } else {
        GroupType = gtNone;
        GroupShowTypes = 0;
    }
    RefreshField();
    if (rebuild) {
        FForm.Rebuild();
    } else {
        FForm.ApplySummaryVisibility();
        FForm.ResultGrid().AutoSizeAllCols();
    }
}

// The save element

TGroupSaveElement::TGroupSaveElement(TQorvanStringGrid& grid, TQG_GroupingForm& form)
    : TQorvanGridSaveElement(grid, "Grouping"), FForm(&form)
{
}

TGroupSaveElement::~TGroupSaveElement()
{
    if (FForm)
        Save();
}

QVariantList TGroupSaveElement::GroupingFields() const
{
    if (!FForm)
        return FLoaded;
    QJsonArray fields;
    for (const Tfram_GroupingField* field : FForm->GroupingFields())
        if (field->Col())
            fields << field->SaveToJSON();
    return fields.toVariantList();
}

void TGroupSaveElement::SetGroupingFields(const QVariantList& fields)
{
    FLoaded = fields;
}

void TGroupSaveElement::EndLoad()
{
    FLoading = false;
    if (!FForm)
        return;
    for (Tfram_GroupingField* field : FForm->GroupingFields()) {
        field->GroupFieldType = gftNone;
        field->GroupType = gtNone;
        field->GroupShowTypes = 0;
        for (const QVariant& entry : FLoaded)
            field->LoadFromJSON(QJsonObject::fromVariantMap(entry.toMap()));
        field->RefreshField();
    }
    FForm->Rebuild();
}

// The form

TQG_GroupingForm::TQG_GroupingForm(QWidget* parent)
    : TQG_ViewForm(parent), grdGrouping(new TQorvanStringGrid), lblCaption(new QLabel), pnlFields(new QVBoxLayout)
{
    setObjectName("QG_GroupingForm");
    grdGrouping->setObjectName("grdGrouping");
    grdGrouping->ParentFrameClass = nullptr;
    grdGrouping->ReadOnly = true;
    grdGrouping->SaveOptions.AutoLoad = grdGrouping->SaveOptions.AutoSave = false;
    grdGrouping->Options.HorzLines = grdGrouping->Options.VertLines = true;
    grdGrouping->SetRowClass<TGroupRow>();
    grdGrouping->hide();
    SetResultGrid(*grdGrouping);
    lblCaption->setObjectName("lblCaption");
    lblCaption->setAlignment(Qt::AlignCenter);
    lblCaption->setText(TAccProcs::TranslateLang(8672_tag));

    auto* fields = new QWidget;
    fields->setLayout(pnlFields);
    pnlFields->setContentsMargins(2, 2, 2, 2);
    pnlFields->setSpacing(0);
    pnlFields->addStretch();
    auto* scroll = new QScrollArea;
    scroll->setObjectName("pnlFields");
    scroll->setWidget(fields);
    scroll->setWidgetResizable(true);
    scroll->setFixedWidth(220);

    auto* result = new QVBoxLayout;
    result->addWidget(pnlButtons);
    result->addWidget(lblCaption, 1);
    result->addWidget(grdGrouping, 1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    layout->addLayout(result, 1);
}

TQG_GroupingForm::~TQG_GroupingForm()
{
    grdGrouping->SaveGrid();
    delete FSaveElement;
}

Tfram_GroupingField* TQG_GroupingForm::FieldOf(const QString& colName) const
{
    for (Tfram_GroupingField* field : FGroupingFields)
        if (field->ColName().compare(colName, Qt::CaseInsensitive) == 0)
            return field;
    return nullptr;
}

void TQG_GroupingForm::Prepare()
{
    if (!FDataGrid)
        return;
    QStringList names;
    for (const TQorvanGridCol* col : FDataGrid->Cols())
        if (col->IsDataCol() && !col->Hidden() && col->ColIndex() >= FDataGrid->FixedCols() && !col->Name().isEmpty())
            names << col->Name();
    QStringList known;
    for (const Tfram_GroupingField* field : FGroupingFields)
        known << field->ColName();
    if (!FSaveElement || names != known) {
        if (!FSaveElement)
            FSaveElement = new TGroupSaveElement(*FDataGrid, *this);
        for (Tfram_GroupingField* field : FGroupingFields)
            delete field;
        FGroupingFields.clear();
        for (const QString& name : names) {
            auto* field = new Tfram_GroupingField(pnlFields->parentWidget(), *FDataGrid->ColByName(name), *this);
            field->setLayoutDirection(layoutDirection());
            pnlFields->insertWidget(pnlFields->count() - 1, field);
            FGroupingFields.push_back(field);
        }
        FSaveElement->Load();  // rebuilds at its end
        return;
    }
    Rebuild();
}

void TQG_GroupingForm::AddSummaryCols(Tfram_GroupingField& field, const TQorvanGridCol& source)
{
    const Kind kind = KindOf(source.DataType());
    for (const SummaryName& summary : SummariesOf(kind)) {
        TColDataType type = source.DataType();
        if (summary.Type == gstCount)
            type = dtInteger;
        else if (kind == Kind::Text)
            type = dtString;
        else if (summary.Type == gstAvg)
            type = dtFloat;
        TQorvanGridCol* col = grdGrouping->AddCol({.Name = source.Name() + summary.Suffix,
                                                   .Title = TAccProcs::TranslateLang(summary.Title),
                                                   .DataType = type,
                                                   .ReadOnly = true,
                                                   .GroupTitle = source.Title()});
        col->SetVisible(false);
        field.SummaryCols[summary.Type] = col;
    }
}

void TQG_GroupingForm::BuildColumns()
{
    grdGrouping->ClearData();
    grdGrouping->SetColCount(0);
    grdGrouping->AddRowNumCell();
    for (Tfram_GroupingField* field : FGroupingFields) {
        const TQorvanGridCol* source = field->Col();
        if (!source)
            continue;
        if (field->GroupFieldType == gftGroupField && IsPeriod(field->GroupType)) {
            field->GroupFromCol = grdGrouping->AddCol({.Name = source->Name() + "_From",
                                                       .Title = TAccProcs::TranslateLang(226_tag),
                                                       .DataType = source->DataType(),
                                                       .GroupTitle = source->Title()});
            field->GroupToCol = grdGrouping->AddCol({.Name = source->Name() + "_To",
                                                     .Title = TAccProcs::TranslateLang(227_tag),
                                                     .DataType = source->DataType(),
                                                     .GroupTitle = source->Title()});
        } else if (field->GroupFieldType == gftGroupField) {
            field->GroupCol =
                grdGrouping->AddCol({.Name = source->Name(), .Title = source->Title(), .DataType = source->DataType()});
        } else {
            AddSummaryCols(*field, *source);
        }
    }
}

void TQG_GroupingForm::Rebuild()
{
    if (!FDataGrid || (FSaveElement && FSaveElement->Loading()))
        return;
    for (Tfram_GroupingField* field : FGroupingFields) {
        field->GroupCol = field->GroupFromCol = field->GroupToCol = nullptr;
        field->SummaryCols.clear();
    }
    if (FDataGrid->IsEmpty()) {
        lblCaption->setText(TAccProcs::TranslateLang(9380_tag));
        lblCaption->show();
        grdGrouping->hide();
        return;
    }
    FGroupingEnable = std::ranges::any_of(
        FGroupingFields, [](const Tfram_GroupingField* field) { return field->GroupFieldType == gftGroupField; });
    lblCaption->setText(TAccProcs::TranslateLang(8672_tag));
    lblCaption->setVisible(!FGroupingEnable);
    grdGrouping->setVisible(FGroupingEnable);
    if (!FGroupingEnable)
        return;
    if (FFirstFill)
        grdGrouping->LoadGrid();
    else
        KeepResultLayout();
    GridUpdate update(*grdGrouping);
    BuildColumns();
    FillRows();
    ApplySummaryVisibility();
    grdGrouping->AutoSizeAllCols();
    ApplyResultLayout();
    FFirstFill = false;
    RefreshUserCols();
}

void TQG_GroupingForm::FillRows()
{
    struct ResultRow
    {
        const TQorvanGridRow* FirstSource;
        std::map<const Tfram_GroupingField*, Summary> Summaries;
    };
    std::vector<ResultRow> results;
    std::vector<QString> keys;
    QHash<QString, size_t> byKey;

    for (const TQorvanGridRow* row : FDataGrid->VisibleRows()) {
        if (row->IsEmpty())
            continue;
        QStringList parts;
        for (const Tfram_GroupingField* field : FGroupingFields)
            if (field->GroupFieldType == gftGroupField && field->Col())
                if (const QString part = KeyPart(*field, *field->Col(), const_cast<TQorvanGridRow&>(*row));
                    !part.isEmpty())
                    parts << part;
        const QString key = parts.join(" - ");
        auto found = byKey.constFind(key);
        if (found == byKey.cend()) {
            found = byKey.insert(key, results.size());
            results.push_back({row, {}});
            keys.push_back(key);
        }
        ResultRow& result = results[*found];
        for (const Tfram_GroupingField* field : FGroupingFields) {
            TQorvanGridCol* col = field->Col();
            if (field->GroupFieldType == gftGroupField || !col)
                continue;
            Summary& sum = result.Summaries[field];
            switch (KindOf(col->DataType())) {
            case Kind::Number: {
                const Extended value =
                    row->Text(*col).isEmpty() ? 0 : const_cast<TQorvanGridRow*>(row)->Cell(*col).AsFloat();
                if (!sum.Started)
                    sum.First = sum.Max = sum.Min = value;
                sum.Started = true;
                sum.Max = std::max(sum.Max, value);
                sum.Min = std::min(sum.Min, value);
                sum.Sum += value;
                ++sum.Count;
                sum.Last = value;
                break;
            }
            case Kind::Text: {
                const QString text = col->DisplayText(*row).trimmed();
                if (text.isEmpty())
                    break;
                if (!sum.Started)
                    sum.FirstText = text;
                sum.Started = true;
                if (!sum.Seen.contains(text)) {
                    sum.Seen.insert(text);
                    sum.Distinct << text;
                }
                sum.Count = sum.Distinct.size();
                sum.LastText = text;
                break;
            }
            case Kind::Date: {
                const DateTime date = const_cast<TQorvanGridRow*>(row)->Cell(*col).AsDateTime();
                if (date.IsZero())
                    break;
                if (!sum.Started)
                    sum.Start = sum.End = date;
                sum.Started = true;
                sum.Start = std::min(sum.Start, date);
                sum.End = std::max(sum.End, date);
                break;
            }
            case Kind::Other:
                break;
            }
        }
    }

    grdGrouping->SetRowCount(std::max<int>(int(results.size()) + 1, 2));
    for (size_t index = 0; index < results.size(); ++index) {
        const int target = int(index) + 1;
        auto* resultRow = grdGrouping->RowAs<TGroupRow>(target);
        if (resultRow)
            resultRow->GroupStr = keys[index];
        auto* source = const_cast<TQorvanGridRow*>(results[index].FirstSource);
        for (const Tfram_GroupingField* field : FGroupingFields) {
            TQorvanGridCol* col = field->Col();
            if (!col)
                continue;
            if (field->GroupCol)
                grdGrouping->SetCells(field->GroupCol->ColIndex(), target, source->Text(*col));
            if (field->GroupFromCol) {
                const DateTime date = source->Cell(*col).AsDate();
                DateTime from = date, to = date;
                if (field->GroupType == gtMonthly) {
                    from = DateTime::FromDate(date.Year(), date.Month(), 1);
                    to = from.AddMonths(1).AddDays(-1);
                } else if (field->GroupType == gtYearly) {
                    from = DateTime::FromDate(date.Year(), 1, 1);
                    to = DateTime::FromDate(date.Year(), 12, 31);
                } else {
                    // A week runs from its Monday to its Sunday.
                    from = date.AddDays(1 - date.ToQDate().dayOfWeek());
                    to = from.AddDays(6);
                }
                field->GroupFromCol->GetCellObject(target)->SetAsDate(from);
                field->GroupToCol->GetCellObject(target)->SetAsDate(to);
            }
            const auto found = results[index].Summaries.find(field);
            if (found == results[index].Summaries.end() || !found->second.Started)
                continue;
            const Summary& sum = found->second;
            for (const auto& [type, summaryCol] : field->SummaryCols) {
                TQorvanGridCell& cell = *summaryCol->GetCellObject(target);
                switch (KindOf(col->DataType())) {
                case Kind::Number:
                    if (type == gstCount)
                        cell.SetAsInteger(sum.Count);
                    else
                        cell.SetAsFloat(type == gstFirst  ? sum.First
                                        : type == gstLast ? sum.Last
                                        : type == gstSum  ? sum.Sum
                                        : type == gstAvg  ? sum.Sum / sum.Count
                                        : type == gstMax  ? sum.Max
                                                          : sum.Min);
                    break;
                case Kind::Text:
                    if (type == gstCount)
                        cell.SetAsInteger(sum.Count);
                    else if (type == gstConcat)
                        cell.SetAsString(u'"' + sum.Distinct.join("\",\"") + u'"');
                    else
                        cell.SetAsString(type == gstFirst ? sum.FirstText : sum.LastText);
                    break;
                case Kind::Date:
                    cell.SetAsDateTime(type == gstMin ? sum.Start : sum.End);
                    break;
                case Kind::Other:
                    break;
                }
            }
        }
    }
}

void TQG_GroupingForm::ApplySummaryVisibility()
{
    for (const Tfram_GroupingField* field : FGroupingFields)
        for (const auto& [type, col] : field->SummaryCols)
            col->SetVisible(field->GroupFieldType == gftDataField && (field->GroupShowTypes & ShowBit(type)));
    grdGrouping->Refresh();
}
