#pragma once

// A screen as a few lines of layout:
//   Column({ToolBar, Grow(Padded(Row({Grow(edtName), btnFind})))}, 0)
// Qt mirrors rows for right-to-left, so list the items in reading order.

#include "core/ui/Look.h"

#include <QBoxLayout>
#include <QWidget>

#include <initializer_list>

struct LayoutItem
{
    LayoutItem() = default;
    LayoutItem(QWidget* widget) : Widget(widget) {}
    LayoutItem(QLayout* layout) : Layout(layout) {}

    QWidget* Widget = nullptr;
    QLayout* Layout = nullptr;
    int Share = 0;
};

QBoxLayout* Row(std::initializer_list<LayoutItem> items, int gap = Look::Gap);
QBoxLayout* Column(std::initializer_list<LayoutItem> items, int gap = Look::Gap);
// Columns of equal width, filled row by row.
QLayout* EvenColumns(int columns, const QList<QWidget*>& widgets, int gap = Look::Gap);

// The item takes its share of the spare room.
LayoutItem Grow(LayoutItem item, int share = 1);
inline LayoutItem Spacer()
{
    return Grow({});
}

template <typename Layout>
Layout* Padded(Layout* layout, int margin = Look::Margin)
{
    layout->setContentsMargins(margin, margin, margin, margin);
    return layout;
}

// Tests and tours find a widget by this name.
template <typename Widget>
Widget* Named(const QString& name, Widget* widget)
{
    widget->setObjectName(name);
    return widget;
}
