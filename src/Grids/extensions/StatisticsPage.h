// Count, total, average and extremes of a column, over the filtered rows and over all of them.
#pragma once

#include "Grids/GridTypes.h"

#include <QWidget>

#include <array>

class GridButton;
class QLabel;
class TQorvanNumEdit;

class GridStatisticsPage : public QWidget
{
    Q_OBJECT
public:
    GridStatisticsPage();

    void ShowStatistics(const TQorvanGridCol& col);
    void CopyStatistics() const;

signals:
    /// The user wants to see the row of the maximum or the minimum.
    void RowChosen(int row);

private:
    struct Line
    {
        QLabel* Caption = nullptr;
        TQorvanNumEdit* Shown = nullptr;
        TQorvanNumEdit* All = nullptr;
    };

    QLabel* FFieldName;
    QLabel* FFilteredMark;
    QLabel* FAllMark;
    GridButton* FCopy;
    std::array<Line, 5> FLines;
    int FMaxRow = 0;
    int FMinRow = 0;
};
