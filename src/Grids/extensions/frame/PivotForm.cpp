#include "Grids/extensions/frame/PivotForm.h"

#include "Grids/GridStringBuilder.h"
#include "Grids/QorvanStringGrid.h"
#include "core/AccProcs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QScopedValueRollback>
#include <QToolButton>

namespace {

constexpr int ColumnRole = Qt::UserRole + 1;

bool IsTextCol(const TQorvanGridCol& col)
{
    return col.DataType() == dtDefualt || col.DataType() == dtString;
}

QStringList TextsOf(const TQorvanGridCol& col)
{
    QStringList texts;
    for (const GridColValue& value : col.Values())
        texts << value.Text;
    return texts;
}

QHash<QString, int> PositionsOf(const QStringList& texts)
{
    QHash<QString, int> positions;
    positions.reserve(texts.size());
    for (int index = 0; index < texts.size(); ++index)
        positions.insert(texts[index], index);
    return positions;
}

/// A run of date rows, or a total of the months or years above it.
struct DateGroup
{
    TPivotRowType Type;
    DateTime From, To;
    int Year = 0;
    int Month = 0;
};

}  // namespace

QString CommaText(const QStringList& names)
{
    QStringList parts;
    for (const QString& name : names) {
        if (name.contains(u' ') || name.contains(u',') || name.contains(u'"'))
            parts << u'"' + QString(name).replace("\"", "\"\"") + u'"';
        else
            parts << name;
    }
    return parts.join(u',');
}

QStringList FromCommaText(const QString& text)
{
    QStringList names;
    QString current;
    bool quoted = false;
    bool any = false;
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar letter = text[index];
        any = true;
        if (quoted) {
            if (letter == u'"' && index + 1 < text.size() && text[index + 1] == u'"') {
                current += u'"';
                ++index;
            } else if (letter == u'"') {
                quoted = false;
            } else {
                current += letter;
            }
        } else if (letter == u'"') {
            quoted = true;
        } else if (letter == u',') {
            names << current;
            current.clear();
        } else {
            current += letter;
        }
    }
    if (any)
        names << current;
    return names;
}

void TPivotRow::Assign(const TQorvanGridRow& source)
{
    TQorvanGridRow::Assign(source);
    if (const auto* pivot = dynamic_cast<const TPivotRow*>(&source)) {
        FPivotRowType = pivot->FPivotRowType;
        FYearTotalRow = pivot->FYearTotalRow;
        FMonthTotalRow = pivot->FMonthTotalRow;
        FFromDate = pivot->FFromDate;
        FToDate = pivot->FToDate;
    }
}

// The save element

TPivotSaveElement::TPivotSaveElement(TQorvanStringGrid& grid, TQG_PivotForm& form)
    : TQorvanGridSaveElement(grid, "Pivot"), FForm(&form)
{
}

TPivotSaveElement::~TPivotSaveElement()
{
    if (FForm)
        Save();
}

QString TPivotSaveElement::XAxies() const
{
    return FForm ? Form().FXAxisColName : QString();
}

void TPivotSaveElement::SetXAxies(const QString& name)
{
    Form().cboCols->setCurrentIndex(Form().cboCols->findData(name));
}

QString TPivotSaveElement::YAxies() const
{
    return FForm ? Form().FYAxisData : QString();
}

void TPivotSaveElement::SetYAxies(const QString& names)
{
    TQG_PivotForm::Check(*Form().cboRows, FromCommaText(names));
}

QString TPivotSaveElement::MultiValue() const
{
    return FForm ? Form().FDataCols : QString();
}

void TPivotSaveElement::SetMultiValue(const QString& names)
{
    TQG_PivotForm::Check(*Form().cboValues, FromCommaText(names));
}

bool TPivotSaveElement::ShowRowTotals() const
{
    return FForm && Form().chkRowTotals->isChecked();
}

void TPivotSaveElement::SetShowRowTotals(bool on)
{
    Form().chkRowTotals->setChecked(on);
}

bool TPivotSaveElement::ShowColTotals() const
{
    return FForm && Form().chkColTotal->isChecked();
}

void TPivotSaveElement::SetShowColTotals(bool on)
{
    Form().chkColTotal->setChecked(on);
}

bool TPivotSaveElement::ShowDatesTotals() const
{
    return FForm && Form().chkShowDateSubTotal->isChecked();
}

void TPivotSaveElement::SetShowDatesTotals(bool on)
{
    Form().chkShowDateSubTotal->setChecked(on);
}

int TPivotSaveElement::DateGroupingType() const
{
    return FForm ? Form().cboDateGrouping->currentIndex() : -1;
}

void TPivotSaveElement::SetDateGroupingType(int type)
{
    if (type >= 0 && type <= dgtDaily)
        Form().cboDateGrouping->setCurrentIndex(type);
}

void TPivotSaveElement::BeginLoad()
{
    FLoading = true;
    if (FForm)
        Form().grdPivot->LoadGrid();
}

void TPivotSaveElement::EndLoad()
{
    FLoading = false;
    if (FForm)
        Form().Rebuild();
}

// The form

TQG_PivotForm::TQG_PivotForm(QWidget* parent)
    : TQG_ViewForm(parent), cboCols(new QComboBox), cboValues(new QListWidget), cboRows(new QListWidget),
      chkColTotal(new QCheckBox(TAccProcs::TranslateLang(8715_tag))),
      chkRowTotals(new QCheckBox(TAccProcs::TranslateLang(8716_tag))),
      chkShowSubtotals(new QCheckBox(TAccProcs::TranslateLang(8719_tag))), cboDateGrouping(new QComboBox),
      chkShowDateSubTotal(new QCheckBox(TAccProcs::TranslateLang(8722_tag))), grdPivot(new TQorvanStringGrid),
      lblCaption(new QLabel(TAccProcs::TranslateLang(8720_tag)))
{
    setObjectName("QG_PivotForm");
    cboCols->setObjectName("cboCols");
    cboValues->setObjectName("cboValues");
    cboRows->setObjectName("cboRows");
    chkColTotal->setObjectName("chkColTotal");
    chkRowTotals->setObjectName("chkRowTotals");
    chkShowSubtotals->setObjectName("chkShowSubtotals");
    cboDateGrouping->setObjectName("cboDateGrouping");
    chkShowDateSubTotal->setObjectName("chkShowDateSubTotal");
    for (QCheckBox* check : {chkColTotal, chkRowTotals, chkShowSubtotals, chkShowDateSubTotal})
        check->setChecked(true);
    cboDateGrouping->addItems(
        {TAccProcs::TranslateLang(4964_tag), TAccProcs::TranslateLang(1341_tag), TAccProcs::TranslateLang(1339_tag)});
    cboDateGrouping->setCurrentIndex(dgtMonthly);

    grdPivot->setObjectName("grdPivot");
    grdPivot->ParentFrameClass = nullptr;
    grdPivot->ReadOnly = true;
    grdPivot->AllowFilter = false;
    grdPivot->ShowBlankValue = false;
    grdPivot->Options.HorzLines = grdPivot->Options.VertLines = true;
    grdPivot->SaveOptions.AutoLoad = grdPivot->SaveOptions.AutoSave = false;
    grdPivot->SetDefaultRowHeight(32);
    grdPivot->DefualtColClass = [] { return std::make_unique<TPivotCol>(); };
    grdPivot->SetRowClass<TPivotRow>();
    grdPivot->hide();
    SetResultGrid(*grdPivot);
    FGrandTotalLegend = grdPivot->AddLegend({.Name = "GrandTotal",
                                             .Caption = TAccProcs::TranslateLang(1130_tag),
                                             .BackColor = QColor(0xFF, 0xC4, 0x9B),
                                             .IsBold = true});
    FYearTotalLegend = grdPivot->AddLegend({.Name = "YearTotal",
                                            .Caption = TAccProcs::TranslateLang(8569_tag),
                                            .BackColor = QColor(0xFF, 0xD2, 0xD2),
                                            .IsBold = true});
    FMonthTotalLegend = grdPivot->AddLegend({.Name = "MonthTotal",
                                             .Caption = TAccProcs::TranslateLang(8568_tag),
                                             .BackColor = QColor(0xD2, 0xFF, 0xD6),
                                             .IsBold = true});
    FFixedColLegend = grdPivot->AddLegend({.Name = "CrossCol",
                                           .Caption = TAccProcs::TranslateLang(8567_tag),
                                           .BackColor = grdPivot->Colors().Fixed,
                                           .IsBold = true});
    lblCaption->setObjectName("lblCaption");
    lblCaption->setAlignment(Qt::AlignCenter);

    auto* settings = new QWidget;
    settings->setObjectName("pnlSettings");
    settings->setFixedWidth(240);
    auto* form = new QFormLayout(settings);
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    form->addRow(TAccProcs::TranslateLang(4914_tag), cboCols);
    form->addRow(TAccProcs::TranslateLang(8713_tag), cboRows);
    form->addRow(TAccProcs::TranslateLang(8714_tag), cboValues);
    form->addRow(chkColTotal);
    form->addRow(chkRowTotals);
    form->addRow(chkShowSubtotals);
    form->addRow(TAccProcs::TranslateLang(8748_tag), cboDateGrouping);
    form->addRow(chkShowDateSubTotal);

    auto* result = new QVBoxLayout;
    result->addWidget(pnlButtons);
    result->addWidget(lblCaption, 1);
    result->addWidget(grdPivot, 1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(settings);
    layout->addLayout(result, 1);

    const auto rebuild = [this] {
        if (!FFilling)
            Rebuild();
    };
    connect(cboCols, &QComboBox::currentIndexChanged, this, rebuild);
    connect(cboDateGrouping, &QComboBox::currentIndexChanged, this, rebuild);
    for (QCheckBox* check : {chkColTotal, chkRowTotals, chkShowSubtotals, chkShowDateSubTotal})
        connect(check, &QCheckBox::toggled, this, rebuild);
    connect(cboRows, &QListWidget::itemChanged, this, rebuild);
    connect(cboValues, &QListWidget::itemChanged, this, rebuild);
}

TQG_PivotForm::~TQG_PivotForm()
{
    delete FSaveElement;
    grdPivot->SaveGrid();
}

void TQG_PivotForm::Check(QListWidget& list, const QStringList& names)
{
    for (int index = 0; index < list.count(); ++index) {
        QListWidgetItem* item = list.item(index);
        const bool listed = std::ranges::any_of(names, [&](const QString& name) {
            return name.compare(item->data(ColumnRole).toString(), Qt::CaseInsensitive) == 0;
        });
        item->setCheckState(listed ? Qt::Checked : Qt::Unchecked);
    }
}

QStringList TQG_PivotForm::Checked(const QListWidget& list)
{
    QStringList names;
    for (int index = 0; index < list.count(); ++index)
        if (list.item(index)->checkState() == Qt::Checked)
            names << list.item(index)->data(ColumnRole).toString();
    return names;
}

void TQG_PivotForm::Prepare()
{
    if (!FDataGrid)
        return;
    if (FSaveElement) {
        FSaveElement->Save();
        grdPivot->SaveGrid();
    } else {
        FSaveElement = new TPivotSaveElement(*FDataGrid, *this);
    }
    grdPivot->SetColors({.Fixed = FDataGrid->Colors().Fixed});
    {
        const QScopedValueRollback guard(FFilling, true);
        cboCols->clear();
        cboRows->clear();
        cboValues->clear();
        const auto add = [](QListWidget& list, const TQorvanGridCol& col) {
            auto* item = new QListWidgetItem(col.Title(), &list);
            item->setData(ColumnRole, col.Name());
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        };
        for (const TQorvanGridCol* col : FDataGrid->Cols()) {
            if (!col->IsDataCol() || col->Hidden() || col->ColIndex() < FDataGrid->FixedCols() || col->Name().isEmpty())
                continue;
            if (IsTextCol(*col)) {
                cboCols->addItem(col->Title(), col->Name());
                add(*cboRows, *col);
            } else if (col->DataType() == dtDate) {
                add(*cboRows, *col);
            } else if (col->IsNumeric()) {
                add(*cboValues, *col);
            }
        }
        cboCols->setCurrentIndex(-1);
    }
    FSaveElement->Load();  // rebuilds at its end
}

TQG_PivotForm::Choice TQG_PivotForm::Chosen() const
{
    Choice choice;
    choice.X = FDataGrid->ColByName(cboCols->currentData().toString());
    for (const QString& name : Checked(*cboRows))
        if (TQorvanGridCol* col = FDataGrid->ColByName(name))
            choice.Rows.push_back(col);
    for (const QString& name : Checked(*cboValues))
        if (TQorvanGridCol* col = FDataGrid->ColByName(name))
            choice.Values.push_back(col);
    return choice;
}

void TQG_PivotForm::Rebuild()
{
    if (!FDataGrid || FFilling)
        return;
    grdPivot->SetBookmark(false);
    FGroupingDateType = TDateGroupingType(std::max(cboDateGrouping->currentIndex(), 0));
    grdPivot->setFont(FDataGrid->font());
    const Choice choice = Chosen();
    FXAxisColName = choice.X ? choice.X->Name() : QString();
    QStringList names;
    for (const TQorvanGridCol* col : choice.Rows)
        names << col->Name();
    FYAxisData = CommaText(names);
    names.clear();
    for (const TQorvanGridCol* col : choice.Values)
        names << col->Name();
    FDataCols = CommaText(names);

    ShowWhatActs(choice);
    if ((FSaveElement && FSaveElement->Loading()) || !choice.X || choice.Rows.empty() || choice.Values.empty()) {
        grdPivot->hide();
        lblCaption->setText(MissingChoices(choice));
        lblCaption->show();
        return;
    }
    grdPivot->ShowPleaseWaitOverlay(true);
    {
        KeepResultLayout();
        GridUpdate update(*grdPivot);
        grdPivot->ClearData(2);
        grdPivot->SetColCount(0);
        const QStringList texts = TextsOf(*choice.X);
        BuildCols(choice, texts);
        if (choice.Rows.front()->DataType() == dtDate)
            FillDateMode(choice);
        else
            FillKeyMode(choice, texts);
        // After the fill, which counts on the columns standing as they were made.
        ApplyResultLayout();
        RefreshUserCols();
        lblCaption->hide();
        grdPivot->show();
        grdPivot->AutoSizeAllCols(0, 175, true);
    }
    grdPivot->ShowPleaseWaitOverlay(false);
    grdPivot->RestoreBookmark();
}

// The request to choose, and under it each field that is still to be chosen.
QString TQG_PivotForm::MissingChoices(const Choice& choice)
{
    QStringList missing;
    if (!choice.X)
        missing << TAccProcs::TranslateLang(4914_tag);
    if (choice.Rows.empty())
        missing << TAccProcs::TranslateLang(8713_tag);
    if (choice.Values.empty())
        missing << TAccProcs::TranslateLang(8714_tag);
    const QString request = TAccProcs::TranslateLang(8720_tag);
    return missing.isEmpty() ? request
                             : request + "\n" + TAccProcs::TranslateLang(9331_tag) + "\n" + missing.join('\n');
}

// The totals of the row groups act with several row columns, the row totals and the grouping of the dates only when
// the rows are periods of a date column; the others stay as they are but cannot be changed while they do nothing.
void TQG_PivotForm::ShowWhatActs(const Choice& choice)
{
    const bool chosen = !choice.Rows.empty();
    const bool dated = chosen && choice.Rows.front()->DataType() == dtDate;
    chkShowSubtotals->setEnabled(!chosen || (!dated && choice.Rows.size() > 1));
    chkRowTotals->setEnabled(!chosen || dated);
    cboDateGrouping->setEnabled(!chosen || dated);
    chkShowDateSubTotal->setEnabled(!chosen || (dated && cboDateGrouping->currentIndex() != dgtYearly));
}

void TQG_PivotForm::BuildCols(const Choice& choice, const QStringList& texts)
{
    const bool several = choice.Values.size() > 1;
    const bool dateMode = choice.Rows.front()->DataType() == dtDate;
    const auto add = [this](const GridColSpec& spec, TPivotColType type, int index) {
        auto* col = static_cast<TPivotCol*>(grdPivot->AddCol(spec));
        col->PivotColType = type;
        col->PivotIndex = index;
        return col;
    };
    const size_t rowCols = dateMode ? 1 : choice.Rows.size();
    for (size_t k = 0; k < rowCols; ++k)
        add({.Name = choice.Rows[k]->Name(), .Title = choice.Rows[k]->Title(), .DataType = dtString}, pctXValCol,
            int(k));
    TQorvanGridCol* first = grdPivot->GetColObject(0);
    first->Legend = FFixedColLegend;
    if (rowCols == 1) {
        first->SetTitle(choice.Rows.front()->Title() + " / " + choice.X->Title());
    } else if (chkShowSubtotals->isChecked()) {
        for (size_t k = 0; k + 1 < rowCols; ++k)
            grdPivot->AddChangeFlag(choice.Rows[k]->Name(), {grdPivot->GetColObject(int(k))}, QColor())
                .ShowGroupFooter = true;
    }
    if (several)
        add({.Name = "Col_ValueName", .Title = TAccProcs::TranslateLang(4383_tag), .DataType = dtString}, pctValCol, 0);
    for (int index = 0; index < texts.size(); ++index) {
        TPivotCol* col = add({.Name = "Col_" + TQorvanGridStringBuilder::GenerateColNameFromString(texts[index]),
                              .Title = texts[index],
                              .DataType = dtFloat},
                             pctNormalCol, index);
        col->MinLimit.reset();
    }
    if (chkColTotal->isChecked()) {
        TPivotCol* total =
            add({.Name = "GrandColTotal", .Title = TAccProcs::TranslateLang(123_tag), .DataType = dtFloat},
                pctGrandTotal, 0);
        total->Legend = FGrandTotalLegend;
    }
    first->SetName("Col_DataCross");
    grdPivot->SetFixedCols(std::min(int(rowCols) + (several ? 1 : 0), grdPivot->ColCount() - 1));
}

void TQG_PivotForm::FillKeyMode(const Choice& choice, const QStringList& texts)
{
    struct RowData
    {
        std::vector<Extended> Values;
        Extended Total = 0;
        const TQorvanGridRow* First = nullptr;
    };
    std::vector<QStringList> rowTexts;
    std::vector<QHash<QString, int>> rowPositions;
    for (const TQorvanGridCol* col : choice.Rows) {
        rowTexts.push_back(TextsOf(*col));
        rowPositions.push_back(PositionsOf(rowTexts.back()));
    }
    const QHash<QString, int> xPositions = PositionsOf(texts);
    const size_t valueCount = choice.Values.size();
    std::vector<std::map<qint64, RowData>> data(valueCount);
    std::vector<RowData> totals(valueCount, RowData{std::vector<Extended>(texts.size()), 0, nullptr});

    for (TQorvanGridRow* row : FDataGrid->DataRows()) {
        if (row->IsEmpty())
            continue;
        qint64 key = 1;
        qint64 weight = 1;
        for (size_t k = choice.Rows.size(); k-- > 0;) {
            const auto found = rowPositions[k].find(choice.Rows[k]->DisplayText(*row));
            if (found == rowPositions[k].end()) {
                key = 0;
                break;
            }
            key += *found * weight;
            weight *= rowTexts[k].size();
        }
        if (key == 0)
            continue;
        const auto column = xPositions.find(choice.X->DisplayText(*row));
        if (column == xPositions.end())
            continue;
        for (size_t j = 0; j < valueCount; ++j) {
            const Extended value = row->Text(*choice.Values[j]).isEmpty() ? 0 : row->Cell(*choice.Values[j]).AsFloat();
            RowData& item = data[j][key];
            if (!item.First) {
                item.First = row;
                item.Values.resize(texts.size());
            }
            item.Values[*column] += value;
            item.Total += value;
            totals[j].Values[*column] += value;
            totals[j].Total += value;
        }
    }

    const size_t keys = data.front().size();
    grdPivot->SetRowCount(int(valueCount * (keys + 1)) + 1);
    int target = 1;
    std::vector<TPivotCol*> cols;
    for (int index = 0; index < grdPivot->ColCount(); ++index)
        cols.push_back(static_cast<TPivotCol*>(grdPivot->GetColObject(index)));
    const auto writeRow = [&](TPivotRow& row, const RowData& item, size_t j, bool isTotal) {
        for (TPivotCol* col : cols) {
            switch (col->PivotColType) {
            case pctNormalCol:
                if (const Extended value = item.Values[col->PivotIndex]; value != 0 || isTotal)
                    row.Cell(*col).SetAsFloat(value);
                break;
            case pctXValCol:
                row.Cell(*col).SetAsString(isTotal ? TAccProcs::TranslateLang(123_tag)
                                                   : choice.Rows[col->PivotIndex]->DisplayText(*item.First));
                break;
            case pctValCol:
                row.Cell(*col).SetAsString(choice.Values[j]->Title());
                break;
            case pctGrandTotal:
                row.Cell(*col).SetAsFloat(item.Total);
                break;
            }
        }
    };
    // The keys of all value columns are the same, since every row adds to each of them.
    std::vector<std::map<qint64, RowData>::const_iterator> walks;
    for (size_t j = 0; j < valueCount; ++j)
        walks.push_back(data[j].begin());
    for (size_t key = 0; key < keys; ++key)
        for (size_t j = 0; j < valueCount; ++j) {
            auto& row = *grdPivot->RowAs<TPivotRow>(target++);
            row.SortWeight = int(j);
            writeRow(row, walks[j]->second, j, false);
            ++walks[j];
        }
    for (size_t j = 0; j < valueCount; ++j) {
        auto& row = *grdPivot->RowAs<TPivotRow>(target++);
        row.SortWeight = 1000;
        row.FPivotRowType = prtGrandTotal;
        row.IsGrandRowTotal = true;
        row.SetLegend(FGrandTotalLegend);
        writeRow(row, totals[j], j, true);
    }
}

void TQG_PivotForm::FillDateMode(const Choice& choice)
{
    TQorvanGridCol& dates = *choice.Rows.front();
    DateTime first, last;
    bool any = false;
    for (TQorvanGridRow* row : FDataGrid->DataRows()) {
        if (row->Text(dates).isEmpty())
            continue;
        const DateTime date = row->Cell(dates).AsDate();
        first = any ? std::min(first, date) : date;
        last = any ? std::max(last, date) : date;
        any = true;
    }
    if (!any)
        return;
    const auto monthStart = [](DateTime date) { return DateTime::FromDate(date.Year(), date.Month(), 1); };
    const auto monthEnd = [&](DateTime date) { return monthStart(date).AddMonths(1).AddDays(-1); };
    first = monthStart(first);
    last = monthEnd(last);
    const bool subtotals = chkShowDateSubTotal->isChecked();

    std::vector<DateGroup> groups;
    for (DateTime from = FGroupingDateType == dgtYearly ? DateTime::FromDate(first.Year(), 1, 1) : first;
         from <= last;) {
        const DateTime to = FGroupingDateType == dgtYearly    ? DateTime::FromDate(from.Year(), 12, 31)
                            : FGroupingDateType == dgtMonthly ? monthEnd(from)
                                                              : from;
        groups.push_back({prtDateRow, from, to, from.Year(), from.Month()});
        const DateTime next = to.AddDays(1);
        if (subtotals && FGroupingDateType == dgtDaily && (next.Month() != from.Month() || next > last)) {
            groups.push_back({prtMonthTotal, {}, {}, from.Year(), from.Month()});
            if (from.Month() == 12 || next > last)
                groups.push_back({prtYearTotal, {}, {}, from.Year(), 0});
        } else if (subtotals && FGroupingDateType == dgtMonthly && (from.Month() == 12 || next > last)) {
            groups.push_back({prtYearTotal, {}, {}, from.Year(), 0});
        }
        from = next;
    }

    const int valueCount = int(choice.Values.size());
    const bool several = valueCount > 1;
    const bool rowTotals = chkRowTotals->isChecked();
    grdPivot->SetRowCount(valueCount * int(groups.size()) + 1 + (rowTotals ? valueCount : 0));
    const int grandRow = valueCount * int(groups.size()) + 1;

    const auto caption = [this](const DateGroup& group) {
        switch (group.Type) {
        case prtYearTotal:
            return TAccProcs::TranslateLang({8717_tag, QString::number(group.Year)});
        case prtMonthTotal:
            return TAccProcs::TranslateLang(
                {8718_tag, QString::number(group.Month), 5799_tag, QString::number(group.Year)});
        default:
            if (FGroupingDateType == dgtYearly)
                return TAccProcs::TranslateLang({2274_tag, QString::number(group.Year)});
            if (FGroupingDateType == dgtMonthly)
                return TAccProcs::TranslateLang(
                    {2274_tag, QString::number(group.Year) + " / " + TAccProcs::TranslateLang(1366_tag),
                     QString::number(group.Month)});
            return TAccProcs::DateToStr(group.From);
        }
    };

    TQorvanGridCol* valueName = several ? grdPivot->GetColObject(1) : nullptr;
    std::vector<int> monthTotalOf(groups.size(), -1), yearTotalOf(groups.size(), -1);
    for (int index = int(groups.size()) - 1, month = -1, year = -1; index >= 0; --index) {
        if (groups[index].Type == prtMonthTotal)
            month = index;
        else if (groups[index].Type == prtYearTotal)
            year = index;
        monthTotalOf[index] = month;
        yearTotalOf[index] = year;
    }
    for (size_t g = 0; g < groups.size(); ++g) {
        const int top = 1 + int(g) * valueCount;
        for (int j = 0; j < valueCount; ++j) {
            auto& row = *grdPivot->RowAs<TPivotRow>(top + j);
            row.FPivotRowType = groups[g].Type;
            row.FFromDate = groups[g].From;
            row.FToDate = groups[g].To;
            if (groups[g].Type == prtMonthTotal) {
                row.SetLegend(FMonthTotalLegend);
                row.SortWeight = 2;
            } else if (groups[g].Type == prtYearTotal) {
                row.SetLegend(FYearTotalLegend);
                row.SortWeight = 3;
            } else if (subtotals) {
                if (monthTotalOf[g] >= 0)
                    row.FMonthTotalRow = grdPivot->RowAs<TPivotRow>(1 + monthTotalOf[g] * valueCount + j);
                if (yearTotalOf[g] >= 0)
                    row.FYearTotalRow = grdPivot->RowAs<TPivotRow>(1 + yearTotalOf[g] * valueCount + j);
            }
            if (valueName)
                grdPivot->SetCells(1, top + j, choice.Values[j]->Title());
        }
        grdPivot->SetCells(0, top, caption(groups[g]));
        if (several)
            grdPivot->MergeCells(QRect(0, top, 1, valueCount));
    }

    // The groups of date rows, in order, for finding the one that holds a date.
    std::vector<size_t> dateGroups;
    for (size_t g = 0; g < groups.size(); ++g)
        if (groups[g].Type == prtDateRow)
            dateGroups.push_back(g);
    QHash<QString, int> columnOf;
    int grandCol = -1;
    for (int index = grdPivot->ColCount() - 1; index >= 0; --index) {
        const auto* col = static_cast<const TPivotCol*>(grdPivot->GetColObject(index));
        if (col->PivotColType == pctNormalCol)
            columnOf.insert(col->Title(), index);
        else if (col->PivotColType == pctGrandTotal)
            grandCol = index;
    }
    std::map<std::pair<int, int>, Extended> sums;
    const auto addTo = [&](int row, int col, Extended value) { sums[{row, col}] += value; };
    for (int j = 0; j < valueCount; ++j) {
        for (TQorvanGridRow* source : FDataGrid->DataRows()) {
            if (source->Text(dates).isEmpty())
                continue;
            const DateTime date = source->Cell(dates).AsDate();
            const auto column = columnOf.find(choice.X->DisplayText(*source));
            if (column == columnOf.end())
                continue;
            const auto group = std::ranges::partition_point(dateGroups, [&](size_t g) { return groups[g].To < date; });
            if (group == dateGroups.end() || !(groups[*group].From <= date))
                continue;
            const Extended value =
                source->Text(*choice.Values[j]).isEmpty() ? 0 : source->Cell(*choice.Values[j]).AsFloat();
            const int target = 1 + int(*group) * valueCount + j;
            auto& row = *grdPivot->RowAs<TPivotRow>(target);
            std::vector<int> rows{target};
            if (row.FYearTotalRow)
                rows.push_back(row.FYearTotalRow->Row());
            if (row.FMonthTotalRow)
                rows.push_back(row.FMonthTotalRow->Row());
            if (rowTotals)
                rows.push_back(grandRow + j);
            for (const int r : rows) {
                addTo(r, *column, value);
                if (grandCol >= 0)
                    addTo(r, grandCol, value);
            }
            row.HasData = true;
        }
    }
    if (rowTotals) {
        for (int j = 0; j < valueCount; ++j) {
            auto& row = *grdPivot->RowAs<TPivotRow>(grandRow + j);
            row.SetLegend(FGrandTotalLegend);
            row.SortWeight = 4;
            row.FPivotRowType = prtGrandTotal;
            row.IsGrandRowTotal = true;
            if (valueName)
                grdPivot->SetCells(1, grandRow + j, choice.Values[j]->Title());
        }
        grdPivot->SetCells(0, grandRow + valueCount - 1, TAccProcs::TranslateLang(1130_tag));
    }
    for (const auto& [cell, value] : sums)
        grdPivot->SetFloatCell(cell.second, cell.first, value);
}
