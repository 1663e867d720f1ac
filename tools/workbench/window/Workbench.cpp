#include "workbench/window/Workbench.h"

#include "Grids/QorvanStringGrid.h"
#include "core/sql/Query.h"
#include "reports/BC_Report.h"
#include "session/BC_Usersession.h"
#include "session/options/Options.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>

namespace {

TColDataType GridTypeOf(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Integer:
        return dtInteger;
    case FieldKind::Float:
        return dtFloat;
    case FieldKind::Date:
        return dtDate;
    case FieldKind::DateTime:
        return dtDatetime;
    case FieldKind::Time:
        return dtTime;
    default:
        return dtString;
    }
}

}  // namespace

Workbench::Workbench(Tu_session& session, QWidget* parent)
    : QWidget(parent), FSession(session), FLayout(new QVBoxLayout(this)), FTables(new QComboBox), FReport(new QSpinBox)
{
    setObjectName("TarvoWorkbench");
    setWindowTitle("Tarvo workbench");
    auto* bar = new QHBoxLayout;
    FTables->setObjectName("cboTables");
    FTables->setEditable(true);
    for (const Row& row : session.Connection->Query(
             "select table_name from information_schema.tables where table_schema = database() order by 1"))
        FTables->addItem(row[0].AsString());
    // Nothing is open yet.
    FTables->setCurrentIndex(-1);
    auto* openTable = new QPushButton("▦");
    openTable->setObjectName("btnOpenTable");
    connect(openTable, &QPushButton::clicked, this, [this] { OpenTable(FTables->currentText()); });
    FReport->setObjectName("edtReport");
    FReport->setRange(0, 9999);
    FReport->setSpecialValueText(" ");
    FReport->setValue(0);
    auto* runReport = new QPushButton("▶");
    runReport->setObjectName("btnRunReport");
    connect(runReport, &QPushButton::clicked, this, [this] {
        if (FReport->value() > 0)
            OpenReport(FReport->value());
    });
    bar->addWidget(FTables, 1);
    bar->addWidget(openTable);
    bar->addSpacing(24);
    bar->addWidget(FReport);
    bar->addWidget(runReport);
    FLayout->addLayout(bar);
}

void Workbench::OpenTable(const QString& name)
{
    TQorvanStringGrid& grid = NewGrid("table_" + name);
    TQuery query(*FSession.Connection, Sql("select * from {} limit 100000", Identifier(name)));
    query.Open();
    grid.AddRowNumCell();
    for (const TField& field : query.Fields)
        grid.AddCol({.Name = field.FieldName, .Title = field.FieldName, .DataType = GridTypeOf(field.Kind)});
    grid.GridTitle = name;
    grid.FillFromDataTable(query);
    for (TQorvanGridCol* col : grid.Cols())
        if (col->DataType() == dtFloat)
            grid.AddAggregate(*col, atSum);
    grid.AutoSizeAllCols(0, 300);
    FTables->setCurrentIndex(FTables->findText(name));
    FTables->setEditText(name);
    FReport->setValue(0);
}

void Workbench::OpenReport(int number)
{
    TBC_Report report(FSession, number);
    report.get_param_search();
    QJsonObject result;
    report.DoSearch(&result);
    TQorvanStringGrid& grid = NewGrid("report_" + QString::number(number));
    grid.GridTitle = result["title"].toString();
    grid.AmountFormat = FSession.Options->Format_price_thousand;
    grid.InitAndFillSuperO(result);
    FReport->setValue(number);
    FTables->setCurrentIndex(-1);
}

TQorvanStringGrid& Workbench::NewGrid(const QString& key)
{
    delete FHolder;
    FHolder = new QWidget;
    FLayout->addWidget(FHolder, 1);
    FGrid = new TQorvanStringGrid(FHolder);
    FGrid->setObjectName("WorkbenchGrid");
    FGrid->SaveOptions.SaveParameters.WindowName = "TarvoWorkbench_" + key;
    (new QVBoxLayout(FHolder))->addWidget(FGrid);
    FGrid->LoadGrid();
    return *FGrid;
}
