// Editing a cell: the in-place editor, and the popup editors that drop down from it.
#pragma once

#include "Grids/GridHooks.h"

#include <QFrame>

#include <typeindex>

class GridEditing;
class QLineEdit;

/// Base of the popup editors. It floats inside the grid's window, and leaves the focus with the in-place editor.
class TQorvanGridEditor : public QFrame
{
public:
    explicit TQorvanGridEditor(QWidget* parent);

    /// Called for every cell on which the editor opens; fires the grid's OnUpdateCustomEditor.
    virtual void DoUpdateContents();
    /// True takes the key from the in-place editor.
    virtual bool EditorKeyDown(const QKeyEvent&) { return false; }
    /// The user has changed the in-place editor's text.
    virtual void EditorKeyPress(bool /*listVisible*/) {}

    void CloseUp() { hide(); }

protected:
    /// Writes to the cell as the user, and shows the result in the in-place editor.
    /// False when a listener has ended the editing meanwhile.
    bool Change(const std::function<void()>& write);
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent*) override {}

    TQorvanStringGrid* FGrid = nullptr;
    TQorvanGridCell* FCell = nullptr;
    QLineEdit* OwnerEditor = nullptr;

private:
    friend class GridEditing;
};

class GridEditing : public QObject
{
public:
    explicit GridEditing(TQorvanStringGrid& grid) : FGrid(grid) {}
    ~GridEditing() override;

    bool IsActive() const { return FCell; }
    const QString& OriginalText() const { return FOriginalText; }
    /// Null until a cell has been edited.
    QLineEdit* Editor() const { return FEdit; }
    /// The popup editor of the cell being edited, or null.
    TQorvanGridEditor* Popup() const { return FPopup; }

    /// Edits the current cell; a typed text replaces its own. Flags and states just step to their next value.
    void Begin(const QString& typed = {});
    /// Keeps what was typed unless it is refused.
    void Finish();
    void Cancel();
    void DropDown();
    void CloseUp();
    void ShowCellText();
    /// Follows the cell when the view moves.
    void Place();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MakeEditor();
    TQorvanGridEditor* PopupOf(const GridEditorClass& editorClass);
    bool Commit();
    bool HandleKey(QKeyEvent& event);
    void PlacePopup();

    TQorvanStringGrid& FGrid;
    TQorvanGridCell* FCell = nullptr;
    QString FOriginalText;
    QString FShownText;
    QLineEdit* FEdit = nullptr;
    QAction* FDropAction = nullptr;
    QPointer<TQorvanGridEditor> FPopup;
    std::map<std::type_index, QPointer<TQorvanGridEditor>> FPopups;
};

/// For a column's CustomEditorClass.
template <std::derived_from<TQorvanGridEditor> Editor>
GridEditorClass EditorClass()
{
    return [](QWidget* parent) -> TQorvanGridEditor* { return new Editor(parent); };
}
