// Fill series: a cell's text continued down or up a column. Numbers count, a number at the end of a text counts with
// its zeros kept, single letters run through the alphabet, and day and month names through the week and the year.
#pragma once

#include "Grids/GridObjects.h"
#include "platform/Numbers.h"

#include <QPoint>
#include <QRect>
#include <QStringList>

/// One list of month and day names. Days count from 1, Sunday.
struct TQorvanCalenderStrings
{
    QString LocalName;
    QStringList ShortMonthNames, LongMonthNames, ShortDayNames, LongDayNames;

    static TQorvanCalenderStrings FillFromLocal(const QString& localName);
};

class TQorvanSerialGen
{
public:
    enum TSerialType
    {
        stNone,
        stStringWithNum,
        stNum,
        stLongDay,
        stShortDay,
        stLongMonth,
        stShortMonth,
        stChar,
        stPlainStr
    };

    struct Piece
    {
        TSerialType SerialType = stNone;
        QString StrVal;
        qsizetype At = 0;  ///< Where the piece stands in the whole text.
        Extended FloatVal = 0;
        int CurrIndex = 0;
        int MinIndex = 0, MaxIndex = 0;
        int CalenderID = 0;
        QString Prefix;  ///< Of a text with a number at its end.
        int Width = 0;   ///< The digits of that number, its zeros included.
    };

    /// Raises when a number at the end of a text is too large.
    void AddString(const QString& text);
    /// Steps the piece and answers the whole text with that piece, and only that piece, changed.
    QString GetNextStr(int strID, int nextBy);
    bool IsEmpty() const { return FPieces.empty(); }
    const std::vector<Piece>& Pieces() const { return FPieces; }

    /// The lists of names that the series know: the program's own, ordinal words, and eight locales.
    static const std::vector<TQorvanCalenderStrings>& Calenders();

private:
    QString FText;
    std::vector<Piece> FPieces;
};

/// The handle at the corner of the current cell that a finger drags to fill the column.
class TQGSerializerRect : public TQorvanGridObject
{
public:
    using TQorvanGridObject::TQorvanGridObject;

    bool Enabled() const;
    /// The handle in viewport coordinates; empty when there is none to show.
    QRect Handle() const;
    void DoDraw(QPainter& painter);
    bool IsContainCursor(QPoint at) const;
    void SetStart(int col, int row);
    void SetCurrCell(int col, int row);
    void SetStopCell(int col, int row);
    void Hide();
    bool Dragging() const { return FStartCell.y() > 0; }

private:
    QPoint FStartCell{-1, -1};
    QPoint FLastCell{-1, -1};
    TQorvanSerialGen FPreview;
};
