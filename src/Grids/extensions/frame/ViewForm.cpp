#include "Grids/extensions/frame/ViewForm.h"

#include "Grids/GridLayout.h"
#include "Grids/QorvanStringGrid.h"
#include "Grids/extensions/ExpressionCols.h"
#include "core/AccProcs.h"

#include <QHBoxLayout>
#include <QToolButton>

void AddViewButtons(QWidget& panel, const QList<QAction*>& actions)
{
    auto* row = qobject_cast<QHBoxLayout*>(panel.layout());
    if (!row) {
        row = new QHBoxLayout(&panel);
        row->setContentsMargins(0, 0, 0, 0);
    }
    for (QAction* action : actions) {
        auto* button = new QToolButton;
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        row->addWidget(button);
    }
    row->addStretch();
}

TQG_ViewForm::TQG_ViewForm(QWidget* parent) : QWidget(parent), pnlButtons(new QWidget), btnSnap(new QToolButton)
{
    pnlButtons->setObjectName("pnlButtons");
    btnSnap->setObjectName("btnSnap");
    btnSnap->setText(QString(u'\u2630'));
    btnSnap->setToolTip(TAccProcs::TranslateLang(8759_tag));
    btnSnap->setMinimumSize(36, 36);
    auto* row = new QHBoxLayout(pnlButtons);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(btnSnap);
}

void TQG_ViewForm::SetResultGrid(TQorvanStringGrid& grid)
{
    FResultGrid = &grid;
    grid.SetColSnapControl(btnSnap);
}

void TQG_ViewForm::KeepResultLayout()
{
    if (FResultGrid && FResultGrid->ColCount() > 0)
        FResultGrid->Layout().AsJSON();
}

void TQG_ViewForm::ApplyResultLayout()
{
    if (!FResultGrid)
        return;
    FResultGrid->Layout().Apply();
}

void TQG_ViewForm::RefreshUserCols()
{
    if (FResultGrid)
        ExpressionCols::RefreshAll(*FResultGrid);
}

TQG_ViewForm::~TQG_ViewForm()
{
    if (FDataGrid)
        FDataGrid->OnEndUpdate.Remove(FUpdateListener);
}

void TQG_ViewForm::SetDataGrid(TQorvanStringGrid* grid)
{
    if (grid == FDataGrid)
        return;
    if (FDataGrid)
        FDataGrid->OnEndUpdate.Remove(FUpdateListener);
    FDataGrid = grid;
    if (!grid)
        return;
    FUpdateListener = grid->OnEndUpdate.Add(
        [this] {
            if (isVisible())
                Rebuild();
        },
        this);
    setLayoutDirection(grid->layoutDirection());
    // Kept beside the data grid's own layout, under the same window and number (one screen shows many reports, each
    // under its own), so that each data grid's view has its own.
    if (FResultGrid) {
        TssSaveParameters& parameters = FResultGrid->SaveOptions.SaveParameters;
        parameters = grid->SaveOptions.SaveParameters;
        parameters.WindowName = grid->Layout().WindowName() + "." + grid->objectName();
    }
}
