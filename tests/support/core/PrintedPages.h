// What a print wrote to its PDF files, page by page.
#pragma once

#include <QStringList>

// The text of each page of each PDF in the folder; laid out, a line of the page is a line of the text.
QStringList PrintedPages(const QString& folder, bool laidOut = false);
// The index of the first page that holds the text; the number of pages when none does.
qsizetype PageOf(const QStringList& pages, const QString& text);
