#include "Grids/extensions/NumColsFrame.h"

#include "Grids/extensions/ExpressionCols.h"
#include "Grids/view/GridControls.h"
#include "core/AccProcs.h"
#include "core/ui/Look.h"
#include "core/ui/QorvanFrame.h"

#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

using Kind = Tframe_NumColsList::TDataColsType;

// The prefix of a kind's short name and of its quoted reference.
struct KindNames
{
    Kind Type;
    const char* ShortPrefix;
    const char* RefPrefix;
    const char* NameCol;
    const char* ValueCol;
    Tag Text;
};

// In the order in which the names are replaced.
constexpr std::array ColKinds{
    KindNames{Kind::dctCurrValue, "", "", "Curr_ColNum", "Curr_Value", 6686_tag},
    KindNames{Kind::dctMinValue, "MIN_", "_MIN_", "Min_ColNum", "Min_Value", 8532_tag},
    KindNames{Kind::dctMaxValue, "MAX_", "_MAX_", "Max_ColNum", "Max_Value", 8531_tag},
    KindNames{Kind::dctSumValue, "SUM_", "_SUM_", "Sum_ColNum", "Sum_Value", 1130_tag},
    KindNames{Kind::dctPrivValue, "PRE_", "_PRE_", "Priv_ColNum", "Priv_Value", 7892_tag},
    KindNames{Kind::dctAvgValue, "AVG_", "_AVG_", "Avg_ColNum", "Avg_Value", 6689_tag},
};

// A, B, ... Z, then AA to AZ, BA to BZ and so on.
QString Letter(int index)
{
    const QChar last(u'A' + index % 26);
    return index < 26 ? QString(last) : QString(QChar(u'A' + index / 26 - 1)) + last;
}

bool Offered(const TQorvanGridCol& col)
{
    return col.IsDataCol() && !col.Hidden() && !col.IsDeleted() &&
           (col.DataType() == dtInteger || col.DataType() == dtFloat || col.DataType() == dtDate);
}

// A read-only list, picked by rows, that starts without columns.
void PrepareList(TQorvanStringGrid& grid)
{
    grid.SetSimpleMode();
    grid.ReadOnly = true;
    grid.Options.RowSelect = true;
    grid.ClearData();
    grid.SetColCount(0);
    grid.SetFixedCols(0);
}

}  // namespace

QString TGridRow_ColVar::GetReleatedColName() const
{
    if (!ReleatedCol)
        return {};
    static const std::map<TVarType, QString> parts{
        {vtDay, "#DAY"}, {vtMonth, "#MONTH"}, {vtYear, "#YEAR"}, {vtCount, "#COUNT"}};
    const auto part = parts.find(VarType);
    return ReleatedCol->Name() + (part == parts.end() ? QString() : part->second);
}

Tframe_NumColsList::Tframe_NumColsList(QWidget* parent) : QWidget(parent)
{
    setObjectName("frame_NumColsList");
    grdNumuricVars = new TQorvanStringGrid(this);
    grdNumuricVars->setObjectName("grdNumuricVars");
    grdTextBoxesVars = new TQorvanStringGrid(this);
    grdTextBoxesVars->setObjectName("grdTextBoxesVars");
    grdTextBoxesVars->hide();
    const std::vector<std::tuple<Kind, const char*, const char*>> buttons{
        {Kind::dctCurrValue, "btnCurrVal", "my_location"}, {Kind::dctMinValue, "btnMinVal", "arrow_downward"},
        {Kind::dctMaxValue, "btnMaxVal", "arrow_upward"},  {Kind::dctAvgValue, "btnAvg", "functions"},
        {Kind::dctPrivValue, "btnPreVal", "history"},      {Kind::dctSumValue, "btnSumVal", "add"},
        {Kind::dctTextBoxVal, "btnTextBoxVal", "input"}};
    QList<QWidget*> strip;
    for (const auto& [kind, name, icon] : buttons)
        strip << (Buttons[kind] = new GridButton(name, icon, [this, kind = kind] { ShowDataColsType(kind); }));
    strip << nullptr;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->setSpacing(Look::Gap);
    layout->addWidget(GridStrip(strip));
    layout->addWidget(grdNumuricVars, 1);
    layout->addWidget(grdTextBoxesVars, 1);
}

void Tframe_NumColsList::InitFrame()
{
    InitVarsGrid();
    InitBoxesGrid();
    if (DataGrid) {
        GridUpdate vars(*grdNumuricVars);
        GridUpdate boxes(*grdTextBoxesVars);
        FillVars();
        FillBoxes();
    }
    ShowDataColsType(dctCurrValue);
}

void Tframe_NumColsList::InitVarsGrid()
{
    TQorvanStringGrid& grid = *grdNumuricVars;
    grid.SetRowClass<TGridRow_ColVar>();
    grid.AddLegend({.Name = "CircleRef", .Caption = "-", .BackColor = QColor(0xFF, 0xA6, 0xA6)});
    PrepareList(grid);
    const auto text = [](Tag tag) { return TAccProcs::TranslateLang(tag); };
    Col_OrginalIndex = grid.AddCol({.Name = "OrginalIndex", .DataType = dtInteger, .Hidden = true});
    Col_Grouping = grid.AddGroupCol("Grouping");
    Col_Grouping->FixedWidth = true;
    Col_VarName = grid.AddCol({.Name = "ColTitle", .Title = text(585_tag), .Width = 60, .DataType = dtString});
    FKindCols.clear();
    for (const char* prefix : {"Curr", "Priv", "Sum", "Max", "Min", "Avg"})
        for (const KindNames& kind : ColKinds)
            if (QString(kind.NameCol).startsWith(QLatin1String(prefix)))
                FKindCols[kind.Type] = {
                    grid.AddCol({.Name = kind.NameCol, .Title = text(243_tag), .Width = 20}),
                    grid.AddCol({.Name = kind.ValueCol, .Title = text(kind.Text), .Width = 25, .DataType = dtFloat})};
    grid.AutoSizeColsToGridWidth();
    grid.ClearData(6);
    Buttons[dctCurrValue]->setToolTip(text(6686_tag));
    for (const KindNames& kind : ColKinds)
        Buttons[kind.Type]->setToolTip(text(kind.Text));
    Buttons[dctTextBoxVal]->setToolTip(text(7483_tag));
}

void Tframe_NumColsList::InitBoxesGrid()
{
    TQorvanStringGrid& grid = *grdTextBoxesVars;
    grid.SetRowClass<TGridRow_TextBoxVar>();
    PrepareList(grid);
    Col_TextBoxName = grid.AddCol(
        {.Name = "TextBoxName", .Title = TAccProcs::TranslateLang(585_tag), .Width = 50, .DataType = dtString});
    Col_TextBoxNum = grid.AddCol(
        {.Name = "TextBoxNum", .Title = TAccProcs::TranslateLang(243_tag), .Width = 20, .DataType = dtString});
    Col_TextBoxValue = grid.AddCol(
        {.Name = "TextBoxValue", .Title = TAccProcs::TranslateLang(6686_tag), .Width = 60, .DataType = dtString});
    grid.AutoSizeColsToGridWidth();
}

void Tframe_NumColsList::FillVars()
{
    TQorvanStringGrid& grid = *grdNumuricVars;
    grid.ClearData(2);
    bool hasDate = false;
    int letter = 0;
    const auto addRow = [&](TQorvanGridCol& col, const QString& name, const QString& title,
                            TGridRow_ColVar::TVarType type) {
        const int row = grid.GetLastEmptyRow();
        auto* var = grid.RowAs<TGridRow_ColVar>(row);
        var->ReleatedCol = &col;
        var->VarType = type;
        grid.SetCells(Col_OrginalIndex->ColIndex(), row, QString::number(col.OrginalIndex));
        grid.SetCells(Col_VarName->ColIndex(), row, title);
        for (const KindNames& kind : ColKinds)
            grid.SetCells(FKindCols[kind.Type].first->ColIndex(), row,
                          name.isEmpty() && kind.Type == dctCurrValue ? QString() : kind.ShortPrefix + name);
        return var;
    };
    for (TQorvanGridCol* col : DataGrid->Cols()) {
        if (!Offered(*col) || col == EditingCol)
            continue;
        const QString name = Letter(letter++);
        // A column that reads the edited one cannot be read by it: it keeps its letter but has no name.
        const auto* expression = dynamic_cast<const TQorvanGridExpressionCol*>(col);
        const bool circular = EditingCol && expression && expression->RefersTo(*EditingCol);
        QString title = col->ColGroupTitle().isEmpty() ? col->Title() : col->ColGroupTitle() + " / " + col->Title();
        if (col->CreatedBy == TQorvanGridCol::cbPrivateUser)
            title += " *";
        else if (col->CreatedBy == TQorvanGridCol::cbPublicUser)
            title += " **";
        const bool isDate = col->DataType() == dtDate;
        TGridRow_ColVar* var = addRow(*col, circular ? QString() : name, title,
                                      isDate ? TGridRow_ColVar::vtParentDate : TGridRow_ColVar::vtNormal);
        if (circular && !isDate)
            var->SetLegend(grid.LegendByName("CircleRef"));
        if (!isDate)
            continue;
        hasDate = true;
        const std::vector<std::tuple<Tag, const char*, TGridRow_ColVar::TVarType>> parts{
            {3778_tag, "DAY", TGridRow_ColVar::vtDay},
            {3777_tag, "MONTH", TGridRow_ColVar::vtMonth},
            {3776_tag, "YEAR", TGridRow_ColVar::vtYear},
            {5864_tag, "COUNT", TGridRow_ColVar::vtCount}};
        for (const auto& [tag, part, type] : parts)
            addRow(*col, circular ? QString() : name + u'_' + QLatin1String(part), TAccProcs::TranslateLang(tag), type);
    }
    if (hasDate && grid.ChangeFlagList().empty())
        grid.AddChangeFlag("DateGroup", {Col_OrginalIndex}, Look::Outline);
    grid.SetDefaultRowHeight(Look::TouchTarget - 8);
    Col_Grouping->SetVisible(hasDate);
}

void Tframe_NumColsList::FillBoxes()
{
    TQorvanStringGrid& grid = *grdTextBoxesVars;
    grid.ClearData(2);
    int letter = 0;
    for (TQorvanFrame* frame : DataGrid->window()->findChildren<TQorvanFrame*>()) {
        const QString kind = frame->metaObject()->className();
        if (!frame->isVisible() || (kind != "Tfram_Integer" && kind != "Tfram_Float"))
            continue;
        const int row = grid.GetLastEmptyRow();
        grid.SetCells(Col_TextBoxName->ColIndex(), row, frame->Caption());
        grid.SetCells(Col_TextBoxNum->ColIndex(), row, "BOX_" + Letter(letter++));
        grid.SetCells(Col_TextBoxValue->ColIndex(), row, frame->TXTValue());
        grid.RowAs<TGridRow_TextBoxVar>(row)->ReleatedFrame = frame;
    }
}

TQorvanGridCol* Tframe_NumColsList::NameCol(TDataColsType kind) const
{
    return kind == dctTextBoxVal ? Col_TextBoxNum : FKindCols.at(kind).first;
}

TQorvanGridCol* Tframe_NumColsList::ValueCol(TDataColsType kind) const
{
    return kind == dctTextBoxVal ? Col_TextBoxValue : FKindCols.at(kind).second;
}

void Tframe_NumColsList::ShowDataColsType(TDataColsType kind)
{
    FDataColsType = kind;
    for (const auto& [type, cols] : FKindCols) {
        cols.first->SetVisible(type == kind);
        cols.second->SetVisible(type == kind);
    }
    for (const auto& [type, button] : Buttons) {
        button->setChecked(type == kind);
        button->setText(type == kind ? button->toolTip() : QString());
    }
    grdNumuricVars->setVisible(kind != dctTextBoxVal);
    grdTextBoxesVars->setVisible(kind == dctTextBoxVal);
    grdNumuricVars->Refresh();
}

void Tframe_NumColsList::FillNumVarValues(int row)
{
    if (!DataGrid)
        return;
    const TQorvanGridRow* dataRow = DataGrid->GetRowObject(row);
    if (!dataRow || row < DataGrid->FirstDataRow())
        return;
    TQorvanStringGrid& grid = *grdNumuricVars;
    GridUpdate update(grid);
    for (int at = grid.FirstDataRow(); at <= grid.LastDataRow(); ++at) {
        const auto* var = grid.RowAs<TGridRow_ColVar>(at);
        if (!var || !var->ReleatedCol || var->VarType == TGridRow_ColVar::vtParentDate)
            continue;
        QStringList references;
        for (const KindNames& kind : ColKinds)
            references << ExpressionCols::QuotedReference(kind.RefPrefix, var->GetReleatedColName());
        const auto values = ExpressionCols::ReferenceValues(*DataGrid, references, *dataRow);
        for (size_t index = 0; index < ColKinds.size(); ++index)
            grid.SetFloatCell(FKindCols[ColKinds[index].Type].second->ColIndex(), at, values[index].value_or(0));
    }
}

TNumVar Tframe_NumColsList::GetNumVar(int varIndex, TDataColsType kind) const
{
    const TQorvanStringGrid& grid = kind == dctTextBoxVal ? *grdTextBoxesVars : *grdNumuricVars;
    const int row = grid.FirstDataRow() + varIndex;
    return {grid.GetCells(NameCol(kind)->ColIndex(), row), double(grid.GetFloatCell(ValueCol(kind)->ColIndex(), row))};
}

QString Tframe_NumColsList::SelectedVar() const
{
    const TQorvanStringGrid& grid = FDataColsType == dctTextBoxVal ? *grdTextBoxesVars : *grdNumuricVars;
    return grid.GetCells(NameCol(FDataColsType)->ColIndex(), grid.Row());
}

std::vector<Tframe_NumColsList::Names> Tframe_NumColsList::AllNames() const
{
    std::vector<Names> names;
    for (int row = grdNumuricVars->FirstDataRow(); row <= grdNumuricVars->LastDataRow(); ++row) {
        const auto* var = grdNumuricVars->RowAs<TGridRow_ColVar>(row);
        if (!var || !var->ReleatedCol || grdNumuricVars->GetCells(NameCol(dctCurrValue)->ColIndex(), row).isEmpty())
            continue;
        for (const KindNames& kind : ColKinds)
            names.push_back({grdNumuricVars->GetCells(NameCol(kind.Type)->ColIndex(), row),
                             ExpressionCols::QuotedReference(kind.RefPrefix, var->GetReleatedColName())});
    }
    for (int row = grdTextBoxesVars->FirstDataRow(); row <= grdTextBoxesVars->LastDataRow(); ++row)
        if (const auto* box = grdTextBoxesVars->RowAs<TGridRow_TextBoxVar>(row); box && box->ReleatedFrame)
            names.push_back({grdTextBoxesVars->GetCells(Col_TextBoxNum->ColIndex(), row),
                             ExpressionCols::QuotedReference("_BOX_", box->ReleatedFrame->objectName())});
    std::ranges::stable_sort(names, std::greater{}, [](const Names& entry) { return entry.Name.size(); });
    return names;
}

// One pass over the text, so that a reference put in is never read again as a name; quoted parts stay as they are.
QString Tframe_NumColsList::EncodeExper(const QString& exper) const
{
    std::map<QString, QString> byName;
    QStringList alternatives{"\"[^\"]*\""};
    for (const Names& entry : AllNames())
        if (byName.emplace(entry.Name, entry.Reference).second)
            alternatives << "\\b" + QRegularExpression::escape(entry.Name) + "\\b";
    const QRegularExpression pattern(alternatives.join(u'|'));
    const QString text = exper.trimmed();
    QString encoded;
    qsizetype at = 0;
    for (const QRegularExpressionMatch& match : pattern.globalMatch(text)) {
        encoded += text.mid(at, match.capturedStart() - at);
        const auto found = byName.find(match.captured());
        encoded += found == byName.end() ? match.captured() : found->second;
        at = match.capturedEnd();
    }
    return encoded + text.mid(at);
}

QString Tframe_NumColsList::DecodeExper(const QString& exper) const
{
    std::map<QString, QString> byReference;
    for (const Names& entry : AllNames())
        byReference.emplace(entry.Reference, entry.Name);
    const QString text = exper.trimmed();
    QString decoded;
    qsizetype at = 0;
    for (const QRegularExpressionMatch& match : QRegularExpression("\"[^\"]*\"").globalMatch(text)) {
        decoded += text.mid(at, match.capturedStart() - at);
        const auto found = byReference.find(match.captured());
        decoded += found == byReference.end() ? match.captured() : found->second;
        at = match.capturedEnd();
    }
    return decoded + text.mid(at);
}
