// Splitting text that other programs put on the clipboard or in files into lines and fields.
#pragma once

#include <QList>
#include <QStringList>

namespace DelimitedText {

/// One line split into fields. A field that starts with the quote runs to its closing quote, and a doubled quote
/// inside stands for one; any other field runs to the delimiter, its blanks included. Blanks (codes 1 to 32) at the
/// start of the line, after a delimiter and after a closing quote are skipped; what then follows a closing quote
/// before the delimiter is a field of its own. Every tab, comma or other delimiter
/// ends one field, so empty fields keep their place; only a run of blanks counts as one when the blank is the
/// delimiter. A null delimiter leaves the whole line one field.
QStringList SplitLine(QStringView line, QChar delimiter, QChar quote = u'"');

/// The records of a whole text: a quoted field may hold line breaks and delimiters. Blanks are part of the fields
/// here, as another grid copied them. A final line break ends the last record and adds none.
QList<QStringList> SplitRecords(QStringView text, QChar delimiter, QChar quote = u'"');

/// The lines of a text, whichever line breaks it uses; a final line break adds no empty line.
QStringList Lines(const QString& text);

}  // namespace DelimitedText
