#include "app/settings/SettingsForm.h"

#include "app/DataModule.h"
#include "app/home/HomeReports.h"
#include "app/shared/Keyboard.h"
#include "app/shared/Rights.h"
#include "touch/Touch.h"

#include <QStackedWidget>

namespace {

constexpr int PermissionsTab = 2;
constexpr int PageWidth = 900;

}  // namespace

TfrmSettings::TfrmSettings(TDataModule1& app) : FApp(app), FDraft(app.Settings), pcSettings(new QStackedWidget)
{
    auto* bar = new TQVToolBar(app.TranslateTag(630_tag), app.StyleToolBar);
    connect(bar->AddLeadingButton("BtnCancel", "close"), &TQVButton::OnClick, this, &QDialog::reject);
    btnKeyboard = AddKeyboardButton(app, *bar);
    auto* ok = Named("BtnOk", new TQVButton(app.TranslateTag(117_tag), "check"));
    connect(ok, &TQVButton::OnClick, this, &TfrmSettings::Save);
    bar->Add(ok);

    for (QLayout* page : {PublicPage(), BillsPage(), PermissionsPage(), ReportsPage()})
        pcSettings->addWidget(new TQVScrollBox(page));
    auto* body = new TQVPanel(Padded(Column({MakeTabs(), Grow(pcSettings)}, Look::Margin)));
    body->setMaximumWidth(PageWidth);
    setLayout(Column({bar, Grow(Row({Spacer(), Grow(body, 1000), Spacer()}, 0))}, 0));
    OpenTab(0);
}

QLayout* TfrmSettings::MakeTabs()
{
    QBoxLayout* row = Row({});
    for (const auto& [name, caption] : {std::pair<QString, Tag>("btnPublicSets", 631_tag),
                                        {"btnBillsSetts", 1826_tag},
                                        {"btnPermissions", 1263_tag},
                                        {"btnReports", 1423_tag}}) {
        const int index = int(FTabs.size());
        auto* tab = Named(
            name, new TQVButton(FApp.TranslateTag(caption), index == PermissionsTab ? "lock" : "", Styles::Segment()));
        connect(tab, &TQVButton::OnClick, this, [this, index] { OpenTab(index); });
        row->addWidget(FTabs.emplace_back(tab), 1);
    }
    return row;
}

void TfrmSettings::OpenTab(int index)
{
    if (index != PermissionsTab || index == pcSettings->currentIndex() || AskAdminPassword(FApp.Session))
        pcSettings->setCurrentIndex(index);
    FTabs[pcSettings->currentIndex()]->SetChecked(true);
}

QLayout* TfrmSettings::PublicPage()
{
    auto* duration =
        Named("edtVisitDuration",
              new TQVEdit(FApp.TranslateTag(9925_tag) + " (" + FApp.TranslateTag(759_tag) + u')', IT_Integer));
    duration->SetIntValue(FDraft.VisitDuration);
    connect(duration, &TQVEdit::OnEditChange, this, [this, duration] { FDraft.VisitDuration = duration->IntValue(); });

    QWidget* font = Spin("SpinFont", 1152_tag, {SmallestFontSize, LargestFontSize}, FDraft.FontSize);
    return Column(
        {Section(631_tag,
                 Column({EvenColumns(2, {font, duration}), Switch("BtnAsk4Language", 8724_tag, FDraft.Ask4Language)})),
         Section(9926_tag, KeyboardChoice()),
         Section(8729_tag,
                 EvenColumns(2, {Spin("SpinClientCellWidth", 508_tag, {50, 500}, FDraft.ClientCellWidth),
                                 Spin("SpinClientCellHeight", 3011_tag, {50, 500}, FDraft.ClientCellHieght)}))},
        12);
}

QLayout* TfrmSettings::KeyboardChoice()
{
    QBoxLayout* row = Row({});
    const auto offer = [&](const QString& name, Tag caption, KeyboardMode mode) {
        auto* choice = Named(name, new TQVButton(FApp.TranslateTag(caption), FApp.StyleRadioBtns));
        row->addWidget(choice, 1);
        choice->SetChecked(FDraft.UseKeyBoard == mode);
        connect(choice, &TQVButton::OnClick, this, [this, mode] {
            FDraft.UseKeyBoard = mode;
            btnKeyboard->setVisible(mode == ExternalKeyboard);
        });
    };
    offer("btnKeyboardNone", 9927_tag, NoKeyboard);
    offer("btnKeyboardWindows", 9928_tag, SystemKeyboard);
    if (FreeVKExists(FApp))
        offer("btnKeyboardAdditional", 9929_tag, ExternalKeyboard);
    return row;
}

QLayout* TfrmSettings::BillsPage()
{
    QList<std::pair<Tag, bool*>> columns;
    for (const BillColumnSetting& column : BillColumnSettings())
        columns.emplace_back(column.Title, &(FDraft.*column.Visible));

    QWidget* materials =
        Section(997_tag, EvenColumns(2, {Spin("SpinMatCellWidth", 508_tag, {100, 500}, FDraft.MatCellWidth),
                                         Spin("SpinMatCellHeight", 3011_tag, {80, 500}, FDraft.MatCellHieght)}));
    QWidget* classes =
        Section(998_tag, Row({Spin("SpinClassCellHeight", 3011_tag, {30, 500}, FDraft.ClassCellHieght)}));
    return Column({Section(2519_tag, EvenColumns(2, {Switch("btnShowMatPicts", 1016_tag, FDraft.ShowMatPicts),
                                                     Switch("btnClassesTree", 1015_tag, FDraft.ClassesTreeMode)})),
                   Row({Grow(materials, 2), Grow(classes)}, 12),
                   Section(1556_tag, Row({SwitchGrid("pnlBillCols", columns)}))},
                  12);
}

QLayout* TfrmSettings::PermissionsPage()
{
    return Column(
        {Section(1263_tag, Column({Switch("btnViewDelgatesReports", 9930_tag, FDraft.usr_view_delgates_reports),
                                   Switch("btnCheckLocatinForVisit", 9931_tag, FDraft.CheckLocatinForVisit),
                                   Switch("btnForceSelectActivities", 9932_tag, FDraft.ForceSelectActivities),
                                   Switch("btnOpenVisitByBarcode", 9933_tag, FDraft.OpenVisitByBarcode)}))});
}

QLayout* TfrmSettings::ReportsPage()
{
    auto* server = Named("edtServer", new TQVEdit(FApp.TranslateTag(2265_tag)));
    server->SetText(FDraft.RepServer);
    connect(server, &TQVEdit::OnEditChange, this, [this, server] { FDraft.RepServer = server->Text().trimmed(); });

    QList<std::pair<Tag, bool*>> reports;
    for (const HomeReportEntry& report : HomeReports)
        reports.emplace_back(report.Title, &(FOnline[report.Id] = FDraft.IsReportOnline(report.Id)));
    return Column({Section(9934_tag, Column({server, SwitchGrid("pnlReportsGrid", reports)}))});
}

QWidget* TfrmSettings::Section(Tag title, QLayout* content) const
{
    auto* heading = new TQVPanel(FApp.TranslateTag(title));
    heading->SetFont(FontLook(0, PrimaryShade(3), true));
    return new TQVPanel(Padded(Column({heading, content})), Styles::Card());
}

QWidget* TfrmSettings::Switch(const QString& name, Tag caption, bool& value)
{
    auto* button = Named(name, new TQVButton(FApp.TranslateTag(caption), FApp.StyleCheckBtns));
    button->SetChecked(value);
    connect(button, &TQVButton::OnCheckChange, this, [&value](bool checked) { value = checked; });
    return button;
}

QWidget* TfrmSettings::Spin(const QString& name, Tag caption, TfaSpin::Range range, int& value)
{
    auto* spin = Named(name, new TfaSpin(FApp.TranslateTag(caption)));
    spin->Init(range, value);
    value = spin->Value();
    connect(spin, &TfaSpin::OnChange, this, [spin, &value] { value = spin->Value(); });
    return spin;
}

QWidget* TfrmSettings::SwitchGrid(const QString& name, const QList<std::pair<Tag, bool*>>& switches)
{
    auto* cell = new TQVButton({}, FApp.StyleCheckBtns);
    auto* grid = Named(name, new TTochStringGrid);
    grid->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    grid->Init(cell, {.CellWidth = 200, .CellHeight = Look::TouchTarget, .LineWidth = 4, .BorderColor = {}});
    connect(grid, &TTochStringGrid::InitCellPanel, this, [this, cell, switches](int index) {
        cell->SetCaption(FApp.TranslateTag(switches[index].first));
        cell->SetChecked(*switches[index].second);
    });
    connect(grid, &TTochStringGrid::CellClick, this, [grid, switches](int index) {
        *switches[index].second = !*switches[index].second;
        grid->select(-1);
        grid->ReDraw();
    });
    grid->InitGrid(int(switches.size()));
    return grid;
}

void TfrmSettings::Save()
{
    // The alarm rings that many minutes into a visit; 0 is none, and fewer cannot be meant.
    if (FDraft.VisitDuration < 0) {
        OpenTab(0);
        ShowErrorDialog(FApp.TranslateTag(9546_tag));
        findChild<QWidget*>("edtVisitDuration")->setFocus();
        return;
    }
    QStringList online;
    for (const HomeReportEntry& report : HomeReports)
        if (FOnline[report.Id])
            online << QString::number(report.Id);
    FDraft.ReportsOnline = online.join(u',');

    FApp.Settings = FDraft;
    FApp.ApplyLook();
    if (!FApp.SaveSettings())
        ShowErrorDialog(FApp.TranslateTag(9935_tag));
    accept();
}

void ShowSettings(TDataModule1& app)
{
    TfrmSettings(app).ShowModal();
}
