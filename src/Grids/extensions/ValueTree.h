// The check tree of a column's distinct values: a searchable list, or years, months and days for a date column.
#pragma once

#include "Grids/table/GridFilter.h"

#include <QTreeWidget>

class GridValueTree : public QTreeWidget
{
    Q_OBJECT
public:
    struct TQuickFilterVal
    {
        QString Text;  ///< Empty for the entry that stands for the blank cells.
        GridFilterValue Value;
        bool IsFilterd = false;
    };

    GridValueTree();

    /// Lists the column's values, with those of its filter ticked.
    void Load(const TQorvanGridCol& col);
    /// Gathers the matches under one node; of the other values only the ticked ones stay.
    void Search(const QString& text);
    void ToggleNode(QTreeWidgetItem* node);
    std::vector<GridFilterValue> TickedValues() const;

signals:
    void TicksChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void TickFilteredValues(const TQorvanGridCol& col);
    void BuildDateTree(const TQorvanGridCol& col);
    QTreeWidgetItem* ValueNode(int entry, const QString& text) const;
    void NoteTicks(const QTreeWidgetItem& node);

    std::vector<TQuickFilterVal> FEntries;
};
