#include "Grids/extensions/frame/ViewForm.h"

#include "Grids/QorvanStringGrid.h"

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

TQG_ViewForm::TQG_ViewForm(QWidget* parent) : QWidget(parent), pnlButtons(new QWidget)
{
    pnlButtons->setObjectName("pnlButtons");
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
}
