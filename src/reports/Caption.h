// A caption in the description of a report: a user text by its tag, or a text that is ready to show.
#pragma once

#include "core/Tag.h"

#include <QString>

class Tu_session;

class Caption
{
public:
    Caption() = default;
    Caption(Tag tag) : FTag(tag) {}
    Caption(const QString& text) : FText(text) {}
    Caption(const char* text) : FText(QString::fromUtf8(text)) {}

    QString In(const Tu_session& session) const;

    bool operator==(const Caption&) const = default;

private:
    Tag FTag;
    QString FText;
};

// Controls and columns carry the lowest level of detail at which they show. Asking for this one shows them all.
inline constexpr int FullDetail = 100;
