#include "Grids/extensions/ColumnSnap.h"

#include "DataBuilder/DynamicColumn.h"
#include "Grids/QorvanStringGrid.h"
#include "Grids/extensions/UserColEditor.h"
#include "Grids/view/GridControls.h"
#include "core/AccProcs.h"
#include "core/ui/Icons.h"

#include <QComboBox>
#include <QListWidget>
#include <QScrollBar>
#include <QSlider>
#include <QStyledItemDelegate>

namespace {

constexpr int ColRole = Qt::UserRole;
constexpr int GroupRole = Qt::UserRole + 1;
constexpr int TrackWidth = 140;
constexpr int ItemHeight = 52;

QString NoGroup()
{
    return u'{' + TAccProcs::TranslateLang(4392_tag) + u'}';
}

// A finger-sized tick at the start of the line, then the column's group above its title.
class ColumnItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {0, ItemHeight}; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto placed = [&](const QRect& logical) {
            return QStyle::visualRect(option.direction, option.rect, logical);
        };
        const bool selected = option.state & QStyle::State_Selected;
        const bool ticked = index.data(Qt::CheckStateRole) == Qt::Checked;
        painter->save();
        if (selected)
            Look::FillRounded(*painter, option.rect, Look::Raised);
        Icons::Paint(*painter, TickArea(option).adjusted(14, 14, -14, -14),
                     ticked ? "check_box" : "check_box_outline_blank", ticked ? Look::PrimaryLight : Look::MutedText);

        QRect room = option.rect.adjusted(ItemHeight, 0, selected && ticked ? -TrackWidth - Look::Gap : 0, 0);
        if (const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>(); !icon.isNull()) {
            icon.paint(painter, placed({room.left(), room.top(), 18, room.height()}));
            room.adjust(Look::IconSize, 0, 0, 0);
        }
        if (const QString group = index.data(GroupRole).toString(); !group.isEmpty()) {
            painter->setFont(Look::Font(Look::FontSize - 3));
            painter->setPen(Look::Accent);
            Look::DrawText(*painter, placed(room.adjusted(0, 2, 0, 22 - ItemHeight)), u'{' + group + u'}',
                           Qt::AlignLeft | Qt::AlignVCenter, option.direction);
            room.adjust(0, 16, 0, 0);
        }
        painter->setFont(option.font);
        painter->setPen(ticked ? Look::Text : Look::MutedText);
        Look::DrawText(*painter, placed(room), index.data().toString(), Qt::AlignLeft | Qt::AlignVCenter,
                       option.direction);
        painter->restore();
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        const bool tapped = event->type() == QEvent::MouseButtonRelease &&
                            TickArea(option).contains(static_cast<QMouseEvent*>(event)->pos());
        const bool spaced = event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
        return (tapped || spaced) &&
               model->setData(index, index.data(Qt::CheckStateRole) == Qt::Checked ? Qt::Unchecked : Qt::Checked,
                              Qt::CheckStateRole);
    }

private:
    static QRect TickArea(const QStyleOptionViewItem& option)
    {
        return QStyle::alignedRect(option.direction, Qt::AlignLeft, {ItemHeight, ItemHeight}, option.rect);
    }
};

}  // namespace

TQGColumnSnap::TQGColumnSnap(QWidget* owner) : TQorvanPopupForm(owner), edtSearchCol(GridSearchEdit("edtSearchCol"))
{
    MakeList();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(Look::Margin, Look::Margin, Look::Margin, Look::Margin);
    layout->setSpacing(Look::Gap);
    layout->addWidget(
        GridStrip({edtSearchCol, new GridButton("btnCheckAll", "done_all", [this] { TickAll(true); }),
                   new GridButton("btnUnCheckAll", "check_box_outline_blank", [this] { TickAll(false); })}));
    layout->addWidget(chkColumns, 1);
    layout->addWidget(FButtonsPanel = MakeButtonsPanel());
    layout->addWidget(FRenamePanel = MakeRenamePanel());
    layout->addWidget(FGroupPanel = MakeGroupPanel());
    ShowPanel(FButtonsPanel);
    resize(420, 580);
    connect(edtSearchCol, &QLineEdit::textEdited, this, [this] { FillColumns(FGrid->CurrColObj()); });
}

void TQGColumnSnap::MakeList()
{
    chkColumns = new QListWidget;
    chkColumns->setObjectName("chkColumns");
    chkColumns->setItemDelegate(new ColumnItemDelegate(chkColumns));
    chkColumns->setMouseTracking(true);
    PrepareGridList(*chkColumns);

    // Beside the viewport rather than in it, where dragging would scroll.
    WidthTrack = new QSlider(Qt::Horizontal, chkColumns);
    WidthTrack->setObjectName("WidthTrack");
    WidthTrack->setFocusPolicy(Qt::NoFocus);
    WidthTrack->setStyleSheet(
        QString("QSlider::groove { height: 4px; border-radius: 2px; background: %1 }"
                "QSlider::handle { width: 24px; margin: -10px 0; border-radius: 12px; background: %2 }")
            .arg(Look::Outline.name(), Look::PrimaryLight.name()));
    WidthTrack->hide();

    connect(chkColumns, &QListWidget::currentRowChanged, this, &TQGColumnSnap::SelectItem);
    connect(chkColumns, &QListWidget::itemClicked, this, &TQGColumnSnap::SelectItem);
    connect(chkColumns, &QListWidget::itemChanged, this, [this](const QListWidgetItem* item) { Ticked(*item); });
    connect(chkColumns, &QListWidget::itemEntered, this, &TQGColumnSnap::ShowWidthTrack);
    connect(chkColumns->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { ShowWidthTrack(nullptr); });
    connect(WidthTrack, &QSlider::valueChanged, this, [this](int width) {
        if (TQorvanGridCol* col = ColOf(FTrackedItem))
            col->SetWidth(width);
    });
}

GridButton* TQGColumnSnap::ColButton(const QString& name, const QString& icon,
                                     std::function<void(TQorvanGridCol&)> action)
{
    return new GridButton(
        name, icon,
        [this, action = std::move(action)] {
            if (TQorvanGridCol* col = SelectedCol())
                action(*col);
            UpdateSnapButtons();
        },
        GridButton::Kind::Filled);
}

QWidget* TQGColumnSnap::MakeButtonsPanel()
{
    btnAddCol = new GridButton(
        "btnAddCol", "add",
        [this] {
            QPointer<TQorvanStringGrid> grid = FGrid;
            CloseUp();
            if (grid)
                TQGUserColEditor::AddUserCol(*grid);
        },
        GridButton::Kind::Filled);
    btnEditCol = ColButton("btnEditCol", "edit_note", [this](TQorvanGridCol& col) {
        CloseUp();
        TQGUserColEditor::EditCol(col);
    });
    btnMoveUp = ColButton("btnMoveUp", "arrow_upward", [this](TQorvanGridCol& col) { MoveCol(col, -1); });
    btnMoveDown = ColButton("btnMoveDown", "arrow_downward", [this](TQorvanGridCol& col) { MoveCol(col, 1); });
    btnDeleteCol = ColButton("btnDeleteCol", "delete", [this](TQorvanGridCol& col) { DeleteCol(col); });
    btnStickColumn =
        ColButton("btnStickColumn", "push_pin", [](TQorvanGridCol& col) { col.SetStickyCol(!col.StickyCol()); });
    btnSkipple = ColButton("btnSkipple", "redo", [](TQorvanGridCol& col) { col.SkipCol = !col.SkipCol; });
    GridButton* rename = ColButton("btnRename", "edit", [this](TQorvanGridCol&) {
        ShowPanel(FRenamePanel);
        SelectItem();
        edtRename->setFocus();
    });
    GridButton* group = ColButton("btnGroup", "folder", [this](TQorvanGridCol&) {
        ShowPanel(FGroupPanel);
        SelectItem();
        edtGroupName->setFocus();
    });
    btnSetDefualts = new GridButton("btnSetDefualts", "settings_backup_restore", [this] {
        FGrid->RestoreDefaultCols();
        CloseUp();
    });
    return GridStrip({GridStrip({btnMoveUp, btnMoveDown, rename, group, btnStickColumn, btnSkipple, btnDeleteCol}),
                      GridStrip({btnAddCol, btnEditCol, btnSetDefualts})},
                     Qt::Vertical);
}

QWidget* TQGColumnSnap::MakeRenamePanel()
{
    edtRename = new TQorvanEdit(nullptr, "edtRename");
    connect(edtRename, &QLineEdit::returnPressed, this, &TQGColumnSnap::ApplyTitle);
    return GridStrip(
        {new GridButton("btnCancelText", "arrow_back", [this] { ShowPanel(FButtonsPanel); }), edtRename,
         ColButton("btnDefTitle", "undo", [this](TQorvanGridCol& col) { edtRename->setText(col.OrginalTitle); }),
         new GridButton(
             "btnApplyText", "done", [this] { ApplyTitle(); }, GridButton::Kind::Primary)});
}

QWidget* TQGColumnSnap::MakeGroupPanel()
{
    edtGroupName = new QComboBox;
    edtGroupName->setObjectName("edtGroupName");
    edtGroupName->setEditable(true);
    edtGroupName->setInsertPolicy(QComboBox::NoInsert);
    edtGroupName->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(edtGroupName->lineEdit(), &QLineEdit::returnPressed, this, &TQGColumnSnap::ApplyGroup);
    return GridStrip({new GridButton("btnCancelGroup", "arrow_back", [this] { ShowPanel(FButtonsPanel); }),
                      edtGroupName,
                      new GridButton(
                          "btnApplyGroup", "done", [this] { ApplyGroup(); }, GridButton::Kind::Primary)});
}

void TQGColumnSnap::ShowColSnap(TQorvanStringGrid& grid, QWidget& senderControl)
{
    FGrid = &grid;
    btnSetDefualts->setText(TAccProcs::TranslateLang(791_tag));
    edtSearchCol->setPlaceholderText(TAccProcs::TranslateLang(482_tag));
    edtSearchCol->clear();
    FillGroupNames();
    FillColumns(grid.CurrColObj());
    ShowPanel(FButtonsPanel);

    const QPoint corner = senderControl.mapToGlobal(QPoint(senderControl.width(), senderControl.height()));
    const QPoint anchor = corner - QPoint(grid.isRightToLeft() ? senderControl.width() : width(), 0);
    ShowDropdown(&grid, anchor, anchor.y());
    chkColumns->setFocus();
    ShowWidthTrack(chkColumns->currentItem());
}

// The grid may have lost a column since the list was filled.
TQorvanGridCol* TQGColumnSnap::ColOf(const QListWidgetItem* item) const
{
    for (TQorvanGridCol* col : FGrid->Cols())
        if (item && item->data(ColRole).value<void*>() == col)
            return col;
    return nullptr;
}

TQorvanGridCol* TQGColumnSnap::SelectedCol() const
{
    return ColOf(chkColumns->currentItem());
}

void TQGColumnSnap::FillColumns(const TQorvanGridCol* selected)
{
    constexpr int Narrowest = 35;
    const QSignalBlocker quiet(chkColumns);
    const QString wanted = edtSearchCol->text().trimmed();
    ShowWidthTrack(nullptr);
    chkColumns->clear();
    int widest = 0;
    for (TQorvanGridCol* col : FGrid->Cols()) {
        if (!col->IsDataCol() || col->Hidden() || !col->Title().contains(wanted))
            continue;
        auto* item = new QListWidgetItem(col->IsUserCol() ? Icons::Icon("person") : QIcon(), col->Title(), chkColumns);
        item->setData(ColRole, QVariant::fromValue<void*>(col));
        item->setData(GroupRole, col->ColGroupTitle());
        item->setCheckState(col->Visible() ? Qt::Checked : Qt::Unchecked);
        if (col == selected)
            chkColumns->setCurrentItem(item);
        widest = std::max(widest, col->Width());
    }
    WidthTrack->setRange(Narrowest, int(1.6 * widest));
    UpdateSnapButtons();
}

void TQGColumnSnap::FillGroupNames()
{
    edtGroupName->clear();
    edtGroupName->addItem(NoGroup());
    edtGroupName->addItems(FGrid->ColGroupList());
}

void TQGColumnSnap::SelectItem()
{
    const TQorvanGridCol* col = SelectedCol();
    if (!col)
        return;
    ShowWidthTrack(chkColumns->currentItem());
    if (col->Visible())
        FGrid->SetCol(col->ColIndex());
    edtRename->setText(col->Title());
    edtRename->selectAll();
    edtGroupName->setCurrentText(col->ColGroupTitle().isEmpty() ? NoGroup() : col->ColGroupTitle());
    edtGroupName->lineEdit()->selectAll();
    UpdateSnapButtons();
}

void TQGColumnSnap::UpdateSnapButtons()
{
    const TQorvanGridCol* col = SelectedCol();
    btnDeleteCol->setVisible(col && col->IsUserCol() && col->CreatedUser == FGrid->StorageOptions().UserID);
    btnAddCol->setVisible(TQorvanStringGrid::Defaults().FrameSpecifications.contains(fsCustomColumns));
    btnEditCol->setVisible(col && col->IsUserCol() && !dynamic_cast<const TQorvanGridDynamicDataCol*>(col));
    if (!col)
        return;
    btnMoveUp->setEnabled(col->AllowMove);
    btnMoveDown->setEnabled(col->AllowMove);
    btnStickColumn->setVisible(col->Visible());
    btnStickColumn->setChecked(col->StickyCol());
    btnSkipple->setVisible(col->Visible() && FGrid->KeyEvents.NextColOnKeyEnter);
    btnSkipple->setChecked(col->SkipCol);
}

void TQGColumnSnap::ShowWidthTrack(const QListWidgetItem* item)
{
    const TQorvanGridCol* col = ColOf(item);
    FTrackedItem = nullptr;
    WidthTrack->setVisible(col && col->Visible());
    if (!col)
        return;
    const QRect line = chkColumns->visualItemRect(item).translated(chkColumns->viewport()->pos());
    WidthTrack->setGeometry(QStyle::alignedRect(layoutDirection(), Qt::AlignRight, {TrackWidth, line.height()},
                                                line.adjusted(Look::Gap, 0, -Look::Gap, 0)));
    WidthTrack->setValue(col->Width());
    WidthTrack->raise();
    FTrackedItem = item;
}

void TQGColumnSnap::ShowPanel(QWidget* panel)
{
    for (QWidget* each : {FButtonsPanel, FRenamePanel, FGroupPanel})
        each->hide();
    panel->show();
}

void TQGColumnSnap::Ticked(const QListWidgetItem& item)
{
    TQorvanGridCol* col = ColOf(&item);
    if (!col)
        return;
    col->SetVisible(item.checkState() == Qt::Checked);
    FGrid->NearestCol();
    ShowWidthTrack(&item);
    UpdateSnapButtons();
}

void TQGColumnSnap::TickAll(bool ticked)
{
    for (int at = 0; at < chkColumns->count(); ++at)
        chkColumns->item(at)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    ShowWidthTrack(chkColumns->currentItem());
}

void TQGColumnSnap::MoveCol(TQorvanGridCol& col, int step)
{
    const TQorvanGridCol* neighbour = ColOf(chkColumns->item(chkColumns->currentRow() + step));
    if (!neighbour)
        return;
    col.MoveTo(neighbour->ColIndex());
    FillColumns(&col);
    SelectItem();
}

void TQGColumnSnap::DeleteCol(TQorvanGridCol& col)
{
    const int position = chkColumns->currentRow();
    col.DeleteCol();
    FGrid->NearestCol();
    FillColumns(nullptr);
    chkColumns->setCurrentRow(std::min(position, chkColumns->count() - 1));
}

void TQGColumnSnap::ApplyTitle()
{
    TQorvanGridCol* col = SelectedCol();
    if (!col || edtRename->text().trimmed().isEmpty())
        return;
    col->SetTitle(edtRename->text());
    chkColumns->currentItem()->setText(col->Title());
}

void TQGColumnSnap::ApplyGroup()
{
    TQorvanGridCol* col = SelectedCol();
    if (!col)
        return;
    const QString title = edtGroupName->currentText().trimmed();
    col->SetColGroupTitle(title == NoGroup() ? QString() : title);
    chkColumns->currentItem()->setData(GroupRole, col->ColGroupTitle());
    FillGroupNames();
    SelectItem();
}

bool TQGColumnSnap::HandleKey(QObject* watched, const QKeyEvent& event)
{
    if (watched == chkColumns && !event.text().isEmpty() && event.text().front().isLetter()) {
        edtSearchCol->setFocus();
        edtSearchCol->end(false);
        edtSearchCol->insert(event.text());
        return true;
    }
    if ((watched != edtSearchCol && watched != edtRename) || (event.key() != Qt::Key_Up && event.key() != Qt::Key_Down))
        return false;
    if (QListWidgetItem* next = chkColumns->item(chkColumns->currentRow() + (event.key() == Qt::Key_Down ? 1 : -1)))
        chkColumns->setCurrentItem(next);
    if (watched == edtSearchCol)
        chkColumns->setFocus();
    return true;
}

// While it is open, the base class has the events of the whole application pass through here.
bool TQGColumnSnap::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && HandleKey(watched, *static_cast<QKeyEvent*>(event)))
        return true;
    if (event->type() == QEvent::Leave && watched == chkColumns)
        ShowWidthTrack(nullptr);
    return TQorvanPopupForm::eventFilter(watched, event);
}
