// A user's arrangement of a grid, as JSON. What it does not know (other keys, columns that the grid lacks at present)
// it keeps as it came.
#pragma once

#include <QJsonObject>

class TQorvanGridCol;
class TQorvanStringGrid;

class GridLayout
{
public:
    explicit GridLayout(TQorvanStringGrid& grid) : FGrid(grid) {}

    /// With the present state of the grid.
    QJsonObject AsJSON();
    void SetAsJSON(const QJsonObject& json);

    /// Notes how the columns differ from their defaults.
    void Capture();
    /// Gives the columns what was noted.
    void Apply();
    bool IsLoading() const { return FLoading; }

    /// Fixed at its first use: a window that is being destroyed no longer knows its class.
    QString WindowName();

    QJsonObject Element(const QString& name) const;
    void SetElement(const QString& name, const QJsonObject& element);

private:
    static QJsonObject Captured(const TQorvanGridCol& col, QJsonObject entry);
    static void ApplyTo(TQorvanGridCol& col, const QJsonObject& entry);

    TQorvanStringGrid& FGrid;
    QJsonObject FJson;
    QString FWindowName;
    bool FLoading = false;
};
