// A card of the visit page with a button for each of the device's types of bill, of bond or of paper note. The button
// of a type that the visit holds a document of is outlined.
#pragma once

#include "app/visits/DelegateVisit.h"
#include "touch/QVPanel.h"

class TDataModule1;
class TQVButton;
class TQVScrollBox;

class DocumentButtons : public TQVPanel
{
    Q_OBJECT

public:
    DocumentButtons(TDataModule1& app, VisitEvent::Type kind, const QString& title);

    // From a comma list. False when it names no type.
    bool SetTypes(const QString& typeIds);
    void ShowVisitDocuments();

private:
    QString TypeName(int typeId) const;
    QList<TDelVisitEvent> EventsOf(int typeId) const;
    void Open(int typeId);
    std::optional<TDelVisitEvent> PickPaperNote(int typeId) const;

    TDataModule1& FApp;
    const VisitEvent::Type FKind;
    TQVScrollBox* FList;
    QList<TQVButton*> FButtons;
};
