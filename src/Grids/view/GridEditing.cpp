#include "Grids/view/GridEditing.h"

#include "Grids/QorvanStringGrid.h"
#include "Grids/view/GridControls.h"
#include "Grids/view/GridPainter.h"
#include "core/ui/Icons.h"

#include <QAction>

namespace {

QString NextState(const TQorvanGridCell& cell)
{
    if (cell.ColObj().DataType() == dtBoolean)
        return QString::number(!cell.AsBoolean());
    const std::vector<GridPickItem>& states = cell.ColObj().PickList();
    const auto current = std::ranges::find(states, cell.AsString(), &GridPickItem::Text);
    if (states.empty())
        return cell.AsString();
    return (current == states.end() || current + 1 == states.end() ? states.front() : current[1]).Text;
}

}  // namespace

TQorvanGridEditor::TQorvanGridEditor(QWidget* parent) : QFrame(parent)
{
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_NoMousePropagation);
    hide();
}

void TQorvanGridEditor::DoUpdateContents()
{
    FGrid->OnUpdateCustomEditor.Fire(*this, *FCell);
}

bool TQorvanGridEditor::Change(const std::function<void()>& write)
{
    {
        const GridUpdate update(*FGrid, true);
        write();
    }
    FGrid->Editing().ShowCellText();
    return FGrid->EditorMode();
}

void TQorvanGridEditor::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Look::FillRounded(painter, rect(), Look::Background);
    Look::OutlineRounded(painter, rect(), Look::Outline, Look::Radius, 1);
}

GridEditing::~GridEditing()
{
    for (const auto& [type, popup] : FPopups)
        delete popup;
}

void GridEditing::MakeEditor()
{
    FEdit = new TQorvanEdit(FGrid.viewport(), "InplaceEditor");
    FEdit->installEventFilter(this);
    FDropAction = FEdit->addAction(Icons::Icon("expand_more"), QLineEdit::TrailingPosition);
    connect(FDropAction, &QAction::triggered, this, [this] { FPopup && FPopup->isVisible() ? CloseUp() : DropDown(); });
    connect(FEdit, &QLineEdit::textEdited, this, [this] {
        FEdit->setPalette({});
        if (FPopup)
            FPopup->EditorKeyPress(FPopup->isVisible());
    });
}

TQorvanGridEditor* GridEditing::PopupOf(const GridEditorClass& editorClass)
{
    QPointer<TQorvanGridEditor>& popup = FPopups[editorClass.target_type()];
    if (!popup || popup->parentWidget() != FGrid.window()) {
        delete popup;
        popup = editorClass(FGrid.window());
        popup->setFocusProxy(FEdit);
    }
    popup->setLayoutDirection(FGrid.layoutDirection());
    popup->FGrid = &FGrid;
    popup->FCell = FCell;
    popup->OwnerEditor = FEdit;
    return popup;
}

void GridEditing::Begin(const QString& typed)
{
    if (FCell || !FGrid.CanEditCell(FGrid.Col(), FGrid.Row()) || !FGrid.CurrRowObj()->Visible())
        return;
    TQorvanGridCol& col = *FGrid.CurrColObj();
    if (col.DataType() == dtPic || !FGrid.SetCurrent(FGrid.Col(), FGrid.Row()))
        return;
    if (col.DataType() == dtBoolean || col.DataType() == dtMultiState) {
        FGrid.WriteCellValue(FGrid.Col(), FGrid.Row(), true, NextState(*col.CurrCell()));
        return;
    }
    if (!FEdit)
        MakeEditor();
    FCell = col.CurrCell();
    FOriginalText = FCell->AsString();
    FEdit->setPalette({});
    FEdit->setFont(GridPainter(FGrid).Font());
    FEdit->setAlignment(GridPainter(FGrid).Alignment(col) | Qt::AlignVCenter);
    FEdit->setInputMethodHints(col.IsNumeric() ? Qt::ImhFormattedNumbersOnly : Qt::ImhNone);
    FDropAction->setVisible(bool(col.CustomEditorClass));
    ShowCellText();
    Place();
    FEdit->show();
    FEdit->setFocus();

    if (col.CustomEditorClass) {
        FPopup = PopupOf(col.CustomEditorClass);
        FPopup->DoUpdateContents();
        if (typed.isEmpty())
            DropDown();
    }
    if (!typed.isEmpty())
        FEdit->insert(typed);
}

// A number is edited with all its digits, not as it is rounded for display.
void GridEditing::ShowCellText()
{
    if (!FCell)
        return;
    FShownText = FCell->ColObj().IsTemporal() ? FCell->ColObj().Format(FCell->AsString()) : FCell->AsString();
    FEdit->setText(FShownText);
    FEdit->selectAll();
}

bool GridEditing::Commit()
{
    if (!FCell || FEdit->text() == FShownText)
        return true;
    // Listeners may end the editing, which must not write a second time.
    const QString before = std::exchange(FShownText, FEdit->text());
    if (FGrid.WriteCellValue(FCell->Col(), FCell->Row(), true, FEdit->text()))
        return true;
    FShownText = before;
    QPalette refused;
    refused.setColor(QPalette::Text, Look::Danger);
    FEdit->setPalette(refused);
    return false;
}

void GridEditing::Finish()
{
    Commit();
    Cancel();
}

void GridEditing::Cancel()
{
    if (!std::exchange(FCell, nullptr))
        return;
    CloseUp();
    FPopup = nullptr;
    if (FEdit->hasFocus())
        FGrid.setFocus();
    FEdit->hide();
}

void GridEditing::DropDown()
{
    if (!FPopup)
        return;
    PlacePopup();
    FPopup->show();
    FPopup->raise();
}

void GridEditing::CloseUp()
{
    if (FPopup)
        FPopup->CloseUp();
}

void GridEditing::Place()
{
    if (!FCell)
        return;
    FEdit->setGeometry(FGrid.CellRect(FCell->Col(), FCell->Row()).translated(-FGrid.viewport()->pos()));
    if (FPopup && FPopup->isVisible())
        PlacePopup();
}

// Under the cell, else above it, else beside it; always inside the window.
void GridEditing::PlacePopup()
{
    const QRect room = FGrid.window()->rect();
    const QRect cell(FEdit->mapTo(FGrid.window(), QPoint()), FEdit->size());
    const QSize size = FPopup->sizeHint().expandedTo({cell.width(), 0}).boundedTo(room.size());
    QPoint at(FGrid.isRightToLeft() ? cell.right() + 1 - size.width() : cell.left(), cell.bottom() + 3);
    if (at.y() + size.height() > room.height())
        at.setY(cell.top() - size.height() - 2);
    if (at.y() < 0)
        at = {cell.center().x() > room.center().x() ? cell.left() - size.width() - 2 : cell.right() + 3,
              room.height() - size.height()};
    at.setX(std::clamp(at.x(), 0, room.width() - size.width()));
    FPopup->setGeometry({at, size});
}

bool GridEditing::HandleKey(QKeyEvent& event)
{
    const bool dropped = FPopup && FPopup->isVisible();
    if (dropped && FPopup->EditorKeyDown(event))
        return true;
    switch (event.key()) {
    case Qt::Key_Escape:
        dropped ? CloseUp() : Cancel();
        return true;
    case Qt::Key_F4:
        DropDown();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (Commit()) {
            Cancel();
            FGrid.keyPressEvent(&event);
        }
        return true;
    default:
        return false;
    }
}

bool GridEditing::eventFilter(QObject*, QEvent* event)
{
    if (!FCell)
        return false;
    if (event->type() == QEvent::KeyPress)
        return HandleKey(*static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool intoPopup = FPopup && FPopup->isAncestorOf(QApplication::focusWidget());
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && !intoPopup)
            Finish();
    }
    return false;
}
