// The life of a grid and its batch updates.
#include "Grids/QorvanStringGrid.h"

#include "Grids/GridLayout.h"
#include "Grids/view/GridEditing.h"
#include "core/sql/SqlThread.h"

#include <QDebug>

namespace {

std::vector<TQorvanStringGrid*>& LiveGrids()
{
    static std::vector<TQorvanStringGrid*> grids;
    return grids;
}

// Runs at once on the main thread. From a worker it is queued: waiting could lock both, should the main thread wait
// too.
void WithGridOfThread(const QString& threadName, void (*action)(TQorvanStringGrid&))
{
    QMetaObject::invokeMethod(qApp, [threadName, action] {
        for (TQorvanStringGrid* grid : LiveGrids())
            if (grid->ConnectedThread.compare(threadName, Qt::CaseInsensitive) == 0)
                return action(*grid);
    });
}

}  // namespace

GridHooks& GridHooks::Registry()
{
    static GridHooks hooks;
    return hooks;
}

GridClassDefaults& TQorvanStringGrid::Defaults()
{
    static GridClassDefaults defaults;
    return defaults;
}

TQorvanStringGrid::TQorvanStringGrid(QWidget* parent)
    : QTableView(parent), SaveOptions(Defaults().SaveOptions), AdvanceOptions(Defaults().AdvanceOptions),
      DefualtRowClass([] { return std::make_unique<TQorvanGridRow>(); }),
      DefualtColClass([] { return std::make_unique<TQorvanGridCol>(); }), ParentFrameClass(Defaults().ParentFrameClass),
      FLayout(std::make_unique<GridLayout>(*this))
{
    FRows.push_back(MakeRow(0));
    FRows.push_back(MakeRow(1));
    FEditing = new GridEditing(*this);
    SetUpView();

    [[maybe_unused]] static const bool hooked =
        (TSQLThread::SetBatchHooks(BeginUpdateByThreadName, EndUpdateByThreadName), true);
    LiveGrids().push_back(this);
    GridHooks::Registry().Created.Fire(*this);
}

TQorvanStringGrid::~TQorvanStringGrid()
{
    std::erase(LiveGrids(), this);
    GridHooks::Registry().Destroying.Fire(*this);
    FEditing->Cancel();
    while (auto* attached = findChild<TQorvanGridObject*>({}, Qt::FindDirectChildrenOnly))
        delete attached;
    if (SaveOptions.AutoSave && FShownBefore) {
        try {
            SaveGrid();
        } catch (const Exception& error) {
            qWarning() << "The grid layout was not saved:" << error.Message();
        }
    }
    // Letting go of the model scrolls the view, which places the editor.
    setModel(nullptr);
    delete FEditing;
}

void TQorvanStringGrid::BeginUpdate(bool isUserUpdate)
{
    if (FUpdateDepth == 0 && !isUserUpdate) {
        SetEditorMode(false);
        FSelection.Clear();
    }
    if (FUpdateDepth++ > 0)
        return;
    FUserUpdate = isUserUpdate;
    OnBeginUpdate.Fire();
}

void TQorvanStringGrid::EndUpdate()
{
    if (FUpdateDepth == 0 || --FUpdateDepth > 0)
        return;
    FUserUpdate = false;
    if (FFit == Fit::Contents)
        AutoSizeAllCols();
    Refresh();
    OnEndUpdate.Fire();
    if (std::exchange(FPleaseWait, 0) > 0)
        GridHooks::Registry().PleaseWait.Fire(*this, false);
}

void TQorvanStringGrid::ShowPleaseWaitOverlay(bool show)
{
    const bool wasShown = FPleaseWait > 0;
    FPleaseWait = std::max(FPleaseWait + (show ? 1 : -1), 0);
    if (wasShown != (FPleaseWait > 0))
        GridHooks::Registry().PleaseWait.Fire(*this, FPleaseWait > 0);
}

void TQorvanStringGrid::BeginUpdateByThreadName(const QString& threadName)
{
    WithGridOfThread(threadName, [](TQorvanStringGrid& grid) { grid.BeginUpdate(); });
}

void TQorvanStringGrid::EndUpdateByThreadName(const QString& threadName)
{
    WithGridOfThread(threadName, [](TQorvanStringGrid& grid) { grid.EndUpdate(); });
}

bool TQorvanStringGrid::DoKillConnectedThread()
{
    return !ConnectedThread.isEmpty() && TSQLThread::KillThread(ConnectedThread, true);
}

void TQorvanStringGrid::SetSimpleMode()
{
    ParentFrameClass = nullptr;
    AllowFilter = AllowSort = AllowMultiSelect = false;
    CancelAutoFit();
}

bool TQorvanStringGrid::CheckAdvanceOptions(TGridAdvanceOption option, bool onlyClass) const
{
    return Defaults().AdvanceOptions.contains(option) && (onlyClass || AdvanceOptions.contains(option));
}

bool TQorvanStringGrid::CheckFrameSpecification(TFrameSpecification part) const
{
    return Defaults().FrameSpecifications.contains(part) && FrameSpecifications.contains(part);
}

bool TQorvanStringGrid::EditorMode() const
{
    return FEditing->IsActive();
}
QString TQorvanStringGrid::EditorOrginalText() const
{
    return FEditing->OriginalText();
}

void TQorvanStringGrid::SetEditorMode(bool on)
{
    if (on)
        FEditing->Begin();
    else
        FEditing->Finish();
}
