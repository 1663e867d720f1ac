#include "Grids/extensions/FlowForms.h"

#include "Grids/GridIcons.h"
#include "Grids/QorvanStringGrid.h"
#include "Grids/view/GridControls.h"
#include "core/AccProcs.h"
#include "core/ui/Icons.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>

namespace {

// The last popup of each kind that a grid opened.
struct LastPopups : TQorvanGridObject
{
    using TQorvanGridObject::TQorvanGridObject;
    ~LastPopups() override
    {
        delete Original;
        delete Hints;
        delete Input;
    }

    QPointer<TQGOrginalTextForm> Original;
    QPointer<TQGOrginalTextForm> Hints;
    QPointer<TQGAdvanceInput> Input;
};

QLabel* Label(const QString& name, const QString& text, bool bold = false)
{
    auto* label = new QLabel(text);
    label->setObjectName(name);
    label->setFont(Look::Font(Look::FontSize, bold));
    label->setWordWrap(true);
    // Short texts stay on one line; long ones wrap at a readable width.
    label->setMinimumWidth(std::min(360, label->fontMetrics().horizontalAdvance(text) + 8));
    label->setMaximumWidth(360);
    return label;
}

}  // namespace

TQGFlowForm::TQGFlowForm(TQorvanStringGrid& grid) : Grid(&grid)
{
    setLayoutDirection(grid.layoutDirection());
}

QPoint TQGFlowForm::PlaceBeside(TQorvanStringGrid& grid, int col, int row, QSize size)
{
    QRect cell = grid.CellRect(col, row);
    if (cell.isEmpty())
        cell = grid.CellRect(grid.GetFirstVisibleCol(), row);
    const QRect onScreen(grid.mapToGlobal(cell.topLeft()), cell.size());
    const QRect screen = grid.screen()->availableGeometry();
    QPoint at;
    if (grid.isRightToLeft()) {
        at = {onScreen.left() - size.width() - 4, onScreen.top() - 4};
        if (at.x() < screen.left())
            at = {onScreen.left(), onScreen.top() - size.height() - 4};
    } else {
        at = {onScreen.right() + 4, onScreen.top() - 4};
        if (at.x() + size.width() > screen.right()) {
            at.setX(std::min(screen.right() - size.width() - 4, onScreen.left()));
            at.setY(onScreen.top() - size.height() - 4);
        }
    }
    // Never off the screen, whichever edge.
    at.setX(std::clamp(at.x(), screen.left(), std::max(screen.left(), screen.right() - size.width())));
    at.setY(std::clamp(at.y(), screen.top(), std::max(screen.top(), screen.bottom() - size.height() - 2)));
    return at;
}

void TQGFlowForm::ShowPopup(int col, int row)
{
    if (!Grid)
        return;
    setLayoutDirection(Grid->layoutDirection());
    Grid->HideHints();
    adjustSize();
    const QPoint at = PlaceBeside(*Grid, col, row, size());
    ShowDropdown(Grid->window(), at, at.y() + height());
    move(at);
}

// The earlier value and the hints

TQGOrginalTextForm::TQGOrginalTextForm(TQorvanStringGrid& grid) : TQGFlowForm(grid)
{
    setObjectName("QGOrginalTextForm");
    setAttribute(Qt::WA_DeleteOnClose);
    new QGridLayout(this);
}

TQGOrginalTextForm* TQGOrginalTextForm::ShowForOrginalText(TQorvanGridCell& cell)
{
    TQorvanStringGrid& grid = cell.Grid();
    auto& last = grid.Attached<LastPopups>();
    delete last.Original;
    auto* form = new TQGOrginalTextForm(grid);
    last.Original = form;
    auto* layout = static_cast<QGridLayout*>(form->layout());
    layout->addWidget(Label("lblTitle", TAccProcs::TranslateLang(9672_tag), true), 0, 0);
    layout->addWidget(Label("lblText", cell.OrginalValueAsDisplay()), 1, 0);
    const int col = cell.Col();
    const int row = cell.Row();
    auto* reset = new GridButton("btnTool1", "undo", [form, col, row] {
        if (form->Grid)
            if (TQorvanGridCell* target = form->Grid->GetCellObj(col, row))
                target->ResetCell();
        form->CloseUp();
    });
    reset->setToolTip(TAccProcs::TranslateLang(9675_tag));
    layout->addWidget(reset, 0, 1, 2, 1);
    form->ShowPopup(col, row);
    return form;
}

TQGOrginalTextForm* TQGOrginalTextForm::ShowForHintText(TQorvanGridCell& cell, int timeout)
{
    TQorvanStringGrid& grid = cell.Grid();
    auto& last = grid.Attached<LastPopups>();
    delete last.Hints;
    auto* form = new TQGOrginalTextForm(grid);
    last.Hints = form;
    auto* layout = static_cast<QGridLayout*>(form->layout());
    int line = 0;
    for (const TQorvanGridCellIcon& icon : cell.Icons()) {
        if (icon.Hint.isEmpty() || line == 2)
            continue;
        auto* picture = new QLabel;
        picture->setObjectName(QString("img%1").arg(line + 1));
        picture->setPixmap(TQorvanResource::GetPNG(icon.IconType, size24));
        layout->addWidget(picture, line, 0);
        layout->addWidget(Label(line == 0 ? "lblTitle" : "lblTitle2", icon.Hint, true), line, 1);
        ++line;
    }
    form->ShowPopup(cell.Col(), cell.Row());
    if (timeout > 0)
        QTimer::singleShot(timeout, form, [form] { form->CloseUp(); });
    return form;
}

// One value for many cells

TQGAdvanceInput::TQGAdvanceInput(TQorvanStringGrid& grid) : TQGFlowForm(grid)
{
    setObjectName("QGAdvanceInput");
    setMinimumSize(272, 180);
    auto* layout = new QGridLayout(this);
    FHeader = Label("pnlHeader", {}, true);
    FOld = new QLineEdit;
    FOld->setObjectName("edtTextOldVal");
    FOld->setReadOnly(true);
    FNew = new TQorvanEdit(nullptr, "edtTextNewVal");
    for (QLineEdit* edit : {FOld, FNew})
        edit->setMinimumHeight(Look::TouchTarget);
    layout->addWidget(FHeader, 0, 0, 1, 4);
    layout->addWidget(Label("lblVal", TAccProcs::TranslateLang(9673_tag)), 1, 0, 1, 4);
    layout->addWidget(FOld, 2, 0, 1, 4);
    layout->addWidget(Label("lblChangeTo", TAccProcs::TranslateLang(9674_tag)), 3, 0, 1, 4);
    layout->addWidget(FNew, 4, 0, 1, 4);
    const std::pair<const char*, const char*> buttons[] = {{"btnApplySelected", "check"},
                                                           {"btnApplySameText", "find_replace"},
                                                           {"btnApplyEmpty", "check_box_outline_blank"},
                                                           {"btnApplyAll", "done_all"}};
    const Tag hints[] = {9676_tag, 9677_tag, 9678_tag, 9600_tag};
    for (int kind = akSelected; kind <= akAll; ++kind) {
        auto* button =
            new GridButton(buttons[kind].first, buttons[kind].second, [this, kind] { Apply(ApplyKind(kind)); });
        button->setToolTip(TAccProcs::TranslateLang(hints[kind]));
        button->setMinimumSize(Look::TouchTarget, Look::TouchTarget);
        layout->addWidget(button, 5, kind);
    }
}

TQGAdvanceInput& TQGAdvanceInput::ShowAdvanceInput(TQorvanGridCell& cell)
{
    TQorvanStringGrid& grid = cell.Grid();
    auto& last = grid.Attached<LastPopups>();
    if (!last.Input)
        last.Input = new TQGAdvanceInput(grid);
    TQGAdvanceInput& form = *last.Input;
    form.FCol = cell.Col();
    form.FRow = cell.Row();
    form.FHeader->setText(cell.ColObj().Title());
    form.FOld->setText(grid.EditorMode() ? grid.EditorOrginalText() : cell.AsString());
    form.FNew->setText(cell.AsString());
    form.ShowPopup(form.FCol, form.FRow);
    form.FNew->setFocus();
    form.FNew->end(false);
    return form;
}

void TQGAdvanceInput::Apply(ApplyKind kind)
{
    if (!Grid)
        return;
    TQorvanStringGrid& grid = *Grid;
    const QString old = FOld->text();
    {
        GridUpdate update(grid, true);
        grid.WriteCellValue(FCol, FRow, true, FNew->text());
        const QString value = grid.GetCells(FCol, FRow);
        if (!old.isEmpty() && value.isEmpty())
            return;
        if (kind != akSelected)
            for (int row = grid.FirstDataRow(); row <= grid.LastDataRow(); ++row) {
                const TQorvanGridRow& rowObj = *grid.GetRowObject(row);
                if (row == FRow || !rowObj.Visible() || rowObj.ReadOnly || rowObj.IsEmpty())
                    continue;
                const QString cell = grid.GetCells(FCol, row);
                if (kind == akAll || (kind == akSameText && cell == old) || (kind == akEmpty && cell.isEmpty()))
                    grid.WriteCellValue(FCol, row, true, value);
            }
    }
    CloseUp();
}

bool OpenCellPopups(TQorvanStringGrid& grid, QPoint cell, QPoint at)
{
    TQorvanGridCell* cellObj = grid.GetRowObject(cell.y())->FindCell(*grid.GetColObject(cell.x()));
    if (!cellObj)
        return true;
    const QRect rect = grid.CellRect(cell.x(), cell.y());
    const int reach = Look::TouchTarget / 2;
    // The mark of change sits in the top corner at the end of the cell; a finger hits it within half its width.
    const QPoint mark = grid.isRightToLeft() ? rect.topLeft() + QPoint(8, 8) : rect.topRight() + QPoint(-8, 8);
    if (cellObj->IsChanged() && (at - mark).manhattanLength() <= reach) {
        TQGOrginalTextForm::ShowForOrginalText(*cellObj);
        return false;
    }
    if (std::ranges::none_of(cellObj->Icons(), [](const TQorvanGridCellIcon& icon) { return !icon.Hint.isEmpty(); }))
        return true;
    // The icons stand at the start of the cell, or at its end when they are put on the right.
    const bool atStart = cellObj->IconStatus() != isRight;
    const int fromStart = grid.isRightToLeft() ? rect.right() - at.x() : at.x() - rect.left();
    const int fromEnd = rect.width() - fromStart;
    if ((atStart ? fromStart : fromEnd) > Look::TouchTarget)
        return true;
    TQGOrginalTextForm::ShowForHintText(*cellObj);
    return false;
}
