#include "Grids/extensions/CustomFilter.h"

#include "Grids/table/GridCol.h"
#include "Grids/table/GridValues.h"
#include "Grids/view/GridControls.h"
#include "core/AccProcs.h"
#include "core/ui/Look.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QMenu>

namespace {

constexpr int ChoiceWidth = 168;

struct Operator
{
    std::optional<TEquationOperation> Oper;
    Tag Caption;
};

constexpr Operator Operators[] = {{{}, 1709_tag},
                                  {eoEqual, 507_tag},
                                  {eoNotEqual, 4886_tag},
                                  {eoGreater, 4970_tag},
                                  {eoGreaterEqual, 4888_tag},
                                  {eoSmaller, 4972_tag},
                                  {eoSmallerEqual, 4890_tag},
                                  {eoLike, 6856_tag},
                                  {eoNotLike, 6857_tag}};

bool IsOffered(std::optional<TEquationOperation> oper, TColDataType type)
{
    if (oper == eoLike || oper == eoNotLike)
        return type == dtDefualt || type == dtString;
    return !oper || *oper <= eoNotEqual || (type >= dtInteger && type <= dtTime);
}

QString JoinCaption(bool isOr)
{
    return TAccProcs::TranslateLang(isOr ? 8571_tag : 3361_tag);
}

QString TextOf(const GridFilterValue& value)
{
    return value.index() == 0 ? std::get<QString>(value) : FloatToStr(std::get<Extended>(value));
}

Extended NumberOf(const QString& text)
{
    return GridValues::ParseNumber(text).value_or(0);
}

QMenu* MenuUnder(QWidget* button)
{
    auto* menu = new QMenu(button);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setLayoutDirection(button->layoutDirection());
    menu->setMinimumWidth(button->width());
    return menu;
}

void Open(QMenu* menu)
{
    const QWidget* button = menu->parentWidget();
    menu->popup(
        button->mapToGlobal(button->isRightToLeft() ? button->rect().bottomRight() : button->rect().bottomLeft()));
}

}  // namespace

Extended GridCustomFilter::Bound::Days() const
{
    return DateTime(Edit->date()).WholeDays();
}

void GridCustomFilter::Bound::Set(Extended days, bool ticked)
{
    Edit->setDate((days == 0 ? Today() : DateTime::FromDays(double(days))).ToQDate());
    Tick->setChecked(ticked);
}

GridCustomFilter::GridCustomFilter()
{
    FJoin = new GridButton(
        "btnNumricSecOperIsOr", {}, [this] { ChooseJoin(); }, GridButton::Kind::Filled);
    FJoin->setFixedWidth(Look::TouchTarget);
    QWidget* first = MakeComparison(FFirst, "NumOper1", new TQorvanNumEdit);
    first->layout()->addWidget(FJoin);
    QWidget* second = MakeComparison(FSecond, "NumOper2", new TQorvanNumEdit);
    static_cast<QBoxLayout*>(second->layout())->addSpacing(Look::TouchTarget + Look::Gap);
    FNumbersPage = GridStrip({first, second}, Qt::Vertical);
    FTextPage = MakeComparison(FText, "TextOper1", new TQorvanEdit);
    FDatesPage = GridStrip({MakeBound(FFrom, "DateFilterFrom"), MakeBound(FTo, "DateFilterTo")}, Qt::Vertical);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    for (QWidget* page : {FNumbersPage, FTextPage, FDatesPage})
        layout->addWidget(page);
}

QWidget* GridCustomFilter::MakeComparison(Comparison& comparison, const QString& name, QLineEdit* edit)
{
    comparison.Btn = new GridButton(
        "btn" + name, "expand_more", [this, &comparison] { ChooseOper(comparison); }, GridButton::Kind::Filled);
    comparison.Btn->setFixedWidth(ChoiceWidth);
    comparison.Edit = edit;
    edit->setObjectName("edt" + name);
    return GridStrip({comparison.Btn, edit});
}

QWidget* GridCustomFilter::MakeBound(Bound& bound, const QString& name)
{
    bound = {new QCheckBox, new QDateEdit};
    bound.Tick->setObjectName("chk" + name);
    bound.Tick->setFixedWidth(ChoiceWidth);
    bound.Edit->setObjectName("edt" + name);
    bound.Edit->setLocale(QLocale::c());
    bound.Edit->setLayoutDirection(Qt::LeftToRight);
    bound.Edit->setDisplayFormat("dd/MM/yyyy");
    bound.Edit->setCalendarPopup(true);
    bound.Edit->setMinimumHeight(Look::TouchTarget);
    connect(bound.Edit, &QDateEdit::dateChanged, bound.Tick, [tick = bound.Tick] { tick->setChecked(true); });
    connect(bound.Tick, &QCheckBox::toggled, this, &GridCustomFilter::Changed);
    return GridStrip({bound.Tick, bound.Edit});
}

void GridCustomFilter::ChooseOper(Comparison& comparison)
{
    QMenu* menu = MenuUnder(comparison.Btn);
    for (const Operator& choice : Operators)
        if (IsOffered(choice.Oper, FType))
            menu->addAction(TAccProcs::TranslateLang(choice.Caption), this, [this, &comparison, oper = choice.Oper] {
                SetOper(comparison, oper);
                if (oper)
                    comparison.Edit->setFocus();
            });
    Open(menu);
}

void GridCustomFilter::ChooseJoin()
{
    QMenu* menu = MenuUnder(FJoin);
    for (const bool isOr : {false, true})
        menu->addAction(JoinCaption(isOr), this, [this, isOr] { SetJoin(isOr); });
    Open(menu);
}

void GridCustomFilter::SetOper(Comparison& comparison, std::optional<TEquationOperation> oper)
{
    comparison.Oper = oper;
    comparison.Btn->setText(TAccProcs::TranslateLang(std::ranges::find(Operators, oper, &Operator::Oper)->Caption));
    comparison.Edit->setEnabled(oper.has_value());
    comparison.Edit->setPlaceholderText(oper ? QString() : TAccProcs::TranslateLang(7937_tag));
    if (!oper)
        comparison.Edit->clear();
    emit Changed();
}

void GridCustomFilter::SetJoin(bool isOr)
{
    FJoinIsOr = isOr;
    FJoin->setText(JoinCaption(isOr));
}

bool GridCustomFilter::IsText() const
{
    return FType == dtDefualt || FType == dtString || FType == dtPickList || FType == dtMultiSelection;
}

void GridCustomFilter::Load(const TQorvanGridCol& col)
{
    FType = col.DataType();
    FNumbersPage->setVisible(IsNumeric());
    FDatesPage->setVisible(FType == dtDate);
    FTextPage->setVisible(!IsNumeric() && FType != dtDate);
    FFrom.Tick->setText(TAccProcs::TranslateLang(25_tag));
    FTo.Tick->setText(TAccProcs::TranslateLang(26_tag));
    SetJoin(FJoinIsOr);
    for (Comparison* comparison : {&FFirst, &FSecond, &FText})
        SetOper(*comparison, {});
    if (FType == dtDate) {
        const GridFigures days = col.GetStatistics().All;
        FFrom.Set(days.Min, false);
        FTo.Set(days.Max, false);
    }
    const auto condition = std::ranges::find(col.FilterList, false, &TQorvanGridFilterObj::IsQuickFilter);
    if (condition != col.FilterList.end())
        Show(*condition);
}

// The bounds of a loaded range are ticked, so that applying again keeps the range.
void GridCustomFilter::Show(const TQorvanGridFilterObj& condition)
{
    const QString value = TextOf(condition.FilterValue);
    const QString secondValue = TextOf(condition.SecFilterValue);
    if (FType == dtDate) {
        const bool hasStart = condition.Oper == eoGreaterEqual;
        (hasStart ? FFrom : FTo).Set(NumberOf(value), true);
        if (hasStart && condition.ApplySecVal)
            FTo.Set(NumberOf(secondValue), true);
    } else if (IsNumeric() || IsText()) {
        Comparison& comparison = IsNumeric() ? FFirst : FText;
        SetOper(comparison, condition.Oper);
        comparison.Edit->setText(value);
    }
    if (IsNumeric() && condition.ApplySecVal) {
        SetOper(FSecond, condition.SecOper);
        FSecond.Edit->setText(secondValue);
        SetJoin(condition.SecIsOr);
    }
}

bool GridCustomFilter::IsSet() const
{
    if (FType == dtDate)
        return FFrom.Tick->isChecked() || FTo.Tick->isChecked();
    return (IsNumeric() ? FFirst : FText).Oper.has_value();
}

std::optional<TQorvanGridFilterObj> GridCustomFilter::Condition() const
{
    if (!IsSet())
        return {};
    if (IsText())
        return TQorvanGridFilterObj{.FilterValue = FText.Edit->text(), .Oper = *FText.Oper};
    if (IsNumeric())
        return TQorvanGridFilterObj{.FilterValue = NumberOf(FFirst.Edit->text()),
                                    .Oper = *FFirst.Oper,
                                    .ApplySecVal = FSecond.Oper.has_value(),
                                    .SecIsOr = FJoinIsOr,
                                    .SecOper = FSecond.Oper.value_or(eoEqual),
                                    .SecFilterValue = NumberOf(FSecond.Edit->text())};
    if (FType != dtDate)
        return {};
    if (!FFrom.Tick->isChecked())
        return TQorvanGridFilterObj{.FilterValue = FTo.Days(), .Oper = eoSmallerEqual};
    return TQorvanGridFilterObj{.FilterValue = FFrom.Days(),
                                .Oper = eoGreaterEqual,
                                .ApplySecVal = FTo.Tick->isChecked(),
                                .SecOper = eoSmallerEqual,
                                .SecFilterValue = FTo.Days()};
}
