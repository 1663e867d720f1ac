#include "Grids/extensions/FillSeries.h"

#include "Grids/QorvanStringGrid.h"
#include "core/AccProcs.h"

#include <QLocale>
#include <QPainter>

namespace {

constexpr int LetterCodes[][2] = {{97, 122}, {65, 90}, {199, 237}};

QStringList Names(const QLocale& locale, bool months, QLocale::FormatType format)
{
    QStringList names;
    if (months)
        for (int month = 1; month <= 12; ++month)
            names << locale.standaloneMonthName(month, format).remove(u'.');
    else
        for (int day = 1; day <= 7; ++day)  // Sunday first; Qt counts it 7
            names << locale.standaloneDayName(day == 1 ? 7 : day - 1, format);
    return names;
}

bool IsPartOfMonth(const QString& text)
{
    for (const TQorvanCalenderStrings& list : TQorvanSerialGen::Calenders())
        for (const QString& name : list.LongMonthNames)
            if (name.contains(text, Qt::CaseInsensitive) && name.compare(text, Qt::CaseInsensitive) != 0)
                return true;
    return false;
}

bool IsLongMonth(const QString& text)
{
    for (const TQorvanCalenderStrings& list : TQorvanSerialGen::Calenders())
        if (list.LongMonthNames.contains(text))
            return true;
    return false;
}

bool DetectStr(const QString& text, TQorvanSerialGen::Piece& piece)
{
    if (text.isEmpty())
        return false;
    const auto& calenders = TQorvanSerialGen::Calenders();
    for (size_t id = 0; id < calenders.size(); ++id) {
        const TQorvanCalenderStrings& list = calenders[id];
        const std::pair<const QStringList*, TQorvanSerialGen::TSerialType> kinds[] = {
            {&list.LongMonthNames, TQorvanSerialGen::stLongMonth},
            {&list.ShortMonthNames, TQorvanSerialGen::stShortMonth},
            {&list.LongDayNames, TQorvanSerialGen::stLongDay},
            {&list.ShortDayNames, TQorvanSerialGen::stShortDay}};
        for (const auto& [names, type] : kinds)
            for (qsizetype at = 0; at < names->size(); ++at)
                if (names->at(at).compare(text, Qt::CaseInsensitive) == 0) {
                    piece.SerialType = type;
                    piece.CalenderID = int(id);
                    piece.CurrIndex = int(at) + 1;
                    piece.MinIndex = 1;
                    piece.MaxIndex = names->size();
                    return true;
                }
    }
    return false;
}

const QStringList& NamesOf(const TQorvanSerialGen::Piece& piece)
{
    const TQorvanCalenderStrings& list = TQorvanSerialGen::Calenders()[piece.CalenderID];
    switch (piece.SerialType) {
    case TQorvanSerialGen::stLongMonth:
        return list.LongMonthNames;
    case TQorvanSerialGen::stShortMonth:
        return list.ShortMonthNames;
    case TQorvanSerialGen::stLongDay:
        return list.LongDayNames;
    default:
        return list.ShortDayNames;
    }
}

// Splits at the separators, keeping where each piece starts.
std::vector<std::pair<qsizetype, QString>> Split(const QString& text)
{
    std::vector<std::pair<qsizetype, QString>> pieces;
    qsizetype start = 0;
    for (qsizetype at = 0; at <= text.size(); ++at)
        if (at == text.size() || QStringView(u" .,-/").contains(text[at])) {
            if (at > start)
                pieces.emplace_back(start, text.mid(start, at - start));
            start = at + 1;
        }
    return pieces;
}

}  // namespace

TQorvanCalenderStrings TQorvanCalenderStrings::FillFromLocal(const QString& localName)
{
    TQorvanCalenderStrings list{localName};
    if (localName == u"Counting") {
        list.LongMonthNames = {"الأول",  "الثاني", "الثالث", "الرابع", "الخامس",     "السادس",
                               "السابع", "الثامن", "التاسع", "العاشر", "الحادي عشر", "الثاني عشر"};
        list.ShortMonthNames = {"1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th", "9th", "10th", "11th", "12th"};
        return list;
    }
    const QLocale locale = localName.isEmpty() ? QLocale() : QLocale(QString(localName).replace(u'-', u'_'));
    list.LongMonthNames = Names(locale, true, QLocale::LongFormat);
    list.ShortMonthNames = Names(locale, true, QLocale::ShortFormat);
    list.LongDayNames = Names(locale, false, QLocale::LongFormat);
    list.ShortDayNames = Names(locale, false, QLocale::ShortFormat);
    return list;
}

const std::vector<TQorvanCalenderStrings>& TQorvanSerialGen::Calenders()
{
    // The program's own list follows the language of the moment.
    static std::vector<TQorvanCalenderStrings> lists;
    static QString madeFor;
    if (lists.empty() || madeFor != QLocale().name()) {
        madeFor = QLocale().name();
        lists.clear();
        for (const char* name :
             {"", "Counting", "ar-SY", "ar-EG", "ar-SA", "ar-MA", "en-US", "fr-FR", "tr-TR", "de-DE"})
            lists.push_back(TQorvanCalenderStrings::FillFromLocal(name));
    }
    return lists;
}

void TQorvanSerialGen::AddString(const QString& text)
{
    FText = text;
    FPieces.clear();
    std::vector<std::pair<qsizetype, QString>> parts = Split(text);
    // Two-word month names are one piece.
    for (size_t at = 0; at + 1 < parts.size(); ++at)
        if (IsPartOfMonth(parts[at].second)) {
            const qsizetype end = parts[at + 1].first + parts[at + 1].second.size();
            const QString joined = text.mid(parts[at].first, end - parts[at].first);
            if (IsLongMonth(joined)) {
                parts[at].second = joined;
                parts.erase(parts.begin() + qsizetype(at) + 1);
            }
        }
    for (const auto& [at, part] : parts) {
        Piece piece{.StrVal = part, .At = at};
        const char16_t first = part.front().unicode();
        bool isNumber = false;
        const Extended number = part.toDouble(&isNumber);
        qsizetype digits = 0;
        while (digits < part.size() && part[part.size() - 1 - digits].isDigit())
            ++digits;
        if (part.size() == 1 && std::ranges::any_of(LetterCodes, [&](const int* range) {
                return first >= range[0] && first <= range[1];
            })) {
            piece.SerialType = stChar;
            piece.CurrIndex = first;
            for (const auto& range : LetterCodes)
                if (first >= range[0] && first <= range[1])
                    std::tie(piece.MinIndex, piece.MaxIndex) = std::pair(range[0], range[1]);
        } else if (isNumber) {
            piece.SerialType = stNum;
            piece.FloatVal = number;
            piece.CurrIndex = 1;
        } else if (digits > 0 && digits < part.size() && part.right(digits).toLongLong() > 0) {
            const qlonglong trailing = part.right(digits).toLongLong();
            if (trailing > std::numeric_limits<int>::max())
                throw std::out_of_range("The number at the end of the text is too large");
            piece.SerialType = stStringWithNum;
            piece.CurrIndex = int(trailing);
            piece.Prefix = part.left(part.size() - digits);
            piece.Width = int(digits);
        } else if (!DetectStr(part, piece))
            continue;
        FPieces.push_back(piece);
    }
    if (FPieces.empty())
        FPieces.push_back({.SerialType = stPlainStr, .StrVal = text});
}

QString TQorvanSerialGen::GetNextStr(int strID, int nextBy)
{
    if (strID < 0 || strID >= int(FPieces.size()))
        return FText;
    Piece& piece = FPieces[strID];
    const auto nextIndex = [&] {
        int index = piece.CurrIndex + nextBy;
        if (piece.MaxIndex > 0 && index > piece.MaxIndex)
            index = piece.MinIndex;
        return std::max(index, piece.MinIndex);
    };
    QString next;
    switch (piece.SerialType) {
    case stStringWithNum: {
        piece.CurrIndex += nextBy;
        const QString number = QString::number(piece.CurrIndex);
        next = piece.Prefix + QString(std::max<qsizetype>(0, piece.Width - number.size()), u'0') + number;
        break;
    }
    case stNum:
        piece.FloatVal += nextBy;
        next = TAccProcs::FloatToStr(piece.FloatVal);
        break;
    case stChar:
        piece.CurrIndex = nextIndex();
        next = QChar(char16_t(piece.CurrIndex));
        break;
    case stLongDay:
    case stShortDay:
    case stLongMonth:
    case stShortMonth:
        piece.CurrIndex = nextIndex();
        next = NamesOf(piece).value(piece.CurrIndex - 1);
        break;
    default:
        return FText;
    }
    // Only this piece changes, by its place: "1/1/2021" steps to "2/1/2021".
    const qsizetype shift = next.size() - piece.StrVal.size();
    FText.replace(piece.At, piece.StrVal.size(), next);
    piece.StrVal = next;
    for (Piece& later : FPieces)
        if (later.At > piece.At)
            later.At += shift;
    return FText;
}

// The fill handle

bool TQGSerializerRect::Enabled() const
{
    return Grid.CheckAdvanceOptions(gaoSerilizerRect) && Grid.Options.Editing && !Grid.ReadOnly;
}

QRect TQGSerializerRect::Handle() const
{
    if (!Enabled() || !Grid.CurrColObj() || !Grid.CanEditCell(Grid.Col(), Grid.Row()))
        return {};
    const QRect cell = Grid.CellRect(Grid.Col(), Grid.Row()).translated(-Grid.viewport()->pos());
    if (cell.isEmpty())
        return {};
    const QPoint corner = Grid.isRightToLeft() ? cell.bottomLeft() : cell.bottomRight();
    return {corner - QPoint(5, 5), QSize(11, 11)};
}

void TQGSerializerRect::DoDraw(QPainter& painter)
{
    const QRect handle = Handle();
    if (handle.isEmpty())
        return;
    painter.save();
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(QColor(0x16, 0xA3, 0x4A));
    painter.drawRect(handle.adjusted(0, 0, -1, -1));
    painter.restore();
}

bool TQGSerializerRect::IsContainCursor(QPoint at) const
{
    const QRect handle = Handle();
    // Drawn small, but as large as a finger where it is hit.
    return !handle.isEmpty() && QRect(QPoint(), QSize(Look::TouchTarget, Look::TouchTarget))
                                    .translated(handle.center() - QPoint(24, 24))
                                    .contains(at);
}

void TQGSerializerRect::SetStart(int col, int row)
{
    FStartCell = FLastCell = {col, row};
    FPreview = {};
    FPreview.AddString(Grid.GetDisplayCell(col, row));
}

void TQGSerializerRect::SetCurrCell(int, int row)
{
    if (!Dragging() || row == FLastCell.y())
        return;
    const QString next = FPreview.GetNextStr(0, row - FLastCell.y());
    FLastCell = {FStartCell.x(), row};
    Grid.ShowHintBisideCell(FStartCell.x(), row, next);
}

void TQGSerializerRect::SetStopCell(int, int row)
{
    const QPoint start = std::exchange(FStartCell, {-1, -1});
    if (start.y() < Grid.FirstDataRow() || row < Grid.FirstDataRow())
        return Hide();
    TQorvanSerialGen series;
    series.AddString(Grid.GetCells(start.x(), start.y()));
    const int step = row >= start.y() ? 1 : -1;
    {
        GridUpdate update(Grid, true);
        for (int at = start.y() + step; step > 0 ? at <= row : at >= row; at += step)
            if (Grid.GetRowObject(at)->Visible())
                Grid.WriteCellValue(start.x(), at, true, series.GetNextStr(0, step));
    }
    Grid.SetCurrent(start.x(), row);
    Hide();
}

void TQGSerializerRect::Hide()
{
    FStartCell = FLastCell = {-1, -1};
    Grid.HideHints();
    Grid.viewport()->update();
}
