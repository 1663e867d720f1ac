// How the screens print their documents and lists.
#pragma once

#include "core/Tag.h"
#include "reports/printing/ReportEngine.h"

#include <functional>

class TQorvanStringGrid;
class Tu_session;

// Prints or previews as the company's options say. A limit on the copies also rules out exports. A failure is shown,
// and answers false.
bool PrintDocument(Tu_session& session, PrintJob job);
// Whether the grid's row is printed on the page of the row after it (both are rows of the grid). A heading that spans
// its row always is.
using KeepsWithNext = std::function<bool(int row, int next)>;

// Prints the grid with the job's variables, and offers it to the client's e-mail address. Says so when it is empty.
void PrintList(Tu_session& session, const TQorvanStringGrid& grid, int clientId, PrintJob job,
               const KeepsWithNext& keeps = {});

// A figure that a report wrote as text, with every decimal place that a print writes; any other text as it is.
QString PrintedAmount(const Tu_session& session, const QString& text);

// Whether to print a document that has just been saved. Asks `question` when the options leave it to the user.
bool WantsPrintAfterSave(const Tu_session& session, Tag question);

inline QString PrintHeading(const QString& title)
{
    return "||" + title;
}

inline QString PrintLine(const QString& caption, const QString& value)
{
    return caption + u'|' + value;
}
