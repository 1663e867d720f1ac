#include "workbench/window/Workbench.h"

#include "Grids/QorvanStringGrid.h"
#include "core/sql/Query.h"
#include "find/Find.h"
#include "reports/BC_Report.h"
#include "reports/ReportRegistry.h"
#include "reports/ReportUnit.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/options/Options.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QJsonArray>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <functional>

namespace {

// The tables that a user of the company knows by name: its cards and its documents.
constexpr std::pair<const char*, Tag> NamedTables[] = {
    {"acc_account", 3693_tag},
    {"acc_bonds", 142_tag},
    {"acc_costcenter", 3694_tag},
    {"acc_moneymoves", 4910_tag},
    {"banks", 3700_tag},
    {"bill", 41_tag},
    {"bill_detail", 138_tag},
    {"bill_type", 3701_tag},
    {"bond_type", 2582_tag},
    {"client", 1964_tag},
    {"comp_branchs", 9332_tag},
    {"currency", 1668_tag},
    {"currency_bulletin", 1673_tag},
    {"cust_group", 1974_tag},
    {"delegate", 543_tag},
    {"driver", 1950_tag},
    {"material", 3691_tag},
    {"material_class", 9333_tag},
    {"paper_note", 377_tag},
    {"paper_notetype", 3704_tag},
    {"paytype", 1865_tag},
    {"storage", 1837_tag},
    {"tarvo_visits", 9334_tag},
    {"tbl_custom_payments", 1929_tag},
    {"units", 9335_tag},
    {"user_permissions", 442_tag},
};

// Columns that no table shows, whoever opens it: the stored password digests, which the report server's login takes
// as they are, and the backup password, which opens the company's backups. No one needs to read them on a screen.
constexpr std::pair<const char*, const char*> SecretColumns[] = {
    {"user_permissions", "Password"},
    {"user_permissions", "backup_password"},
};

bool IsSecret(const QString& table, const QString& column)
{
    return std::ranges::any_of(SecretColumns, [&](const auto& secret) {
        return table.compare(QLatin1String(secret.first), Qt::CaseInsensitive) == 0 &&
               column.compare(QLatin1String(secret.second), Qt::CaseInsensitive) == 0;
    });
}

bool IsAscii(const QString& text)
{
    return std::ranges::all_of(text, [](QChar letter) { return letter.unicode() < 0x80; });
}

// The name under which the database keeps the company's table that `name` means, or an empty text when it means none.
// The database folds the case of a name by rules of its own, which reach past ASCII (it opens user_permissions for
// "USER_PERMİSSİONS", with a dotted capital I), so a name is taken only when it is a table's exactly, or differs from
// it in the case of ASCII letters alone; what is then opened, and hidden, is the table by its kept name.
QString KeptTableName(Tconnection& connection, const QString& name)
{
    const TQuery tables = connection.Query(
        Sql("select table_name from information_schema.tables where table_schema = database() order by table_name"));
    for (int at = 0; at < tables.RecordCount(); ++at)
        if (const QString kept = tables.RowAt(at)[0].AsString();
            kept == name || (IsAscii(name) && IsAscii(kept) && kept.toLower() == name.toLower()))
            return kept;
    return {};
}

// The columns of a table that may be shown, in their order.
Sql ShownColumns(Tconnection& connection, const QString& table)
{
    const TQuery columns = connection.Query(Sql(R"(select column_name from information_schema.columns
                                                   where table_schema = database() and table_name = {}
                                                   order by ordinal_position)",
                                                table));
    QList<Sql> shown;
    for (int at = 0; at < columns.RecordCount(); ++at)
        if (const QString column = columns.RowAt(at)[0].AsString(); !IsSecret(table, column))
            shown.append(Sql("{}", Identifier(column)));
    return Sql::Join(shown);
}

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

// The items of a box by their texts in the user's language.
void AddSorted(QComboBox& box, QList<std::pair<QString, QVariant>> items)
{
    std::ranges::sort(items, [](const auto& left, const auto& right) {
        return QString::localeAwareCompare(left.first, right.first) < 0;
    });
    for (const auto& [text, value] : items)
        box.addItem(text, value);
}

}  // namespace

Workbench::Workbench(Tu_session& session, QWidget* parent)
    : QWidget(parent), FSession(session), FLayout(new QVBoxLayout(this)), FTables(new QComboBox),
      FReports(new QComboBox)
{
    setObjectName("TarvoWorkbench");
    setWindowTitle("Tarvo workbench");
    auto* bar = new QHBoxLayout;
    FTables->setObjectName("cboTables");
    QList<std::pair<QString, QVariant>> tables;
    // A table read raw passes by every rights condition that the reports and the lookups apply, so only the
    // administrator, who passes every check, is offered them.
    for (const auto& [table, name] : NamedTables)
        if (session.user->IsAdmin &&
            session.Connection->CheckIfQueryHaveResult(
                Sql("select 1 from information_schema.tables where table_schema = database() and table_name = {}",
                    QString::fromLatin1(table))))
            tables.append({session.Text(name), QString::fromLatin1(table)});
    AddSorted(*FTables, tables);
    // What the boxes cannot open, such as a report that refuses its form as it stands or a table gone since the box
    // was filled, says why; what is open stays.
    const auto warnedOf = [this](const std::function<void()>& open) {
        try {
            open();
        } catch (const std::exception& error) {
            Warn(QString::fromUtf8(error.what()));
        }
    };
    // With nothing open yet, each box says what it holds, and each button what it does.
    FTables->setPlaceholderText(session.Text(7274_tag));
    auto* openTable = new QPushButton(session.Text(7276_tag));
    openTable->setObjectName("btnOpenTable");
    connect(openTable, &QPushButton::clicked, this, [this, warnedOf] {
        if (FTables->currentIndex() >= 0)
            warnedOf([this] { OpenTable(FTables->currentData().toString()); });
    });

    FReports->setObjectName("cboReports");
    QList<std::pair<QString, QVariant>> reports;
    for (const ReportUnit& unit : AllReports()) {
        const TBC_Report report(session, unit.Id);
        if (session.user->Check_privileges(unit.Id) && !report.ReportName().isEmpty())
            reports.append({report.ReportName(), unit.Id});
    }
    // Two reports of one name are told apart by their numbers.
    QHash<QString, int> named;
    for (const auto& [name, number] : reports)
        ++named[name];
    for (auto& [name, number] : reports)
        if (named[name] > 1)
            name += QString(" (%1)").arg(number.toInt());
    AddSorted(*FReports, reports);
    FReports->setPlaceholderText(session.Text(7275_tag));
    auto* runReport = new QPushButton(session.Text(2028_tag));
    runReport->setObjectName("btnRunReport");
    connect(runReport, &QPushButton::clicked, this, [this, warnedOf] {
        if (FReports->currentIndex() >= 0)
            warnedOf([this] { OpenReport(FReports->currentData().toInt()); });
    });
    // Nothing is open yet.
    FTables->setCurrentIndex(-1);
    FReports->setCurrentIndex(-1);
    bar->addWidget(FTables, 1);
    bar->addWidget(openTable);
    bar->addSpacing(24);
    FTables->setVisible(session.user->IsAdmin);
    openTable->setVisible(session.user->IsAdmin);
    bar->addWidget(FReports, 1);
    bar->addWidget(runReport);
    FLayout->addLayout(bar);
    // Where the grid will stand, what to do first; the first table or report opened takes its place.
    auto* hint = new QLabel(session.Text(session.user->IsAdmin ? 7277_tag : 7278_tag));
    hint->setObjectName("lblWorkbenchHint");
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    FHolder = hint;
    FLayout->addWidget(hint, 1);
}

void Workbench::Warn(const QString& text)
{
    auto* message = new QMessageBox(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
    message->setAttribute(Qt::WA_DeleteOnClose);
    message->open();
}

void Workbench::OpenTable(const QString& asked)
{
    if (!FSession.user->IsAdmin)
        FSession.Refuse(TablesRefused, 9336_tag);
    const QString name = KeptTableName(*FSession.Connection, asked);
    if (name.isEmpty())
        FSession.Refuse(NoSuchTable, FSession.Text(9960_tag) + ": " + asked);
    TQuery query(*FSession.Connection,
                 Sql("select {} from {} limit 100000", ShownColumns(*FSession.Connection, name), Identifier(name)));
    query.Open();
    TQorvanStringGrid& grid = NewGrid("table_" + name);
    grid.AddRowNumCell();
    for (const TField& field : query.Fields)
        grid.AddCol({.Name = field.FieldName, .Title = field.FieldName, .DataType = GridTypeOf(field.Kind)});
    FTables->setCurrentIndex(FTables->findData(name, Qt::UserRole, Qt::MatchFixedString));
    grid.GridTitle = FTables->currentIndex() >= 0 ? FTables->currentText() : name;
    grid.FillFromDataTable(query);
    for (TQorvanGridCol* col : grid.Cols())
        if (col->DataType() == dtFloat)
            grid.AddAggregate(*col, atSum);
    grid.AutoSizeAllCols(0, 300);
    FReports->setCurrentIndex(-1);
}

// A report that finds nothing on its form as it stands mostly waits for a card: each empty lookup in turn takes the
// first card that it offers, alone, until the report finds something. Answers the name of that card.
QString Workbench::RunOnFirstCard(TBC_Report& report, QJsonObject& result)
{
    for (TJsonControl* control : report.json.Leaves()) {
        if (control->ControlType != ControlKind::Frame || !control->visible() || control->ControlTag <= 0 ||
            control->value().toInt() != 0)
            continue;
        TBC_Find lookup(FSession, control->ControlTag);
        lookup.LimitVal = 1;
        lookup.find({});
        if (!lookup.QFind.Active() || lookup.QFind.RecordCount() == 0 || lookup.IDFieldname.isEmpty())
            continue;
        const Row first = lookup.QFind.RowAt(0);
        const QString before = control->GetStrVal();
        const QString name = lookup.Valuefieldname.isEmpty() ? QString() : first[lookup.Valuefieldname].AsString();
        control->SetValue(first[lookup.IDFieldname].AsInteger());
        control->SetStrVal(name);
        QJsonObject found;
        report.DoSearch(&found);
        if (!found["DATA"].toArray().isEmpty()) {
            result = found;
            return name;
        }
        control->SetValue(0);
        control->SetStrVal(before);
    }
    return {};
}

void Workbench::OpenReport(int number)
{
    if (!FindReport(number))
        FSession.Refuse(NoSuchReport, FSession.Text(9961_tag) + ": " + QString::number(number));
    TBC_Report report(FSession, number);
    if (!FSession.user->Check_privileges(number))
        FSession.Refuse(ReportRefused, 9962_tag);
    report.get_param_search();
    QJsonObject result;
    report.DoSearch(&result);
    const QString card = result["DATA"].toArray().isEmpty() ? RunOnFirstCard(report, result) : QString();
    TQorvanStringGrid& grid = NewGrid("report_" + QString::number(number));
    const QString title = result["title"].toString().isEmpty() ? report.ReportName() : result["title"].toString();
    grid.GridTitle = card.isEmpty() ? title : title + " - " + card;
    grid.AmountFormat = FSession.Options->Format_price_thousand;
    grid.InitAndFillSuperO(result);
    FReports->setCurrentIndex(FReports->findData(number));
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
