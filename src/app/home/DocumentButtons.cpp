#include "app/home/DocumentButtons.h"

#include "accounts/AccFunctions.h"
#include "app/DataModule.h"
#include "app/documents/BondForm.h"
#include "app/documents/PaperNoteForm.h"
#include "app/documents/bills/BillEditor.h"
#include "app/home/Today.h"
#include "catalogue/Client.h"
#include "catalogue/stock/StorFunctions.h"
#include "core/QorvanGlobalProcs.h"
#include "touch/Touch.h"

namespace {

constexpr QColor NewPaperColor{0x4C, 0xAF, 0x50};

struct KindLook
{
    QString Name;
    QString Icon;
    QColor Color;
};

KindLook LookOf(VisitEvent::Type kind)
{
    if (kind == VisitEvent::Bill)
        return {"btnBill", "receipt_long", {0x00, 0x97, 0xA7}};
    if (kind == VisitEvent::Bond)
        return {"btnBond", "payments", {0x38, 0x8E, 0x3C}};
    return {"btnPaperNote", "request_quote", {0xD3, 0x2F, 0x2F}};
}

}  // namespace

DocumentButtons::DocumentButtons(TDataModule1& app, VisitEvent::Type kind, const QString& title)
    : TQVPanel({}, Styles::Card()), FApp(app), FKind(kind), FList(new TQVScrollBox(nullptr, 12))
{
    setLayout(Padded(Column({new TQVPanel(title, Styles::Title()), Grow(FList)}, 12)));
}

bool DocumentButtons::SetTypes(const QString& typeIds)
{
    FList->Clear();
    FButtons.clear();
    const KindLook look = LookOf(FKind);
    for (const int typeId : SplitToIntArray(typeIds, ",", true)) {
        if (typeId == 0)
            continue;
        auto* button = Named(look.Name + QString::number(typeId), new TQVButton({}, look.Icon, FApp.StyleActionBtns));
        button->Tag = typeId;
        button->SetFont(FontLook(2, Look::Text, true));
        button->SetAlignment(Qt::AlignHCenter);
        button->SetColor(look.Color);
        button->SetBorderColor(AccentShade(5));
        button->setMinimumHeight(72);
        connect(button, &TQVButton::OnClick, this, [this, typeId] { Open(typeId); });
        FButtons << FList->Add(button);
    }
    return !FButtons.isEmpty();
}

void DocumentButtons::ShowVisitDocuments()
{
    for (TQVButton* button : std::as_const(FButtons)) {
        const qsizetype count = EventsOf(button->Tag).size();
        const bool counted = FKind == VisitEvent::PaperNote && count > 0;
        button->SetBorders(count > 0 ? 3 : 0);
        button->SetICon(count > 0 ? "check_circle" : LookOf(FKind).Icon);
        button->SetCaption(TypeName(button->Tag) + (counted ? QString(" (%1)").arg(count) : QString()));
    }
}

QString DocumentButtons::TypeName(int typeId) const
{
    const Tu_session& session = FApp.Session;
    if (FKind == VisitEvent::PaperNote)
        return session.AccFunctions->GetPnname(typeId);
    return FKind == VisitEvent::Bill ? session.StorFunctions->GetBtypeName(typeId)
                                     : session.StorFunctions->GetBNtypeName(typeId);
}

QList<TDelVisitEvent> DocumentButtons::EventsOf(int typeId) const
{
    QList<TDelVisitEvent> events = FApp.Visit->Events;
    events.removeIf(
        [&](const TDelVisitEvent& event) { return event.eve_type != FKind || event.eve_orgin_type != typeId; });
    return events;
}

// A visit holds one bill and one bond of a type, and any number of paper notes.
void DocumentButtons::Open(int typeId)
{
    const int documentId = FApp.Visit->GetEventId(FKind, typeId);
    if (FKind == VisitEvent::Bill) {
        ShowBillEditor(FApp, {.BillId = documentId, .TypeId = typeId, .ForVisit = true});
    } else if (FKind == VisitEvent::Bond) {
        ShowBond(FApp, {.Id = documentId, .TypeId = typeId, .ClientId = FApp.Visit->FClient->Client_ID});
    } else if (const std::optional<TDelVisitEvent> paper = PickPaperNote(typeId)) {
        ShowPaperNote(FApp, {.Id = paper->eve_orgin_id, .TypeId = typeId, .EventId = paper->eve_id});
    }
    ShowVisitDocuments();
}

// An event without ids stands for a new note.
std::optional<TDelVisitEvent> DocumentButtons::PickPaperNote(int typeId) const
{
    const QList<TDelVisitEvent> papers = EventsOf(typeId);
    if (papers.isEmpty())
        return TDelVisitEvent();

    QStringList items;
    for (const TDelVisitEvent& paper : papers)
        // As the note stands now, in the screen's language: the text that the event was given on saving is the
        // save's, and a visit read again has none.
        items << PaperNoteText(FApp.Session, paper.eve_orgin_id);
    items << FApp.TranslateTag(9911_tag);
    const std::optional<int> chosen =
        PickFromListEx(TypeName(typeId), items, QList<QColor>(papers.size(), PrimaryShade(5)) << NewPaperColor);
    return chosen ? std::optional(papers.value(*chosen)) : std::nullopt;
}
