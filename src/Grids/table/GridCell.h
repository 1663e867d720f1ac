// One cell as an object, made on first use: typed access to its text, and its own look.
#pragma once

#include "Grids/GridTypes.h"
#include "platform/DateTime.h"
#include "platform/Numbers.h"

#include <QImage>

#include <functional>
#include <optional>
#include <vector>

/// A complaint about a cell's value, shown as an icon in the cell.
struct TQorvanGridErrorCode
{
    int Code = 0;
    TQorvanPNGIcon Icon = pngHighPriority;
    QString Title;
    std::function<void(TQorvanGridCell&, int code)> OnClick;
    bool ClearOnClick = false;
};

class TQorvanGridCell
{
public:
    TQorvanGridCell(TQorvanGridCol& col, TQorvanGridRow& row) : FCol(col), FRow(row) {}

    TQorvanStringGrid& Grid() const;
    TQorvanGridCol& ColObj() const { return FCol; }
    TQorvanGridRow& RowObj() const { return FRow; }
    int Col() const;
    int Row() const;
    QRect CellRectScreen() const;

    // A text that is no number reads as 0, and one that is no date as the zero date.
    QString AsString() const;
    qint64 AsInteger() const;
    Extended AsFloat() const;
    DateTime AsDateTime() const;
    DateTime AsDate() const;
    DateTime AsTime() const;
    bool AsBoolean() const;
    int AsPickList() const;  ///< The value of the pick-list entry, -1 without one.
    /// The chosen entries, separated by commas: their texts or their values, as the column says.
    QString AsMultiSelection() const;

    void SetAsString(const QString& text);
    void SetAsInteger(qint64 value);
    void SetAsFloat(Extended value);
    void SetAsDateTime(DateTime value);
    void SetAsDate(DateTime value);
    void SetAsTime(DateTime value);
    void SetAsBoolean(bool value);
    void SetAsPickList(int value);
    void SetAsMultiSelection(const QString& selection);

    bool IsEmpty() const { return AsString().isEmpty(); }
    bool IsEqual(const QString& value) const;
    /// The column's value in the previous visible row.
    Extended GetPrivFloatValue(Extended fallback) const;

    QString DisplayValue() const;
    /// Shows a text in place of the value, which still sorts and adds up.
    void SetDisplayValue(const QString& text);

    /// Whether the user's edits left another value than the one that code gave.
    bool IsChanged() const { return FOriginal && *FOriginal != AsString(); }
    QString OrginalValueAsDisplay() const;
    /// Takes back the user's edits and drops icons, errors and colours.
    void ResetCell();

    // A colour that is not valid leaves the row's.
    QColor Color() const { return FLook.Color; }
    QColor FontColor() const { return FLook.FontColor; }
    TGridFontSize FontSize() const { return FLook.FontSize; }
    const QImage& Picture() const { return FLook.Picture; }
    void SetColor(const QColor& color);
    void SetFontColor(const QColor& color);
    void SetFontSize(TGridFontSize size);
    void SetPicture(const QImage& picture);
    void FreePicture() { SetPicture({}); }

    // The cell's own icon is the one without a name.
    TGridIconStatus IconStatus() const { return GetCellIcon({}).Status; }
    TQorvanPNGIcon IconType() const { return GetCellIcon({}).IconType; }
    TQorvanPNGSize IconSize() const { return GetCellIcon({}).Size; }
    void SetIcon(TQorvanPNGIcon type, TGridIconStatus status = isLeft, TQorvanPNGSize size = size24);
    void SetIconStatus(TGridIconStatus status) { SetIcon(IconType(), status, IconSize()); }
    void SetIconType(TQorvanPNGIcon type) { SetIcon(type, IconStatus(), IconSize()); }
    void SetIconSize(TQorvanPNGSize size) { SetIcon(IconType(), IconStatus(), size); }
    const std::vector<TQorvanGridCellIcon>& Icons() const { return FLook.Icons; }
    TQorvanGridCellIcon GetCellIcon(const QString& name) const;
    void SetCellIcon(const TQorvanGridCellIcon& icon);

    const std::vector<TQorvanGridErrorCode>& ErrorCodes() const { return FErrors; }
    void AddErrorCode(const TQorvanGridErrorCode& error);
    void RemoveErrorCode(int code);

    void AssignLook(const TQorvanGridCell& source);
    void Repaint() const;

private:
    friend class TQorvanStringGrid;

    struct Appearance
    {
        QColor Color;
        QColor FontColor;
        TGridFontSize FontSize = fsNormal;
        QString DisplayValue;
        QImage Picture;
        std::vector<TQorvanGridCellIcon> Icons;
    };

    TQorvanGridCol& FCol;
    TQorvanGridRow& FRow;
    Appearance FLook;
    std::optional<QString> FOriginal;
    std::vector<TQorvanGridErrorCode> FErrors;
};
