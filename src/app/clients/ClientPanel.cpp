#include "app/clients/ClientPanel.h"

#include "app/documents/bills/BillEditor.h"
#include "app/reports/ReportScreen.h"
#include "app/reports/VisitsSearch.h"
#include "app/shared/Distances.h"
#include "app/shared/Figures.h"
#include "app/shared/Rights.h"
#include "app/visits/DelegateVisit.h"
#include "platform/Desktop.h"
#include "platform/Pictures.h"
#include "touch/Touch.h"

#include <QProgressBar>

namespace {

constexpr int StatementReport = 63;

const QString DayPicture = QStringLiteral("dddd dd-MM-yyyy");

QString MomentText(DateTime moment)
{
    return moment.IsZero() ? QString() : FormatDateTime(DayPicture + " t", moment);
}

}  // namespace

ClientPanel::ClientPanel(TDataModule1& app) : FApp(app)
{
    setObjectName("pnlClient");
    SetColor(PrimaryShade(8));
    SetRound(16);

    BtnStartVisit =
        Named("BtnStartVisit", new TQVButton(app.TranslateTag(9953_tag), "play_arrow", Styles::PrimaryButton()));
    BtnStartVisit->SetColor(AccentShade(5));
    BtnStartVisit->SetFont(FontLook(2, Look::DarkText, true));
    BtnStartVisit->SetIconSize(36);
    BtnStartVisit->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    connect(BtnStartVisit, &TQVButton::OnClick, this, &ClientPanel::StartTapped);

    FLayout = Padded(Column({Grow(Column({NameCard(), Grow(Facts())})), BtnStartVisit}), Look::Gap);
    setLayout(FLayout);
}

QWidget* ClientPanel::NameCard()
{
    pnlClientName = Named("pnlClientName", new TQVPanel);
    pnlClientName->SetFont(FontLook(3, AccentShade(4), true));
    pnlClientName->SetWordWrap(true);
    lblDistanceOrTime = Named("lblDistanceOrTime", new TQVPanel);
    lblDistanceOrTime->SetWordWrap(true);
    btnEditClient = Named("btnEditClient", IconButton("edit"));
    connect(btnEditClient, &TQVButton::OnClick, this, &ClientPanel::EditTapped);

    auto* card =
        new TQVPanel(Padded(Row({Grow(Column({pnlClientName, lblDistanceOrTime}, 0)), btnEditClient}), Look::Gap));
    card->setMinimumHeight(76);
    return card;
}

QWidget* ClientPanel::Facts()
{
    auto* box = Named("pnlClientInfo", new TQVScrollBox(nullptr, 4));
    BtnAddress = box->Add(AddFact("BtnAddress", "place"));
    BtnPhone = box->Add(AddFact("BtnPhone", "call"));
    pnlLastVisit = box->Add(AddFact("pnlLastVisit", "history"));
    btnLastBill = box->Add(AddFact("btnLastBill", "receipt"));
    btnClientAcc = box->Add(AddFact("btnClientAcc", "account_balance_wallet"));
    btnVisitCount = box->Add(AddFact("btnVisitCount", "repeat"));
    btnClientGoals = box->Add(AddFact("btnClientGoals", "flag"));
    for (TQVButton* plain : {BtnAddress, pnlLastVisit})
        plain->setAttribute(Qt::WA_TransparentForMouseEvents);

    pbClientGoals = Named("pbClientGoals", new QProgressBar);
    pbClientGoals->setTextVisible(false);
    pbClientGoals->setFixedHeight(8);
    pbClientGoals->setStyleSheet(QString("QProgressBar { background: %1; border: none; border-radius: 4px; } "
                                         "QProgressBar::chunk { background: %2; border-radius: 4px; }")
                                     .arg(PrimaryShade(5).name(), AccentShade(5).name()));
    btnClientGoals->setLayout(Padded(Row({Spacer(), Grow(pbClientGoals)})));

    connect(BtnPhone, &TQVButton::OnClick, this, &ClientPanel::DialClient);
    connect(btnLastBill, &TQVButton::OnClick, this, &ClientPanel::OpenLastBill);
    connect(btnVisitCount, &TQVButton::OnClick, this, &ClientPanel::OpenVisits);
    connect(btnClientAcc, &TQVButton::OnClick, this, [this] { OpenReport(StatementReport); });
    connect(btnClientGoals, &TQVButton::OnClick, this, [this] { OpenReport(ClientTargetsReport); });
    return box;
}

TQVButton* ClientPanel::AddFact(const QString& name, const QString& icon)
{
    auto* fact = Named(name, new TQVButton({}, icon, FApp.StyleActionBtns));
    fact->SetColor(PrimaryShade(7));
    fact->SetFont(FontLook(0));
    fact->SetWordWrap(true);
    QSizePolicy policy = fact->sizePolicy();
    policy.setVerticalPolicy(QSizePolicy::Preferred);
    fact->setSizePolicy(policy);
    return fact;
}

void ClientPanel::SetLandscape(bool landscape)
{
    FLayout->setDirection(landscape ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    setMinimumSize(landscape ? QSize(350, 0) : QSize(0, 420));
    setMaximumSize(landscape ? QSize(350, QWIDGETSIZE_MAX) : QSize(QWIDGETSIZE_MAX, 420));
    BtnStartVisit->setMinimumSize(landscape ? QSize(0, 80) : QSize(140, 0));
    BtnStartVisit->SetViewType(landscape ? VT_ImageSideText : VT_ImageAboveText);
}

void ClientPanel::ShowClient(const TClient& client, const ClientHistory& history)
{
    FClient = client;
    FHistory = history;
    pnlClientName->SetCaption(client.Name);
    BtnStartVisit->setEnabled(client.isNext || !FApp.Pocket.ForeDelway);
    ShowFacts();
}

void ClientPanel::Start()
{
    BtnStartVisit->Click();
}

void ClientPanel::ShowNobody(const QString& hint)
{
    FClient = {};
    FHistory = {};
    pnlClientName->SetCaption(hint);
    ShowFacts();
}

void ClientPanel::ShowFacts()
{
    const bool chosen = FClient.ID != 0;
    const auto fact = [&](::Tag label, const QString& value) {
        return FApp.Session.Labelled(label, chosen ? value : QString());
    };
    btnEditClient->setVisible(chosen);
    BtnAddress->SetCaption(FClient.FullAddress());
    BtnPhone->SetCaption(FClient.Phones().join("  /  "));
    pnlLastVisit->SetCaption(fact(7957_tag, MomentText(FHistory.LastVisit)));
    btnLastBill->SetCaption(fact(2335_tag, MomentText(FHistory.LastBillWritten)));
    btnClientAcc->SetCaption(fact(82_tag, AmountText(FApp.Session, FClient.Balance)));
    btnVisitCount->SetCaption(fact(6422_tag, QString::number(FHistory.VisitCount)));
    ShowDistanceOrTime();

    const std::optional<int> progress =
        chosen ? TargetProgress(FApp.Session, ClientTargetsReport, FClient.ID) : std::nullopt;
    btnClientGoals->setVisible(progress.has_value());
    btnClientGoals->SetCaption(fact(9954_tag, QString("%1%").arg(progress.value_or(0))));
    pbClientGoals->setValue(progress.value_or(0));
}

void ClientPanel::ShowDistanceOrTime()
{
    const TBC_DelegateVisit& visit = *FApp.Visit;
    QString text = visit.FOpened ? ElapsedText(FApp.Session, visit.Minutes()) : QString();
    if (text.isEmpty())
        text = FApp.Position().IsKnown()
                   ? DistanceText(FApp.Session, GetDistanceKm(FApp, FClient.Latitude, FClient.Longitude))
                   : FApp.TranslateTag(9952_tag);
    lblDistanceOrTime->SetCaption(text);
}

void ClientPanel::DialClient()
{
    const QStringList phones = FClient.Phones();
    const std::optional<int> chosen = phones.size() == 1 ? 0 : PickFromList(FApp.TranslateTag(8638_tag), phones);
    if (chosen && !DialPhoneNumber(phones[*chosen]))
        ShowInfoDialog(FApp.TranslateTag(9955_tag) + u'\n' + phones[*chosen]);
}

void ClientPanel::OpenReport(int reportId)
{
    if (FClient.ID == 0 || !CheckPrivilege(FApp.Session, reportId))
        return;
    ShowServerReport(FApp, reportId, FClient.ID);
}

void ClientPanel::OpenLastBill()
{
    if (FHistory.LastBillId == 0)
        return;
    ShowBillEditor(FApp, {.BillId = FHistory.LastBillId, .TypeId = 1, .ViewOnly = true});
}

void ClientPanel::OpenVisits()
{
    if (FHistory.VisitCount == 0)
        return;
    ShowVisitsSearch(FApp, FClient.ID);
}
