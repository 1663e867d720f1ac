// Base classes of what extensions attach to a grid, a column or a row.
#pragma once

#include "Grids/GridTypes.h"

#include <QJsonObject>
#include <QObject>

class QPainter;

/// Belongs to its grid and is destroyed while the grid's columns and rows still exist.
class TQorvanGridObject : public QObject
{
    Q_OBJECT
public:
    explicit TQorvanGridObject(TQorvanStringGrid& grid);

    TQorvanStringGrid& Grid;
};

/// Keeps the Q_PROPERTYs of its descendant under a name in the grid's layout.
/// A descendant calls Load in its constructor, and Save in its destructor while its properties can still be read.
class TQorvanGridSaveElement : public TQorvanGridObject
{
    Q_OBJECT
public:
    TQorvanGridSaveElement(TQorvanStringGrid& grid, const QString& keyName);

    void Load();
    void Save();

protected:
    virtual void BeginLoad() {}
    virtual void EndLoad() {}

private:
    QString FKeyName;
};

/// Data that travels with a row, and is copied with it through its JSON.
class TQorvanGridRowSubObject
{
public:
    explicit TQorvanGridRowSubObject(TQorvanGridRow& row) : Row(row) {}
    virtual ~TQorvanGridRowSubObject() = default;

    virtual QJsonObject AsJSON() const { return {}; }
    virtual void SetAsJSON(const QJsonObject&) {}
    void Assign(const TQorvanGridRowSubObject& origin) { SetAsJSON(origin.AsJSON()); }

    TQorvanGridRow& Row;
};

/// Behaviour that a column gets from its data type.
class TQorvanGridColSideProcs
{
public:
    explicit TQorvanGridColSideProcs(TQorvanGridCol& col) : Col(col) {}
    virtual ~TQorvanGridColSideProcs() = default;

    /// True when it drew the cell's content, which the grid then leaves alone.
    virtual bool DrawCell(QPainter&, const QRect&, int /*row*/) { return false; }
    virtual void DoUserChangedCell(int /*row*/, const QString& /*oldValue*/, const QString& /*newValue*/) {}

    TQorvanGridCol& Col;
};
