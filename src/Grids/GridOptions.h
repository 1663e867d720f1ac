// The switches, colours and save settings of a grid, and the defaults that all grids share.
#pragma once

#include "Grids/GridTypes.h"
#include "core/QorvanStorage.h"
#include "core/ui/Look.h"

#include <functional>
#include <set>

struct GridOptions
{
    bool Editing = false;     ///< A tap on the current cell, or typing, opens its editor.
    bool RowSelect = false;   ///< The current row is marked, and no cell in it.
    bool RangeSelect = true;  ///< Shift extends the selection.
    bool HorzLines = false;
    bool VertLines = false;
};

struct GridKeyEvents
{
    bool DeleteOnKeyDelete = false;  ///< Ctrl+Delete removes rows.
    bool InsertOnKeyInsert = false;
    bool NextColOnKeyEnter = true;
    bool AddOnKeyDown = false;
};

struct TQorvanGridClipboardOptions
{
    bool EnableSimplePaste = true;
    bool EnableAdvancePaste = true;  ///< Text from other programs goes through the import wizard.
    bool AllowAddRowOnPaste = true;
    bool PasteOnShortCut = true;
    bool ShowPasteCmdOnPopup = true;
};

/// A paste that is about to start. Listeners may alter it or refuse it by clearing AllowPaste.
struct GridPasteRequest
{
    TGridPasteSource Source = psSimpleText;
    TGridPasteMode Mode = pmdCopy;
    QString SimpleText;
    bool AllowPaste = true;
    TGridPasteMethod PasteMethod = pmPasteAsOrginalOrder;
    TGridPasteNoColMethod NoColMethod = pncIgnore;
};

/// One cell about to be pasted.
struct GridPasteCell
{
    int Col;
    int Row;
    QString OldValue;
    QString Value;
    bool AllowPaste = true;
    bool AllowAddRow = true;
};

struct GridColors
{
    QColor Background = Look::Surface;
    QColor Text = Look::Text;  ///< Gives way to one that can be read wherever a cell's colour demands it.
    QColor FirstRow = Look::Surface;
    QColor SecoundRow = Look::Mix(Look::Surface, Look::Raised, 0.45);
    QColor FoucsedRow = Look::Primary;
    QColor Fixed = Look::Raised;
    QColor FixedLine = Look::Outline;
    QColor Accent = Look::PrimaryLight;
};

struct TQorvanGridSaveOptions
{
    bool AutoLoad = true;  ///< When a named grid is first shown.
    bool AutoSave = true;  ///< When it is destroyed.
    TssSaveParameters SaveParameters;
};

/// Makes the frame that hosts a grid, and puts it in the grid's place.
using GridFrameClass = std::function<QWidget*(TQorvanStringGrid&)>;

struct GridClassDefaults
{
    GridFrameClass ParentFrameClass;
    TQorvanGridSaveOptions SaveOptions;
    /// Where layouts are kept. A connection or user left unset is the application's.
    TssClassSaveOptions ClassSaveOptions;
    std::set<TGridAdvanceOption> AdvanceOptions{gaoZoom, gaoHotHoverSelection, gaoAdvanceReplace, gaoPasteAsBitmap,
                                                gaoUserInputCOl};
    std::set<TFrameSpecification> FrameSpecifications{AllFrameSpecifications.begin(), AllFrameSpecifications.end()};
};
