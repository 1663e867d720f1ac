// How a line that takes of a line of another bill is matched to it: a return's line to its sale's, a delivery's to its
// order's. The bill that takes holds its lines to what their origins have open by it, and the origin is held to what
// the bills made from it took by it, so that neither can leave the other a line with nothing to take of.
#pragma once

#include "core/sql/DataSet.h"
#include "platform/DateTime.h"

#include <array>

class TDc_bill_detail;
class Tu_session;

// What the two lines must agree in besides the item, its service, its sections and what the company keeps lines apart
// by (colour, size, source, percent, dimensions, notes), as the taking bill's type and its origin decide.
struct AlikeBy
{
    bool Batch = false;   // the serial number: the origin moves stock
    bool Expiry = false;  // and the expiry date: the taking bill takes it
    bool Price = false;   // lines take only of lines at their price
    bool Store = false;   // the store that the origin keeps the goods in
};

// The values of a line that the matching reads.
struct AlikeValues
{
    int Material = 0;
    bool IsProcess = false;
    int Service = 0;
    std::array<QString, 6> Sections;
    QString Serial;
    DateTime Expiry;
    int Color = 0, Size = 0, Source = 0, Percent = 0;
    Extended Length = 0, Width = 0, Height = 0;
    QString Notes;
    Extended Price = 0;
    int Store = 0;

    // Of the origin of a row of the references query, and of one of its follow-up lines (tblsubbills).
    static AlikeValues OfOrigin(const Row& row);
    static AlikeValues OfFollowUp(const Row& row);
    static AlikeValues Of(const TDc_bill_detail& line);
};

// Lines take of each other where their kinds are one.
QString KindOf(const Tu_session& session, const AlikeValues& values, AlikeBy by);
