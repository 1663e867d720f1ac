#include "app/home/VisitPage.h"

#include "app/DataModule.h"
#include "app/home/DocumentButtons.h"
#include "app/home/Today.h"
#include "app/visits/VisitDialogs.h"
#include "catalogue/Client.h"
#include "touch/Touch.h"

VisitPage::VisitPage(TDataModule1& app)
    : FApp(app), btnClientName(Named("btnClientName", new TQVPanel)), lblTime(Named("lblTime", new TQVPanel)),
      btnActivities(Named("btnActivities", new TQVButton(app.TranslateTag(9077_tag), "checklist"))),
      FBills(new DocumentButtons(app, VisitEvent::Bill, app.TranslateTag(41_tag))),
      FBonds(new DocumentButtons(app, VisitEvent::Bond, app.TranslateTag(142_tag))),
      FPaperNotes(Named("pnlPaperNotes", new DocumentButtons(app, VisitEvent::PaperNote, app.TranslateTag(377_tag)))),
      FDocuments(Row({Grow(FBills), Grow(FBonds), Grow(FPaperNotes)}, 12))
{
    setLayout(Column({MakeHeading(), Grow(FDocuments), MakeActions()}, 12));
    TimerVisit.setObjectName("TimerVisit");
    TimerVisit.setInterval(2000);
    connect(&TimerVisit, &QTimer::timeout, this, &VisitPage::ShowTime);
}

QWidget* VisitPage::MakeHeading()
{
    btnClientName->SetICon("storefront");
    btnClientName->SetIconSize(32);
    btnClientName->SetFont(FontLook(5, Look::Text, true));
    lblTime->SetICon("timer");
    return new TQVPanel(Padded(Row({Grow(btnClientName), lblTime})), Styles::Card());
}

QLayout* VisitPage::MakeActions()
{
    auto* remove = Named("BtnDelVisit", new TQVButton(FApp.TranslateTag(8639_tag), "delete", Styles::DangerButton()));
    auto* close = Named("BtnCloseVisit", new TQVButton(FApp.TranslateTag(6620_tag), "check", Styles::PrimaryButton()));
    for (TQVButton* button : {remove, btnActivities, close})
        button->setMinimumHeight(60);
    connect(remove, &TQVButton::OnClick, this, &VisitPage::DeleteVisit);
    connect(btnActivities, &TQVButton::OnClick, this, [this] { ShowActivities(FApp); });
    connect(close, &TQVButton::OnClick, this, &VisitPage::CloseVisit);
    return Row({Grow(remove), Grow(btnActivities), Grow(close)}, 12);
}

void VisitPage::SetLandscape(bool landscape)
{
    FDocuments->setDirection(landscape ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

bool VisitPage::HasActivitiesList() const
{
    return !FApp.Activities.trimmed().isEmpty();
}

void VisitPage::LoadDevice()
{
    FBills->SetTypes(FApp.Pocket.bill_types);
    FBonds->SetTypes(FApp.Pocket.bond_types);
    FPaperNotes->setVisible(FPaperNotes->SetTypes(FApp.Pocket.papernote_types));
    btnActivities->setVisible(HasActivitiesList());
}

void VisitPage::ShowVisit()
{
    const TBC_DelegateVisit& visit = *FApp.Visit;
    if (!visit.FOpened)
        return TimerVisit.stop();

    btnClientName->SetCaption(visit.FClient->ShownName());
    lblTime->SetFont(FontLook(5, AccentShade(5), true));
    lblTime->SetCaption(ElapsedText(visit.FStartTime, Now()));
    for (DocumentButtons* group : {FBills, FBonds, FPaperNotes})
        group->ShowVisitDocuments();
    visitTimeAlerted = false;
    TimerVisit.start();
}

void VisitPage::ShowTime()
{
    const TBC_DelegateVisit& visit = *FApp.Visit;
    if (!visit.FOpened)
        return;
    lblTime->SetCaption(ElapsedText(visit.FStartTime, Now()));

    const int limit = FApp.Settings.VisitDuration;
    if (limit <= 0 || visitTimeAlerted || visit.Minutes() < limit)
        return;
    // A save that is under way holds its locks, and must not wait for the user.
    if (FApp.Session.Connection->InTransaction())
        return;
    visitTimeAlerted = true;
    lblTime->SetFont(FontLook(5, Look::Danger, true));
    QApplication::beep();
    ShowErrorDialog(FApp.TranslateTag(9912_tag) + u'\r' + FApp.TranslateTag(9913_tag));
}

void VisitPage::CloseVisit()
{
    const bool owesActivities =
        FApp.Settings.ForceSelectActivities && HasActivitiesList() && !FApp.Visit->HasActivities();
    if (owesActivities && !ShowActivities(FApp))
        return;
    if (ShowCloseVisit(FApp))
        emit VisitEnded();
}

void VisitPage::DeleteVisit()
{
    if (!FApp.Visit->Events.isEmpty())
        ShowErrorDialog(FApp.TranslateTag(8637_tag));
    else if (ShowDialogMsg(DialogKind::Warning, FApp.TranslateTag(4196_tag) + "\r" +
                                                    FApp.Session.Labelled(134_tag, FApp.Visit->FClient->ShownName())) &&
             FApp.Visit->Delete())
        emit VisitEnded();
}
