// Enters the extensions in the grid's registry when the library loads.
#include "DataBuilder/DynamicData.h"
#include "Grids/QorvanStringGrid.h"
#include "Grids/extensions/ColumnPopup.h"
#include "Grids/extensions/ColumnSnap.h"
#include "Grids/extensions/PickerEditors.h"
#include "Grids/extensions/frame/OverlayFrame.h"

namespace {

/// The grid's one popup of a class. A popup is a child of the grid's window, but goes when the grid does.
template <typename Popup>
struct PopupOfGrid : TQorvanGridObject
{
    using TQorvanGridObject::TQorvanGridObject;
    ~PopupOfGrid() override { delete Form; }

    QPointer<Popup> Form;
};

template <typename Popup>
Popup& PopupOf(TQorvanStringGrid& grid)
{
    QPointer<Popup>& form = grid.Attached<PopupOfGrid<Popup>>().Form;
    if (!form)
        form = new Popup(grid.window());
    return *form;
}

const bool Registered = [] {
    GridHooks& hooks = GridHooks::Registry();
    hooks.ShowColPopup = [](TQorvanGridCol& col) { PopupOf<TQGColumnPopup>(col.Grid()).ShowColPopup(col); };
    hooks.ShowColSnap = [](TQorvanStringGrid& grid, QWidget& control) {
        PopupOf<TQGColumnSnap>(grid).ShowColSnap(grid, control);
    };
    hooks.Editors = {{dtDate, EditorClass<TQG_DatePickerEditor>()},
                     {dtTime, EditorClass<TQG_TimePickerEditor>()},
                     {dtPickList, EditorClass<GridPickListEditor>()},
                     {dtMultiSelection, EditorClass<GridPickListEditor>()}};
    TQG_DynamicDataProcs::RegisterHooks();
    hooks.PleaseWait.Add([](TQorvanStringGrid& grid, bool shown) {
        QPointer<TQGOverlayFrame>& overlay = grid.Attached<PopupOfGrid<TQGOverlayFrame>>().Form;
        delete overlay;
        if (shown && grid.window() != &grid) {
            overlay = new TQGOverlayFrame(*grid.window(), grid);
            overlay->UpdateShadow();
        }
    });
    return true;
}();

}  // namespace
