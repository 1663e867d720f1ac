#include "Grids/extensions/AdvanceReplace.h"

#include "Grids/GridHooks.h"
#include "Grids/QorvanStringGrid.h"
#include "Grids/view/GridControls.h"
#include "core/AccProcs.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>

#include <cmath>

namespace {

enum Page
{
    TabString,
    TabNumber,
    TabNone
};

QPointer<Tfrm_QGAdvanceReplace> TheWindow;

bool IsText(TColDataType type)
{
    return type == dtDefualt || type == dtString;
}

bool IsNumber(TColDataType type)
{
    return type == dtInteger || type == dtFloat;
}

constexpr const char* TagsProperty = "tags";

QComboBox* Combo(const QString& name, const QList<Tag>& items, bool editable = false)
{
    auto* combo = new QComboBox;
    combo->setObjectName(name);
    combo->setEditable(editable);
    combo->setMinimumHeight(Look::TouchTarget);
    QVariantList tags;
    for (const Tag tag : items) {
        combo->addItem(TAccProcs::TranslateLang(tag));
        tags << tag.Number;
    }
    combo->setProperty(TagsProperty, tags);
    return combo;
}

// The texts of the window in the language of the moment.
void Translate(QWidget& window)
{
    for (QComboBox* combo : window.findChildren<QComboBox*>()) {
        const QVariantList tags = combo->property(TagsProperty).toList();
        for (qsizetype at = 0; at < tags.size(); ++at)
            combo->setItemText(int(at), TAccProcs::TranslateLang(Tag{tags[at].toInt()}));
    }
    window.setWindowTitle(TAccProcs::TranslateLang(9624_tag));
    window.findChild<QLabel*>("lblHeader")->setText(window.windowTitle());
    window.findChild<QPushButton*>("btnOK")->setText(TAccProcs::TranslateLang(496_tag));
    window.findChild<QPushButton*>("btnCancel")->setText(TAccProcs::TranslateLang(9303_tag));
}

bool TextMatches(int code, const QString& cell, const QString& condition)
{
    const QString text = cell.trimmed();
    switch (code) {
    case 0:
        return true;
    case 1:
        return text.isEmpty();
    case 2:
        return text.compare(condition, Qt::CaseInsensitive) == 0;
    case 3:
        return text.compare(condition, Qt::CaseInsensitive) != 0;
    case 4:
        return text.contains(condition, Qt::CaseInsensitive);
    case 5:
        return !text.contains(condition, Qt::CaseInsensitive);
    default:
        return false;
    }
}

bool NumberMatches(int code, Extended value, std::optional<Extended> condition)
{
    if (code == 0)
        return true;
    if (code == 1)
        return value == 0;
    if (!condition)
        return false;
    switch (code) {
    case 2:
        return value == *condition;
    case 3:
        return value != *condition;
    case 6:
        return value > *condition;
    case 7:
        return value < *condition;
    case 8:
        return value >= *condition;
    case 9:
        return value <= *condition;
    default:
        return false;
    }
}

// The number lists of the window by position, as codes.
constexpr int NumberConditionCodes[] = {0, 1, 2, 3, 8, 9, 6, 7};
constexpr int NumberReplaceCodes[] = {0, 3, 4, 5, 6, 7, 8, 9};

}  // namespace

std::optional<Extended> Tfrm_QGAdvanceReplace::RoundToStep(Extended value, Extended step, int code)
{
    step = std::fabs(step);
    if (step == 0 || !std::isfinite(double(step)))
        return std::nullopt;
    Extended steps = value / step;
    // A quotient a hair from a whole number is that number: 0.3 is three steps of 0.1.
    if (const Extended whole = std::round(steps); std::fabs(steps - whole) < 1e-9L)
        steps = whole;
    const Extended up = std::ceil(steps) * step;
    const Extended down = std::floor(steps) * step;
    const Extended result = code == 7 ? up : code == 8 ? down : (up - value <= value - down ? up : down);
    return result == 0 ? 0 : TAccProcs::RoundFloat(result, true);  // no negative zero
}

int Tfrm_QGAdvanceReplace::CountAndApply(TQorvanStringGrid& grid, TQorvanGridCol& col, const Request& request,
                                         bool countOnly)
{
    const QString conditionText = request.ConditionText.trimmed();
    const QString newText = request.NewValue.trimmed();
    const std::optional<Extended> condition = TryStrToFloat(conditionText);
    const std::optional<Extended> amount = TryStrToFloat(newText);
    const bool text = IsText(col.DataType());
    if (!text && !IsNumber(col.DataType()))
        return 0;

    int first = grid.FirstVisableRow();
    int last = grid.LastVisableRow();
    if (request.Apply == akDown)
        first = grid.Row();
    else if (request.Apply == akUp)
        last = grid.Row();
    std::optional<GridUpdate> update;
    if (!countOnly)
        update.emplace(grid, true);
    int count = 0;
    TQorvanGridRow* lastChanged = nullptr;
    for (TQorvanGridRow* row : TQorvanGridRowList(grid.VisibleRows())) {
        if (row->Row() < first || row->Row() > last || row->ReadOnly)
            continue;
        const int index = row->Row();
        const QString cell = grid.GetCells(col.ColIndex(), index);
        const Extended value = col.Value(cell).value_or(0);
        if (text ? !TextMatches(request.Condition, cell, conditionText)
                 : !NumberMatches(request.Condition, value, condition))
            continue;
        ++count;
        if (countOnly)
            continue;
        if (text) {
            const QString old = cell;
            grid.SetCells(col.ColIndex(), index,
                          request.Replace == 1   ? newText + u' ' + old
                          : request.Replace == 2 ? old + u' ' + newText
                                                 : newText);
        } else {
            const Extended n = amount.value_or(0);
            std::optional<Extended> result;
            switch (request.Replace) {
            case 3:
                result = value + n;
                break;
            case 4:
                result = value - n;
                break;
            case 5:
                result = value + value * n / 100;
                break;
            case 6:
                result = value - value * n / 100;
                break;
            case 7:
            case 8:
            case 9:
                result = RoundToStep(value, n, request.Replace);
                break;
            default:
                result = n;
            }
            if (result)
                grid.SetFloatCell(col.ColIndex(), index, *result);
        }
        lastChanged = row;
    }
    update.reset();
    if (lastChanged)
        grid.SetRow(lastChanged->Row());
    return count;
}

Tfrm_QGAdvanceReplace* Tfrm_QGAdvanceReplace::Current()
{
    return TheWindow;
}

Tfrm_QGAdvanceReplace& Tfrm_QGAdvanceReplace::ShowAdvanceReplace(TQorvanStringGrid& grid, int col, int row)
{
    if (!TheWindow) {
        TheWindow = new Tfrm_QGAdvanceReplace;
        GridHooks::Registry().CellSelected.Add(
            [](TQorvanStringGrid& selected, int selectedCol, int) {
                if (TheWindow && TheWindow->isVisible() && selected.window() != TheWindow)
                    TheWindow->TakeColumn(selected, selectedCol);
            },
            TheWindow);
    }
    TheWindow->setLayoutDirection(grid.layoutDirection());
    Translate(*TheWindow);
    TheWindow->FCol = nullptr;
    TheWindow->TakeColumn(grid, col);
    grid.SetCurrent(col, row);
    TheWindow->show();
    TheWindow->raise();
    TheWindow->PlaceWindow();
    return *TheWindow;
}

Tfrm_QGAdvanceReplace::Tfrm_QGAdvanceReplace() : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName("frm_QGAdvanceReplace");
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(TAccProcs::TranslateLang(9624_tag));
    setMinimumSize(358, 202);
    auto* layout = new QVBoxLayout(this);
    auto* header = new QLabel(windowTitle());
    header->setObjectName("lblHeader");
    header->setFont(Look::Font(Look::FontSize + 2, true));
    layout->addWidget(header);
    cboColumns = Combo("cboColumns", {});
    layout->addWidget(cboColumns);

    Pages = new QStackedWidget;
    auto* textPage = new QWidget;
    textPage->setObjectName("TabString");
    auto* textForm = new QFormLayout(textPage);
    cboStrReplaceType = Combo("cboStrReplaceType", {9625_tag, 9626_tag, 9627_tag});
    edtStrNewValue = Combo("edtStrNewValue", {}, true);
    cboStrCondtionType = Combo("cboStrCondtionType", {9628_tag, 9629_tag, 9630_tag, 9631_tag, 9632_tag, 9633_tag});
    edtStrNewCondtion = Combo("edtStrNewCondtion", {}, true);
    textForm->addRow(cboStrReplaceType, edtStrNewValue);
    textForm->addRow(cboStrCondtionType, edtStrNewCondtion);
    Pages->addWidget(textPage);

    auto* numberPage = new QWidget;
    numberPage->setObjectName("TabNumber");
    auto* numberForm = new QFormLayout(numberPage);
    cboNumReplaceType =
        Combo("cboNumReplaceType", {9634_tag, 9635_tag, 9636_tag, 9637_tag, 9680_tag, 9638_tag, 9639_tag, 9640_tag});
    cboNumCondtionType = Combo("cboNumCondtionType", {9628_tag, 9629_tag});
    for (const char* sign : {"=", "<>", ">=", "<=", ">", "<"})
        cboNumCondtionType->addItem(sign);
    edtNumNewValue = new TQorvanNumEdit(nullptr, "edtNumNewValue");
    edtNumNewCondtion = new TQorvanNumEdit(nullptr, "edtNumNewCondtion");
    for (TQorvanNumEdit* edit : {edtNumNewValue, edtNumNewCondtion})
        edit->setMinimumHeight(Look::TouchTarget);
    numberForm->addRow(cboNumReplaceType, edtNumNewValue);
    numberForm->addRow(cboNumCondtionType, edtNumNewCondtion);
    Pages->addWidget(numberPage);
    auto* nonePage = new QWidget;
    nonePage->setObjectName("TabNone");
    Pages->addWidget(nonePage);
    layout->addWidget(Pages);

    cboApplyType = Combo("cboApplyType", {9661_tag, 9662_tag, 9663_tag});
    layout->addWidget(cboApplyType);
    auto* buttons = new QHBoxLayout;
    btnOK = new QPushButton(TAccProcs::TranslateLang(496_tag));
    btnOK->setObjectName("btnOK");
    auto* btnCancel = new QPushButton(TAccProcs::TranslateLang(9303_tag));
    btnCancel->setObjectName("btnCancel");
    for (QPushButton* button : {btnOK, btnCancel}) {
        button->setMinimumHeight(Look::TouchTarget);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &Tfrm_QGAdvanceReplace::Apply);
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::hide);

    edtStrNewCondtion->setVisible(false);
    edtNumNewCondtion->setVisible(false);
    connect(cboStrCondtionType, &QComboBox::currentIndexChanged, this,
            [this](int at) { edtStrNewCondtion->setVisible(at >= 2); });
    connect(cboNumCondtionType, &QComboBox::currentIndexChanged, this,
            [this](int at) { edtNumNewCondtion->setVisible(at >= 2); });
    connect(cboStrReplaceType, &QComboBox::currentIndexChanged, this, [this](int at) {
        if (at > 0)
            edtStrNewValue->setEditText({});
        edtStrNewValue->setFocus();
    });
    connect(cboNumReplaceType, &QComboBox::currentIndexChanged, this, [this](int at) {
        if (at > 0)
            edtNumNewValue->clear();
        edtNumNewValue->setFocus();
    });
    connect(cboColumns, &QComboBox::activated, this, [this](int at) {
        TQorvanGridCol* col = FGrid ? FGrid->GetColObject(cboColumns->itemData(at).toInt()) : nullptr;
        if (!col)
            return;
        col->SetVisible(true);
        FGrid->SetCol(col->ColIndex());
        TakeColumn(*FGrid, col->ColIndex());
    });
}

void Tfrm_QGAdvanceReplace::FillColumns()
{
    const QSignalBlocker quiet(cboColumns);
    cboColumns->clear();
    for (int col = FGrid->FixedCols(); col < FGrid->ColCount(); ++col)
        if (const TQorvanGridCol* colObj = FGrid->GetColObject(col);
            colObj->IsDataCol() && !colObj->Hidden() && !colObj->IsUserCol())
            cboColumns->addItem(colObj->Title(), col);
}

void Tfrm_QGAdvanceReplace::TakeColumn(TQorvanStringGrid& grid, int col)
{
    TQorvanGridCol* colObj = grid.GetColObject(col);
    if (!colObj)
        return;
    const bool sameGrid = FGrid == &grid;
    if (sameGrid && FCol == colObj && FColType == colObj->DataType())
        return;
    if (!sameGrid || cboColumns->count() == 0) {
        FGrid = &grid;
        FillColumns();
    }
    FCol = colObj;
    cboColumns->setCurrentIndex(cboColumns->findData(col));
    SetPageForType(true);
    UpdateApplyButton();
    PlaceWindow();
}

void Tfrm_QGAdvanceReplace::SetPageForType(bool force)
{
    if (!FCol)
        return;
    const TColDataType type = FCol->DataType();
    if (force || type != FColType) {
        for (TQorvanNumEdit* edit : {edtNumNewValue, edtNumNewCondtion})
            edit->IntegersOnly = type == dtInteger;
        FColType = type;
    }
    if (IsText(type)) {
        Pages->setCurrentIndex(TabString);
        const QString current = FGrid->GetCells(FCol->ColIndex(), FGrid->Row());
        for (QComboBox* box : {edtStrNewValue, edtStrNewCondtion}) {
            box->clear();
            for (const auto& value : FCol->Values())
                box->addItem(value.Text);
            box->setEditText(current);
        }
    } else if (IsNumber(type)) {
        Pages->setCurrentIndex(TabNumber);
        edtNumNewValue->clear();
        edtNumNewCondtion->clear();
    } else
        Pages->setCurrentIndex(TabNone);
}

void Tfrm_QGAdvanceReplace::UpdateApplyButton()
{
    btnOK->setEnabled(FGrid && FCol && !FGrid->ReadOnly && !FCol->ReadOnly && FCol->IsDataCol() && !FCol->IsUserCol() &&
                      Pages->currentIndex() != TabNone);
}

void Tfrm_QGAdvanceReplace::PlaceWindow()
{
    if (!FGrid || !FCol || !isVisible())
        return;
    const QRect cell = FGrid->CellRect(FCol->ColIndex(), FGrid->Row());
    if (cell.isEmpty())
        return;
    const QRect onScreen(FGrid->mapToGlobal(cell.topLeft()), cell.size());
    QRect frame = frameGeometry();
    if (!frame.intersects(onScreen))
        return;
    const QRect screen = FGrid->screen()->availableGeometry();
    frame.moveLeft(onScreen.right() + 1);
    if (frame.right() > screen.right())
        frame.moveRight(onScreen.left() - 1);
    frame.moveLeft(std::max(frame.left(), screen.left()));
    move(frame.topLeft());
}

bool Tfrm_QGAdvanceReplace::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && FGrid) {
        TakeColumn(*FGrid, FGrid->Col());
        UpdateApplyButton();
    }
    return QWidget::event(event);
}

Tfrm_QGAdvanceReplace::Request Tfrm_QGAdvanceReplace::Chosen() const
{
    Request request;
    request.Apply = ApplyKind(std::max(0, cboApplyType->currentIndex()));
    if (Pages->currentIndex() == TabString) {
        request.Replace = std::max(0, cboStrReplaceType->currentIndex());
        request.Condition = std::max(0, cboStrCondtionType->currentIndex());
        request.NewValue = edtStrNewValue->currentText();
        request.ConditionText = edtStrNewCondtion->currentText();
    } else {
        request.Replace = NumberReplaceCodes[std::max(0, cboNumReplaceType->currentIndex())];
        request.Condition = NumberConditionCodes[std::max(0, cboNumCondtionType->currentIndex())];
        request.NewValue = edtNumNewValue->text();
        request.ConditionText = edtNumNewCondtion->text();
    }
    return request;
}

void Tfrm_QGAdvanceReplace::Apply()
{
    if (!FGrid || !FCol || !btnOK->isEnabled())
        return;
    btnOK->setEnabled(false);
    const Request request = Chosen();
    const auto done = qScopeGuard([this] { UpdateApplyButton(); });
    if (IsNumber(FCol->DataType()) && request.Replace >= 7 &&
        TryStrToFloat(request.NewValue.trimmed()).value_or(0) == 0) {
        TAccProcs::message_disp(MessageKind::Warning, 1, TAccProcs::TranslateLang(9667_tag));
        return;
    }
    const int count = CountAndApply(*FGrid, *FCol, request, true);
    if (count == 0) {
        TAccProcs::message_disp(MessageKind::Warning, 1, TAccProcs::TranslateLang(9664_tag));
        return;
    }
    const QString question =
        TAccProcs::TranslateLang(9665_tag) + QString(" \"%1\" ").arg(count) + TAccProcs::TranslateLang(9666_tag);
    if (TAccProcs::message_disp(MessageKind::Confirmation, 2, question) != ModalResult::Yes)
        return;
    CountAndApply(*FGrid, *FCol, request, false);
    TAccProcs::message_disp(MessageKind::Information, 1, TAccProcs::TranslateLang(2956_tag));
    SetPageForType(true);
}
