#include "app/visits/VisitDialogs.h"

#include "app/DataModule.h"
#include "app/shared/Distances.h"
#include "app/shared/Keyboard.h"
#include "app/visits/Activities.h"
#include "app/visits/DelegateVisit.h"
#include "app/visits/Tracking.h"
#include "catalogue/Client.h"
#include "touch/Touch.h"

namespace {

// A list of things to tick above a memo.
class ChoicesDialog : public TQVForm
{
protected:
    ChoicesDialog(TDataModule1& app, Tag title, const QString& listTitle, const QString& commaList);

    QStringList CheckedCaptions() const;

    TDataModule1& FApp;
    TBC_DelegateVisit& Visit;
    TQVMemo* mem_Notes;
    QList<TQVButton*> FChoices;
    QBoxLayout* FActions;

private:
    QWidget* ChoiceList(const QString& title, const QString& commaList);
};

ChoicesDialog::ChoicesDialog(TDataModule1& app, Tag title, const QString& listTitle, const QString& commaList)
    : FApp(app), Visit(*app.Visit),
      mem_Notes(Named("mem_Notes", new TQVMemo(app.TranslateTag(494_tag), app.StyleEdits)))
{
    auto* bar = new TQVToolBar(app.TranslateTag(title), app.StyleToolBar);
    AddKeyboardButton(app, *bar);
    auto* cancel = Named("BtnCancel", new TQVButton(app.TranslateTag(1799_tag)));
    auto* ok = Named("BtnOk", new TQVButton(app.TranslateTag(117_tag), "check", Styles::PrimaryButton()));
    connect(cancel, &TQVButton::OnClick, this, &QDialog::reject);
    connect(ok, &TQVButton::OnClick, this, &QDialog::accept);
    FActions = Row({Spacer(), cancel, ok});

    QWidget* list = ChoiceList(listTitle, commaList);
    mem_Notes->setMinimumHeight(130);
    SetFloating({560, 0});
    SetColor(ThemeColorBG2());
    setLayout(Column({bar, Grow(Padded(Column({Grow(list, 3), Grow(mem_Notes), FActions}, Look::Margin)))}, 0));
    list->setHidden(FChoices.isEmpty());
}

// The last of the list stands first.
QWidget* ChoicesDialog::ChoiceList(const QString& title, const QString& commaList)
{
    for (const QString& item : commaList.split(u','))
        if (const QString caption = item.trimmed(); !caption.isEmpty())
            FChoices << Named(QString("choice%1").arg(FChoices.size()), new TQVButton(caption, FApp.StyleCheckBtns));
    auto* box = new TQVScrollBox(nullptr, 2);
    std::for_each(FChoices.rbegin(), FChoices.rend(), [box](TQVButton* choice) { box->Add(choice); });

    auto* heading = new TQVPanel(title, Styles::Hint());
    auto* list = new TQVPanel(Column({heading, Grow(box)}));
    heading->setHidden(title.isEmpty());
    return list;
}

QStringList ChoicesDialog::CheckedCaptions() const
{
    QStringList captions;
    for (const TQVButton* choice : FChoices)
        if (choice->Checked())
            captions << choice->Caption();
    return captions;
}

class TfrmCloseVisit : public ChoicesDialog
{
public:
    explicit TfrmCloseVisit(TDataModule1& app)
        : ChoicesDialog(app, 6620_tag, app.TranslateTag(2761_tag),
                        app.Visit->HasBill() ? QString() : app.NotSellingReasons)
    {
        setObjectName("frmCloseVisit");
    }

    void accept() override
    {
        Visit.FNote = mem_Notes->Text();
        Visit.FNotSellingReasons.clear();
        for (const QString& reason : CheckedCaptions())
            Visit.FNotSellingReasons += reason + u'\r';

        const VisitReport report{Visit.FClient->client_uuid, Visit.FClient->Client_Name, Visit.Minutes(), Visit.FNote};
        if (!Visit.Close())
            return;
        FApp.Tracking->SendVisit(report);
        TQVForm::accept();
    }
};

class TfrmActivities : public ChoicesDialog
{
public:
    explicit TfrmActivities(TDataModule1& app) : ChoicesDialog(app, 9077_tag, {}, app.Activities)
    {
        setObjectName("frmActivities");
        if (const std::optional<TDelVisitEvent> event = Visit.FindEvent(VisitEvent::Activity))
            ShowRecorded(*event);
    }

    void accept() override
    {
        Visit.FNote = mem_Notes->Text();
        const VisitActivities done{CheckedCaptions(), mem_Notes->Text()};
        if (!done.Captions.isEmpty() &&
            Visit.AddEvent({.eve_id = FEventId, .eve_type = VisitEvent::Activity, .eve_note = done.ToText()}))
            TQVForm::accept();
    }

private:
    void ShowRecorded(const TDelVisitEvent& event)
    {
        FEventId = event.eve_id;
        const VisitActivities done = VisitActivities::FromText(event.eve_note);
        mem_Notes->SetText(done.Note);
        for (TQVButton* choice : FChoices)
            choice->SetChecked(done.Captions.contains(choice->Caption()));

        auto* remove = Named("BtnDelelte", new TQVButton({}, "delete", Styles::DangerButton()));
        FActions->insertWidget(0, remove);
        connect(remove, &TQVButton::OnClick, this, [this] {
            if (ShowDialogMsg(DialogKind::Warning, FApp.TranslateTag(4196_tag) + "\r" + FApp.TranslateTag(9077_tag)) &&
                Visit.DelEvent(VisitEvent::Activity, 0))
                reject();
        });
    }

    int FEventId = 0;
};

}  // namespace

QString NoClientText(const TDataModule1& app)
{
    return app.TranslateTag(app.Pocket.ForeDelway ? 8648_tag : 4242_tag);
}

bool StartClientVisit(TDataModule1& app, int clientId)
{
    if (app.Visit->FOpened || clientId == 0) {
        ShowInfoDialog(app.Visit->FOpened ? app.TranslateTag(8647_tag) : NoClientText(app));
        return false;
    }
    return CheckLocationForVisit(app, clientId) && app.Visit->Start(clientId);
}

bool ShowCloseVisit(TDataModule1& app)
{
    return app.Visit->FOpened && TfrmCloseVisit(app).ShowModal();
}

bool ShowActivities(TDataModule1& app)
{
    return app.Visit->FOpened && TfrmActivities(app).ShowModal();
}
