// tarvo-workbench: opens a report's result or a table of a company in a grid inside its host frame, with the search,
// the status bar, the aggregates and the pivot and grouping views.
//
//   tarvo-workbench [--company ID] [--user NAME --password PASSWORD] [--lang ar|en] [--table NAME | --report N]
//                   [--view data|pivot|grouping|charts] [--screenshot FILE]
//
// Without a login it logs in to the demo company as its administrator. With --screenshot it writes a picture of the
// window and ends.
#include "Grids/QorvanStringGrid.h"
#include "Grids/extensions/frame/ParentFrame.h"
#include "core/QorvanApp.h"
#include "core/sql/Query.h"
#include "demo/DemoCompany.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Secrets.h"
#include "reports/BC_Report.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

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

class Workbench : public QWidget
{
public:
    explicit Workbench(Tu_session& session) : FSession(session)
    {
        setObjectName("TarvoWorkbench");
        setWindowTitle("Tarvo workbench");
        auto* bar = new QHBoxLayout;
        FTables->setObjectName("cboTables");
        FTables->setEditable(true);
        for (const Row& row : session.Connection->Query(
                 "select table_name from information_schema.tables where table_schema = database() order by 1"))
            FTables->addItem(row[0].AsString());
        auto* openTable = new QPushButton("▦");
        openTable->setObjectName("btnOpenTable");
        connect(openTable, &QPushButton::clicked, this, [this] { OpenTable(FTables->currentText()); });
        FReport->setObjectName("edtReport");
        FReport->setRange(1, 9999);
        auto* runReport = new QPushButton("▶");
        runReport->setObjectName("btnRunReport");
        connect(runReport, &QPushButton::clicked, this, [this] { OpenReport(FReport->value()); });
        bar->addWidget(FTables, 1);
        bar->addWidget(openTable);
        bar->addSpacing(24);
        bar->addWidget(FReport);
        bar->addWidget(runReport);
        FLayout->addLayout(bar);
        resize(1280, 800);
    }

    void OpenTable(const QString& name)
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
    }

    void OpenReport(int number)
    {
        TBC_Report report(FSession, number);
        report.get_param_search();
        QJsonObject result;
        report.DoSearch(&result);
        TQorvanStringGrid& grid = NewGrid("report_" + QString::number(number));
        grid.GridTitle = result["title"].toString();
        grid.InitAndFillSuperO(result);
    }

    TQorvanStringGrid* Grid() const { return FGrid; }

private:
    TQorvanStringGrid& NewGrid(const QString& key)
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

    Tu_session& FSession;
    QVBoxLayout* FLayout = new QVBoxLayout(this);
    QComboBox* FTables = new QComboBox;
    QSpinBox* FReport = new QSpinBox;
    QPointer<QWidget> FHolder;
    QPointer<TQorvanStringGrid> FGrid;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QCommandLineParser options;
    options.addHelpOption();
    options.addOptions({{"company", "The company's number.", "id"},
                        {"user", "The login.", "name"},
                        {"password", "The password.", "text"},
                        {"lang", "ar or en.", "code", "ar"},
                        {"table", "A table to open.", "name"},
                        {"report", "A report to run.", "number"},
                        {"view", "data, pivot, grouping or charts.", "view", "data"},
                        {"screenshot", "Writes a picture of the window and ends.", "file"}});
    options.process(application);
    try {
        Tu_session session(SessionSetup{.LoadDlls = false});
        AccApplication = session.AccApp.get();
        Demo::LogIn(session, options.value("company").toInt(), options.value("user"), options.value("password"),
                    options.value("lang"));
        QApplication::setLayoutDirection(AccApplication->RTL_Layout ? Qt::RightToLeft : Qt::LeftToRight);

        GridClassDefaults& grids = TQorvanStringGrid::Defaults();
        grids.ParentFrameClass = &TQGParentFrame::CreateFrameClass;
        grids.ClassSaveOptions = {
            .DBConnection = session.Connection.get(), .AppID = 41, .UserID = session.user->UserID};

        Workbench window(session);
        if (options.isSet("table"))
            window.OpenTable(options.value("table"));
        else if (options.isSet("report"))
            window.OpenReport(options.value("report").toInt());
        window.show();
        const QString view = options.value("view");
        QTimer::singleShot(300, &window, [&] {
            if (TQGParentFrame* frame = window.Grid() ? TQGParentFrame::FrameOf(*window.Grid()) : nullptr) {
                if (view == "pivot")
                    frame->ShowPivotView();
                else if (view == "grouping")
                    frame->ShowGroupingView();
                else if (view == "charts")
                    frame->ShowChartView();
            }
        });
        if (options.isSet("screenshot"))
            QTimer::singleShot(900, &window, [&] {
                window.grab().save(options.value("screenshot"));
                window.close();
            });
        return application.exec();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "The workbench could not start: %s\n", error.what());
        return 1;
    }
}
