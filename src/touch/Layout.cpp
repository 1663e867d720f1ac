#include "touch/Layout.h"

namespace {

QBoxLayout* Box(QBoxLayout::Direction direction, std::initializer_list<LayoutItem> items, int gap)
{
    auto* box = Padded(new QBoxLayout(direction), 0);
    box->setSpacing(gap);
    for (const LayoutItem& item : items) {
        if (item.Widget)
            box->addWidget(item.Widget, item.Share);
        else if (item.Layout)
            box->addLayout(item.Layout, item.Share);
        else
            box->addStretch(item.Share);
    }
    return box;
}

}  // namespace

QBoxLayout* Row(std::initializer_list<LayoutItem> items, int gap)
{
    return Box(QBoxLayout::LeftToRight, items, gap);
}

QBoxLayout* Column(std::initializer_list<LayoutItem> items, int gap)
{
    return Box(QBoxLayout::TopToBottom, items, gap);
}

QLayout* EvenColumns(int columns, const QList<QWidget*>& widgets, int gap)
{
    auto* grid = Padded(new QGridLayout, 0);
    grid->setSpacing(gap);
    for (int column = 0; column < columns; ++column)
        grid->setColumnStretch(column, 1);
    for (int index = 0; index < widgets.size(); ++index)
        grid->addWidget(widgets[index], index / columns, index % columns);
    return grid;
}

LayoutItem Grow(LayoutItem item, int share)
{
    item.Share = share;
    return item;
}
