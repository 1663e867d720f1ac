// What a delegate did during a visit, as the note of the visit's activity event holds it.
#pragma once

#include "platform/CommaText.h"

struct VisitActivities
{
    // The stored form is the captions and then the note, delimited by "^".
    static VisitActivities FromText(const QString& text)
    {
        QStringList items = SplitDelimitedText(text, u'^');
        const QString note = items.isEmpty() ? QString() : items.takeLast();
        return {items, note};
    }
    QString ToText() const { return JoinDelimitedText(Captions + QStringList{Note}, u'^'); }

    QStringList Captions;
    QString Note;
};
