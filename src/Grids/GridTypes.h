// The enumerations and small records that the parts of the grid share. Ordinals are stored in layouts.
#pragma once

#include "core/ColDataType.h"

#include <array>

#include <QColor>
#include <QString>

class TQorvanStringGrid;
class TQorvanGridCol;
class TQorvanGridRow;
class TQorvanGridCell;

enum TEquationOperation
{
    eoEqual,
    eoNotEqual,
    eoLike,
    eoNotLike,
    eoGreater,
    eoSmaller,
    eoGreaterEqual,
    eoSmallerEqual
};
enum TColSortMode
{
    smNotSorted,
    smAscending,
    smDescending
};
enum TGridAggregateType
{
    atCount,
    atSum,
    atAvg,
    atMin,
    atMax,
    atCustomCondation
};
enum TGridFontSize
{
    fsSmall,
    fsNormal,
    fsLarge,
    fsLargest
};

/// Where an icon stands in its cell. Left and right are mirrored in a right-to-left grid.
enum TGridIconStatus
{
    isNone,
    isLeft,
    isRight,
    isTop
};
enum TQorvanPNGSize
{
    size16,
    size24,
    size32,
    size64
};

/// The built-in icons that code names; the others go by their number (see GridIcons.h).
enum TQorvanPNGIcon : int
{
    pngHighPriority = 4,
    pngDelete2 = 17,
    pngTruck = 20,
    pngUncheckedCheckbox = 36,
    pngCheckedCheckbox = 37,
    pngCircledDown2 = 44,
    pngCircledRight2 = 45,
    pngMore = 53,
};

enum TGridAdvanceOption
{
    gaoZoom,
    gaoHotHoverSelection,
    gaoAdvanceReplace,
    gaoPasteAsBitmap,
    gaoUserInputCOl,
    gaoSerilizerRect
};

/// Where pasted data comes from, and how it goes into the grid.
enum TGridPasteSource
{
    psSimpleText,
    psQorvanGrid
};
enum TGridPasteMode
{
    pmdCopy,
    pmdCut
};
enum TGridPasteMethod
{
    pmDefualt,
    pmPasteAsSourceOrder,
    pmPasteAsOrginalOrder,
    pmPasteAsUserOrder
};
/// What becomes of pasted values whose column the grid lacks.
enum TGridPasteNoColMethod
{
    pncIgnore,
    pncNextCols,
    pncAskUser
};

/// The parts of a host frame that a grid may have. A part shows when both the grid and its class allow it.
enum TFrameSpecification
{
    fsChart,
    fsPivot,
    fsFullScreen,
    fsSnapButton,
    fsStatusBar,
    fsTitleBar,
    fsSearchBar,
    fsGroup,
    fsAggregates,
    fsCustomColumns,
    fsCloneBtn
};
inline constexpr std::array AllFrameSpecifications{fsChart,      fsPivot,         fsFullScreen, fsSnapButton,
                                                   fsStatusBar,  fsTitleBar,      fsSearchBar,  fsGroup,
                                                   fsAggregates, fsCustomColumns, fsCloneBtn};

/// How a host frame shows a grid's data.
enum TGridViewType
{
    gvtDetails,
    gvtPivot,
    gvtGroup,
    gvtChart
};

/// A named look for rows or columns. A colour that is not valid leaves the usual one.
struct TQorvanGridLegend
{
    QString Name;
    QString Caption;
    QColor BackColor;
    QColor FontColor;
    bool IsBold = false;
    TGridFontSize FontSize = fsNormal;
    QString ExperStr;
};

struct TQorvanGridCellIcon
{
    QString Name;
    TGridIconStatus Status = isNone;
    TQorvanPNGIcon IconType{};
    TQorvanPNGSize Size = size24;
    QString Hint;
};

/// What a new column is to be: `grid.AddCol({.Name = "qty", .Title = text, .Width = 15, .DataType = dtFloat})`.
struct GridColSpec
{
    QString Name;
    QString Title;
    int Width = 0;  ///< 0 is the standard width of the type; -1 is that too, and the column starts invisible.
    TColDataType DataType = dtString;
    bool ReadOnly = false;
    bool Hidden = false;  ///< Never shown, and not offered in the column chooser.
    QString GroupTitle;
};
